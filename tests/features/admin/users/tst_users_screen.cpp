// The users page against the fake server: the body of a new user by role and campuses, the
// employee search and pick, a refused create that keeps what was typed, the list's serials
// per page, the edit dialog and the delete.
#include "../fees/fee_setup_fixture.h"

#include "features/admin/users/users_screen.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "support/tab_walk.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace zorvane;
using namespace zorvane::fees_test;

// Drives a UsersScreen with clicks, keys and screen-reader reads, then checks the requests the
// server recorded, the widgets and the snack messages. init starts the fixture before a test or
// data row and cleanup stops it. In between, a test installs canned replies in f.server, has
// open() build the page and wait for its lookups and list, and acts through helpers such as type,
// chooseRole and pickFirstEmployee. Those helpers read the shared screen pointer, so it must be
// set before they are called. A reply installed later for the same route replaces the earlier one,
// so a test can open the page normally and then change an answer.
class UsersScreenTest : public QObject {
    Q_OBJECT

    Fixture f;
    UsersScreen* screen = nullptr;

    // The first id is text and the second a number. The bodies in createBody_data expect campusId
    // 4 without quotes, so a text id has to come out of the form as a number. A count of 0 gives
    // an empty array, and counts above 2 still give two campuses.
    static Json campusList(int count)
    {
        Json list = Json::array();
        if (count >= 1)
            list.push_back({{"id", "4"}, {"name", "Main"}});
        if (count >= 2)
            list.push_back({{"id", 7}, {"name", "City"}});
        return list;
    }
    // "Teacher" and "teacher" differ in one letter's case: createBody expects the employee search
    // for the first and not for the second, so both must stay in the list.
    static Json roleList()
    {
        return Json::array({Json{{"name", "Admin"}}, Json{{"name", "Teacher"}}, Json{{"name", "teacher"}}});
    }
    // Rows are numbered from `from`, and `total` is passed through without being checked against
    // `count`, so a reply can describe one page of a longer list: page(16, 1, 16) holds just u-16
    // but reports 16 users.
    static Json page(int from, int count, int total)
    {
        Json items = Json::array();
        for (int i = from; i < from + count; ++i)
            items.push_back({{"id", "u-" + std::to_string(i)}, {"userName", "user" + std::to_string(i)}, {"campus", "Main"},
                             {"role", "Admin"}});
        return Json{{"items", items}, {"total", total}};
    }

    // Installs its own replies for the lookups, the list and the employee search, so a test that
    // wants a different answer on one of these routes must install it after this call. Replies for
    // other routes, such as POST users, can go in before. It returns once the lookups are done and
    // the list has rows, so tests may use both straight away.
    void open(int campuses = 2)
    {
        f.server->onAdmin("GET", "users/form", FakeReply::json(200, Json{{"roles", roleList()}, {"campuses", campusList(campuses)}}));
        f.server->onAdmin("GET", "users", FakeReply::json(200, page(1, 2, 2)));
        f.server->onAdmin("GET", "users/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "12"}, {"name", "Ali Raza"}, {"code", "E-12"},
                                                                                 {"cnic", "35202"}, {"email", "ali@x.pk"}}})}}));
        screen = f.open(new UsersScreen);
        QTRY_VERIFY(screen->isLookupDone());
        QTRY_VERIFY(screen->list() && screen->list()->rows());
    }
    AppTextField* field(const QString& name) { return screen->findChild<AppTextField*>(name); }
    void type(const QString& name, const QString& text)
    {
        zorvane::testing::type(field(name), text);
    }
    // The role must be in the list already, so the lookups have to be loaded first. Case counts in
    // the match, or "teacher" could land on "Teacher".
    void chooseRole(const QString& role)
    {
        auto* box = screen->findChild<AppDropdown*>("role");
        const int index = box->comboBox()->findText(role, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(role));
        box->comboBox()->setCurrentIndex(index);
        // Changing the index from code does not make a combo box emit activated, which Qt keeps
        // for a choice by the user, so the signal is sent by hand for whatever listens to it.
        Q_EMIT box->comboBox()->activated(index);
    }
    // The list of employees found that is shown; nullptr when none is.
    PickLineList* resultList()
    {
        // isVisibleTo asks whether the list would show if the screen did, so the answer does not
        // depend on the window itself being on display.
        for (PickLineList* list : screen->findChildren<PickLineList*>("employeeResults"))
            if (list->isVisibleTo(screen))
                return list;
        return nullptr;
    }
    // The employees found, each as a screen reader reads its line: the name, a line break and
    // the description.
    QStringList results()
    {
        QStringList read;
        PickLineList* list = resultList();
        // With no list shown the interface stays null and the loop never runs, so an empty answer
        // means either no list or a list without lines.
        QAccessibleInterface* face = list ? QAccessible::queryAccessibleInterface(list) : nullptr;
        for (int i = 0; face && i < face->childCount(); ++i)
            read << face->child(i)->text(QAccessible::Name) + u'\n' + face->child(i)->text(QAccessible::Description);
        return read;
    }
    // A click on the line of the `row`-th employee found.
    void pickResult(int row)
    {
        PickLineList* list = resultList();
        QVERIFY(list);
        // visualRect is in viewport coordinates, which is why the click goes to the viewport and
        // not to the list. The row must be scrolled into view for its centre to be clickable; the
        // callers pass row 0.
        const QRect line = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    }
    // Needs the role "Teacher" chosen first, since the search field is hidden for other roles. The
    // wait for exactly one line fits the single employee that open() installs.
    void pickFirstEmployee()
    {
        type("employeeSearch", "ali");
        QTRY_COMPARE(results().size(), 1);
        pickResult(0);
    }
    void pressSave() { QTest::mouseClick(screen->findChild<QPushButton*>("usersSave"), Qt::LeftButton); }
    GridTable* table() { return screen->list()->table(); }

private slots:
    void init() { f.start(); }
    void cleanup()
    {
        f.stop();
        // Cleared so that a later test cannot reach the page of an earlier one through the old
        // pointer.
        screen = nullptr;
    }

    // The campus picker shows with two campuses and is hidden with one or none. The form still
    // sends a campus when there is one: no row picks a campus, yet the first one's id 4 goes out,
    // and 0 goes out when the list is empty. An employee not picked is likewise sent as 0.
    void createBody_data()
    {
        QTest::addColumn<int>("campuses");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<bool>("campusShown");
        QTest::addColumn<QString>("body");
        QTest::newRow("teacher with employee, two campuses")
            << 2 << "Teacher" << true << true
            << R"({"role":"Teacher","employeeId":12,"email":"ali@x.pk","userName":"ali","password":" p w ","confirmPassword":" p w ","campusId":4})";
        QTest::newRow("teacher without employee, one campus hidden but sent")
            << 1 << "Teacher" << false << false
            << R"({"role":"Teacher","employeeId":0,"email":"","userName":"ali","password":" p w ","confirmPassword":" p w ","campusId":4})";
        QTest::newRow("other letter case is no teacher, no campus")
            << 0 << "teacher" << false << false
            << R"({"role":"teacher","employeeId":0,"email":"","userName":"ali","password":" p w ","confirmPassword":" p w ","campusId":0})";
        QTest::newRow("no role")
            << 2 << "" << false << true
            << R"({"role":"","employeeId":0,"email":"","userName":"ali","password":" p w ","confirmPassword":" p w ","campusId":4})";
    }
    void createBody()
    {
        QFETCH(int, campuses);
        QFETCH(QString, role);
        QFETCH(bool, pick);
        QFETCH(bool, campusShown);
        QFETCH(QString, body);
        f.server->onAdmin("POST", "users", FakeReply::json(200, Json::object()));
        open(campuses);
        QCOMPARE(screen->findChild<PickDropdown*>("campus")->isVisible(), campusShown);
        if (!role.isEmpty())
            chooseRole(role);
        QCOMPARE(field("employeeSearch")->isVisible(), role == "Teacher");
        if (pick)
            pickFirstEmployee();
        // The blanks around the login name are dropped, so "  ali " is sent as "ali", while the
        // password goes out as " p w " with its blanks, because there they are part of what the
        // user typed.
        type("userName", "  ali ");
        type("password", " p w ");
        type("confirmPassword", " p w ");
        pressSave();
        QTRY_COMPARE(f.sent("POST", "users").size(), 1);
        QCOMPARE(bodyText(f.sent("POST", "users").at(0)), body);
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The form empties for the next user and the list reloads; the role stays chosen.
        QTRY_COMPARE(f.sent("GET", "users").size(), 2);
        for (const QString name : {"email", "userName", "password", "confirmPassword", "employeeSearch"})
            QCOMPARE(field(name)->text(), QString());
        QCOMPARE(screen->findChild<AppDropdown*>("role")->comboBox()->currentText(), role);
        QVERIFY(!screen->findChild<QWidget*>("employeeChip")->isVisible());
    }

    // A search the server could not answer says so with "Try again", never "no employee".
    void aFailedEmployeeSearchSaysSo()
    {
        open();
        chooseRole("Teacher");
        // Installed after open(), which would otherwise put its working employee reply back over
        // this one.
        f.server->onAdmin("GET", "users/employees", FakeReply::json(500, Json{{"error", "Staff list is down."}}));
        // One letter makes one search, so a single failure is on show when the text is checked.
        type("employeeSearch", "a");
        auto* line = screen->findChild<ChoiceFailure*>("employeesError");
        QVERIFY(line);
        QTRY_VERIFY(line->isVisible());
        // The message joins the page's own sentence with the server's "error" text.
        QCOMPARE(line->messageLabel()->text(), QString("The employees could not be loaded. Staff list is down."));
        QVERIFY(results().isEmpty());
        // The route is mended before the retry, and nothing is typed again: the button has to
        // repeat the search for "a" by itself. This employee has no code, CNIC or e-mail and must
        // still make a line.
        f.server->onAdmin("GET", "users/employees",
                          FakeReply::json(200, Json{{"items", Json::array({Json{{"id", "12"}, {"name", "Ali Raza"}}})}}));
        QTest::mouseClick(line->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(results().size(), 1);
        QVERIFY(!line->isVisible());
    }

    void employeeSearchAndPick()
    {
        open();
        chooseRole("Teacher");
        type("employeeSearch", "   ");
        QCoreApplication::processEvents();
        // That nothing was sent can be checked only after a request has had time to go out, hence
        // the wait before the check.
        f.settle();
        QVERIFY(f.sent("GET", "users/employees").isEmpty());  // blanks search nothing
        type("email", "mine@x.pk");
        pickFirstEmployee();
        // One search per typed letter; they travel on parallel connections, so in any order.
        QStringList searched;
        for (const RecordedRequest& request : f.sent("GET", "users/employees"))
            searched << request.queryValue("search").value_or(QString());
        searched.sort();
        QCOMPARE(searched, QStringList({"a", "al", "ali"}));
        QCOMPARE(field("email")->text(), QString("mine@x.pk"));  // a typed e-mail is kept
        QCOMPARE(field("employeeSearch")->text(), QString());
        QVERIFY(results().isEmpty());
        QVERIFY(screen->findChild<QWidget*>("employeeChip")->isVisible());
        QCOMPARE(screen->findChild<QWidget*>("employeeChip")->findChild<QLabel*>()->text(), QString("Ali Raza"));

        // Another role drops the employee and the results but keeps the search text.
        type("employeeSearch", "al");
        QTRY_COMPARE(results().size(), 1);
        chooseRole("Admin");
        // Going back to "Teacher" brings the search field into view again, which shows that the
        // employee and the results were really dropped and not just hidden along with it.
        chooseRole("Teacher");
        QVERIFY(results().isEmpty());
        QVERIFY(!screen->findChild<QWidget*>("employeeChip")->isVisible());
        QCOMPARE(field("employeeSearch")->text(), QString("al"));
    }

    // A search that finds thousands shows them as lines over a model, not a widget each: the
    // list named for a screen reader, each employee read with the code and CNIC, and picked by
    // the keyboard.
    void manyEmployeesFoundAreLinesOverAModel()
    {
        open();
        chooseRole("Teacher");
        Json found = Json::array();
        for (int i = 0; i < 3000; ++i)
            found.push_back(Json{{"id", 100 + i}, {"name", "Teacher " + std::to_string(i)},
                                 {"code", "T-" + std::to_string(i)}, {"cnic", "35202-" + std::to_string(i)}});
        f.server->onAdmin("GET", "users/employees", FakeReply::json(200, Json{{"items", found}}));
        // Counted after the role is chosen, so the widgets that the role brings into play are not
        // charged to the search. With 3000 lines, one widget each would go far past the 50
        // allowed.
        const int before = screen->findChildren<QWidget*>().size();
        type("employeeSearch", "t");
        QTRY_COMPARE(results().size(), 3000);
        QVERIFY2(screen->findChildren<QWidget*>().size() < before + 50,
                 qPrintable(QString("%1 widgets more").arg(screen->findChildren<QWidget*>().size() - before)));
        // The description joins code and CNIC with two blanks: "T-2999" and "35202-2999" read as
        // "T-2999  35202-2999".
        QCOMPARE(results().at(2999), QString("Teacher 2999\nT-2999  35202-2999"));

        PickLineList* list = resultList();
        QCOMPARE(testing::accessibleNameOf(list), QString("Employees"));
        list->setFocus(Qt::TabFocusReason);
        // End moves to the last line, index 2999, and Return picks it, so the chip must read
        // "Teacher 2999".
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(results().isEmpty());
        QCOMPARE(screen->findChild<QWidget*>("employeeChip")->findChild<QLabel*>()->text(), QString("Teacher 2999"));
    }

    void olderSearchReplyIsDropped()
    {
        open();
        chooseRole("Teacher");
        // The reply names its one employee after the text searched for, so the line shown tells
        // which search it belongs to. The answer for "a" is held back 300 ms and the one for "ab"
        // comes at once, so they arrive in reverse order.
        f.server->onAdmin("GET", "users/employees", [](const RecordedRequest& request) {
            const QString search = request.queryValue("search").value_or(QString());
            const Json row{{"id", 1}, {"name", search.toStdString()}};
            return FakeReply::json(200, Json{{"items", Json::array({row})}}).withDelay(search == "a" ? 300 : 0);
        });
        type("employeeSearch", "a");
        // Keys sent straight to the line edit add to the "a" already there, making the second
        // search "ab".
        QTest::keyClicks(field("employeeSearch")->lineEdit(), "b");
        QTRY_COMPARE(results().size(), 1);
        // 400 ms outlasts the 300 ms delay, so the late answer for "a" has come in by the time the
        // line is checked again.
        f.settle(400);
        QCOMPARE(results().size(), 1);
        // The line break follows the name even when the employee has no code or CNIC to describe.
        QVERIFY(results().first().startsWith("ab\n"));
    }

    // The confirmation is left empty and the request still goes out: the two field errors checked
    // below come from the server's reply. The error for employeeId has to appear on the search
    // field, which is where the user chooses an employee.
    void refusedCreateKeepsTheForm()
    {
        f.server->onAdmin("POST", "users",
                          FakeReply::json(422, Json{{"message", "Check the form."},
                                                    {"errors", Json{{"employeeId", Json::array({"Choose an employee."})},
                                                                    {"userName", Json::array({"Taken."})}}}}));
        open();
        chooseRole("Teacher");
        type("userName", "ali");
        type("password", "secret");
        pressSave();
        QTRY_VERIFY(!f.snacks.isEmpty());
        QVERIFY(f.snacks.last().startsWith("error: "));
        QCOMPARE(field("employeeSearch")->errorText(), std::optional<QString>("Choose an employee."));
        QCOMPARE(field("userName")->errorText(), std::optional<QString>("Taken."));
        QCOMPARE(field("userName")->text(), QString("ali"));
        QCOMPARE(field("password")->text(), QString("secret"));
        QCOMPARE(field("password")->lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(screen->findChild<QPushButton*>("usersSave")->isEnabled());
        // The one list request is from opening the page; a refused create must not reload the
        // list.
        QCOMPARE(f.sent("GET", "users").size(), 1);
    }

    void aRunningSaveCannotBeSentTwice()
    {
        // The 300 ms delay keeps the first save under way long enough to see the button disabled
        // and press it again.
        f.server->onAdmin("POST", "users", FakeReply::json(200, Json::object()).withDelay(300));
        open();
        type("userName", "ali");
        pressSave();
        QTRY_VERIFY(!screen->findChild<QPushButton*>("usersSave")->isEnabled());
        // click() does nothing on a disabled button, so the second press must leave the count of
        // requests at one.
        screen->findChild<QPushButton*>("usersSave")->click();
        QTRY_VERIFY(screen->findChild<QPushButton*>("usersSave")->isEnabled());
        QCOMPARE(f.sent("POST", "users").size(), 1);
    }

    void serialsStartAgainOnEveryPage()
    {
        open();
        // Page 1 answers users 1 to 15 and page 2 just user 16. It replaces the two-row list of
        // open(), so the table shows it only after the search below asks again.
        f.server->onAdmin("GET", "users", [](const RecordedRequest& request) {
            const int pageNo = request.queryValue("page").value_or("1").toInt();
            return FakeReply::json(200, page(pageNo == 1 ? 1 : 16, pageNo == 1 ? 15 : 1, 16));
        });
        type("userName", "");
        screen->list()->searchField()->setFocus();
        QTest::keyClick(screen->list()->searchField(), Qt::Key_Return);
        QTRY_COMPARE(table()->rowCount(), 15);
        QCOMPARE(table()->headers(), QStringList({"S.No", "User Name", "Campus", "Role", "Action"}));
        QCOMPARE(cellText(table(), 14, 0), QString("15"));
        screen->list()->pager()->nextButton()->click();
        QTRY_COMPARE(table()->rowCount(), 1);
        // The serial counts within the page: user16 is the sixteenth user but has serial 1 on page
        // 2.
        QCOMPARE(cellText(table(), 0, 0), QString("1"));
        QCOMPARE(cellText(table(), 0, 1), QString("user16"));
        const auto last = f.sent("GET", "users").last();
        QCOMPARE(last.queryValue("page"), std::optional<QString>("2"));
        QCOMPARE(last.queryValue("pageSize"), std::optional<QString>("15"));
    }

    void editSendsEmptyPasswordsAndReloads()
    {
        f.server->onAdmin("GET", "users/u-1",
                          FakeReply::json(200, Json{{"userName", "sara"}, {"email", "s@x.pk"}, {"phone", "0300"}, {"role", "Admin"}}));
        f.server->onAdmin("PUT", "users/u-1", FakeReply::json(200, Json::object()));
        open();
        // The order of the tips gives the action numbers used with pressAction: in column 4,
        // action 0 is Edit and action 1 is Delete.
        QCOMPARE(actionTips(table(), 0, 4), QStringList({"Edit", "Delete"}));
        pressAction(table(), 0, 4, 0);
        QDialog* dialog = nullptr;
        // The lookup sits inside the retried condition because the dialog appears only after the
        // user's record has arrived; looking once beforehand would find nothing.
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>()) && dialog->isVisible());
        QCOMPARE(dialog->findChild<AppTextField*>("role")->text(), QString("Admin"));
        QVERIFY(dialog->findChild<AppTextField*>("role")->lineEdit()->isReadOnly());
        QCOMPARE(dialog->findChild<AppTextField*>("password")->lineEdit()->echoMode(), QLineEdit::Password);
        auto* name = dialog->findChild<AppTextField*>("userName");
        QCOMPARE(name->text(), QString("sara"));
        name->lineEdit()->setFocus();
        // The added blank is an edit that must not reach the server: the body below still has
        // "sara". The role, shown read-only, is left out of the body, and the untouched passwords
        // go as empty strings.
        QTest::keyClicks(name->lineEdit(), " ");
        buttonOf(dialog, "Save")->click();
        QTRY_COMPARE(f.sent("PUT", "users/u-1").size(), 1);
        QCOMPARE(bodyText(f.sent("PUT", "users/u-1").at(0)),
                 QString(R"({"userName":"sara","email":"s@x.pk","phone":"0300","password":"","confirmPassword":""})"));
        QTRY_COMPARE(f.snacks, QStringList{"Profile Updated Successfully!!"});
        QTRY_COMPARE(f.sent("GET", "users").size(), 2);
    }

    // Another administrator renamed the login while this one had the dialog open: the phone
    // this one changed is sent with the new login name, not the one the dialog opened with.
    void aSaveKeepsAnotherAdministratorsChange()
    {
        // The queued reply serves the first read, when the dialog opens, and the standing reply
        // below serves the next one, with the login already renamed.
        f.server->enqueueAdmin("GET", "users/u-1",
                               FakeReply::json(200, Json{{"userName", "sara"}, {"email", "s@x.pk"}, {"phone", "0300"},
                                                         {"role", "Admin"}}));
        f.server->onAdmin("GET", "users/u-1",
                          FakeReply::json(200, Json{{"userName", "sara.khan"}, {"email", "s@x.pk"}, {"phone", "0300"},
                                                    {"role", "Admin"}}));
        f.server->onAdmin("PUT", "users/u-1", FakeReply::json(200, Json::object()));
        open();
        pressAction(table(), 0, 4, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>()) && dialog->isVisible());
        auto* phone = dialog->findChild<AppTextField*>("phone");
        // Emptied first because the keys add to the text: without this the phone would become
        // "03000311".
        phone->setText(QString());
        QTest::keyClicks(phone->lineEdit(), "0311");
        buttonOf(dialog, "Save")->click();
        QTRY_COMPARE(f.sent("PUT", "users/u-1").size(), 1);
        // Save reads the user again before it writes. The phone was changed here, so 0311 is kept;
        // the login was not, so sara.khan is taken from the second read.
        QCOMPARE(f.sent("GET", "users/u-1").size(), 2);
        QCOMPARE(bodyText(f.sent("PUT", "users/u-1").at(0)),
                 QString(R"({"userName":"sara.khan","email":"s@x.pk","phone":"0311","password":"","confirmPassword":""})"));
        QTRY_COMPARE(f.snacks, QStringList{"Profile Updated Successfully!!"});
    }

    // Typed work on the create form asks before it is left; the lookups filling it do not.
    void typedCreateFormCountsAsUnsaved()
    {
        open();
        QVERIFY(!UnsavedEdits::in(screen));
        type("userName", "zara");
        QVERIFY(UnsavedEdits::in(screen));
    }

    void closingTheDialogReloadsNothing()
    {
        // The record has just a login name; the dialog must open even though e-mail, phone and
        // role are absent.
        f.server->onAdmin("GET", "users/u-1", FakeReply::json(200, Json{{"userName", "sara"}}));
        open();
        pressAction(table(), 0, 4, 0);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = f.window->findChild<QDialog*>()) && dialog->isVisible());
        buttonOf(dialog, "Close")->click();
        QTRY_VERIFY(!dialog->isVisible());
        // Gives a wrongly sent reload or save time to show up before the counts are checked.
        f.settle();
        QCOMPARE(f.sent("GET", "users").size(), 1);
        QVERIFY(f.sent("PUT", "users/u-1").isEmpty());
    }

    void failedUserLoadOpensNoDialog()
    {
        f.server->onAdmin("GET", "users/u-1", FakeReply::json(404, Json{{"message", "Gone."}}));
        open();
        pressAction(table(), 0, 4, 0);
        // The error message marks the end of the failed read, so a dialog opened by it would exist
        // by the time of the last check.
        QTRY_COMPARE(f.snacks.size(), 1);
        QVERIFY(f.snacks.first().startsWith("error: "));
        QVERIFY(!f.window->findChild<QDialog*>());
    }

    void deleteAsksThenReloads()
    {
        f.server->onAdmin("DELETE", "users/u-2", FakeReply::json(200, Json::object()));
        open();
        // Row 1 is user2 with id u-2, and action 1 is Delete. The prompt has to name that user,
        // which ties the question to the row pressed.
        pressAction(table(), 1, 4, 1);
        ConfirmPrompt* prompt = nullptr;
        QTRY_VERIFY((prompt = f.window->findChild<ConfirmPrompt*>()));
        QCOMPARE(prompt->request().title, QString("Are you sure to delete this record?"));
        QCOMPARE(prompt->request().message, QString("user2"));
        prompt->confirmButton()->click();
        QTRY_COMPARE(f.sent("DELETE", "users/u-2").size(), 1);
        QTRY_COMPARE(f.snacks, QStringList{"Selected user deleted successfully."});
        QTRY_COMPARE(f.sent("GET", "users").size(), 2);
    }

    void aSlowDeleteIsSentOnce_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("bin") << false;
        QTest::newRow("Delete key") << true;
    }
    void aSlowDeleteIsSentOnce()
    {
        QFETCH(bool, byKey);
        // The answer takes a second, so the repeated delete, by the bin or by the key, can fall
        // while the first is still running.
        f.server->onAdmin("DELETE", "users/u-2", FakeReply::json(200, Json::object()).withDelay(1000));
        open();
        deleteRowTwice(f.window.get(), table(), 1, 4, 1, byKey, [this] { return f.sent("DELETE", "users/u-2").size(); });
        QTRY_COMPARE(f.snacks, QStringList{"Selected user deleted successfully."});
        QTRY_COMPARE(f.sent("GET", "users").size(), 2);
        // Waits on after the reload, so that a second request sent late would still be counted.
        f.settle(1000);
        QCOMPARE(f.sent("DELETE", "users/u-2").size(), 1);
    }

    void failedLookupLeavesTheListWorking()
    {
        f.server->onAdmin("GET", "users/form", FakeReply::json(500, Json{{"message", "Down."}}));
        f.server->onAdmin("GET", "users", FakeReply::json(200, page(1, 2, 2)));
        // Opened directly and not through open(), which would install a working lookup reply and
        // then wait for lookups that cannot finish here.
        screen = f.open(new UsersScreen);
        QTRY_VERIFY(screen->loadError());
        auto* sign = screen->findChild<LoadSign*>("usersFormSign");
        QVERIFY(sign->errorBox()->isVisible());
        QVERIFY(sign->errorBox()->messageLabel()->text().contains("(code 500)"));
        // Nothing to save into: the form stands behind its failure.
        QVERIFY(!screen->findChild<QPushButton*>("usersSave")->isVisible());
        // The list is read on its own request, so its two rows arrive although the form's lookups
        // failed.
        QTRY_COMPARE(table()->rowCount(), 2);
        // "Try again" reads the lookups again, and the form comes.
        f.server->onAdmin("GET", "users/form", FakeReply::json(200, Json{{"roles", roleList()}, {"campuses", campusList(2)}}));
        QPushButton* retry = buttonOf(sign, "Try again");
        QVERIFY(retry);
        retry->click();
        QTRY_VERIFY(screen->findChild<QPushButton*>("usersSave")->isVisible());
        QVERIFY(!screen->loadError());
    }

    void theDemoSchoolKeepsANewUser()
    {
        // init has already started the plain fake server for this test, so it is stopped before
        // the demo school takes its place.
        f.stop();
        f.startDemo();
        screen = f.open(new UsersScreen);
        QTRY_VERIFY(screen->isLookupDone());
        QTRY_VERIFY(screen->list()->rows());
        chooseRole("Teacher");
        pickFirstEmployeeOfDemo();
        type("userName", "new.teacher");
        type("password", "secret1");
        type("confirmPassword", "secret1");
        pressSave();
        QTRY_COMPARE(f.snacks, QStringList{"Information added to database successfully."});
        // The list is filled before the save too, so having rows proves nothing; the wait is for
        // the new login in column 1 after the reload.
        QTRY_VERIFY(columnTexts(table(), 1).contains("new.teacher"));
        // The row is found by its login because the demo's own users decide where it stands;
        // column 3 of that row is the role.
        const int row = int(columnTexts(table(), 1).indexOf("new.teacher"));
        QCOMPARE(cellText(table(), row, 3), QString("Teacher"));
    }

private:
    // Kept out of the private slots, which Qt Test would run as tests. The number of matches for
    // "a" depends on the demo's staff, so it waits for at least one line, where pickFirstEmployee
    // expects exactly one.
    void pickFirstEmployeeOfDemo()
    {
        type("employeeSearch", "a");
        QTRY_VERIFY(!results().isEmpty());
        pickResult(0);
        QVERIFY(screen->findChild<QWidget*>("employeeChip")->isVisible());
    }
};

QTEST_MAIN(UsersScreenTest)
#include "tst_users_screen.moc"
