// The online applications as office staff meet them: the list with its class filter, removing
// an application after a question, and admitting one into a prefilled student form that
// removes the application once the student is saved.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/router.h"
#include "features/admin/students/applications_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/fake_picker.h"
#include "support/fake_file_dialogs.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::FakePicker;
using zorvane::testing::runTask;

namespace {

// Drives the online applications page with mouse clicks and keys against a fake HTTP server, and
// checks both what the page shows and which requests arrive. A test registers its extra replies
// first, then calls open(), which loads the user, routes to the page and waits for its two rows;
// the helpers then press row actions, find the question and read the message. Server, context,
// router and host are shared members, made anew for each test and taken down in a fixed order.
// Whether the page has read its list again is told by counting the GET requests for this path.
const QByteArray kApplications = "/api/admin/students/applications";
// Zero-based, so it follows the six text columns 0 to 5 whose headers are checked below. A column
// added before it must raise this number too, or press() and the keyboard test would look into the
// wrong cell.
constexpr int kActions = 6;  // the cell of a row's Admit and Remove

// The two rows differ on purpose. Row 0 (id 4) has "&", "#" and "+" in its names, characters with
// a meaning of their own in a URL, because admitting carries the names in the route's query. Row 1
// (id 5) has an empty phone and a null date for the blank cases. Tests address the rows by index,
// so their order matters.
Json applications()
{
    return Json{{"items", Json::array({
                              Json{{"id", 4}, {"name", "Ali & Sons #1"}, {"fatherName", "Raza + Co"},
                                   {"phone", "0300"}, {"address", "Street 5"}, {"className", "Nursery"},
                                   {"date", "2024-05-02"}},
                              Json{{"id", 5}, {"name", "Minahil"}, {"fatherName", "Zafar"}, {"phone", ""},
                                   {"address", ""}, {"className", "Grade 1"}, {"date", nullptr}},
                          })},
                {"total", 2}};
}

// The id of a class section and its classId differ, so a mix-up shows: Grade 1 is section entry 12
// but class 2, and the class filter has to send 2. The class and section names of the first entry
// make up the "Nursery - A" picked in the student form.
Json classLookups()
{
    return Json{{"classSections", Json::array({Json{{"id", 11}, {"classId", 1}, {"sectionId", 1}, {"campusId", 1},
                                                    {"className", "Nursery"}, {"sectionName", "A"}},
                                               Json{{"id", 12}, {"classId", 2}, {"sectionId", 1}, {"campusId", 1},
                                                    {"className", "Grade 1"}, {"sectionName", "A"}}})},
                {"sessions", Json::array()}};
}


// Shows the form's tabs one by one, as a user looks through them (each is built when first
// shown), and comes back to the first.
void visitTabs(StudentForm* form)
{
    QTabBar* bar = form->tabs()->tabBar();
    // Starts at the second tab and runs one step past the last; the modulo turns that step into
    // tab 0. With three tabs the clicks go to 1, 2 and 3 % 3 = 0.
    for (int tab = 1; tab <= bar->count(); ++tab)
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab % bar->count()).center());
}

}  // namespace

// The members are declared in the order they depend on each other, server first and host after the
// router and context, so even their implicit destruction would run in the order cleanup() uses.
class ApplicationsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> host;
    // Owned by host through its layout, so it is valid from open() until host is reset and must
    // not be deleted here.
    PageNavigator* navigator = nullptr;

    // Builds a new client at each call because the address is known only once init() has started
    // the server.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Replies that differ from those of init() must be registered before this call, since the page
    // asks for its list and classes as soon as it is routed to. The returned screen belongs to the
    // navigator's widget tree.
    ApplicationsScreen* open()
    {
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        // Run to its end before the router and the widgets exist, so the page starts with a
        // context whose load is over.
        runTask(context->load());
        router = std::make_unique<Router>(adminPages());
        router->go("/students/applications");
        host = std::make_unique<QWidget>();
        host->resize(1200, 900);
        // Done before the navigator is put under host, so the context is in place by the time a
        // screen is below it.
        context->provideTo(host.get());
        navigator = new PageNavigator(router.get());
        (new QVBoxLayout(host.get()))->addWidget(navigator);
        host->show();
        auto* screen = qobject_cast<ApplicationsScreen*>(navigator->currentScreen());
        // The Qt Test macros leave their function with a plain return, which a function returning
        // a pointer cannot have. The lambda gives them a void function; a failure is recorded,
        // leaves the lambda only, and open() still returns.
        [&] {
            QVERIFY(screen);
            QTRY_COMPARE(screen->table()->rowCount(), 2);
        }();
        return screen;
    }

    // A click on the action of that tooltip drawn in the last cell of a row, as the mouse meets it.
    void press(ApplicationsScreen* screen, int row, const QString& tooltip)
    {
        tables::CellTableView* view = nullptr;
        // Assignment and test share one expression because QTRY_VERIFY evaluates it again and
        // again: the view may not be there at first, and row 1 needs a model of at least two rows.
        QTRY_VERIFY((view = screen->dataTable()->tableView()) && view->model()->rowCount() > row);
        const auto* model = qobject_cast<const tables::CellTableModel*>(view->model());
        const auto& actions = model->tableData().cell(row, kActions).actions;
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].tooltip == tooltip) {
                // The action is found by its tooltip but located by its position i in the cell's
                // list. A null rectangle would still yield a centre point, and the click would
                // land on something else, so it is ruled out before the mouse is used.
                const QRect at = view->actionRect(row, kActions, int(i));
                QVERIFY(!at.isNull());
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
                return;
            }
        QFAIL(qPrintable("no " + tooltip + " on the row"));
    }

    // No message at all reads as an empty string, so a test can compare with QString() to state
    // that nothing was said.
    QString snack() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    // Searches the whole window by type and waits, since the question may appear after the click
    // that asks for it. On a timeout the failure is recorded in the lambda and null is returned.
    ConfirmPrompt* prompt() const
    {
        ConfirmPrompt* found = nullptr;
        [&] { QTRY_VERIFY((found = host->window()->findChild<ConfirmPrompt*>())); }();
        return found;
    }

    // Counts from the start of the test, the load made by open() included: 1 means no reload, 2
    // means one. The cast gives QCOMPARE the same type on both sides.
    int listLoads() const { return int(server->requestsTo("GET", kApplications).size()); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    // Default replies for a page that works. A test that registers the same method and path again
    // replaces them, as the one with failing classes does.
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "students/applications", FakeReply::json(200, applications()));
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, classLookups()));
    }
    // The widgets go first because the navigator uses the router and the screens use the context.
    // Calls still under way are then finished before their server is destroyed. Qt Test runs this
    // after a failed test as well, so a picker or file dialog fake put in by one test does not
    // reach the next.
    void cleanup()
    {
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
        DateTimePicker::install(nullptr);
        FileDialogs::install(nullptr);
    }

    void theListShowsItsColumnsAndFirstPage()
    {
        ApplicationsScreen* screen = open();
        const RecordedRequest first = server->requestsTo("GET", kApplications).first();
        QCOMPARE(first.queryValue("page"), std::optional<QString>("1"));
        QCOMPARE(first.queryValue("pageSize"), std::optional<QString>("20"));
        QTRY_VERIFY(screen->dataTable()->tableView());
        QAbstractItemModel* model = screen->dataTable()->tableView()->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers.mid(0, 6), (QStringList{"Date", "Name", "Father", "Class", "Phone", "Address"}));
        // The server's 2024-05-02 is year, month, day; the cell puts the day first. The null date
        // of the second row must leave its cell empty.
        QCOMPARE(model->index(0, 0).data().toString(), QString("02/05/2024"));
        QCOMPARE(model->index(1, 0).data().toString(), QString());
    }

    // Admit and Remove are drawn in each row's last cell, read with the row; the list is one stop
    // of Tab, and the keys act on the current row: Tab to its Admit and Space opens the form of
    // that application, Delete asks to remove it.
    void aKeyboardUserActsOnTheCurrentRow_data()
    {
        QTest::addColumn<bool>("admit");
        QTest::newRow("Tab to Admit, Space") << true;
        QTest::newRow("Delete") << false;
    }
    void aKeyboardUserActsOnTheCurrentRow()
    {
        QFETCH(bool, admit);
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, Json::object()));
        server->onAdmin("DELETE", "students/applications/5", FakeReply::empty(204));
        ApplicationsScreen* screen = open();
        tables::CellTableView* view = nullptr;
        QTRY_VERIFY((view = screen->dataTable()->tableView()));
        const QModelIndex cell = view->model()->index(1, kActions);
        // No widget sits in the cell, so a screen reader can learn of the two actions only from
        // the text the model gives for it, which is checked next.
        QVERIFY(!view->indexWidget(cell));
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QString("Admit, Remove"));
        host->activateWindow();
        // A widget reports focus only while its window is the active one, so the hasFocus() check
        // below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        // Moves off the first row on purpose: an action that took row 0 instead of the current row
        // would then name application 4, not 5.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        if (admit) {
            QTest::keyClick(view, Qt::Key_Tab);
            QWidget* button = QApplication::focusWidget();
            QVERIFY(button && button != view);
            QCOMPARE(button->accessibleName(), QString("Admit, Minahil"));
            QTest::keyClick(button, Qt::Key_Space);
            QTRY_COMPARE(router->location().path, QString("/students/new"));
            QCOMPARE(router->location().queryValue("app"), std::optional<QString>("5"));
            QCOMPARE(router->location().queryValue("name"), std::optional<QString>("Minahil"));
            return;
        }
        QTest::keyClick(view, Qt::Key_Delete);
        ConfirmPrompt* question = prompt();
        QCOMPARE(question->messageLabel()->text(), QString("Remove the application of Minahil?"));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("DELETE", kApplications + "/5").size(), 1);
        QVERIFY(server->requestsTo("DELETE", kApplications + "/4").isEmpty());
        // One load by open() and one after the removal.
        QTRY_COMPARE(listLoads(), 2);
    }

    void theClassFilterNarrowsAndAllClassesWidens()
    {
        ApplicationsScreen* screen = open();
        QTRY_VERIFY(screen->classFilter());
        choose(screen->classFilter(), "Grade 1");
        QTRY_COMPARE(listLoads(), 2);
        // Grade 1 goes out as its classId 2, not as its class section id 12. Further down, "All
        // classes" must leave the parameter out altogether, not send it empty.
        QCOMPARE(server->requestsTo("GET", kApplications).last().queryValue("classId"), std::optional<QString>("2"));
        choose(screen->classFilter(), "All classes");
        QTRY_COMPARE(listLoads(), 3);
        QCOMPARE(server->requestsTo("GET", kApplications).last().queryValue("classId"), std::nullopt);
    }

    // Typed just before the classes arrive: the search still goes out and the field keeps the
    // keyboard.
    void aSearchTypedBeforeTheClassesArriveIsKept()
    {
        // Replaces the prompt reply of init(); the 250 ms leave time to type while the filter is
        // still missing.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, classLookups()).withDelay(250));
        ApplicationsScreen* screen = open();
        QLineEdit* search = screen->filterBar()->searchField();
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        search->setFocus();
        QVERIFY(!screen->classFilter());  // the classes are still on their way
        QTest::keyClicks(search, "Ali");
        QTRY_VERIFY(screen->classFilter());
        // Asks the filter bar for its field again instead of using the earlier pointer, so the
        // check is about the field the user sees now.
        QCOMPARE(screen->filterBar()->searchField()->text(), QString("Ali"));
        QVERIFY(screen->filterBar()->searchField()->hasFocus());
        // Three key presses lead to one more load, from 1 to 2, and that request already carries
        // the whole word.
        QTRY_COMPARE(listLoads(), 2);
        QCOMPARE(server->requestsTo("GET", kApplications).last().queryValue("search"), std::optional<QString>("Ali"));
    }

    void withoutClassesThereIsNoClassFilter()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Down."}}));
        ApplicationsScreen* screen = open();
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
        // The request's arrival does not mean its reply was taken in. What must not appear cannot
        // be waited for, so the reply gets 50 ms before the filter and the message are found
        // absent.
        QTest::qWait(50);
        QVERIFY(!screen->classFilter());
        QVERIFY(snack().isEmpty());
    }

    void removingAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << false << 204 << "";
        QTest::newRow("removed") << true << 204 << "Application removed";
        QTest::newRow("refused") << true << 409 << "Already admitted.";
    }
    void removingAsksFirst()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(QString, message);
        server->onAdmin("DELETE", "students/applications/4",
                        status == 204 ? FakeReply::empty(204) : FakeReply::json(status, Json{{"error", "Already admitted."}}));
        ApplicationsScreen* screen = open();
        press(screen, 0, "Remove");
        ConfirmPrompt* question = prompt();
        QCOMPARE(question->titleLabel()->text(), QString("Remove application?"));
        QCOMPARE(question->messageLabel()->text(), QString("Remove the application of Ali & Sons #1?"));
        QCOMPARE(question->confirmButton()->text(), QString("Remove"));
        QTest::mouseClick(confirm ? question->confirmButton() : question->cancelButton(), Qt::LeftButton);
        if (!confirm) {
            QTest::qWait(50);
            QVERIFY(server->requestsTo("DELETE", kApplications + "/4").isEmpty());
            return;
        }
        QTRY_COMPARE(snack(), message);
        QCOMPARE(server->requestsTo("DELETE", kApplications + "/4").size(), 1);
        // A removal is followed by a fresh read, 1 + 1 = 2 loads. After a refusal nothing has
        // changed on the server, and the count stays 1.
        QTRY_COMPARE(listLoads(), status == 204 ? 2 : 1);
    }

    void admittingOpensTheFormAndRemovesTheApplicationAfterTheSave()
    {
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, Json::object()));
        server->onAdmin("POST", "students", FakeReply::json(200, Json{{"id", 70}}));
        server->onAdmin("DELETE", "students/applications/4", FakeReply::empty(204));
        // Put in before the form opens its date picker, so that the test and not a real popup
        // answers it.
        auto picker = FakePicker::install();
        ApplicationsScreen* screen = open();
        press(screen, 0, "Admit");
        const Location at = router->location();
        QCOMPARE(at.path, QString("/students/new"));
        QCOMPARE(at.queryValue("app"), std::optional<QString>("4"));
        // The name comes back whole from the route: an unescaped "&" or "#" would have cut it off
        // after "Ali ".
        QCOMPARE(at.queryValue("name"), std::optional<QString>("Ali & Sons #1"));
        QCOMPARE(at.queryValue("father"), std::optional<QString>("Raza + Co"));
        auto* formScreen = qobject_cast<StudentFormScreen*>(navigator->currentScreen());
        QVERIFY(formScreen);
        StudentForm* form = nullptr;
        QTRY_VERIFY((form = formScreen->form()));
        // The fields looked up below may sit on tabs that do not exist until shown, and
        // findChild() would return null for them.
        visitTabs(form);
        QCOMPARE(form->field("name")->text(), QString("Ali & Sons #1"));
        QCOMPARE(form->field("fatherName")->text(), QString("Raza + Co"));
        QTest::keyClicks(form->field("registrationNo")->lineEdit(), "R-9");
        choose(form->findChild<AppDropdown*>("gender"), "Male");
        choose(form->findChild<AppDropdown*>("classSection"), "Nursery - A");
        form->findChild<AppDateField*>("dob")->openPicker();
        // The answer goes to the picker that is open at this moment, so openPicker() has to come
        // first.
        picker->answerDate(QDate(2017, 1, 2));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(router->location().path, QString("/students/applications"));
        // Checked without waiting: the removal has already reached the server by the time the form
        // gives way to the list.
        QCOMPARE(server->requestsTo("DELETE", kApplications + "/4").size(), 1);
        QTRY_COMPARE(listLoads(), 2);
    }

    // Admits application 4 and fills what the form asks for; the student's pictures are chosen
    // by the caller.
    StudentForm* admitAndFill(ApplicationsScreen* screen, FakePicker& picker)
    {
        press(screen, 0, "Admit");
        auto* formScreen = qobject_cast<StudentFormScreen*>(navigator->currentScreen());
        StudentForm* form = nullptr;
        [&] {
            QVERIFY(formScreen);
            QTRY_VERIFY((form = formScreen->form()));
        }();
        // Reached with null when a check in the lambda failed, which is why callers verify the
        // result before they use it.
        if (!form)
            return nullptr;
        visitTabs(form);
        QTest::keyClicks(form->field("registrationNo")->lineEdit(), "R-9");
        choose(form->findChild<AppDropdown*>("gender"), "Male");
        choose(form->findChild<AppDropdown*>("classSection"), "Nursery - A");
        form->findChild<AppDateField*>("dob")->openPicker();
        picker.answerDate(QDate(2017, 1, 2));
        return form;
    }

    // The frame's back during a save asks nothing (what was typed is in the save under way); once
    // left, the student is created and the chosen pictures still follow the new record, with no
    // message.
    void picturesFollowTheRecordAfterThePageWasLeft()
    {
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, Json::object()));
        // The 300 ms keep the save open long enough to leave the page in the middle of it.
        server->onAdmin("POST", "students", FakeReply::json(200, Json{{"id", 70}}).withDelay(300));
        server->onAdmin("POST", "students/70/photo", FakeReply::json(200, Json::object()));
        server->onAdmin("POST", "students/70/documents/father-sign", FakeReply::json(200, Json::object()));
        server->onAdmin("DELETE", "students/applications/4", FakeReply::empty(204));
        auto picker = FakePicker::install();
        auto files = FakeFileDialogs::install();
        ApplicationsScreen* screen = open();
        StudentForm* form = admitAndFill(screen, *picker);
        QVERIFY(form);
        for (const QString kind : {"photo", "father-sign"}) {
            // The answer is set before the click that opens the file dialog. The file's content is
            // its own kind, so the upload can later be matched to the picture it came from.
            files->answerOpen(kind + ".png", kind.toUtf8());
            QTest::mouseClick(form->findChild<QPushButton*>("choose-" + kind), Qt::LeftButton);
            QTRY_COMPARE(form->findChild<QPushButton*>("choose-" + kind)->text(), QString("Change"));
        }
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Going back before the request has arrived would test leaving an unsaved form instead,
        // which asks a question.
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students").size(), 1);
        router->back();  // the frame's back while the server is slow
        QTRY_COMPARE(router->location().path, QString("/students/applications"));
        QVERIFY(!host->window()->findChild<ConfirmPrompt*>());
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/70/photo").size(), 1);
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/70/documents/father-sign").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/70/documents/father-sign").first().part("file")->body,
                 QByteArray("father-sign"));
        // Leaving during the save keeps the application and says nothing.
        QVERIFY(server->requestsTo("DELETE", kApplications + "/4").isEmpty());
        QCOMPARE(snack(), QString());
    }

    // After the student is created the form stays locked until it closes: while the
    // application's removal runs, "Add student" sends no second student.
    void theFormStaysLockedUntilItCloses()
    {
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, Json::object()));
        server->onAdmin("POST", "students", FakeReply::json(200, Json{{"id", 70}}));
        // Holds the removal open for 300 ms, the span in which the locked form can be looked at.
        server->onAdmin("DELETE", "students/applications/4", FakeReply::empty(204).withDelay(300));
        auto picker = FakePicker::install();
        ApplicationsScreen* screen = open();
        StudentForm* form = admitAndFill(screen, *picker);
        QVERIFY(form);
        // Turns null if the form is deleted, so the check below proves that the form still exists
        // before its buttons are read.
        const QPointer<StudentForm> alive(form);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("DELETE", kApplications + "/4").size(), 1);
        QVERIFY(alive);
        QCOMPARE(snack(), QString("Student information has been saved successfully."));
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(!form->cancelButton()->isEnabled());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(router->location().path, QString("/students/applications"));
        QCOMPARE(server->requestsTo("POST", "/api/admin/students").size(), 1);
    }

    void backWithEditsAsksAndKeepsTheApplication()
    {
        server->onAdmin("GET", "lookups/student-form", FakeReply::json(200, Json::object()));
        ApplicationsScreen* screen = open();
        press(screen, 1, "Admit");
        auto* formScreen = qobject_cast<StudentFormScreen*>(navigator->currentScreen());
        StudentForm* form = nullptr;
        QTRY_VERIFY((form = formScreen->form()));
        visitTabs(form);
        QCOMPARE(form->mobileField(0, 2)->text(), QString());  // an empty phone stays empty
        QTest::keyClicks(form->field("remarks")->lineEdit(), "x");
        router->back();  // the frame's back button
        // Still on the form: with an edit made, going back waits for the answer to the question.
        QCOMPARE(router->location().path, QString("/students/new"));
        QTest::mouseClick(prompt()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(router->location().path, QString("/students/applications"));
        // Coming back reads the list again although nothing was admitted.
        QTRY_COMPARE(listLoads(), 2);
        QVERIFY(server->requestsTo("DELETE", kApplications + "/5").isEmpty());
    }
};

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(ApplicationsScreenTest)
#include "tst_applications_screen.moc"
