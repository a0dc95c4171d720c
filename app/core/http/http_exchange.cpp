#include "core/http/http_exchange.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace zorvane {

namespace {

// Waits for a reply to finish or for the time limit, whichever comes first.
class ReplyAwaiter {
public:
    ReplyAwaiter(QNetworkReply* reply, std::chrono::milliseconds limit)
        : reply_(reply), limit_(limit), state_(std::make_shared<State>())
    {
    }

    bool await_ready() const noexcept { return reply_->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = state_;
        state->guard = new QObject;
        auto finish = [state, handle](bool timedOut) {
            if (state->done)
                return;
            state->done = true;
            state->timedOut = timedOut;
            state->guard->deleteLater();
            handle.resume();
        };
        QObject::connect(reply_, &QNetworkReply::finished, state->guard, [finish] { finish(false); });
        QTimer::singleShot(limit_, state->guard, [finish] { finish(true); });
    }

    // True when the reply finished in time.
    bool await_resume() const noexcept { return !state_->timedOut; }

private:
    struct State {
        QObject* guard = nullptr;
        bool done = false;
        bool timedOut = false;
    };
    QNetworkReply* reply_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<State> state_;
};

// Qt reports some HTTP statuses as protocol errors (400 as an invalid operation), so a
// protocol error counts only when no status arrived; network and proxy errors always count
// (a connection that breaks in the middle of the body, say).
bool isTransportCode(QNetworkReply::NetworkError error, int status)
{
    const int code = int(error);
    return (code >= 1 && code <= 199) || (status == 0 && code >= 301 && code <= 399);
}

}  // namespace

bool HttpExchange::transportFailed() const { return timedOut || isTransportCode(error, status); }

bool HttpExchange::connectionFailed() const
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

QCoro::Task<HttpExchange> runExchange(QNetworkReply* reply, std::chrono::milliseconds limit)
{
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);

    HttpExchange exchange;
    const bool inTime = co_await ReplyAwaiter(reply, limit);
    if (!inTime) {
        exchange.timedOut = true;
        // Give the connection back: Qt keeps six per host, and a reply left waiting on a
        // silent server holds one until the server answers, so every later request would
        // queue behind six of them. Aborting finishes the reply, which then deletes itself.
        reply->abort();
        co_return exchange;
    }
    exchange.error = reply->error();
    exchange.errorText = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    exchange.status = status.isValid() ? status.toInt() : 0;
    exchange.hasContentType = reply->hasRawHeader("Content-Type");
    exchange.contentType = reply->rawHeader("Content-Type");
    exchange.body = reply->readAll();
    reply->deleteLater();
    co_return exchange;
}

}  // namespace zorvane
