// zorvane-demo-server: the demo school on a loopback port, for trying the client without a
// school server. Sign in with school code DEMO, user admin, password admin.
#include "demo_school.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Reads the options, opens the listening server, fills it with the demo school and then serves
// requests until the event loop ends. Returns 2 for a bad port and 1 when the port cannot be
// opened.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvane-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The demo school server for the Zorvane client."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (default 8765)."),
                                        QStringLiteral("N"), QStringLiteral("8765"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Do not print each request."));
    parser.addOption(portOption);
    parser.addOption(quietOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The limit keeps the cast to quint16 exact: 70000 would otherwise wrap to 4464. Text such as
    // abc or -1 fails in toUInt and clears ok.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "Not a port number: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    zorvane::fake::FakeServer server{quint16(port)};
    if (!server.isListening()) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(server.errorString()));
        return 1;
    }
    server.setRecording(false);
    server.setVerbose(!parser.isSet(quietOption));
    // Declared after the server, so it is destroyed before it.
    zorvane::demo::DemoSchool school(server);

    std::printf("Demo school server on %s (school code %s, user %s / %s)\n", qPrintable(server.baseUrl().toString()),
                zorvane::demo::schoolCode, zorvane::demo::adminUserName, zorvane::demo::adminPassword);
    // exec() blocks, so a buffered line would not reach a piped stdout until exit.
    std::fflush(stdout);
    return app.exec();
}
