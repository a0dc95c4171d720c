#pragma once
// A short time limit that runs out only once the request has arrived: for a test whose verdict
// needs what the client asked to have reached the server (an answer scripted never to come: "it
// may or may not have been saved" tells a save that went out). From its making until the server
// says it holds such a request, no time limit of the process runs out; one whose time passed
// meanwhile runs out then, at the next turn of the event loop. A busy machine that is slow to send
// the request can then not end the call before it is there, however short the limit.
//
//   LimitAfterArrival arrival(*server);          // before the action; released by the server
//   client->setLimits({800ms, 800ms});
//   QTest::mouseClick(save, Qt::LeftButton);
//
// Made conditionally, it lives in a std::optional (arrival.emplace(*server)).

#include "core/http/http_exchange.h"
#include "fake_server/fake_server.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace zorvane::testing {

class LimitAfterArrival : public QObject {
public:
    // Held until the fake server holds a request unanswered (FakeReply::neverAnswer).
    explicit LimitAfterArrival(const fake::FakeServer& server) : LimitAfterArrival()
    {
        connect(&server, &fake::FakeServer::requestHeldUnanswered, this, [this] { releaseSoon(); });
    }
    // Held until `signal` of `sender` comes (a server of the test's own saying it has the request).
    template <typename Sender, typename Signal>
    LimitAfterArrival(const Sender* sender, Signal signal) : LimitAfterArrival()
    {
        connect(sender, signal, this, [this] { releaseSoon(); });
    }
    // Held until the function `releaser()` gave is called (a relay that has no signals).
    LimitAfterArrival() { holdTimeLimits(); }
    ~LimitAfterArrival() override { release(); }
    LimitAfterArrival(const LimitAfterArrival&) = delete;
    LimitAfterArrival& operator=(const LimitAfterArrival&) = delete;

    std::function<void()> releaser()
    {
        return [self = QPointer<LimitAfterArrival>(this)] {
            if (self)
                self->releaseSoon();
        };
    }
    bool held() const { return held_; }
    void release()
    {
        if (!held_)
            return;
        held_ = false;
        releaseTimeLimits();
    }

private:
    // Not inside the server's own handling of the request: the limit that runs out ends the
    // client's call, which the page answers at once.
    void releaseSoon() { QTimer::singleShot(0, this, [this] { release(); }); }

    bool held_ = true;
};

}  // namespace zorvane::testing
