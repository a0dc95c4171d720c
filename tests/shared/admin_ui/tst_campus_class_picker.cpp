// The campus and class drop-downs at the top of the fee forms: the first campus reported once
// after the first frame, the classes of the chosen campus, what each choice reports, and a
// failed class load.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/campus_class_picker.h"
#include "shared/admin_ui/small_inputs.h"
#include "support/task_result.h"

#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

using Opt = std::optional<qint64>;
using Pair = std::pair<Opt, Opt>;

// The order matters: the first entry, id 1, is the campus the picker falls back to when none is
// given.
const QList<AdminCampus> kCampuses = {{1, "Main"}, {2, "City"}};

// Class 5 has sections on both campuses; Class 6 two sections on Main.
const Json kClassLookups = {
    {"sessions", Json::array()},
    {"classSections",
     Json::array({
         Json{{"id", 1000}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 100}, {"sectionName", "Blue"}, {"campusId", 1}},
         Json{{"id", 1001}, {"classId", 11}, {"className", "Class 6"}, {"sectionId", 100}, {"sectionName", "Blue"}, {"campusId", 1}},
         Json{{"id", 1002}, {"classId", 11}, {"className", "Class 6"}, {"sectionId", 101}, {"sectionName", "Red"}, {"campusId", 1}},
         Json{{"id", 2000}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 102}, {"sectionName", "Green"}, {"campusId", 2}},
     })}};

// The visible entries in their order. Each item is a pair of value and text, and only the text is
// taken.
QStringList texts(const PickDropdown* drop)
{
    QStringList out;
    for (const auto& item : drop->items())
        out << item.second;
    return out;
}

}  // namespace

// Qt Test runs init and cleanup around each test function and each data row, so every row gets its
// own server, api and window. The members are declared in the order they depend on each other:
// when the object is destroyed, the window goes before the api, and the api before the server.
class FeePickersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminApi> api;
    std::unique_ptr<QWidget> window;
    // Owned by the window, not by the test. It is valid only until the window is reset.
    CampusClassPicker* picker = nullptr;
    // Each call of the picker's callback in order, as campus id and class id, so tests can check
    // the number of reports as well as their content.
    QList<Pair> reports;

    // Shows a picker in a fresh window and returns once the window is exposed, since the picker's
    // first report depends on a frame having been shown. Adding the picker to the layout gives it
    // to the window.
    void build(Opt campus, Opt cls, bool showClass, bool allClasses, const QList<AdminCampus>& campuses = kCampuses)
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 200);
        auto* column = new QVBoxLayout(window.get());
        picker = new CampusClassPicker(
            *api, campuses, campus, cls, [this](Opt campusId, Opt classId) { reports << Pair(campusId, classId); },
            showClass, allClasses);
        column->addWidget(picker);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Picks an entry as a user would. setCurrentIndex alone doesn't emit activated, which
    // QComboBox sends only for a user's choice, so the signal is sent by hand after the index is
    // set.
    static void choose(PickDropdown* drop, const QString& entry)
    {
        QVERIFY(drop);
        const int index = drop->comboBox()->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry + " not in " + texts(drop).join(", ")));
        drop->comboBox()->setCurrentIndex(index);
        Q_EMIT drop->comboBox()->activated(index);
    }

    // Makes a full round trip to the server, which keeps the event loop running, then handles what
    // is still queued. Tests call it before checking that nothing more was reported or requested,
    // so a late event has a chance to show up.
    void settle()
    {
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api->getMap("ping")).ok());
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The usual answer. A test that needs another one registers it for the same path before it
        // builds its picker.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, kClassLookups));
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
        // One test object serves all functions and rows, so reports from the row before must be
        // dropped.
        reports.clear();
    }

    void cleanup()
    {
        // Deletes the picker along with the window while the api and server it was built with
        // still exist; init replaces those two only afterwards.
        window.reset();
        picker = nullptr;
    }

    void startsOnTheFirstCampusAfterTheFirstFrame_data()
    {
        QTest::addColumn<Opt>("campus");
        QTest::addColumn<bool>("allClasses");
        QTest::addColumn<QList<AdminCampus>>("campuses");
        QTest::addColumn<QList<Pair>>("expected");

        // Class -1 is the value of the "All Classes" entry. When that entry is offered it is
        // reported with the first campus; when it isn't, as in the next row, the class stays
        // empty.
        QTest::newRow("all classes") << Opt() << true << kCampuses << QList<Pair>{{1, -1}};
        QTest::newRow("no all classes") << Opt() << false << kCampuses << QList<Pair>{{1, {}}};
        // No report is expected in two cases: there is no campus to fall back to, or the owner
        // already gave one.
        QTest::newRow("no campuses") << Opt() << true << QList<AdminCampus>{} << QList<Pair>{};
        QTest::newRow("a campus given") << Opt(2) << true << kCampuses << QList<Pair>{};
    }

    void startsOnTheFirstCampusAfterTheFirstFrame()
    {
        QFETCH(Opt, campus);
        QFETCH(bool, allClasses);
        QFETCH(QList<AdminCampus>, campuses);
        QFETCH(QList<Pair>, expected);

        build(campus, {}, true, allClasses, campuses);
        QTRY_VERIFY(picker->lookups().has_value());
        // The whole list is compared after this pause, so a second report would fail the row just
        // as a missing one would.
        settle();
        QCOMPARE(reports, expected);
        if (!expected.isEmpty()) {
            QCOMPARE(picker->campusDrop()->shownValue(), Opt(1));
            QCOMPARE(picker->classDrop()->shownValue(), allClasses ? Opt(-1) : Opt());
        }
    }

    void theClassesOfTheChosenCampus_data()
    {
        QTest::addColumn<Opt>("campus");
        QTest::addColumn<bool>("allClasses");
        QTest::addColumn<QStringList>("classes");

        // Class 6 has two sections on Main but is listed once: the entries are classes, not class
        // sections.
        QTest::newRow("main") << Opt(1) << false << QStringList{"Class 5", "Class 6"};
        QTest::newRow("city, all classes first") << Opt(2) << true << QStringList{"All Classes", "Class 5"};
        // Campus 3 appears in no class section, so only the fixed entry remains.
        QTest::newRow("a campus without classes") << Opt(3) << true << QStringList{"All Classes"};
    }

    void theClassesOfTheChosenCampus()
    {
        QFETCH(Opt, campus);
        QFETCH(bool, allClasses);
        QFETCH(QStringList, classes);
        build(campus, {}, true, allClasses, {{1, "Main"}, {2, "City"}, {3, "Hill"}});
        QTRY_VERIFY(picker->lookups().has_value());
        QCOMPARE(texts(picker->classDrop()), classes);
        QCOMPARE(texts(picker->campusDrop()), (QStringList{"Main", "City", "Hill"}));
        if (allClasses)
            QCOMPARE(picker->classDrop()->items().first().first, qint64(-1));
    }

    void eachChoiceReports_data()
    {
        QTest::addColumn<bool>("allClasses");
        QTest::addColumn<bool>("campusDrop");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Pair>("reported");
        QTest::addColumn<QStringList>("classesAfter");

        // The test starts on Class 5 (id 10), which City has too. Changing the campus drops the
        // class all the same: it is reported as empty here, and as -1 where "All Classes" exists.
        QTest::newRow("campus, no all classes") << false << true << "City" << Pair(2, {}) << QStringList{"Class 5"};
        QTest::newRow("campus, all classes") << true << true << "City" << Pair(2, -1)
                                             << QStringList{"All Classes", "Class 5"};
        QTest::newRow("class") << false << false << "Class 6" << Pair(1, 11) << QStringList{"Class 5", "Class 6"};
        QTest::newRow("all classes") << true << false << "All Classes" << Pair(1, -1)
                                     << QStringList{"All Classes", "Class 5", "Class 6"};
    }

    void eachChoiceReports()
    {
        QFETCH(bool, allClasses);
        QFETCH(bool, campusDrop);
        QFETCH(QString, entry);
        QFETCH(Pair, reported);
        QFETCH(QStringList, classesAfter);

        // With a campus given there is no report at the start, so the list compared below holds
        // only the one caused by the choice.
        build(1, 10, true, allClasses);
        QTRY_VERIFY(picker->lookups().has_value());
        QCOMPARE(picker->classDrop()->shownValue(), Opt(10));
        choose(campusDrop ? picker->campusDrop() : picker->classDrop(), entry);
        QCOMPARE(reports, QList<Pair>{reported});
        QCOMPARE(picker->campusDrop()->shownValue(), reported.first);
        QCOMPARE(picker->classDrop()->shownValue(), reported.second);
        QCOMPARE(texts(picker->classDrop()), classesAfter);
    }

    void withoutTheClassDropdownNothingIsLoaded()
    {
        build({}, {}, false, false);
        // Without the second drop-down the accessor returns null, yet the first campus is still
        // reported, with an empty class.
        QVERIFY(!picker->classDrop());
        QTRY_COMPARE(reports, (QList<Pair>{{1, {}}}));
        // Gives a class request time to reach the server before its absence is checked.
        settle();
        QVERIFY(server->requestsTo("GET", "/api/admin/lookups/classes").isEmpty());
    }

    void theScreenChoosesFromOutside()
    {
        build(1, 10, true, false);
        QTRY_VERIFY(picker->lookups().has_value());
        // Unlike a user's change of campus, this keeps class 10, because the owner names both
        // values. It also causes no report: the callback is for the user's choices and the first
        // fallback, not for what the owner sets.
        picker->setValue(2, 10);
        QCOMPARE(picker->campusDrop()->shownValue(), Opt(2));
        QCOMPARE(texts(picker->classDrop()), QStringList{"Class 5"});
        QCOMPARE(picker->classDrop()->shownValue(), Opt(10));
        QVERIFY(reports.isEmpty());
    }

    void aFailedClassLoadLeavesOnlyAllClasses()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Down"}}));
        build(1, {}, true, true);
        // The request has to arrive first; the pause after it then lets the picker take in the 500
        // answer.
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
        settle();
        QVERIFY(!picker->lookups().has_value());
        QCOMPARE(texts(picker->classDrop()), QStringList{"All Classes"});
        // The campus drop-down still works after the failure, and the report carries -1 from the
        // one class entry left.
        choose(picker->campusDrop(), "City");
        QCOMPARE(reports, (QList<Pair>{{2, -1}}));
    }

    void aClosedPickerReportsNothing()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, kClassLookups).withDelay(150));
        window = std::make_unique<QWidget>();
        // No campus is given, so a picker that stayed open would report campus 1 with -1. The
        // parent is passed directly, and the window is never shown.
        picker = new CampusClassPicker(*api, kCampuses, {}, {}, [this](Opt a, Opt b) { reports << Pair(a, b); },
                                       true, true, window.get());
        window.reset();  // closed before its first frame
        settle();
        QVERIFY(reports.isEmpty());
    }
};

QTEST_MAIN(FeePickersTest)
#include "tst_campus_class_picker.moc"
