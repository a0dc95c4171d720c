// The class-section drop-down of the notices screen: its load, its hints, what it reports,
// its owner's choice from outside, and a failed load.
#include "core/endpoints/admin_api.h"
#include "core/http/api_client.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/class_picker.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "support/task_result.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

// Blue and Red share class 10 and differ only in their section, so an entry can't be identified by
// its class alone. Green belongs to another class and campus.
const Json kBlue = {{"id", 1000}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 100},
                    {"sectionName", "Blue"}, {"campusId", 1}};
const Json kRed = {{"id", 1001}, {"classId", 10}, {"className", "Class 5"}, {"sectionId", 101},
                   {"sectionName", "Red"}, {"campusId", 1}};
const Json kGreen = {{"id", 2000}, {"classId", 12}, {"className", "Class 7"}, {"sectionId", 102},
                     {"sectionName", "Green"}, {"campusId", 2}};

// Wraps the sections in the object the classes request answers with; the sessions stay empty.
Json lookupsOf(const Json& sections) { return Json{{"sessions", Json::array()}, {"classSections", sections}}; }

// The option that matches kBlue. Values go by position: id, class id, section id, campus id, then
// the two names.
ClassSectionOption blue() { return {1000, 10, 100, 1, "Class 5", "Blue"}; }

// The drop-down's texts in the order shown, without the value each item carries.
QStringList texts(const AppDropdown* drop)
{
    QStringList out;
    for (const auto& item : drop->items())
        out << item.second;
    return out;
}

}  // namespace

// Each test function and data row runs between its own init and cleanup. The picker sends its
// request through the api to the fake server and hands the user's choice to the callback, which
// fills reports. The window is declared last of the three owners, so it is destroyed before the
// api and the server.
class ClassPickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminApi> api;
    std::unique_ptr<QWidget> window;
    // Belongs to the window through its layout, so it must not be used once the window is reset.
    ClassSectionPicker* picker = nullptr;
    // One element for each callback, so an empty list means the picker never reported, which
    // differs from an element that holds no option.
    QList<std::optional<ClassSectionOption>> reports;

    // Puts a picker in a shown window and waits for exposure. The value is the owner's choice at
    // construction; by default there is none.
    void build(std::optional<ClassSectionOption> value = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 200);
        auto* column = new QVBoxLayout(window.get());
        picker = new ClassSectionPicker(
            *api, value, [this](std::optional<ClassSectionOption> option) { reports << option; }, "Class", 320);
        column->addWidget(picker);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Looked up on each call, so it works only between build and the reset of the window.
    FieldComboBox* combo() const { return picker->dropdown()->comboBox(); }

    // Stands in for a user's pick: the index is changed first, then activated is emitted by hand,
    // because QComboBox doesn't send that signal for a change made by code.
    void choose(const QString& entry)
    {
        const int index = combo()->findText(entry);
        QVERIFY2(index >= 0, qPrintable(entry));
        combo()->setCurrentIndex(index);
        Q_EMIT combo()->activated(index);
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        // The default answer with all three sections. Tests replace it before build when they need
        // a delay, an empty list or a failure.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookupsOf(Json::array({kBlue, kRed, kGreen}))));
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
        reports.clear();
    }

    void cleanup()
    {
        // The picker goes first, while the api and server are still there; init creates new ones
        // only for the next run.
        window.reset();
        picker = nullptr;
    }

    void loadsOnceAndListsEveryClassSection()
    {
        // The 200 ms delay keeps the answer away long enough for the loading state to be checked.
        server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(200, lookupsOf(Json::array({kBlue, kRed, kGreen}))).withDelay(200));
        build();
        // Before the answer: "Loading...", nothing to open.
        QCOMPARE(combo()->hint(), QString("Loading..."));
        QVERIFY(!combo()->isEnabled());
        QCOMPARE(combo()->count(), 0);

        QTRY_VERIFY(picker->lookups().has_value());
        QCOMPARE(combo()->hint(), QString("Choose"));
        QVERIFY(combo()->isEnabled());
        // Loading selects nothing by itself: three entries are there, but the index stays -1 and
        // the hint shows.
        QCOMPARE(combo()->currentIndex(), -1);
        QCOMPARE(texts(picker->dropdown()), (QStringList{"Class 5 - Blue", "Class 5 - Red", "Class 7 - Green"}));
        QCOMPARE(picker->dropdown()->errorText(), std::optional<QString>());

        // Hiding, showing again and a new value from the owner must all reuse the loaded list; the
        // request count of 1 below proves it.
        picker->hide();
        picker->show();
        picker->setValue(blue());
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
        QCOMPARE(picker->formSpan(), FormSpan::Wide);
    }

    void reportsTheWholeClassSection()
    {
        build();
        QTRY_VERIFY(picker->lookups().has_value());
        choose("Class 5 - Blue");
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports[0].has_value());
        // The report carries the complete option, not just an id. The names and the campus are
        // also checked one by one, so the test doesn't depend on which fields the equality
        // compares.
        QCOMPARE(*reports[0], blue());
        QCOMPARE(reports[0]->className, QString("Class 5"));
        QCOMPARE(reports[0]->sectionName, QString("Blue"));
        QCOMPARE(reports[0]->campusId, qint64(1));
    }

    void showsTheOwnersChoice()
    {
        // The choice is given before anything is loaded and becomes visible once the list holds a
        // matching entry.
        build(blue());
        QTRY_VERIFY(picker->lookups().has_value());
        QCOMPARE(combo()->currentText(), QString("Class 5 - Blue"));

        // The owner resets its choice (after a notice was sent): the hint shows at once.
        picker->setValue(std::nullopt);
        QCOMPARE(combo()->currentIndex(), -1);
        QCOMPARE(combo()->hint(), QString("Choose"));

        // A choice from outside shows, whatever the user picked before.
        choose("Class 5 - Red");
        picker->setValue(ClassSectionOption{2000, 12, 102, 2, "Class 7", "Green"});
        QCOMPARE(combo()->currentText(), QString("Class 7 - Green"));

        // A class-section the school doesn't have shows the hint.
        picker->setValue(ClassSectionOption{9, 9, 9, 9, "Gone", "Gone"});
        QCOMPARE(combo()->currentIndex(), -1);
    }

    void aChoiceGivenBeforeTheLoadShowsOnceLoaded()
    {
        server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(200, lookupsOf(Json::array({kBlue, kRed}))).withDelay(100));
        // Until the answer arrives there is no entry to select, hence index -1. The picker has to
        // remember the value and apply it after the load.
        build(ClassSectionOption{1001, 10, 101, 1, "Class 5", "Red"});
        QCOMPARE(combo()->currentIndex(), -1);
        QTRY_COMPARE(combo()->currentText(), QString("Class 5 - Red"));
    }

    void aSchoolWithoutClassSections()
    {
        // An empty list is a successful load: lookups has a value and the hint is "Choose", but
        // the box stays disabled because there is nothing to pick.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookupsOf(Json::array())));
        build();
        QTRY_VERIFY(picker->lookups().has_value());
        QCOMPARE(combo()->hint(), QString("Choose"));
        QCOMPARE(combo()->count(), 0);
        QVERIFY(!combo()->isEnabled());
    }

    void aFailedLoadShowsItsMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The text in the answer's error field is shown as it came, tags included.
        QTest::newRow("refused") << 500 << QByteArray(R"({"error":"Classes are <b>offline</b>."})")
                                 << "Classes are <b>offline</b>.";
        // The status is 200, but the body is an array where an object is expected, so the load
        // counts as failed and a general message takes the place of the server's.
        QTest::newRow("not an object") << 200 << QByteArray(R"([1,2])") << "The school server sent an unexpected answer.";
    }

    void aFailedLoadShowsItsMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server->onAdmin("GET", "lookups/classes", FakeReply::json(status, body));
        build();
        // Waits for the error instead of lookups, which is the sign of a finished load only when
        // it succeeded.
        QTRY_COMPARE(picker->error(), std::optional<QString>(message));
        QCOMPARE(picker->dropdown()->errorText(), std::optional<QString>(message));
        QCOMPARE(picker->dropdown()->errorLabel()->text(), message);
        // Plain text makes the label show the tags as characters; the default format could turn
        // them into bold type.
        QCOMPARE(picker->dropdown()->errorLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(combo()->hint(), QString("Choose"));
        // The loading hint is gone, but with no entries the box can't be opened, and the failure
        // isn't reported to the owner as a choice.
        QVERIFY(!combo()->isEnabled());
        QVERIFY(reports.isEmpty());
    }

    void aReplyAfterThePickerClosedIsDropped()
    {
        server->onAdmin("GET", "lookups/classes",
                        FakeReply::json(200, lookupsOf(Json::array({kBlue}))).withDelay(150));
        build();
        // The request must have reached the server before the window closes; otherwise no answer
        // would be on its way to a deleted picker.
        QVERIFY(server->waitForRequests(1));
        window.reset();
        // This second request takes 300 ms, longer than the 150 ms of the first, so the event loop
        // is still running when the first answer comes due.
        server->onAdmin("GET", "later", FakeReply::json(200, Json::object()).withDelay(300));
        QVERIFY(runTask(api->getMap("later")).ok());
        QCoreApplication::processEvents();
        QVERIFY(reports.isEmpty());
    }
};

QTEST_MAIN(ClassPickerTest)
#include "tst_class_picker.moc"
