// The host program as a user starts it: the real zorvane binary in a directory of its
// own with a stand-in application library.
#include "engine.h"
#include "engine_project.h"
#include "win/command_line.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class HostTest : public QObject {
    Q_OBJECT

private:
    // A fresh install: zorvane and, when withLibrary, data/app.so.
    QString install(QTemporaryDir& dir, bool withLibrary)
    {
        // ZORVANE_BIN names the directory that holds the built program. An empty return means that
        // a copy failed.
        const QString bin = qEnvironmentVariable("ZORVANE_BIN");
        const QString exe = dir.filePath("zorvane");
        if (!QFile::copy(bin + "/zorvane", exe))
            return {};
        // Creates data along with assets, so it has to come before a library is copied into data.
        // It runs without a library too, because libraryWithoutEntryExitsOne puts its own there
        // afterwards.
        QDir(dir.path()).mkpath("data/assets");
        if (withLibrary && !QFile::copy(QStringLiteral(TEST_APP_LIBRARY), dir.filePath("data/app.so")))
            return {};
        return exe;
    }

    // The exit code stays -1 when the program did not start or finish in time, and run sets -2 for
    // a crash. Neither can be mistaken for the 0 or 1 that the tests expect.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QString& exe, const QStringList& args, const QByteArray& mode = "report")
    {
        QProcess process;
        // Starts from the full system environment and adds one variable, so the child keeps what
        // it needs to reach the display.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ZORVANE_TEST_APP_MODE", mode);
        process.setProcessEnvironment(env);
        // Started from elsewhere: the data directory is found beside the executable.
        process.setWorkingDirectory(QDir::tempPath());
        process.start(exe, args);
        Run r;
        // False after 30 seconds and also when the program could not be started. The texts then
        // stay empty, so a hanging window fails the test instead of blocking it.
        if (!process.waitForFinished(30000)) {
            process.kill();
            return r;
        }
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

private slots:
    void opensWindowAndExitsZeroOnClose()
    {
        QTemporaryDir dir;
        const QString exe = install(dir, true);
        QVERIFY(!exe.isEmpty());
        // The three arguments cover a space, a character outside ASCII and an empty text, each of
        // which could be split, garbled or dropped on the way to the application. They must come
        // back whole and in this order.
        const Run r = run(exe, {"a b", QString::fromUtf8("\xc3\xbc"), ""});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("title=Zorvane\n"), qPrintable(r.out));
        QVERIFY2(r.out.contains("size=1280x720"), qPrintable(r.out));
        QVERIFY2(r.out.contains("view=1280x720"), qPrintable(r.out));
        // The first frame was drawn before the window became visible.
        QVERIFY2(r.out.contains("firstPaintWhileHidden=1"), qPrintable(r.out));
        // The window went on screen before the view was shown into it (showing widgets starts
        // the accessibility bridge, which may wait for D-Bus), and the view has the focus.
        QVERIFY2(r.out.contains("windowOnScreenAtShow=1 focus=1"), qPrintable(r.out));
        QVERIFY2(r.out.contains("channels=1,1,1"), qPrintable(r.out));
        // The application's entry already finds every channel while it builds its view.
        QVERIFY2(r.out.contains("channelsAtEntry=1,1,1"), qPrintable(r.out));
        QVERIFY2(r.out.contains(QString::fromUtf8("arg=[a b]\narg=[\xc3\xbc]\narg=[]\n")), qPrintable(r.out));
    }

    void missingLibraryExitsOneWithoutWindow()
    {
        QTemporaryDir dir;
        const QString exe = install(dir, false);
        QVERIFY(!exe.isEmpty());
        const Run r = run(exe, {});
        QCOMPARE(r.exitCode, 1);
        // With no library to load, nothing reports on standard output, and the error text has to
        // name the file.
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        QVERIFY2(r.err.contains("app.so"), qPrintable(r.err));
    }

    void entryWithoutViewExitsOne()
    {
        QTemporaryDir dir;
        const QString exe = install(dir, true);
        // This mode makes the library's entry yield no view, so loading succeeds and the failure
        // comes one step later than with a missing library.
        const Run r = run(exe, {}, "null");
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Failed to create view controller."), qPrintable(r.err));
    }

    void libraryWithoutEntryExitsOne()
    {
        QTemporaryDir dir;
        const QString exe = install(dir, false);
        // Any shared object without the entry symbol will do.
        QVERIFY(QFile::copy(QStringLiteral(TEST_NO_ENTRY_LIBRARY), dir.filePath("data/app.so")));
        const Run r = run(exe, {});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("zorvane_app_main"), qPrintable(r.err));
        QVERIFY2(r.err.contains("Failed to create view controller."), qPrintable(r.err));
    }

    void projectPathsFollowBase()
    {
        EngineProject project("data");
        QCOMPARE(project.assetsPath, QString("data/assets"));
        QCOMPARE(project.icuDataPath, QString("data/icudtl.dat"));
        QCOMPARE(project.aotLibraryPath, QString("data/app.so"));
        QVERIFY(project.entryPointName.empty());
        QVERIFY(project.entryPointArguments.empty());
    }

    void pluginRegistryServesChannelsByName()
    {
        PluginRegistry registry;
        auto* registrar = registry.registrarForPlugin("Echo");
        QCOMPARE(registrar->pluginName(), QString("Echo"));
        registrar->setMethodHandler("echo", [](const QString& method, const QVariantMap& args) {
            return QVariant(method + ":" + args.value("x").toString());
        });
        QVERIFY(registry.hasChannel("echo"));
        // The handler joins method and argument x, so "say" with x = 1 gives "say:1". This shows
        // that both reach it unchanged.
        QCOMPARE(registry.invokeMethod("echo", "say", {{"x", "1"}}).toString(), QString("say:1"));
        // An unknown channel answers with an invalid value.
        QVERIFY(!registry.invokeMethod("missing", "say", {}).isValid());
        // Setting a null handler removes the channel altogether.
        registrar->setMethodHandler("echo", nullptr);
        QVERIFY(!registry.hasChannel("echo"));
    }

    void utf16ToUtf8()
    {
        QCOMPARE(Utf16ToUtf8(nullptr), std::string());
        QCOMPARE(Utf16ToUtf8(u""), std::string());
        QCOMPARE(Utf16ToUtf8(u"a b"), std::string("a b"));
        QCOMPARE(Utf16ToUtf8(u"\u00fc\u20ac"), std::string("\xc3\xbc\xe2\x82\xac"));
        // A surrogate pair is one character: 0x10000 + (0x3D << 10) + 0x200 is U+1F600, four bytes
        // in UTF-8.
        const char16_t pair[] = {0xD83D, 0xDE00, 0};
        QCOMPARE(Utf16ToUtf8(pair), std::string("\xf0\x9f\x98\x80"));
        // A high surrogate without its partner makes the whole result empty, not just the bad
        // unit; the case below does the same for a low one.
        const char16_t lone[] = {u'a', 0xD800, u'b', 0};
        QCOMPARE(Utf16ToUtf8(lone), std::string());
        const char16_t trailing[] = {u'a', 0xDC00, 0};
        QCOMPARE(Utf16ToUtf8(trailing), std::string());
        // Longer texts are cut at 32767 units.
        std::u16string longText(40000, u'x');
        // Each x is one byte in UTF-8, so the byte count equals the number of units kept: 32767 of
        // the 40000.
        QCOMPARE(Utf16ToUtf8(longText.c_str()).size(), size_t(32767));
    }
};

// A core application is enough here, because the windows belong to the child process.
QTEST_GUILESS_MAIN(HostTest)
#include "tst_host.moc"
