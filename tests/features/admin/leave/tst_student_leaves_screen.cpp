// Student leave applications: every chip tap empties the list and loads (the latest load
// counting), each load puts the stored comments back into the comment fields, the range and
// time texts, the decisions sent with the typed comment, and decision buttons whose icons read
// on their fill.
#include "../fees/fee_setup_fixture.h"
#include "support/colour_checks.h"

#include "features/admin/leave/student_leaves_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"

#include "support/test_theme.h"
#include "support/under_way.h"
#include "theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace zorvane;
using zorvane::testing::contrast;
using namespace zorvane::fees_test;

// Drives the student leave screen against a fake server and checks both what it asks for and what
// it shows. The fixture starts and stops around each test, and a test that needs another first
// answer registers it before the screen opens, because the opening load goes out at once. Checks
// then compare three sides: the requests the server recorded, the cells held by the table, and the
// widgets a user clicks or types into. Answers arrive through the event loop, so results are
// waited for, and a check that nothing happened first lets time pass.
Q_DECLARE_METATYPE(zorvane::Brightness)

namespace {

// The id is Json so that a test can send it as a number or as text. The default dates span a month
// end: 28 Feb, 1, 2 and 3 Mar make the 4 days the row states.
Json leaveRow(Json id, const char* status, const char* comment = "")
{
    Json row{{"id", id},          {"studentName", "Ayesha Khan"}, {"regNo", "GVS-2041"},
             {"fromDate", "2025-02-28"}, {"toDate", "2025-03-03"}, {"days", 4},
             {"reason", "Fever"},  {"appliedOn", "2025-02-27T14:07:00"}, {"reviewComment", comment}};
    // A null status leaves the key out altogether, which is how the "missing status" case is
    // built.
    if (status)
        row["status"] = status;
    return row;
}

Json listOf(std::initializer_list<Json> rows)
{
    // Starting from an array matters for listOf({}): the reply is then {"items": []}, where a
    // default Json would send null.
    Json items = Json::array();
    for (const Json& row : rows)
        items.push_back(row);
    return Json{{"items", items}};
}



}  // namespace

// Qt Test calls the private slots as tests, once per row of the matching _data slot, with init()
// and cleanup() around each row. So request counts start from nothing every time, and exact counts
// such as "2 loads" can be compared.
class StudentLeavesScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Set when a test opens the screen and dropped in cleanup() after the fixture has stopped; the
    // tests never delete it themselves.
    StudentLeavesScreen* screen = nullptr;

    // Returns once the first GET has been recorded, which is before its answer need be on screen.
    // Tests therefore wait for the row count before they touch a row.
    void open()
    {
        screen = f.open(new StudentLeavesScreen);
        QTRY_VERIFY(!f.sent("GET", "student-leaves").isEmpty());
    }
    // Holds the opening load too: a size of 2 means one load after it, at(0) is the opening one
    // and last() the newest.
    QList<RecordedRequest> loads() { return f.sent("GET", "student-leaves"); }
    tables::CellTableView* view() { return screen->table()->table()->tableView(); }
    // The comment field of a row, opened as a click on its drawn input opens it.
    QLineEdit* commentField(int row)
    {
        const QModelIndex index = view()->model()->index(row, 5);
        // An open field is handed back as it stands, so repeated calls for one row neither click
        // again nor disturb the text typed so far.
        if (auto* open = qobject_cast<QLineEdit*>(view()->indexWidget(index)))
            return open;
        // The click goes to viewport coordinates, so the cell has to be scrolled into sight before
        // its rectangle is taken.
        view()->scrollTo(index);
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(index).center());
        QLineEdit* field = nullptr;
        // QTRY_VERIFY leaves its function with a bare return, which does not fit one that returns
        // a pointer. The lambda takes that return; if the wait runs out, the null field is what
        // the caller gets.
        [&] { QTRY_VERIFY((field = qobject_cast<QLineEdit*>(view()->indexWidget(index)))); }();
        return field;
    }
    // A click on the row's "Approve" or "Reject" icon.
    void clickDecision(int row, const QString& which)
    {
        // The icons are drawn in the cell, so the click is aimed at a rectangle in the viewport.
        // Action 0 is "Approve"; any other text counts as "Reject", action 1.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->actionRect(row, 6, which == "Approve" ? 0 : 1).center());
    }
    // Reads the table's row data, not the widgets. Columns run: 0 student, 1 leave days, 2 reason,
    // 3 applied, 4 status, 5 comment, 6 decisions. at() throws past the end, so the row must have
    // arrived first; callers read the cell afresh after each load.
    const TableCell& tableCell(int row, int column)
    {
        return screen->table()->table()->rows().at(std::size_t(row)).cells.at(std::size_t(column));
    }

private slots:
    void initTestCase()
    {
        zorvane::testing::installTestTheme();  // the buttons take their fills from the style sheet
    }
    // The default answers suit one pending leave with id 5. A test that uses another id has to
    // register the decide path for it as well.
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({leaveRow(5, "Pending")})));
        f.server->onAdmin("POST", "student-leaves/5/decide", FakeReply::json(200, Json::object()));
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theFirstLoadIsPendingAndShowsTheRow()
    {
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({leaveRow(5, "Pending", "Call first.")})));
        open();
        QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Student Leave Applications"));
        // The screen opens on "Pending", and the filter is already part of the first request.
        QCOMPARE(QString::fromUtf8(loads().at(0).rawQuery), QString("status=Pending"));
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(tableCell(0, 0).text, QString("Ayesha Khan"));
        QCOMPARE(tableCell(0, 0).note, QString("GVS-2041"));
        QCOMPARE(tableCell(0, 1).text, QString::fromUtf8("28 Feb 2025 \u2013 03 Mar 2025"));
        QCOMPARE(tableCell(0, 1).note, QString("4 day(s)"));
        QCOMPARE(tableCell(0, 2).text, QString("Fever"));
        QCOMPARE(tableCell(0, 3).text, QString("27 Feb 2025 14:07"));
        QCOMPARE(tableCell(0, 4).text, QString("Pending"));
        QCOMPARE(tableCell(0, 4).pill, std::optional<Tone>(Tone::Warning));
        // The stored comment shows twice, as the note under the status and as the content of the
        // comment cell; both come from reviewComment.
        QCOMPARE(tableCell(0, 4).note, QString("Call first."));
        QCOMPARE(tableCell(0, 5).text, QString("Call first."));
        QCOMPARE(commentField(0)->text(), QString("Call first."));
        QCOMPARE(commentField(0)->placeholderText(), QString("Comment (optional)"));
        QCOMPARE(commentField(0)->accessibleName(), QString("Comment (optional)"));
        QCOMPARE(tableCell(0, 6).actions.size(), std::size_t(2));
        QCOMPARE(tableCell(0, 6).actions[0].tooltip, QString("Approve"));
        QCOMPARE(tableCell(0, 6).actions[1].tooltip, QString("Reject"));
    }

    void ranges_data()
    {
        QTest::addColumn<Json>("from");
        QTest::addColumn<Json>("to");
        QTest::addColumn<QString>("text");
        // Only the calendar day counts: a start without a time and an end at 10:00 on the same day
        // give a single date, not a range.
        QTest::newRow("one day") << Json("2025-03-05") << Json("2025-03-05T10:00:00") << "05 Mar 2025";
        QTest::newRow("across months") << Json("2025-02-28") << Json("2025-03-03")
                                       << QString::fromUtf8("28 Feb 2025 \u2013 03 Mar 2025");
        // One missing or unreadable end empties the whole text; half a range is never shown.
        QTest::newRow("no end") << Json("2025-02-28") << Json(nullptr) << "";
        QTest::newRow("unreadable start") << Json("soon") << Json("2025-03-03") << "";
        // Midnight at +05:00 is 19:00 on 4 March in UTC, so a conversion would show the day
        // before. The date is expected as written.
        QTest::newRow("days written with +05:00") << Json("2025-03-05T00:00:00+05:00") << Json("2025-03-05T00:00:00+05:00")
                                                  << "05 Mar 2025";
        // The opposite direction: 23:00 at -08:00 is 07:00 the next day in UTC, and a conversion
        // would turn the range into 01 Mar – 04 Mar.
        QTest::newRow("days written with -08:00") << Json("2025-02-28T23:00:00-08:00") << Json("2025-03-03T23:00:00-08:00")
                                                  << QString::fromUtf8("28 Feb 2025 \u2013 03 Mar 2025");
    }
    void ranges()
    {
        QFETCH(Json, from);
        QFETCH(Json, to);
        QFETCH(QString, text);
        QCOMPARE(leaveRange(from, to), text);
    }

    void appliedTimes_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date and time") << Json("2025-03-05T09:07:00") << "05 Mar 2025 09:07";
        // A date without a time is read as midnight and still gets its time shown, unlike the
        // leave days, which show no time.
        QTest::newRow("date alone") << Json("2025-03-05") << "05 Mar 2025 00:00";
        QTest::newRow("+05:00 as written") << Json("2025-03-05T14:07:00+05:00") << "05 Mar 2025 14:07";
        // In UTC this is 07:30 on 6 March, so a conversion would change the day as well as the
        // hour.
        QTest::newRow("-08:00 late, as written") << Json("2025-03-05T23:30:00-08:00") << "05 Mar 2025 23:30";
        QTest::newRow("Z as written") << Json("2025-03-05T00:15:00Z") << "05 Mar 2025 00:15";
        QTest::newRow("unreadable") << Json("yesterday") << "";
        QTest::newRow("missing") << Json(nullptr) << "";
    }
    void appliedTimes()
    {
        QFETCH(Json, value);
        QFETCH(QString, text);
        QCOMPARE(leaveAppliedOn(value), text);
    }

    // The "Applied" time is shown as the parent's phone wrote it, the leave days as written.
    void theRowShowsTimesAsWritten()
    {
        // Carries the rule of the two text functions through to the drawn row: each of the three
        // values has an offset, and none may shift a day or an hour.
        Json row = leaveRow(5, "Pending");
        row["appliedOn"] = "2025-03-05T14:07:00+05:00";
        row["fromDate"] = "2025-03-06T00:00:00+05:00";
        row["toDate"] = "2025-03-06T00:00:00+05:00";
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({row})));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(tableCell(0, 1).text, QString("06 Mar 2025"));
        QCOMPARE(tableCell(0, 3).text, QString("05 Mar 2025 14:07"));
    }

    // Every tap, also on the chosen chip, empties the list and loads that filter.
    void chipsLoadTheirFilter_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("empty");
        // The empty text names the filter in lower case, while "All" has no such word in its
        // sentence.
        QTest::newRow("the chosen chip again") << "Pending" << "No pending leave applications.";
        QTest::newRow("rejected") << "Rejected" << "No rejected leave applications.";
        QTest::newRow("all") << "All" << "No leave applications.";
    }
    void chipsLoadTheirFilter()
    {
        QFETCH(QString, chip);
        QFETCH(QString, empty);
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        // Registered only after the first row has arrived, so the opening load cannot take this
        // answer. The delay holds the loading state long enough to be seen below.
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({})).withDelay(200));
        screen->chip(chip)->click();
        // Tapping the chosen chip again must leave it chosen, not switch it off as a plain toggle
        // would.
        QVERIFY(screen->chip(chip)->isChecked());
        // The rows of the filter before leave at once: the loading sign stands in their place.
        QTRY_COMPARE(screen->list()->loadSign()->state(), LoadSign::State::Loading);
        QVERIFY(!screen->table()->isVisible());
        QTRY_VERIFY(screen->table()->isVisible());
        QCOMPARE(screen->table()->emptyLabel()->text(), empty);
        // "All" is sent as status=All; the parameter is not left out.
        QCOMPARE(QString::fromUtf8(loads().last().rawQuery), "status=" + chip);
        QCOMPARE(loads().size(), 2);
    }

    void onlyTheLatestFilterCounts()
    {
        // The answers are made to arrive in the wrong order: "Approved" is asked for first but
        // held back by 300, while "Rejected", asked for second, is answered without delay.
        f.server->onAdmin("GET", "student-leaves", [](const RecordedRequest& r) {
            if (r.queryValue("status") == std::optional<QString>("Approved"))
                return FakeReply::json(200, listOf({leaveRow(1, "Approved")})).withDelay(300);
            return FakeReply::json(200, listOf({}));
        });
        open();
        screen->chip("Approved")->click();
        screen->chip("Rejected")->click();
        QTRY_COMPARE(screen->table()->emptyLabel()->text(), QString("No rejected leave applications."));
        // Waits past the held-back answer. If it still counted, its row would now stand in the
        // "Rejected" list and the row count would be 1.
        f.settle(400);
        QCOMPARE(screen->table()->rowCount(), 0);
    }

    // A load puts the stored comment back over what was typed and not sent.
    void eachLoadOverwritesTheComments()
    {
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({leaveRow(5, "Pending", "Stored")})));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        // The field opens with "Stored" in it, so it is emptied first to leave "Typed" alone.
        commentField(0)->clear();
        QTest::keyClicks(commentField(0), "Typed");
        // The typed text reaches the screen's own store, looked up by leave id and not by row
        // number, and the table cell, both before anything is sent.
        QCOMPARE(screen->comment(5), QString("Typed"));
        QCOMPARE(tableCell(0, 5).text, QString("Typed"));
        // The filter stays the same and the server still answers "Stored", so the load alone is
        // what drops "Typed".
        screen->chip("Pending")->click();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QTRY_COMPARE(tableCell(0, 5).text, QString("Stored"));
        QCOMPARE(commentField(0)->text(), QString("Stored"));
    }

    void decisionsFollowTheStatus_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("reject");
        QTest::addColumn<int>("tone");
        // A decided leave can still be turned round: an approved one may be rejected and a
        // rejected one approved, but not decided the same way twice.
        QTest::newRow("approved") << leaveRow(1, "Approved") << false << true << int(Tone::Success);
        QTest::newRow("rejected") << leaveRow(1, "Rejected") << true << false << int(Tone::Danger);
        // A missing or unknown status is treated like a pending one, with both decisions open and
        // the warning tone.
        QTest::newRow("missing status") << leaveRow(1, nullptr) << true << true << int(Tone::Warning);
        QTest::newRow("other status") << leaveRow(1, "On hold") << true << true << int(Tone::Warning);
    }
    void decisionsFollowTheStatus()
    {
        QFETCH(Json, row);
        QFETCH(bool, approve);
        QFETCH(bool, reject);
        QFETCH(int, tone);
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({row})));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(tableCell(0, 6).actions[0].enabled, approve);
        QCOMPARE(tableCell(0, 6).actions[1].enabled, reject);
        // A disabled decision sends nothing when clicked.
        f.server->onAdmin("POST", "student-leaves/1/decide", FakeReply::json(200, Json::object()));
        // Picks the disabled button where there is one: "Approved" has approve false, so "Approve"
        // is clicked; "Rejected" has approve true, so "Reject" is. With both enabled, "Reject" is
        // clicked and does go out.
        clickDecision(0, approve ? "Reject" : "Approve");
        if (!approve || !reject) {
            // A count of 0 taken right after the click would prove nothing, so a request sent by
            // mistake gets time to be recorded.
            f.settle();
            QCOMPARE(f.sent("POST", "student-leaves/1/decide").size(), 0);
        } else {
            // An enabled one is sent; what follows its answer ends before the test does.
            QTRY_COMPARE(f.sent("POST", "student-leaves/1/decide").size(), 1);
            QTRY_VERIFY(testing::nothingUnderWay(*f.server));
        }
        // Holds after a sent decision too, because the reload is answered with the same row and
        // status.
        QCOMPARE(tableCell(0, 4).pill, std::optional<Tone>(Tone(tone)));
    }

    // The tick and the cross read on the row they are drawn on, in either brightness.
    void theDecisionIconsReadOnTheRow_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void theDecisionIconsReadOnTheRow()
    {
        QFETCH(Brightness, brightness);
        AdminTheme::instance().setBrightness(brightness);
        // The theme is one shared instance and a failed check returns early, so the guard puts
        // light back on every way out; otherwise later tests would run in dark.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        view()->setCurrentIndex(view()->model()->index(0, 0));  // the icons' focus buttons stand elsewhere
        for (int action = 0; action < 2; ++action) {
            const QRect box = view()->actionRect(0, 6, action);
            const QImage face = view()->viewport()->grab(box).toImage();
            // A pixel just inside the corner, away from the drawn tick or cross, gives the fill
            // behind it.
            const QColor fill = face.pixelColor(1, 1);
            // The icon's own colour: the pixel that stands out most, free of its smoothed edges.
            QColor icon = fill;
            // The search starts from the fill itself, so a box in which nothing was drawn ends
            // with icon equal to fill and fails the ratio check.
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    if (contrast(face.pixelColor(x, y), fill) > contrast(icon, fill))
                        icon = face.pixelColor(x, y);
            const double ratio = contrast(icon, fill);
            QVERIFY2(ratio >= 3.0, qPrintable(QString("%1: %2 on %3 stands out %4:1")
                                                  .arg(action).arg(icon.name(), fill.name())
                                                  .arg(ratio, 0, 'f', 2)));
        }
    }

    // The id is read from a text too; the comment goes out as typed.
    void aDecisionSendsTheTypedCommentAndReloads_data()
    {
        QTest::addColumn<Json>("id");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("snack");
        // The text "17" must lead to the same path as the number 17, and the spaces around "ok"
        // must survive into the body.
        QTest::newRow("approve, id as text") << Json("17") << "Approve" << " ok " << R"({"approve":true,"comment":" ok "})"
                                             << "Leave approved.";
        // An empty comment is still sent, as an empty string, and not left out of the body.
        QTest::newRow("reject, no comment") << Json(17) << "Reject" << "" << R"({"approve":false,"comment":""})"
                                            << "Leave rejected.";
    }
    void aDecisionSendsTheTypedCommentAndReloads()
    {
        QFETCH(Json, id);
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        QFETCH(QString, snack);
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({leaveRow(id, "Pending")})));
        f.server->onAdmin("POST", "student-leaves/17/decide", FakeReply::json(200, Json::object()));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        // With nothing to type, the field is never opened, so this row also covers a decision on
        // an untouched comment cell.
        if (!typed.isEmpty())
            QTest::keyClicks(commentField(0), typed);
        // The field is still open here, with no Return pressed; the decision has to carry the text
        // all the same.
        clickDecision(0, button);
        QTRY_COMPARE(f.sent("POST", "student-leaves/17/decide").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "student-leaves/17/decide").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        // The opening load and the one that follows a successful decision.
        QTRY_COMPARE(loads().size(), 2);
    }

    void aFailedDecisionKeepsTheComment()
    {
        f.server->onAdmin("POST", "student-leaves/5/decide", FakeReply::json(400, Json{{"error", "Already decided."}}));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QTest::keyClicks(commentField(0), "Fine");
        clickDecision(0, "Approve");
        QTRY_COMPARE(f.snacks, QStringList{"error: Already decided."});
        // Gives an unwanted reload time to show up. It would bring back the row's stored empty
        // comment and wipe "Fine".
        f.settle();
        QCOMPARE(loads().size(), 1);
        QCOMPARE(screen->comment(5), QString("Fine"));
        QCOMPARE(commentField(0)->text(), QString("Fine"));
    }

    // By keys alone: the comment typed into its cell (F2 opens it), then Tab to the row's
    // "Reject" and Space; the same request goes out, for that row only.
    void aDecisionByKeysGoesForItsRow()
    {
        // The target stands in the middle, so a decision for the first row, the last row or a
        // wrong id would miss the path student-leaves/5/decide.
        f.server->onAdmin("GET", "student-leaves",
                          FakeReply::json(200, listOf({leaveRow(4, "Pending"), leaveRow(5, "Pending"), leaveRow(6, "Approved")})));
        open();
        QTRY_COMPARE(screen->table()->rowCount(), 3);
        view()->setFocus();
        view()->setCurrentIndex(view()->model()->index(1, 5));
        QTest::keyClick(view(), Qt::Key_F2);
        QLineEdit* field = nullptr;
        // commentField() is not used here because it would click the cell open, and this test must
        // get there by keys.
        QTRY_VERIFY((field = qobject_cast<QLineEdit*>(view()->indexWidget(view()->model()->index(1, 5)))));
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, "Not this week");
        QTest::keyClick(field, Qt::Key_Return);
        // Return closes the field and hands the focus back to the table with the row unchanged,
        // which is where the Tab steps below start from.
        QTRY_VERIFY(view()->hasFocus());
        QCOMPARE(view()->currentIndex().row(), 1);
        QToolButton* reject = nullptr;
        // Only a visible button counts, and its accessible name has to begin with the decision
        // followed by a comma.
        for (QToolButton* button : view()->rowActionButtons())
            if (button->isVisible() && button->accessibleName().startsWith("Reject, "))
                reject = button;
        QVERIFY(reject);
        // Each Tab goes to whatever holds the focus at that moment. The limit of four ends the
        // loop if "Reject" is never reached, and the comparison below then fails.
        for (int i = 0; i < 4 && QApplication::focusWidget() != reject; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), reject);
        QTest::keyClick(reject, Qt::Key_Space);
        QTRY_COMPARE(f.sent("POST", "student-leaves/5/decide").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "student-leaves/5/decide").at(0)), QString(R"({"approve":false,"comment":"Not this week"})"));
        QTRY_COMPARE(f.snacks, QStringList{"Leave rejected."});
    }

    void aFailedFirstLoadSaysWhatFailedWithTryAgain()
    {
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(500, Json{{"error", "Leaves are down."}}));
        open();
        LoadSign* sign = screen->list()->loadSign();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        // The sentence comes from the error field of the reply, not from a general text of the
        // screen.
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Leaves are down."));
        QVERIFY(!screen->table()->isVisible());
        // The answer is replaced before the retry click, so the same request now succeeds; an
        // empty list then shows the table with its empty text in place of the error.
        f.server->onAdmin("GET", "student-leaves", FakeReply::json(200, listOf({})));
        QTest::mouseClick(sign->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table()->isVisible());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No pending leave applications."));
    }

    // The demo school keeps a decision and its comment.
    void theDemoSchoolKeepsDecisions()
    {
        // init() has already started the fake server, so it is stopped first. The screen is then
        // opened without open() and its wait for a recorded GET; the row count is waited for
        // instead.
        f.stop();
        f.startDemo();
        screen = f.open(new StudentLeavesScreen);
        QTRY_COMPARE(screen->table()->rowCount(), 1);
        QTest::keyClicks(commentField(0), "Get well soon.");
        clickDecision(0, "Approve");
        QTRY_COMPARE(f.snacks, QStringList{"Leave approved."});
        // The pending list read again: the approved leave has left it.
        QTRY_VERIFY(screen->table()->showsEmptyText());
        QCOMPARE(screen->table()->emptyLabel()->text(), QString("No pending leave applications."));
        screen->chip("Approved")->click();
        // The leave just approved joins one that the demo school already held as approved.
        QTRY_COMPARE(screen->table()->rowCount(), 2);
        QStringList comments;
        // Notes of both rows are gathered so that the check does not depend on their order. The
        // note under the status is the stored comment read back, not the text left in the field.
        for (int row = 0; row < 2; ++row)
            comments << tableCell(row, 4).note;
        QVERIFY(comments.contains("Get well soon."));
    }
};

// Builds main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(StudentLeavesScreenTest)
#include "tst_student_leaves_screen.moc"
