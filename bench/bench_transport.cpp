// What a session costs on a slow link: the client signs in to the demo school and opens ten
// pages' worth of reads, through a relay that delays every byte by half a round trip each way,
// with the server compressing what it is asked to compress. Prints the round trips, the
// connections and the bytes received, and exits 1 past the goals:
//   sign-in to the dashboard within 11 round trips; the ten pages within 25; at most 8
//   connections for the whole session; bytes received at most 1.5 times the compressed size
//   of the answers (their gzip size plus a head of 300 bytes each).
// The pages are the reads each one makes on opening (Search Student, Fee Slips, Fee Structure,
// Class Fee, Employee Register, Salary Packages, Chart of Accounts, Fee Reports, Configuration
// with three reads in a row, Users); reads a page starts together go out together.
//   bench_transport [--rtt-ms=N] [--no-check]

#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "core/session/session.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "fake_server/wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace zorvane;

namespace {

// Forwards every connection to the server, each piece of bytes after a delay, and counts
// connections and the bytes going back to the client.
class DelayingRelay : public QObject {
public:
    DelayingRelay(quint16 target, int oneWayMs) : target_(target), delay_(oneWayMs)
    {
        listener_.listen(QHostAddress::LocalHost, 0);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection())
                relay(client);
        });
    }

    quint16 port() const { return listener_.serverPort(); }
    int connections() const { return connections_; }
    qint64 bytesToClient() const { return bytesToClient_; }

private:
    void relay(QTcpSocket* client)
    {
        ++connections_;
        auto* upstream = new QTcpSocket(client);
        QPointer<QTcpSocket> to(upstream), back(client);
        // The connection to the server is made as the client's handshake arrives there.
        QTimer::singleShot(delay_, upstream, [this, upstream] { upstream->connectToHost(QHostAddress::LocalHost, target_); });
        connect(client, &QTcpSocket::readyRead, this, [this, client, to] {
            const QByteArray bytes = client->readAll();
            QTimer::singleShot(delay_, this, [to, bytes] {
                if (to)
                    to->write(bytes);
            });
        });
        connect(upstream, &QTcpSocket::readyRead, this, [this, upstream, back] {
            const QByteArray bytes = upstream->readAll();
            bytesToClient_ += bytes.size();
            QTimer::singleShot(delay_, this, [back, bytes] {
                if (back)
                    back->write(bytes);
            });
        });
        connect(upstream, &QTcpSocket::disconnected, this, [this, back] {
            QTimer::singleShot(delay_ + 1, this, [back] {
                if (back)
                    back->disconnectFromHost();
            });
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer listener_;
    quint16 target_;
    int delay_;
    int connections_ = 0;
    qint64 bytesToClient_ = 0;
};

struct Figures {
    double signInMs = 0;
    double pagesMs = 0;
    qint64 answerBytes = 0;     // the answers as decoded
    qint64 compressedBytes = 0;  // their gzip size plus a head each
};

void count(Figures& f, const Json& value)
{
    const std::string text = value.dump();
    f.answerBytes += qint64(text.size());
    f.compressedBytes += fake::gzip(QByteArrayView(text.data(), qsizetype(text.size()))).size() + 300;
}

// Reads started together, awaited together.
QCoro::Task<void> readAll(std::shared_ptr<ApiClient> client, QStringList paths, Figures* f)
{
    std::vector<QCoro::Task<Json>> tasks;
    for (const QString& path : paths)
        tasks.push_back(client->get(path));
    for (auto& task : tasks)
        count(*f, co_await std::move(task));
}

QCoro::Task<Figures> session(QString base)
{
    Figures f;
    auto store = std::make_shared<MemoryStore>();
    Session s(store);
    co_await s.load();
    co_await s.connectSchool(base);

    QElapsedTimer clock;
    clock.start();
    co_await s.signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    auto client = s.client();
    // GCC's coroutines mishandle braced lists of text across co_await: steps are split from one text.
    const QString signInSteps = QStringLiteral("me | dashboard dashboard/widgets");
    for (const QString& step : signInSteps.split(QLatin1Char('|')))
        co_await readAll(client, step.split(QLatin1Char(' '), Qt::SkipEmptyParts), &f);
    f.signInMs = double(clock.elapsed());

    // A page's steps are separated by "|"; the reads of a step, started together, by blanks.
    static const QStringList pages{
        "classes students?page=1&pageSize=20",                   // Search Student
        "classes fees/slips/monthly?page=1&pageSize=20",         // Fee Slips
        "fees/types fees/groups | fees/structure/group",         // Fee Structure
        "classes | fees/structure/class",                        // Class Fee
        "staff?page=1&pageSize=20",                              // Employee Register
        "payroll/packages",                                      // Salary Packages
        "accounts/chart",                                        // Chart of Accounts
        "reports/catalog | reports/lists",                       // Fee Reports
        "school | settings/pages | sessions",                    // Configuration
        "users?page=1&pageSize=20 roles",                        // Users
    };
    clock.restart();
    for (const QString& page : pages)
        for (const QString& step : page.split(QLatin1Char('|')))
            co_await readAll(client, step.split(QLatin1Char(' '), Qt::SkipEmptyParts), &f);
    f.pagesMs = double(clock.elapsed());
    co_return f;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rttMs = 100;
    bool check = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rtt-ms=", 9) == 0)
            rttMs = std::atoi(argv[i] + 9);
        else if (std::strcmp(argv[i], "--no-check") == 0)
            check = false;
    }

    fake::FakeServer server;
    server.setRecording(false);
    server.setCompression(true);
    demo::DemoSchool school(server);
    DelayingRelay relay(server.port(), rttMs / 2);
    ApiClient::setDefaultLimits({std::chrono::seconds(60), std::chrono::seconds(60)});

    std::optional<Figures> figures;
    QString failure;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            figures = co_await session(QStringLiteral("http://127.0.0.1:%1").arg(relay.port()));
        } catch (const ApiException& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        app.quit();
    };
    auto task = run();
    if (!figures && failure.isEmpty())
        app.exec();
    if (!figures) {
        std::fprintf(stderr, "bench_transport: the session failed: %s\n", qPrintable(failure));
        return 1;
    }

    const double signInTrips = figures->signInMs / rttMs;
    const double pageTrips = figures->pagesMs / rttMs;
    const double byteRatio = double(relay.bytesToClient()) / double(figures->compressedBytes);
    std::printf("round trip %d ms\n", rttMs);
    std::printf("sign-in to dashboard  %7.0f ms  %5.1f round trips  (goal <= 11)\n", figures->signInMs, signInTrips);
    std::printf("ten pages             %7.0f ms  %5.1f round trips  (goal <= 25)\n", figures->pagesMs, pageTrips);
    std::printf("connections           %7d                      (goal <= 8)\n", relay.connections());
    std::printf("bytes received        %7lld  answers %lld, compressed %lld: %.2fx  (goal <= 1.5x)\n",
                relay.bytesToClient(), figures->answerBytes, figures->compressedBytes, byteRatio);
    if (!check)
        return 0;
    const bool ok = signInTrips <= 11 && pageTrips <= 25 && relay.connections() <= 8 && byteRatio <= 1.5;
    if (!ok)
        std::printf("bench_transport: a goal is missed\n");
    return ok ? 0 : 1;
}
