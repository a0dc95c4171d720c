// Staff applications as the office meets them: months shown as "Mar, 2024", the status
// chips, decisions with the trimmed comment that stays for the next one, a refused decision,
// a second press while a decision is on its way, and the demo school keeping decisions.
#include "features/admin/fees/fee_setup_fixture.h"
#include "features/admin/settings/approve_app_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/table_cells.h"
#include "theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <optional>
#include <utility>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Four rows for the cases of the status: null is pending, true is approved, and both false and the
// text "no" are not approved. They also cover a date with a time, an unreadable date, missing
// dates and a missing name.
Json applicationList()
{
    return Json{{"items", Json::array({Json{{"id", 7}, {"employeeName", "Bushra Anwar"}, {"dateFrom", "2024-03-05"},
                                            {"dateTo", "2024-05-31T00:00:00"}, {"status", nullptr}},
                                       Json{{"id", 8}, {"employeeName", "Imran Qureshi"}, {"dateFrom", "soon"},
                                            {"status", true}},
                                       Json{{"id", 9}, {"status", false}},
                                       Json{{"id", 10}, {"employeeName", "Nadia Karim"}, {"status", "no"}}})}};
}

}  // namespace

class ApproveAppScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    // Valid only between open() and cleanup(). The helpers below go through it, so they must not
    // be called before a screen is open.
    ApproveAppScreen* screen = nullptr;

    GridTable* table() const { return screen->findChild<GridTable*>(); }
    AppTextField* comment() const { return f.find<AppTextField>("comment"); }

    // Returns once the first list has been read, so a test may use the rows directly afterwards.
    // Replies that differ from those of init() have to be set before this call.
    void open()
    {
        screen = f.open(new ApproveAppScreen);
        QTRY_VERIFY(screen->rows().has_value());
    }

    QTableView* view() const { return table()->table()->tableView(); }
    // What the action cell of a row shows: its chip, then its decisions.
    const TableCell& actionCell(int row) const
    {
        // Column 4 is the Action column. The reference points to a cell of the listed rows, so it
        // is fetched anew for each check and not kept over a reload.
        return table()->table()->rows().at(std::size_t(row)).cells.at(4);
    }
    QString chipText(int row) const { return actionCell(row).text; }
    // Where the decision of that text is drawn in the row, in the view's viewport; null when
    // the row has none.
    QRect decision(int row, const QString& text) const
    {
        // The label is compared as a whole, so "Approve" does not find "Not Approve". The position
        // in the list of actions is also what actionRect() expects.
        const auto& actions = actionCell(row).actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].label == text)
                return table()->table()->tableView()->actionRect(row, 4, int(i));
        return {};
    }
    // A click on a decision, as the mouse meets it.
    void press(int row, const QString& text)
    {
        // The rectangle is in the coordinates of the viewport, so the click goes there and not to
        // the view. If the row has no such decision, the check fails and nothing is clicked.
        const QRect at = decision(row, text);
        QVERIFY(!at.isNull());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at.center());
    }

    void writeComment(const QString& text)
    {
        // Clears the old text first, then types with key events, so the field sees the same input
        // as from a user. Spaces at either end are typed too.
        QLineEdit* line = comment()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
    }

private slots:
    // Runs once before all tests; the look stays installed for the whole run.
    void initTestCase()
    {
        AdminTheme::instance().install();  // the sizes of the look, where the chip is shorter than the buttons
    }

    // Runs before each test and each data row with the replies most tests want: the four
    // applications, and an accepted decision for any id. The prefix is written as the full path,
    // while onAdmin() takes the part after "/api/admin/".
    void init()
    {
        f.start();
        f.server->onAdmin("GET", "school/applications", FakeReply::json(200, applicationList()));
        f.server->onPrefix("PUT", "/api/admin/school/applications/", FakeReply::json(200, Json::object()));
    }

    void cleanup()
    {
        // The fixture goes first and the pointer is cleared after it, so no later test can reach
        // the screen of an earlier one.
        f.stop();
        screen = nullptr;
    }

    void monthTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "2024-03-05" << "Mar, 2024";
        // One hour before the new year: the month is taken from the date as written and must not
        // slip into January.
        QTest::newRow("date and time") << "2023-12-31T23:00:00" << "Dec, 2023";
        QTest::newRow("january") << "2025-01-01" << "Jan, 2025";
        QTest::newRow("unreadable") << "soon" << "";
    }
    void monthTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(applicationMonthText(Json(value.toStdString())), text);
        // A null value, as for a missing date, gives an empty text and not an error.
        QCOMPARE(applicationMonthText(Json()), QString());
    }

    void listShowsApplicantsMonthsAndChips()
    {
        open();
        QCOMPARE(table()->headers(), QStringList({"S.No", "Applicant", "From", "To", "Action"}));
        QCOMPARE(columnTexts(table(), 1), QStringList({"Bushra Anwar", "Imran Qureshi", "", "Nadia Karim"}));
        QCOMPARE(columnTexts(table(), 2), QStringList({"Mar, 2024", "", "", ""}));
        QCOMPARE(columnTexts(table(), 3), QStringList({"May, 2024", "", "", ""}));
        // Only null is pending and only true is approved here; the text "no" falls to the same
        // side as false.
        const QStringList chips{"Pending", "Approved", "Not Approved", "Not Approved"};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(chipText(row), chips[row]);
            QVERIFY(actionCell(row).pill);
            // Despite its name this is the rectangle of the whole cell, so the checks below prove
            // that both buttons lie inside it.
            const QRect chip = view()->visualRect(view()->model()->index(row, 4));
            const QRect approve = decision(row, "Approve");
            const QRect refuse = decision(row, "Not Approve");
            QVERIFY(!approve.isNull() && !refuse.isNull());
            // The chip and the buttons on one line in the cell, the buttons after the chip.
            QVERIFY(chip.contains(approve) && chip.contains(refuse));
            QVERIFY(approve.right() < refuse.left());
            // One pixel of difference is allowed, since the centre of a rectangle is rounded to
            // whole pixels.
            QVERIFY(std::abs(approve.center().y() - chip.center().y()) <= 1);
            // Drawn, not a widget per row; read as the chip and the decisions.
            QVERIFY(!view()->indexWidget(view()->model()->index(row, 4)));
            QCOMPARE(view()->model()->index(row, 4).data(Qt::AccessibleTextRole).toString(),
                     chips[row] + ", Approve, Not Approve");
        }
        QVERIFY(actionCell(1).pillColors == std::make_pair(QColor("#D1ECF1"), QColor("#0C5460")));
        QVERIFY(actionCell(2).pillColors == std::make_pair(QColor("#F8D7DA"), QColor("#721C24")));
        QCOMPARE(comment()->lineEdit()->placeholderText(), QString("Comment for the next decision (optional)"));
    }

    void decisionsSendTheTrimmedCommentWhichStays_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("snack");
        // With no comment the key is still sent, with an empty text.
        QTest::newRow("approve, no comment") << "Approve" << "" << R"({"approve":true,"comment":""})"
                                             << "Application is Approved.";
        QTest::newRow("not approve, comment") << "Not Approve" << "  Exams week  "
                                              << R"({"approve":false,"comment":"Exams week"})"
                                              << "Application is not accepted.";
    }
    void decisionsSendTheTrimmedCommentWhichStays()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, body);
        QFETCH(QString, snack);
        open();
        if (!typed.isEmpty())
            writeComment(typed);
        press(0, button);
        QTRY_COMPARE(f.sent("PUT", "school/applications/7").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "school/applications/7").first()), body);
        QTRY_COMPARE(f.snacks, QStringList{snack});
        // An accepted decision reads the list again: the first request came from opening, the
        // second from the decision.
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        // Only the sent copy is trimmed. The field keeps "  Exams week  " with its spaces, while
        // the body carries "Exams week".
        QCOMPARE(comment()->text(), typed);
        // The same comment goes with the next decision.
        QTRY_COMPARE(int(screen->rows()->size()), 4);
        // Row 3 is application 10, already shown as "Not Approved": a decided application can be
        // decided again.
        press(3, "Approve");
        QTRY_COMPARE(f.sent("PUT", "school/applications/10").size(), 1);
        QCOMPARE(QString::fromStdString(f.sent("PUT", "school/applications/10").first().json()["comment"].get<std::string>()),
                 typed.trimmed());
    }

    // Tab enters the list once; the current row's decisions follow it, named with the applicant,
    // and Space on one decides for that row.
    void aKeyboardUserDecidesOnTheCurrentRow()
    {
        open();
        writeComment("Ok");
        QLineEdit* line = comment()->lineEdit();
        QTest::keyClick(line, Qt::Key_Tab);
        QTRY_VERIFY(view()->hasFocus());
        // Entering by Tab makes the first row current, so one step down leads to row 1,
        // application 8.
        QTest::keyClick(view(), Qt::Key_Down);
        QCOMPARE(view()->currentIndex().row(), 1);
        QTest::keyClick(view(), Qt::Key_Tab);
        // The decisions are drawn in the cell, yet the focus lands on a real widget outside the
        // view itself. Its name carries the applicant, as "Approve" alone would not say whose
        // application it is.
        QWidget* approve = QApplication::focusWidget();
        QVERIFY(approve && approve != view());
        QCOMPARE(approve->accessibleName(), QString("Approve, Imran Qureshi"));
        QTest::keyClick(approve, Qt::Key_Tab);
        QWidget* refuse = QApplication::focusWidget();
        QCOMPARE(refuse->accessibleName(), QString("Not Approve, Imran Qureshi"));
        QTest::keyClick(refuse, Qt::Key_Space);
        QTRY_COMPARE(f.sent("PUT", "school/applications/8").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "school/applications/8").first()), QString(R"({"approve":false,"comment":"Ok"})"));
    }

    void aRefusedDecisionReloadsNothing()
    {
        // Takes the place of the accepting reply set in init() for the same prefix.
        f.server->onPrefix("PUT", "/api/admin/school/applications/",
                           FakeReply::json(409, Json{{"error", "Already decided."}}));
        open();
        writeComment("Later");
        press(1, "Not Approve");
        QTRY_COMPARE(f.snacks, QStringList{"error: Already decided."});
        // A refusal changed nothing on the server, so the list is not read again, and the comment
        // stays for another try.
        QCOMPARE(f.sent("GET", "school/applications").size(), 1);
        QCOMPARE(comment()->text(), QString("Later"));
    }

    void aDecisionOnItsWayIsNotSentTwice()
    {
        // The reply is held back for 200 ms, so that the second and third press fall while the
        // first decision is still on its way.
        f.server->onPrefix("PUT", "/api/admin/school/applications/", FakeReply::json(200, Json::object()).withDelay(200));
        open();
        press(0, "Approve");
        press(0, "Approve");
        press(0, "Not Approve");
        // The button does not turn grey meanwhile; the further presses are ignored by the screen,
        // the opposite decision included.
        QVERIFY(actionCell(0).actions.at(0).enabled);
        // The reload follows the answer to the first decision, so counting after it would also
        // reveal a second one.
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        QCOMPARE(f.sent("PUT", "school/applications/7").size(), 1);
    }

    void failedLoadShowsTheMessage()
    {
        f.server->onAdmin("GET", "school/applications", FakeReply::json(500, Json{{"error", "Try later."}}));
        // Opened without open(), which waits for rows that do not come when the load fails.
        screen = f.open(new ApproveAppScreen);
        auto* sign = screen->findChild<LoadSign*>();
        QTRY_COMPARE(sign->state(), LoadSign::State::Failed);
        QCOMPARE(sign->errorBox()->messageLabel()->text(), QString("Try later."));
        QVERIFY(!screen->findChild<QProgressBar*>()->isVisibleTo(screen));
    }

    void decidesOnANarrowDarkWindow()
    {
        AdminTheme::instance().setBrightness(Brightness::Dark);
        // The theme is one object for the whole run. The guard puts the light look back even if a
        // check below fails and leaves the function early.
        const auto light = qScopeGuard([] { AdminTheme::instance().setBrightness(Brightness::Light); });
        // At a width of 420 the table changes to its phone layout, with a card for each
        // application.
        screen = f.open(new ApproveAppScreen, 420);
        QTRY_VERIFY(screen->rows().has_value());
        QTRY_VERIFY(table()->table()->isPhoneLayout());
        // The first card's decisions have their buttons for the keyboard; a click meets the card.
        auto* cards = table()->table()->cardView();
        QToolButton* approve = nullptr;
        QTRY_VERIFY(!cards->rowActionButtons().empty());
        // The name has to start with "Approve", which leaves out "Not Approve, ...". The request
        // for application 7 below confirms that the button belongs to the first card.
        for (QToolButton* button : cards->rowActionButtons())
            if (button->isVisible() && button->accessibleName().startsWith("Approve"))
                approve = button;
        QVERIFY(approve);
        QVERIFY(!cards->cellWidget(0, 4));
        // The button only supplies the place; the click goes to the viewport of the cards, which
        // must find the decision by position.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, approve->geometry().center());
        QTRY_COMPARE(f.sent("PUT", "school/applications/7").size(), 1);
    }

    void theDemoSchoolKeepsTheDecision()
    {
        // init() has already started the fixture with the test replies, so it is stopped before
        // the demo school takes over.
        f.stop();
        f.startDemo();
        open();
        // Stays at -1 if nothing is pending; with several pending, the last one is taken. The same
        // row number is used after the reload, so the order of the list must be kept.
        int pending = -1;
        for (int row = 0; row < table()->rowCount(); ++row)
            if (chipText(row) == "Pending")
                pending = row;
        QVERIFY(pending >= 0);
        press(pending, "Approve");
        QTRY_COMPARE(f.sent("GET", "school/applications").size(), 2);
        QTRY_COMPARE(chipText(pending), QString("Approved"));
    }
};

// The application object made here is also what QApplication::focusWidget() relies on in the
// keyboard test.
QTEST_MAIN(ApproveAppScreenTest)
#include "tst_approve_app_screen.moc"
