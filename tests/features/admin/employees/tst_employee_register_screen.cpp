// The employee register against the fake server: the query, serials of later pages, the
// rows of employees who left, the leaving dialog and its reload, failures and stale replies.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/employees/employee_register_screen.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/cell_painting.h"
#include "shared/admin_ui/cell_table_view.h"
#include "support/table_keys.h"
#include "theme/theme.h"

#include "shared/admin_ui/campus_drop.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;

namespace {

// Opens the employee register in a window against a fake server and checks the requests it makes,
// the cells it paints and the dialog that records a leaving. The usual reply, set before each
// test, is worked out from the request and echoes the page asked for, so that paging can be
// followed through the serial numbers. Tests replace that reply with longer names, failures,
// unreadable rows or slow answers, either before opening the screen or before the next search.
// Cells and their actions are addressed by row and column, since the list paints them itself.
// Table and dialog appear only after the event loop has run, so most tests wait for them before
// reading.
Json employeeRow(int id, bool left = false)
{
    return Json{{"id", id},
                {"code", "E-" + std::to_string(id)},
                {"name", "Emp " + std::to_string(id)},
                {"fatherName", nullptr},
                {"joiningDate", "2020-01-15T00:00:00"},
                {"terminationDate", "soon"},
                {"left", left}};
}

// The total, not the number of items, tells the screen how many pages there are. The page size is
// fixed at 15, which the serial numbers of later pages depend on.
Json pageReply(int page, int total, Json items)
{
    return Json{{"items", items}, {"page", page}, {"pageSize", 15}, {"total", total}};
}

}  // namespace

// Qt Test runs the private slots as tests, with initTestCase() once at the start and init() and
// cleanup() around each of them.
class EmployeeRegisterScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    EmployeeRegisterScreen* screen = nullptr;

    // The table exists only once a list has been read, so this helper suits tests whose first load
    // succeeds. Tests of failed loads, and the one without campuses, open the screen themselves
    // and wait for something else.
    void open()
    {
        screen = f.open(new EmployeeRegisterScreen);
        QTRY_VERIFY(screen->table());
    }

private slots:
    // Done once for the whole run and before any screen exists, because the tests of the name
    // column measure text in the fonts of this theme.
    void initTestCase()
    {
        AdminTheme::instance().install();  // the sizes of the look
    }
    void init()
    {
        f.start();
        // A function instead of a fixed reply, so that page 2 is answered as page 2. The total of
        // 40 makes three pages of 15, although each reply carries the same two rows: 3, who is
        // still employed, and 4, who has left.
        f.server->onAdmin("GET", "staff", [](const RecordedRequest& r) {
            const int page = r.queryValue("page").value_or("1").toInt();
            return FakeReply::json(200, pageReply(page, 40, Json::array({employeeRow(3), employeeRow(4, true)})));
        });
    }
    void cleanup()
    {
        f.stop();
        screen = nullptr;
    }

    void theListAsksForTheCampusPageAndTrimmedSearch()
    {
        open();
        const RecordedRequest first = f.sent("GET", "staff").at(0);
        // The raw query is compared, so the order of the parameters counts too. An empty search is
        // sent as a bare "search" without an equals sign.
        QCOMPARE(first.rawQuery, QByteArray("campusId=1&search&page=1&pageSize=15"));
        screen->searchField()->lineEdit()->setFocus();
        QTest::keyClicks(screen->searchField()->lineEdit(), "  ali ");
        QTest::keyClick(screen->searchField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(f.sent("GET", "staff").size(), 2);
        QCOMPARE(f.sent("GET", "staff").at(1).queryValue("search"), std::optional<QString>("ali"));
    }

    // The serial number is (page - 1) * 15 plus the row counted from 1: page 2 starts at 16 and
    // page 3 at 31, so its second row is 32.
    void laterPagesNumberOnAndRowsShowWhatTheyMay()
    {
        open();
        QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->page(), 2);
        // The table is checked for null first, since it may be missing while the next page is
        // being read.
        QTRY_VERIFY(screen->table() && cellText(screen->table(), 0, 0) == "16");
        QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table() && cellText(screen->table(), 0, 0) == "31");
        QCOMPARE(cellText(screen->table(), 1, 0), QString("32"));
        QCOMPARE(f.sent("GET", "staff").last().queryValue("page"), std::optional<QString>("3"));
        // A null father's name gives an empty cell. So does the termination date further down,
        // whose stored text "soon" is not a date.
        QCOMPARE(cellText(screen->table(), 0, 3), QString());
        QCOMPARE(cellText(screen->table(), 0, 5), QString("15/01/2020"));
        QCOMPARE(cellText(screen->table(), 0, 6), QString());
        // Column 11 holds the actions. Somebody who has left can only be viewed, so the number of
        // an action depends on the row: View is the third for row 0 and the first for row 1.
        QCOMPARE(actionTips(screen->table(), 0, 11), (QStringList{"Edit", "Delete", "View"}));
        QCOMPARE(actionTips(screen->table(), 1, 11), QStringList{"View"});
        // A new campus starts again from the first page.
        choose(screen->campusDrop(), "City");
        QTRY_COMPARE(f.sent("GET", "staff").last().queryValue("campusId"), std::optional<QString>("2"));
        QCOMPARE(f.sent("GET", "staff").last().queryValue("page"), std::optional<QString>("1"));
    }

    // The name is drawn as a link in its cell, no widget per row: a click on it, or Tab from the
    // list to the current row's link and Space, opens the record; the View icon does too.
    void theNameAndActionsLeadToTheRecord()
    {
        open();
        tables::CellTableView* view = screen->table()->table()->tableView();
        QCOMPARE(cellReading(screen->table(), 0, 2), QString("Emp 3"));
        QVERIFY(!view->indexWidget(cellIndex(screen->table(), 0, 2)));

        // Reaches the link of the second row by keyboard, hence the name Emp 4.
        QWidget* link = testing::tabToSecondRowsControl(f.window.get(), view);
        QVERIFY(link);
        QCOMPARE(link->accessibleName(), QString("Emp 4"));  // the record's name, said once
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(f.router->location().path, QString("/hr/employees/4"));

        pressAction(screen->table(), 0, 2, 0);
        QCOMPARE(f.router->location().path, QString("/hr/employees/3"));
        // Action 0 is View here because row 1 has left; in row 0 the same number would be Edit.
        pressAction(screen->table(), 1, 11, 0);
        QCOMPARE(f.router->location().path, QString("/hr/employees/4"));
    }

    // A long name is shown whole inside its cell, and the table keeps within its card: what
    // does not fit scrolls sideways inside the table.
    void aLongNameIsShownWholeAndTheTableKeepsToItsCard()
    {
        const QString name = QStringLiteral("Kashif Mehmood Qureshi");
        f.server->onAdmin("GET", "staff", [name](const RecordedRequest&) {
            Json row = employeeRow(3);
            row["name"] = name.toStdString();
            return FakeReply::json(200, pageReply(1, 1, Json::array({row})));
        });
        open();
        tables::CellTableView* view = screen->table()->table()->tableView();
        // The rectangle is null until the cell has been laid out, so it is waited for before it is
        // measured.
        QTRY_VERIFY(!view->actionRect(0, 2, 0).isNull());
        const QRect link = view->actionRect(0, 2, 0);
        // Measured in the LabelLarge style; a narrower link would mean that the name is cut off.
        QVERIFY(link.width() >= QFontMetrics(tables::styleFont(TextRole::LabelLarge)).horizontalAdvance(name));
        QVERIFY(view->visualRect(cellIndex(screen->table(), 0, 2)).contains(link));
        // The table's place is translated into the coordinates of the screen, because contains()
        // makes sense only when both rectangles share an origin.
        const QRect table(screen->table()->mapTo(screen, QPoint(0, 0)), screen->table()->size());
        QVERIFY(screen->rect().contains(table));
    }

    // Names of one page each get the room of their own link, the longest the widest: the name
    // column is as wide as its longest name.
    void theNameColumnFitsItsLongestName()
    {
        const QString longest = QStringLiteral("Muhammad Abdul Rehman Siddiqui");
        f.server->onAdmin("GET", "staff", [longest](const RecordedRequest&) {
            Json rows = Json::array();
            // The longest name stands in the middle row, so a column sized by its first or its
            // last row would be too narrow for it.
            for (const QString& name : {QStringLiteral("Ali"), longest, QStringLiteral("Sana Khan")}) {
                // The id comes from the number of rows so far, which gives 3, 4 and 5.
                Json row = employeeRow(int(rows.size()) + 3);
                row["name"] = name.toStdString();
                rows.push_back(row);
            }
            return FakeReply::json(200, pageReply(1, 3, rows));
        });
        open();
        tables::CellTableView* view = screen->table()->table()->tableView();
        QTRY_VERIFY(!view->actionRect(1, 2, 0).isNull());
        const QRect link = view->actionRect(1, 2, 0);
        QVERIFY(link.width() >= QFontMetrics(tables::styleFont(TextRole::LabelLarge)).horizontalAdvance(longest));
        QVERIFY(view->visualRect(cellIndex(screen->table(), 1, 2)).contains(link));
    }

    // A name is shown and read as typed, and its "&" is no shortcut: Alt+D in the search must
    // not open "R&D Store".
    void aNameShowsAsTypedAndTakesNoKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("ampersand") << "R&D Store";
        QTest::newRow("spaced ampersand") << "Ali & Sons";
        QTest::newRow("double ampersand") << "A&&B";
        QTest::newRow("markup") << "<b>x</b>";
        QTest::newRow("emoji") << QString::fromUtf8("ð Ali");
    }
    // Qt widgets commonly read "&" in a label as the mark of a shortcut key and may draw text with
    // tags as markup. The name must come through as it is in the painted cell and in the tip.
    void aNameShowsAsTypedAndTakesNoKey()
    {
        QFETCH(QString, name);
        f.server->onAdmin("GET", "staff", [name](const RecordedRequest&) {
            Json row = employeeRow(3);
            row["name"] = name.toStdString();
            return FakeReply::json(200, pageReply(1, 1, Json::array({row})));
        });
        open();
        QCOMPARE(cellReading(screen->table(), 0, 2), name);
        QCOMPARE(actionTips(screen->table(), 0, 2), QStringList{name});
        f.window->activateWindow();
        // Shortcuts work only in the active window. Without this wait the keys below could do
        // nothing for the wrong reason, and the test would prove little.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const QString before = f.router->location().path;
        screen->searchField()->lineEdit()->setFocus();
        QTest::keyClicks(screen->searchField()->lineEdit(), "R");
        QTest::keyClick(screen->searchField()->lineEdit(), Qt::Key_D, Qt::AltModifier);
        QTest::keyClick(screen->searchField()->lineEdit(), Qt::Key_S, Qt::AltModifier);
        // Lets anything the keys have queued run before the address is compared.
        QCoreApplication::processEvents();
        QCOMPARE(f.router->location().path, before);
    }

    // Starts from page 2, because a reload that fell back to the first page could not be noticed
    // from page 1.
    void aRecordedLeavingReloadsTheSamePage()
    {
        f.server->onAdmin("POST", "staff/3/leave", FakeReply::json(200, Json::object()));
        open();
        QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(f.sent("GET", "staff").size(), 2);
        QTRY_VERIFY(screen->table() && cellText(screen->table(), 0, 0) == "16");
        // Action 1 of the action column is Delete for a row that is still employed.
        pressAction(screen->table(), 0, 11, 1);
        DeleteEmployeeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<DeleteEmployeeDialog*>()) != nullptr);
        QCOMPARE(dialog->findChild<QLabel*>("employeeName")->text(), QString("Emp 3"));
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(f.snacks, QStringList{"Employee record deleted successfully."});
        const Json body = f.sent("POST", "staff/3/leave").at(0).json();
        // The dialog starts with today as the leaving date. The expected day is taken from
        // FieldClock, and the empty reason and remarks go out as "" and not as null.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QString(R"({"leavingDate":"%1","reason":"","remarks":""})").arg(FieldClock::today().toString("yyyy-MM-dd")));
        // The first load, the change to page 2 and the reload after the leaving make three.
        QTRY_COMPARE(f.sent("GET", "staff").size(), 3);
        QCOMPARE(f.sent("GET", "staff").last().queryValue("page"), std::optional<QString>("2"));
    }

    // The leaving went out and its answer was lost: it may have happened, so the dialog closes,
    // says so, and the register is read again to show it; nothing is sent again.
    void aLeavingWhoseAnswerWasLostReadsTheRegisterAgain()
    {
        f.server->onAdmin("POST", "staff/3/leave", FakeReply::drop());
        open();
        pressAction(screen->table(), 0, 11, 1);
        DeleteEmployeeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<DeleteEmployeeDialog*>()) != nullptr);
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<DeleteEmployeeDialog*>());
        QTRY_COMPARE(f.sent("GET", "staff").size(), 2);
        QCOMPARE(f.snacks.size(), 1);
        QVERIFY2(f.snacks.first().contains("may or may not have been saved"), qPrintable(f.snacks.first()));
        QCOMPARE(f.sent("POST", "staff/3/leave").size(), 1);
    }

    // A 422 is a clear no: nothing was recorded, so the dialog stays open with its error beside
    // the date, and the user can correct and retry.
    void aRefusedLeavingKeepsTheDialog()
    {
        f.server->onAdmin("POST", "staff/3/leave",
                          FakeReply::json(422, Json{{"message", "Check the date."},
                                                    {"errors", Json{{"leavingDate", Json::array({"Too early."})}}}}));
        open();
        pressAction(screen->table(), 0, 11, 1);
        DeleteEmployeeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<DeleteEmployeeDialog*>()) != nullptr);
        dialog->reasonField()->lineEdit()->setFocus();
        QTest::keyClicks(dialog->reasonField()->lineEdit(), " moved ");
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->dateError()->text(), QString("Too early."));
        QVERIFY(dialog->isVisible());
        // The spaces stay in the field, while the request carries the trimmed "moved": trimming
        // happens for sending and does not change what the user sees.
        QCOMPARE(dialog->reasonField()->text(), QString(" moved "));
        QCOMPARE(f.sent("POST", "staff/3/leave").at(0).json()["reason"], Json("moved"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // The typed reason counts as unsaved work, so Cancel asks first; true answers with
        // discarding it.
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!f.window->findChild<DeleteEmployeeDialog*>());
        f.settle();
        // Nothing changed on the server, so closing the dialog must not read the list again.
        QCOMPARE(f.sent("GET", "staff").size(), 1);
    }

    // Every way out of the leaving dialog: untouched it closes at once; with a reason typed it
    // asks first, "Cancel" keeping what was typed and "Discard" closing it. Nothing is sent.
    void waysOutOfTheLeavingAskBeforeTypedWorkGoes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the window's close") << "window";
    }
    void waysOutOfTheLeavingAskBeforeTypedWorkGoes()
    {
        QFETCH(QString, way);
        open();
        const auto openLeaving = [&] {
            pressAction(screen->table(), 0, 11, 1);
            DeleteEmployeeDialog* shown = nullptr;
            // QTRY_VERIFY contains a bare return, which would not compile in a lambda that returns
            // a pointer. The inner lambda returns nothing and can therefore hold it.
            [&] { QTRY_VERIFY((shown = f.window->findChild<DeleteEmployeeDialog*>()) && shown->isVisible()); }();
            return shown;
        };
        // One step for three ways out, picked by the data row, so that each is tried both with an
        // untouched dialog and with a typed reason.
        const auto leave = [&](DeleteEmployeeDialog* d) {
            if (way == "cancel")
                QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
            else if (way == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        };
        DeleteEmployeeDialog* dialog = openLeaving();
        leave(dialog);
        QTRY_VERIFY(!f.window->findChild<DeleteEmployeeDialog*>());
        // An untouched dialog must not ask anything on its way out.
        QVERIFY(!f.window->findChild<ConfirmPrompt*>());

        dialog = openLeaving();
        dialog->reasonField()->lineEdit()->setFocus();
        QTest::keyClicks(dialog->reasonField()->lineEdit(), "Moved abroad");
        leave(dialog);
        // false keeps the dialog open. Leaving it once more below must ask again, which shows that
        // the first answer is not remembered.
        answerDiscardChanges(f.window.get(), false);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->reasonField()->text(), QString("Moved abroad"));
        leave(dialog);
        answerDiscardChanges(f.window.get(), true);
        QTRY_VERIFY(!f.window->findChild<DeleteEmployeeDialog*>());
        f.settle();
        QVERIFY(f.sent("POST", "staff/3/leave").isEmpty());
    }

    // The grid is there before any list has been read and carries the sign for a failed load. The
    // text that the server sent under "error" is what the user reads, in contrast to the generic
    // one for an answer that cannot be read.
    void aFailedLoadShowsItsMessage()
    {
        f.server->onAdmin("GET", "staff", FakeReply::json(500, Json{{"error", "Register down."}}));
        screen = f.open(new EmployeeRegisterScreen);
        QTRY_VERIFY(screen->grid());
        QTRY_COMPARE(screen->grid()->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(screen->grid()->loadSign()->errorBox()->messageLabel()->text(), QString("Register down."));
        // "Try again" asks once more.
        f.server->onAdmin("GET", "staff", FakeReply::json(200, pageReply(1, 1, Json::array({employeeRow(3)}))));
        // The working reply was registered just before, so the retry can succeed only by sending a
        // new request.
        QTest::mouseClick(screen->grid()->loadSign()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table());
        QCOMPARE(cellText(screen->table(), 0, 1), QString("E-3"));
    }

    // Rows that cannot be read are a failed load: the generic text in place of the list, and
    // Search asks again.
    void anUnreadableAnswerShowsTheFailureAndSearchTriesAgain_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("items not objects") << QByteArray(R"({"items":[1,2],"page":1,"pageSize":15,"total":2})");
        QTest::newRow("items not a list") << QByteArray(R"({"items":"E-3","page":1,"pageSize":15,"total":1})");
    }
    // The status is 200 in both rows, so the failure comes from reading the body and not from the
    // transfer. Search is a second way out beside the retry button and must bring the table back.
    void anUnreadableAnswerShowsTheFailureAndSearchTriesAgain()
    {
        QFETCH(QByteArray, body);
        f.server->onAdmin("GET", "staff", FakeReply::json(200, body));
        screen = f.open(new EmployeeRegisterScreen);
        QTRY_VERIFY(screen->grid());
        QTRY_COMPARE(screen->grid()->loadSign()->state(), LoadSign::State::Failed);
        QCOMPARE(screen->grid()->loadSign()->errorBox()->messageLabel()->text(),
                 QString("Something went wrong. Please try again."));
        f.server->onAdmin("GET", "staff", FakeReply::json(200, pageReply(1, 1, Json::array({employeeRow(3)}))));
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table());
        QCOMPARE(cellText(screen->table(), 0, 1), QString("E-3"));
    }

    void withoutCampusesNothingIsAsked()
    {
        // init() has already started the fixture with its usual campuses, so it is stopped and
        // started again with an empty list.
        f.stop();
        f.start({});
        screen = f.open(new EmployeeRegisterScreen);
        f.settle();
        QCOMPARE(f.sent("GET", "staff").size(), 0);
        // The list is asked for by campus; without one there is no request and not even an empty
        // grid.
        QVERIFY(!screen->grid());
    }

    // Two searches go out one after the other, and the first is answered last. Employee 8 stands
    // for the slow search and 9 for the fast one, so the code in the first row tells whose answer
    // is shown.
    void onlyTheLatestSearchCounts()
    {
        open();
        f.server->onAdmin("GET", "staff", [](const RecordedRequest& r) {
            const bool slow = r.queryValue("search") == std::optional<QString>("slow");
            return FakeReply::json(200, pageReply(1, 1, Json::array({employeeRow(slow ? 8 : 9)}))).withDelay(slow ? 300 : 0);
        });
        screen->searchField()->lineEdit()->setText("slow");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        screen->searchField()->lineEdit()->setText("fast");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->table() && cellText(screen->table(), 0, 1) == "E-9");
        // Waits longer than the 300 ms of the slow answer, so that it has arrived and would have
        // replaced the row if it still counted.
        f.settle(400);
        QCOMPARE(cellText(screen->table(), 0, 1), QString("E-9"));
    }
};

// Supplies main(), which makes this file a test program of its own, apart from the one for the
// form.
QTEST_MAIN(EmployeeRegisterScreenTest)
#include "tst_employee_register_screen.moc"
