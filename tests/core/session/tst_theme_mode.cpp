// The per-user light/dark choice: what the store holds, when listeners hear of a change,
// and the translation hook of the sign-in screens.
#include "core/session/secure_store.h"
#include "core/session/theme_mode.h"
#include "core/support/strings.h"
#include "support/task_result.h"

#include <QSignalSpy>
#include <qcoro/qcorosignal.h>
#include <QtTest>

using namespace zorvane;
using zorvane::testing::runTask;

// Registers the enum for the "before" and "after" columns; the macro belongs outside any
// namespace.
Q_DECLARE_METATYPE(zorvane::ThemeMode)

namespace {
const QString kNone = QStringLiteral("<none>");  // a table's way of saying "not stored"

// A signal to wait on. An emission is not remembered, so a read has to be waiting already when the
// gate opens.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// A store whose reads answer only when the test opens its gate, with what the store held
// when the read began, as a slow keyring does.
class HeldReadStore : public MemoryStore {
public:
    // The key is taken by value so that it lives in the coroutine's frame and does not depend on
    // the caller's string.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Counted ahead of the first suspension, so a test can tell that the read has begun.
        ++heldReads;
        // The value is fetched before the wait, so a write made while the gate is shut does not
        // alter what this read returns.
        const std::optional<QString> value = co_await MemoryStore::read(std::move(key));
        co_await qCoro(&gate, &Gate::opened);
        co_return value;
    }
    // Shared by the reads of this store: one emission releases those waiting at that moment.
    Gate gate;
    int heldReads = 0;
};
}  // namespace

// The test and the controller share one MemoryStore, so a test can plant values, make the store
// fail and inspect its log of operations behind the controller's back.
class ThemeModeTest : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<ThemeModeController> theme;

    // Brings the controller to a mode through the store, as the shell would.
    void startIn(ThemeMode mode)
    {
        // A new controller is already in System, so there is nothing to load.
        if (mode == ThemeMode::System)
            return;
        // Stored under another user's key, so the user under test still starts with nothing
        // stored.
        store->values.insert(ThemeModeController::keyFor("Earlier User"), mode == ThemeMode::Dark ? "dark" : "light");
        QVERIFY(runTask(theme->loadFor("Earlier User")).ok());
        QCOMPARE(theme->mode(), mode);
        // Drops the read made here, so a test can compare the log with its own operations alone.
        store->operations.clear();
    }

private slots:
    void init()
    {
        // A new pair per row, so mode, user and stored values do not carry over.
        store = std::make_shared<MemoryStore>();
        theme = std::make_unique<ThemeModeController>(store);
    }
    void cleanup()
    {
        theme.reset();
        store.reset();
    }

    void keyFor_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("key");
        // The name is trimmed and lower-cased behind a fixed prefix. Inner blanks stay, so "Ali
        // Khan" and "Ali  Khan" have separate keys.
        QTest::newRow("blanks and capitals") << "  Ali Khan " << "admin_theme:ali khan";
        QTest::newRow("already lower case") << "ali khan" << "admin_theme:ali khan";
        QTest::newRow("tabs and newline") << "\tAli Khan\n" << "admin_theme:ali khan";
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("ZOË ÇELIK") << QString::fromUtf8("admin_theme:zoë çelik");
        QTest::newRow("inner blanks kept") << "Ali  Khan" << "admin_theme:ali  khan";
        QTest::newRow("empty name") << "" << "admin_theme:";
    }
    void keyFor()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, key);
        QCOMPARE(ThemeModeController::keyFor(fullName), key);
    }

    void loadFor_data()
    {
        QTest::addColumn<ThemeMode>("before");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeMode>("after");
        QTest::addColumn<int>("notifications");
        QTest::newRow("nothing stored") << ThemeMode::System << kNone << ThemeMode::System << 0;
        // A user without a stored choice goes back to System and does not inherit the mode of the
        // user before.
        QTest::newRow("nothing stored after a dark user") << ThemeMode::Dark << kNone << ThemeMode::System << 1;
        QTest::newRow("dark") << ThemeMode::System << "dark" << ThemeMode::Dark << 1;
        QTest::newRow("light") << ThemeMode::Dark << "light" << ThemeMode::Light << 1;
        // Only the exact words "dark" and "light" are recognised; other text acts like nothing
        // stored.
        QTest::newRow("capitals not recognised") << ThemeMode::System << "DARK" << ThemeMode::System << 0;
        QTest::newRow("unknown value after light") << ThemeMode::Light << "system" << ThemeMode::System << 1;
        QTest::newRow("same mode is no change") << ThemeMode::Dark << "dark" << ThemeMode::Dark << 0;
    }
    void loadFor()
    {
        QFETCH(ThemeMode, before);
        QFETCH(QString, stored);
        QFETCH(ThemeMode, after);
        QFETCH(int, notifications);
        // Has to come before the spy is set up, or the change it causes would be counted too.
        startIn(before);
        if (stored != kNone)
            store->values.insert("admin_theme:ali khan", stored);
        QSignalSpy changed(theme.get(), &ThemeModeController::changed);

        QVERIFY(runTask(theme->loadFor(" Ali Khan ")).ok());
        QCOMPARE(theme->mode(), after);
        QCOMPARE(changed.count(), notifications);
        // The key is normalised for the store, but userKey() returns the name as it was passed,
        // blanks included.
        QCOMPARE(theme->userKey(), std::optional<QString>(" Ali Khan "));
        // Loading is a single read: an unrecognised value is not written over.
        QCOMPARE(store->operations, QStringList{"read admin_theme:ali khan"});
    }

    void loadForIgnoresStoreFailure()
    {
        startIn(ThemeMode::Dark);
        store->values.insert(ThemeModeController::keyFor("Sara"), "light");
        // Set after startIn(), which needs a working read to reach Dark.
        store->failing = true;
        QSignalSpy changed(theme.get(), &ThemeModeController::changed);
        QVERIFY(runTask(theme->loadFor("Sara")).ok());
        // A failed read keeps the current mode, whereas a read that finds nothing resets it to
        // System.
        QCOMPARE(theme->mode(), ThemeMode::Dark);
        QCOMPARE(changed.count(), 0);

        // The user is known even though the read failed: a later toggle is kept for Sara.
        store->failing = false;
        QVERIFY(runTask(theme->toggle(false)).ok());
        QCOMPARE(store->values.value("admin_theme:sara"), QString("light"));
    }

    void toggle_data()
    {
        QTest::addColumn<ThemeMode>("before");
        QTest::addColumn<bool>("platformIsDark");
        QTest::addColumn<ThemeMode>("after");
        QTest::addColumn<QString>("stored");
        // A toggle goes to the opposite of what is on screen. System on a dark platform shows
        // dark, so it becomes Light; with an explicit mode the platform flag does not matter.
        QTest::newRow("system on a dark platform") << ThemeMode::System << true << ThemeMode::Light << "light";
        QTest::newRow("system on a light platform") << ThemeMode::System << false << ThemeMode::Dark << "dark";
        QTest::newRow("light whatever the platform") << ThemeMode::Light << true << ThemeMode::Dark << "dark";
        QTest::newRow("dark whatever the platform") << ThemeMode::Dark << false << ThemeMode::Light << "light";
    }
    void toggle()
    {
        QFETCH(ThemeMode, before);
        QFETCH(bool, platformIsDark);
        QFETCH(ThemeMode, after);
        QFETCH(QString, stored);
        // Planted under the toggling user's own key, since toggle() writes for the user last
        // loaded. The System rows leave the store empty.
        if (before != ThemeMode::System)
            store->values.insert("admin_theme:ali khan", before == ThemeMode::Dark ? "dark" : "light");
        QVERIFY(runTask(theme->loadFor("  Ali Khan ")).ok());
        QCOMPARE(theme->mode(), before);
        QSignalSpy changed(theme.get(), &ThemeModeController::changed);

        QVERIFY(runTask(theme->toggle(platformIsDark)).ok());
        QCOMPARE(theme->mode(), after);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->values.value("admin_theme:ali khan"), stored);
    }

    void togglesNeverReturnToSystem()
    {
        store->values.insert("admin_theme:sara", "light");
        QVERIFY(runTask(theme->loadFor("Sara")).ok());
        QVERIFY(runTask(theme->toggle(true)).ok());
        QCOMPARE(theme->mode(), ThemeMode::Dark);
        QCOMPARE(store->values.value("admin_theme:sara"), QString("dark"));
        // The same platform flag gives the opposite result this time, because the mode is now
        // explicit.
        QVERIFY(runTask(theme->toggle(true)).ok());
        QCOMPARE(theme->mode(), ThemeMode::Light);
        QCOMPARE(store->values.value("admin_theme:sara"), QString("light"));
    }

    // The user toggles while the stored choice is still being read: the toggle is the later
    // word, so the late read neither undoes what is shown nor disagrees with the store.
    void toggleDuringTheReadWins()
    {
        auto held = std::make_shared<HeldReadStore>();
        held->values.insert("admin_theme:sara", "light");
        ThemeModeController controller(held);
        // The task starts running at the call and returns here once it waits at the gate, holding
        // "light". The check on heldReads confirms that the read is under way.
        auto load = controller.loadFor("Sara");
        QCOMPARE(held->heldReads, 1);
        // Only reads are held, so the toggle and its write finish while the load still waits. The
        // mode is still System, and on a light platform that turns to Dark.
        QVERIFY(runTask(controller.toggle(false)).ok());
        QCOMPARE(controller.mode(), ThemeMode::Dark);
        // Set up after the toggle, so a signal counted here could only come from the late read.
        QSignalSpy changed(&controller, &ThemeModeController::changed);
        Q_EMIT held->gate.opened();
        // Lets the load run to its end before the checks; otherwise they might pass just because
        // the late value had not been handled yet.
        QCoro::waitFor(std::move(load));
        QCOMPARE(controller.mode(), ThemeMode::Dark);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(held->values.value("admin_theme:sara"), QString("dark"));

        // A read started after the toggle counts again.
        held->values.insert("admin_theme:sara", "light");
        // The load must be waiting before the gate is opened again, as the earlier emission does
        // not release it.
        auto again = controller.loadFor("Sara");
        Q_EMIT held->gate.opened();
        QCoro::waitFor(std::move(again));
        QCOMPARE(controller.mode(), ThemeMode::Light);
    }

    // Without a loaded user there is no key to write under, so the choice changes on screen and
    // the store is not touched.
    void toggleBeforeAnyUserStoresNothing()
    {
        QSignalSpy changed(theme.get(), &ThemeModeController::changed);
        QVERIFY(runTask(theme->toggle(false)).ok());
        QCOMPARE(theme->mode(), ThemeMode::Dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY(store->operations.isEmpty());
        QVERIFY(store->values.isEmpty());
    }

    void toggleIgnoresStoreFailure()
    {
        // Loads with nothing stored, which leaves the mode at System; toggling on a dark platform
        // then gives Light.
        QVERIFY(runTask(theme->loadFor("Sara")).ok());
        store->failing = true;
        QSignalSpy changed(theme.get(), &ThemeModeController::changed);
        QVERIFY(runTask(theme->toggle(true)).ok());
        // The new mode is shown and announced although the write failed, and the caller sees no
        // error.
        QCOMPARE(theme->mode(), ThemeMode::Light);
        QCOMPARE(changed.count(), 1);
        QVERIFY(store->values.isEmpty());
    }

    void translateReturnsTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Sign in";
        QTest::newRow("empty") << "";
        // Markup and entities come back untouched, neither escaped nor decoded.
        QTest::newRow("markup stays as written") << "<b>School code</b> &amp;";
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Schüler – سکول");
    }
    void translateReturnsTheText()
    {
        QFETCH(QString, text);
        // Passing a widget as the second argument must not alter the result. Creating one requires
        // a running QApplication.
        QWidget screen;
        QCOMPARE(translate(text), text);
        QCOMPARE(translate(text, &screen), text);
    }
};

// With Qt Widgets in use, this main() creates the QApplication that the QWidget above depends on.
QTEST_MAIN(ThemeModeTest)
#include "tst_theme_mode.moc"
