// Own leave applications: the linked flag (only the boolean true), both local refusals at
// once, the body sent with today's dates, and the list texts.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/leave/teacher_leave_screen.h"
#include "shared/admin_ui/fake_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"

#include <QLabel>

using namespace zorvane;
using namespace zorvane::fees_test;


namespace {

// Drives TeacherLeaveScreen against a fake server and checks both what it shows and what it sends.
// ownLeaves builds the list answer; init registers it, with an accepting POST, before each test,
// and a test that needs another answer replaces or queues one before the request that should
// receive it. Requests are recorded by the fixture, so the tests read loads() and posts() to prove
// what went out and what did not. Answers arrive asynchronously, so a test first waits on a
// visible effect and only then compares the rest.
Json ownLeaves(Json linked, Json items = Json::array())
{
    Json answer{{"items", items}};
    // A null argument means the key is left out altogether, which is how the "missing" row gets an
    // answer holding only "items".
    if (!linked.is_null())
        answer["linked"] = linked;
    return answer;
}

}  // namespace

// Qt Test runs each private slot on this one object, with init and cleanup around every test and
// every data row, so the fields keep their values between tests unless cleanup resets them.
class TeacherLeaveScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    TeacherLeaveScreen* screen = nullptr;
    std::shared_ptr<testing::FakePicker> picker;

    // Returns once the list request is recorded, not once it is answered. Tests that need the
    // answer must wait for the button or the rows themselves.
    void open()
    {
        screen = f.open(new TeacherLeaveScreen);
        QTRY_VERIFY(!loads().isEmpty());
    }
    QList<RecordedRequest> loads() { return f.sent("GET", "teacher/applications"); }
    QList<RecordedRequest> posts() { return f.sent("POST", "teacher/applications"); }
    // Sends key events to the inner editor, so the text is added to what is already there and
    // passes through the same path as a user's typing.
    void type(const QString& text) { QTest::keyClicks(screen->description()->textEdit(), text); }

private slots:
    void init()
    {
        picker = testing::FakePicker::install();
        // The form's dates start at today, so the day is pinned before any screen opens; the
        // expected bodies and date comparisons all count from 10 March 2025.
        FieldClock::setToday([] { return QDate(2025, 3, 10); });
        f.start();
        f.server->onAdmin("GET", "teacher/applications", FakeReply::json(200, ownLeaves(true)));
        f.server->onAdmin("POST", "teacher/applications", FakeReply::json(200, Json::object()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
        // The clock and the picker are installed through static functions rather than on the
        // screen, so they are taken back here or they would carry over into what runs next.
        FieldClock::setToday({});
        DateTimePicker::install(nullptr);
    }

    void linkedOnlyAsTrue_data()
    {
        QTest::addColumn<Json>("linked");
        QTest::addColumn<bool>("canApply");
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("false") << Json(false) << false;
        // The text "true" and the number 1 would pass a loose conversion to bool; both must count
        // as not linked.
        QTest::newRow("text true") << Json("true") << false;
        QTest::newRow("one") << Json(1) << false;
        QTest::newRow("missing") << Json(nullptr) << false;
    }
    void linkedOnlyAsTrue()
    {
        QFETCH(Json, linked);
        QFETCH(bool, canApply);
        // The delay leaves a window in which the screen is open but unanswered, which the first
        // banner check below needs.
        f.server->onAdmin("GET", "teacher/applications", FakeReply::json(200, ownLeaves(linked)).withDelay(100));
        open();
        // No warning before the first answer.
        QVERIFY(!screen->banner()->isVisible());
        QTRY_COMPARE(screen->linked(), canApply);
        QCOMPARE(screen->banner()->isVisible(), !canApply);
        // The text is compared in the linked row too, so the banner must hold its wording even
        // while hidden.
        QCOMPARE(screen->banner()->text(), QString("Your account is not linked to an employee, so it cannot apply for leave."));
        QCOMPARE(screen->createButton()->isEnabled(), canApply);
    }

    void theListShowsDatesStatusesAndComments()
    {
        // The rows cover a date with a time part, an unreadable date, and a status that is true,
        // false, null, text or absent.
        const Json items = Json::array({
            Json{{"dateFrom", "2025-03-01T00:00:00"}, {"dateTo", "2025-03-02"}, {"description", "Trip"}, {"status", true},
                 {"comments", "Enjoy."}},
            Json{{"dateFrom", "2025-03-04"}, {"dateTo", "bad"}, {"description", "Sick"}, {"status", false}},
            Json{{"dateFrom", "2025-03-05"}, {"dateTo", "2025-03-05"}, {"description", "Visit"}, {"status", nullptr}},
            Json{{"dateFrom", "2025-03-06"}, {"dateTo", "2025-03-06"}, {"description", "Other"}, {"status", "true"}},
            // Days as written, whatever the offset.
            Json{{"dateFrom", "2025-03-10T00:00:00+05:00"}, {"dateTo", "2025-03-11T23:00:00-08:00"},
                 {"description", "Zoned"}},
        });
        f.server->onAdmin("GET", "teacher/applications", FakeReply::json(200, ownLeaves(true, items)));
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Leave Application"));
        QTRY_COMPARE(screen->table()->rowCount(), 5);
        QCOMPARE(columnTexts(screen->table(), 0),
                 (QStringList{"01/03/2025", "04/03/2025", "05/03/2025", "06/03/2025", "10/03/2025"}));
        // "bad" gives an empty cell instead of dropping the row. In the last row, 23:00 at -08:00
        // is already 12 March in UTC, yet the cell must show the 11th.
        QCOMPARE(columnTexts(screen->table(), 1), (QStringList{"02/03/2025", "", "05/03/2025", "06/03/2025", "11/03/2025"}));
        // Only the booleans decide: true is Approved and false is Rejected, while null, the text
        // "true" and a missing status are all Pending.
        QCOMPARE(columnTexts(screen->table(), 3), (QStringList{"Approved", "Rejected", "Pending", "Pending", "Pending"}));
        QCOMPARE(columnTexts(screen->table(), 4), (QStringList{"Enjoy.", "", "", "", ""}));
    }

    void createSendsTodayAndTheTrimmedDescription()
    {
        open();
        QTRY_VERIFY(screen->createButton()->isEnabled());
        // With the Return and the space typed next, the field holds leading spaces and a trailing
        // line break, so the trim has to remove both kinds of white space.
        type("  Family wedding");
        QTest::keyClick(screen->description()->textEdit(), Qt::Key_Return);
        type(" ");
        // Replaced after the opening request, so the single row expected below can only come from
        // the list being asked again after the send.
        f.server->onAdmin("GET", "teacher/applications",
                          FakeReply::json(200, ownLeaves(true, Json::array({Json{{"dateFrom", "2025-03-10"},
                                                                                 {"dateTo", "2025-03-10"},
                                                                                 {"description", "Family wedding"}}}))));
        screen->createButton()->click();
        QTRY_COMPARE(posts().size(), 1);
        QCOMPARE(bodyText(posts().at(0)),
                 QString(R"({"dateFrom":"2025-03-10","dateTo":"2025-03-10","description":"Family wedding"})"));
        QTRY_COMPARE(f.snacks, QStringList{"success"});
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(screen->description()->text(), QString());
        QCOMPARE(screen->fromBox()->value(), QDate(2025, 3, 10));
        QCOMPARE(screen->toBox()->value(), QDate(2025, 3, 10));
        // The description is empty again here, yet the button is enabled: a blank form is refused
        // on the click, not by disabling the button.
        QTRY_VERIFY(screen->createButton()->isEnabled());
    }

    void theFormIsCheckedBeforeSending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("descriptionError");
        QTest::addColumn<bool>("dateError");
        // Date From stays at the pinned 10 March, so 9 March is one day too early and 10 March is
        // the equal case that must pass. "both at once" shows that the first error does not stop
        // the second check.
        QTest::newRow("blank description") << "   " << QDate(2025, 3, 10) << true << false;
        QTest::newRow("to before from") << "Trip" << QDate(2025, 3, 9) << false << true;
        QTest::newRow("both at once") << " " << QDate(2025, 3, 9) << true << true;
        QTest::newRow("same day passes") << "Trip" << QDate(2025, 3, 10) << false << false;
    }
    void theFormIsCheckedBeforeSending()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, to);
        QFETCH(bool, descriptionError);
        QFETCH(bool, dateError);
        open();
        QTRY_VERIFY(screen->createButton()->isEnabled());
        type(typed);
        screen->toBox()->openPicker();
        // Opening the picker hands the fake a callback; calling it stands for the user choosing
        // that day.
        QTRY_VERIFY(picker->answerDate);
        picker->answerDate(to);
        screen->createButton()->click();
        QCOMPARE(screen->description()->errorText(),
                 descriptionError ? std::optional<QString>("This field is required") : std::nullopt);
        QCOMPARE(screen->dateToError()->isVisible(), dateError);
        if (dateError)
            QCOMPARE(screen->dateToError()->text(), QString("Date To cannot be before Date From."));
        if (descriptionError || dateError) {
            // Gives a wrongly sent request time to arrive; checked straight after the click, the
            // empty list would prove little.
            f.settle();
            QVERIFY(posts().isEmpty());
        } else {
            QTRY_COMPARE(posts().size(), 1);
        }
    }

    // A refusal: the field errors under their fields and the message as the error snack; the
    // form keeps what was typed and the list is not asked again.
    void aFailedSendKeepsTheForm()
    {
        f.server->onAdmin("POST", "teacher/applications",
                          FakeReply::json(422, Json{{"error", "Leave quota used."},
                                                    {"errors", {{"description", Json::array({"Too short."})}}}}));
        open();
        QTRY_VERIFY(screen->createButton()->isEnabled());
        type("Trip");
        screen->createButton()->click();
        QTRY_COMPARE(f.snacks, QStringList{"error: Leave quota used."});
        QCOMPARE(screen->description()->errorText(), std::optional<QString>("Too short."));
        QCOMPARE(screen->description()->text(), QString("Trip"));
        QTRY_VERIFY(screen->createButton()->isEnabled());
        QCOMPARE(loads().size(), 1);
    }

    // The user left while the application was out; the refusal shows on the window.
    void aRefusalAfterLeavingShowsOnTheWindow()
    {
        // The delay keeps the refusal out long enough for the screen to be deleted first.
        f.server->onAdmin("POST", "teacher/applications",
                          FakeReply::json(422, Json{{"error", "Leave quota used."}}).withDelay(300));
        open();
        QTRY_VERIFY(screen->createButton()->isEnabled());
        type("Trip");
        QVERIFY(UnsavedEdits::in(screen));
        screen->createButton()->click();
        QTRY_COMPARE(posts().size(), 1);
        // From here the answer has no page to land on, so the snack must name the form itself:
        // "Leave Application not saved: " comes before the text that the open page shows alone.
        delete screen;
        screen = nullptr;
        QTRY_COMPARE(f.snacks, QStringList{"error: Leave Application not saved: Leave quota used."});
    }

    // A slow list shows the loading sign, a failed one its message with "Try again"; never
    // "No record found." for a list that has not come.
    void theListLoadsThroughTheLoadingSign()
    {
        // A queued answer is used once and before the registered one, so the first load fails and
        // the retry gets init's empty, linked list.
        f.server->enqueueAdmin("GET", "teacher/applications", FakeReply::json(500, Json{{"error", "List is down."}}).withDelay(300));
        screen = f.open(new TeacherLeaveScreen);
        auto* list = screen->findChild<RecordList*>();
        QTRY_VERIFY(list && list->loadSign()->isVisible());
        QCOMPARE(list->loadSign()->state(), LoadSign::State::Loading);
        QVERIFY(!screen->table()->isVisible());
        QTRY_COMPARE(list->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(list->loadSign()->errorBox()->messageLabel()->text(), QString("List is down."));
        QVERIFY(!screen->table()->isVisible());
        // A failed load says nothing about the link, so it does not block applying, unlike an
        // answer that lacks the flag.
        QVERIFY(screen->createButton()->isEnabled());
        QTest::mouseClick(list->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table()->isVisible());
        QCOMPARE(loads().size(), 2);
    }

    // The demo school's office user is linked and keeps the application.
    void theDemoSchoolKeepsApplications()
    {
        // The server started by init gives way to the demo school, so the answers registered there
        // no longer apply.
        f.stop();
        f.startDemo();
        screen = f.open(new TeacherLeaveScreen);
        QTRY_VERIFY(screen->table()->rowCount() > 0);
        const int before = screen->table()->rowCount();
        QVERIFY(screen->createButton()->isEnabled());
        QVERIFY(!screen->banner()->isVisible());
        type("Conference");
        screen->createButton()->click();
        QTRY_COMPARE(screen->table()->rowCount(), before + 1);
        // The new application is listed last: with 3 rows before, it is at index 3, which equals
        // the old count.
        QCOMPARE(cellText(screen->table(), before, 2), QString("Conference"));
        QCOMPARE(cellText(screen->table(), before, 3), QString("Pending"));
        QCOMPARE(cellText(screen->table(), before, 0), QString("10/03/2025"));
    }
};

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TeacherLeaveScreenTest)
#include "tst_teacher_leave_screen.moc"
