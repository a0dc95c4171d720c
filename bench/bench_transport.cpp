// What a session costs on a slow link, as a user meets it: the program signs in to the demo
// school through its screens and opens ten pages, against the fake server behind a relay that
// delays every byte by half a round trip each way, with the server compressing what it is asked
// to compress. Prints the round trips, the connections and the bytes received, and exits 1 past
// the goals. A round trip is counted by the relay, not read off a clock: every piece of bytes
// it carries is one leg later than the latest piece that had reached its sender before it was
// sent (the client, over all its connections; the server, on that connection), so the count is
// the longest chain of waits on the link that the client's requests made, however busy the
// machine is. The wall clock is shown beside it and judges nothing: on a loaded machine it also
// counts the time the program waits for a core. The goals:
//   sign-in (Return on the sign-in screen to the dashboard shown and settled) within 6 round
//   trips; the ten pages (Search Student, Fee Slips, Fee Structure, Class Fee, Employee
//   Register, Salary Packages, Chart of Accounts, Fee Reports, Configuration, Users; each from
//   the menu's address to the page shown and settled) within 17; at most 8 connections for the
//   whole session; bytes received at most 1.5 times the answers' bodies in gzip plus a head of
//   300 bytes each.
// Then, over TLS 1.2 through the same kind of relay to a TLS front of the demo school: one
// read, two side by side, and a save on its fresh connection. Prints the full handshakes of
// those connections and the save's round trips, and exits 1 past the goals: one full
// handshake (the others resume its session), a save within 2.5 round trips.
// Offscreen:  QT_QPA_PLATFORM=offscreen bench_transport [--rtt-ms=N] [--no-check]

#include "core/http/api_client.h"
#include "core/http/http_exchange.h"
#include "core/session/secure_store.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_shell.h"
#include "features/admin/reports/report_screen.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <qcoro/qcorotask.h>

using namespace zorvane;

namespace {

// The goals in round trips counted on the link. They were 11 and 25 when read off the wall clock,
// which on a quiet machine gave 7.1 and 17.5 for the 4 and 12 counted on the link (the rest is
// the client's own work, judged by bench_ui and bench_screens); as much room again in proportion
// keeps a dependent request added to a few pages from passing unseen.
constexpr int kSignInTrips = 6;
constexpr int kPageTrips = 17;

// Forwards every connection to the server, each piece of bytes after a delay, and counts
// connections, the bytes going back to the client and the legs of the longest chain of waits
// (legs(): two to a round trip). A piece of bytes is one leg after the latest piece that had
// reached its sender when it was sent: for the client, the latest over all its connections,
// since anything it received may have led to what it sends; for the server, the latest on the
// same connection, since an answer follows from its own request.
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
    // Bytes on their way in either direction.
    bool idle() const { return inFlight_ == 0; }
    // The legs of the longest chain of waits that has reached the client so far.
    int legs() const { return clientLegs_; }

private:
    // Delivers `bytes` after the delay; `reached` is called with their leg on arrival.
    void later(QPointer<QTcpSocket> to, QByteArray bytes, int leg, std::function<void(int)> reached)
    {
        ++inFlight_;
        QTimer::singleShot(delay_, this, [this, to, bytes, leg, reached] {
            --inFlight_;
            if (!to)
                return;
            reached(leg);
            to->write(bytes);
        });
    }

    void relay(QTcpSocket* client)
    {
        ++connections_;
        auto* upstream = new QTcpSocket(client);
        QPointer<QTcpSocket> to(upstream), back(client);
        // The latest leg that has reached the server on this connection.
        auto serverLegs = std::make_shared<int>(0);
        // The connection to the server is made as the client's handshake arrives there.
        QTimer::singleShot(delay_, upstream, [this, upstream] { upstream->connectToHost(QHostAddress::LocalHost, target_); });
        connect(client, &QTcpSocket::readyRead, this, [this, client, to, serverLegs] {
            later(to, client->readAll(), clientLegs_ + 1, [serverLegs](int leg) { *serverLegs = std::max(*serverLegs, leg); });
        });
        connect(upstream, &QTcpSocket::readyRead, this, [this, upstream, back, serverLegs] {
            const QByteArray bytes = upstream->readAll();
            bytesToClient_ += bytes.size();
            later(back, bytes, *serverLegs + 1, [this](int leg) { clientLegs_ = std::max(clientLegs_, leg); });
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
    int inFlight_ = 0;
    int clientLegs_ = 0;
    qint64 bytesToClient_ = 0;
};

// A TLS 1.2 front of a plain server, as a web server before a school: one context for every
// connection (so sessions can be resumed, as they are by nginx), each connection forwarded
// to the server once its handshake is done. Counts full and resumed handshakes.
class TlsFront : public QObject {
public:
    TlsFront(quint16 target, const QString& certificateFile, const QString& keyFile) : target_(target)
    {
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
        SSL_CTX_set_max_proto_version(context_, TLS1_2_VERSION);
        SSL_CTX_use_certificate_file(context_, certificateFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(context_, keyFile.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_set_session_id_context(context_, reinterpret_cast<const unsigned char*>("bench"), 5);
        listener_.listen(QHostAddress::LocalHost, 0);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection())
                serve(client);
        });
    }
    ~TlsFront() override { SSL_CTX_free(context_); }

    bool ready() const { return listener_.isListening() && SSL_CTX_check_private_key(context_) == 1; }
    quint16 port() const { return listener_.serverPort(); }
    int fullHandshakes() const { return full_; }
    int resumedHandshakes() const { return resumed_; }

private:
    struct Link {
        SSL* ssl = nullptr;
        BIO* in = nullptr;   // bytes from the client, read by OpenSSL
        BIO* out = nullptr;  // bytes OpenSSL writes for the client
        bool open = false;   // the handshake is done
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        ~Link() { SSL_free(ssl); }  // frees the BIOs too
    };

    void flush(Link* link)
    {
        char buffer[16384];
        int n = 0;
        while ((n = BIO_read(link->out, buffer, sizeof buffer)) > 0)
            if (link->client)
                link->client->write(buffer, n);
    }

    void pump(const std::shared_ptr<Link>& link)
    {
        if (!link->open) {
            const int rc = SSL_do_handshake(link->ssl);
            flush(link.get());
            if (rc != 1) {
                if (SSL_get_error(link->ssl, rc) != SSL_ERROR_WANT_READ && link->client)
                    link->client->abort();
                return;
            }
            link->open = true;
            ++(SSL_session_reused(link->ssl) ? resumed_ : full_);
            auto* upstream = new QTcpSocket(link->client);
            link->upstream = upstream;
            connect(upstream, &QTcpSocket::readyRead, this, [this, link] {
                const QByteArray bytes = link->upstream->readAll();
                SSL_write(link->ssl, bytes.constData(), int(bytes.size()));
                flush(link.get());
            });
            connect(upstream, &QTcpSocket::disconnected, this, [this, link] {
                SSL_shutdown(link->ssl);
                flush(link.get());
                if (link->client)
                    link->client->disconnectFromHost();
            });
            upstream->connectToHost(QHostAddress::LocalHost, target_);
        }
        char buffer[16384];
        int n = 0;
        QByteArray plain;
        while ((n = SSL_read(link->ssl, buffer, sizeof buffer)) > 0)
            plain.append(buffer, n);
        flush(link.get());
        if (!plain.isEmpty())
            link->upstream->write(plain);
    }

    void serve(QTcpSocket* client)
    {
        auto link = std::make_shared<Link>();
        link->ssl = SSL_new(context_);
        link->in = BIO_new(BIO_s_mem());
        link->out = BIO_new(BIO_s_mem());
        SSL_set_bio(link->ssl, link->in, link->out);
        SSL_set_accept_state(link->ssl);
        link->client = client;
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            const QByteArray bytes = link->client->readAll();
            BIO_write(link->in, bytes.constData(), int(bytes.size()));
            pump(link);
        });
        // The link lives as long as its client connection (the lambdas hold it).
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }

    QTcpServer listener_;
    quint16 target_;
    SSL_CTX* context_ = nullptr;
    int full_ = 0;
    int resumed_ = 0;
};

// A key and a self-signed certificate for 127.0.0.1, made with openssl for this run.
bool makeCertificate(const QString& dir, QString* certificate, QString* key)
{
    *certificate = dir + QStringLiteral("/cert.pem");
    *key = dir + QStringLiteral("/key.pem");
    QProcess req;
    req.start(QStringLiteral("openssl"),
              {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", *key,
               "-out", *certificate, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    return req.waitForFinished(30000) && req.exitStatus() == QProcess::NormalExit && req.exitCode() == 0;
}

// Runs a task to its end; false when it failed.
template <typename T>
bool completes(QCoro::Task<T> task)
{
    bool ok = false;
    QCoro::waitFor([](QCoro::Task<T> t, bool* done) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            *done = true;
        } catch (...) {
        }
    }(std::move(task), &ok));
    return ok;
}

bool shownIn(const QWidget* widget, const QWidget* within) { return widget->isVisibleTo(within->window()); }

// Something on the screen is still loading: a loading view, skeleton or busy line.
bool busy(const QWidget* screen)
{
    for (const AsyncView* view : screen->findChildren<AsyncView*>())
        if (shownIn(view, screen) && view->state() == AsyncView::State::Loading)
            return true;
    for (const SkeletonList* skeleton : screen->findChildren<SkeletonList*>())
        if (shownIn(skeleton, screen))
            return true;
    for (const ReportBody* body : screen->findChildren<ReportBody*>())
        if (body->isBusy())
            return true;
    for (const QProgressBar* bar : screen->findChildren<QProgressBar*>())
        if (shownIn(bar, screen) && bar->maximum() == 0)
            return true;
    return false;
}

// Runs the event loop until the condition holds; false after the time limit.
bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

void pressReturn(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int rttMs = 200;
    bool check = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rtt-ms=", 9) == 0)
            rttMs = std::max(2, std::atoi(argv[i] + 9));
        else if (std::strcmp(argv[i], "--no-check") == 0)
            check = false;
    }
    AdminTheme::instance().install();

    fake::FakeServer server;
    server.setCompression(true);
    demo::DemoSchool school(server);
    DelayingRelay relay(server.port(), rttMs / 2);
    ApiClient::setDefaultLimits({std::chrono::seconds(60), std::chrono::seconds(60)});

    AdminApp root(std::make_shared<MemoryStore>());
    root.resize(1440, 900);
    root.show();
    auto fail = [](const char* what) {
        std::fprintf(stderr, "bench_transport: %s\n", what);
        return 1;
    };
    ConnectScreen* connectScreen = nullptr;
    if (!waitFor([&] { return root.gate() && (connectScreen = qobject_cast<ConnectScreen*>(root.gate()->current())); }))
        return fail("no connect screen");
    // The school's own address, so that everything goes through the relay.
    type(connectScreen->input()->lineEdit(), QStringLiteral("http://127.0.0.1:%1").arg(relay.port()));
    pressReturn(connectScreen->input()->lineEdit());
    LoginScreen* login = nullptr;
    if (!waitFor([&] { return (login = qobject_cast<LoginScreen*>(root.gate()->current())); }))
        return fail("no sign-in screen");
    type(login->userNameField()->lineEdit(), QStringLiteral("admin"));
    type(login->passwordField()->lineEdit(), QStringLiteral("admin"));

    auto screen = [&]() -> QWidget* {
        auto* navigator = root.findChild<PageNavigator*>();
        return navigator ? navigator->currentScreen() : nullptr;
    };
    // Shown, nothing loading, nothing on the wire, and no new request for a few turns.
    auto settled = [&] {
        int quiet = 0;
        qsizetype seen = -1;
        return waitFor([&] {
            const qsizetype now = server.requestCount();
            const bool still = screen() && !busy(screen()) && relay.idle() && now == seen;
            quiet = still ? quiet + 1 : 0;
            seen = now;
            return quiet >= 3;
        });
    };

    QElapsedTimer clock;
    clock.start();
    int legs = relay.legs();
    pressReturn(login->passwordField()->lineEdit());
    if (!waitFor([&] {
            auto* shell = qobject_cast<AdminShell*>(root.gate()->current());
            return shell && shell->state() == AdminShell::State::Ready;
        }) || !settled())
        return fail("the dashboard did not settle");
    const double signInMs = double(clock.elapsed());
    const double signInTrips = (relay.legs() - legs) / 2.0;

    const QStringList pages{"/students", "/fees/slips", "/fees", "/fees/class", "/hr/employees", "/hr/packages",
                            "/accounts/chart", "/reports/group/feereports", "/settings", "/users"};
    clock.restart();
    legs = relay.legs();
    for (const QString& page : pages) {
        root.router()->go(page);
        if (!settled())
            return fail(qPrintable(page + " did not settle"));
    }
    const double pagesMs = double(clock.elapsed());
    const double pageTrips = (relay.legs() - legs) / 2.0;

    const qint64 compressed = server.compressedBodyBytes() + 300 * server.requestCount();
    const double byteRatio = double(relay.bytesToClient()) / double(compressed);
    std::printf("round trip %d ms, %d requests\n", rttMs, int(server.requestCount()));
    std::printf("sign-in to dashboard  %5.1f round trips  (goal <= %d)  wall clock %.0f ms, %.1f round trips of it\n",
                signInTrips, kSignInTrips, signInMs, signInMs / rttMs);
    std::printf("ten pages             %5.1f round trips  (goal <= %d)  wall clock %.0f ms, %.1f round trips of it\n",
                pageTrips, kPageTrips, pagesMs, pagesMs / rttMs);
    std::printf("connections           %7d                      (goal <= 8)\n", relay.connections());
    std::printf("bytes received        %7lld  compressed answers %lld: %.2fx  (goal <= 1.5x)\n",
                relay.bytesToClient(), compressed, byteRatio);
    for (const auto& request : server.unscriptedRequests())
        std::printf("  the demo has no answer for %s %s\n", request.method.constData(), request.target.constData());

    // Over TLS 1.2: a read, two side by side, then a save on a fresh connection.
    QTemporaryDir dir;
    QString certificateFile, keyFile;
    if (!dir.isValid() || !makeCertificate(dir.path(), &certificateFile, &keyFile))
        return fail("openssl could not make a certificate");
    TlsFront front(server.port(), certificateFile, keyFile);
    if (!front.ready())
        return fail("the TLS front did not start");
    DelayingRelay secureRelay(front.port(), rttMs / 2);
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QFile pem(certificateFile);
    pem.open(QIODevice::ReadOnly);
    trusting.setCaCertificates(QSslCertificate::fromData(pem.readAll()));
    QSslConfiguration::setDefaultConfiguration(trusting);
    closeIdleConnections();
    forgetTlsSessions();
    auto secure = ApiClient::create(QStringLiteral("https://127.0.0.1:%1").arg(secureRelay.port()), school.signIn());
    if (!completes(secure->get(QStringLiteral("me"))))
        return fail("the read over TLS failed");
    {
        auto first = secure->get(QStringLiteral("me"));
        auto second = secure->get(QStringLiteral("dashboard"));
        if (!completes(std::move(first)) || !completes(std::move(second)))
            return fail("the reads side by side over TLS failed");
    }
    if (!waitFor([&] { return secureRelay.idle(); }))
        return fail("the relay did not settle");
    const int connectionsBeforeSave = secureRelay.connections();
    clock.restart();
    legs = secureRelay.legs();
    if (!completes(secure->post(QStringLiteral("fees/types"), fake::Json{{"typeName", "Bench fee"}})))
        return fail("the save over TLS failed");
    const double saveMs = double(clock.elapsed());
    const double saveTrips = (secureRelay.legs() - legs) / 2.0;
    const int saveConnections = secureRelay.connections() - connectionsBeforeSave;
    std::printf("TLS 1.2: %d connections, %d full handshakes, %d resumed  (goal: 1 full)\n",
                secureRelay.connections(), front.fullHandshakes(), front.resumedHandshakes());
    std::printf("a save over TLS       %5.1f round trips on %d new connection  (goal <= 2.5)  wall clock %.0f ms\n",
                saveTrips, saveConnections, saveMs);

    if (!check)
        return 0;
    const bool ok = signInTrips <= kSignInTrips && pageTrips <= kPageTrips && relay.connections() <= 8 && byteRatio <= 1.5
        && front.fullHandshakes() == 1 && saveTrips <= 2.5 && saveConnections == 1;
    if (!ok)
        std::printf("bench_transport: a goal is missed\n");
    return ok ? 0 : 1;
}
