#pragma once
// Waits for the answer to what the action just taken asked the fake server, never for a state
// that was already true before it: taken just before the action, it tells once the server has
// been asked after it (that method and path, when given) and every answer on its way has been
// taken in by the client, so that what the page does with it is done.
//
//   NextAnswer reread(*f.server, "GET", "/api/admin/privileges");
//   QTest::mouseClick(saveButton, Qt::LeftButton);
//   QTRY_VERIFY(reread.taken());

#include "fake_server/fake_server.h"
#include "support/under_way.h"

#include <QByteArray>

namespace zorvane::testing {

class NextAnswer {
public:
    explicit NextAnswer(const fake::FakeServer& server, QByteArray method = {}, QByteArray path = {})
        : server_(server), method_(std::move(method)), path_(std::move(path)), before_(asked())
    {
    }
    // Asked after now, and every answer on its way taken in.
    bool taken() const { return asked() > before_ && nothingUnderWay(server_); }
    // How many such requests came after now.
    int count() const { return asked() - before_; }

private:
    int asked() const
    {
        if (method_.isEmpty())
            return server_.requestCount();
        return int(server_.requestsTo(method_, path_).size());
    }

    const fake::FakeServer& server_;
    QByteArray method_;
    QByteArray path_;
    int before_;
};

}  // namespace zorvane::testing
