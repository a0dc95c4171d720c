// The search by phone number as a signed-in user meets it: a blank number, a number that
// matches nothing, a failure that keeps the last result, names that lead to the student's
// page only for students, and the mobile numbers of the row the user picks.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/contact_search_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "theme/theme.h"
#include "support/table_keys.h"
#include "support/under_way.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::heardCell;
using zorvane::testing::runTask;

namespace {

// One matched person as the search reply lists them. The registration number follows from the id
// (7 gives "R-7"), while the father, the class and the single mobile number are the same in every
// row, so tests tell rows apart by id, name and the default flag.
Json contactRow(int id, const char* name, bool isDefault)
{
    return Json{{"id", id},
                {"registrationNo", "R-" + std::to_string(id)},
                {"name", name},
                {"fatherName", "Imran"},
                {"className", "Grade 5"},
                {"mobiles", Json::array({Json{{"number", "0300-1"}, {"holder", "Imran"}, {"relation", "Father"},
                                              {"isDefault", isDefault}}})}};
}

// The body of a search reply. `found` names the group the matches belong to, and the screen uses
// it both as the title over the results and to decide whether names become links.
Json answer(const char* found, Json items) { return Json{{"found", found}, {"items", std::move(items)}}; }

}  // namespace

// Each test runs against its own fake server and store, made in init(). open() builds the context,
// the router and the window on top of them, and cleanup() takes everything down in the opposite
// direction. Tests set the search reply themselves, before they press "Search".
class ContactSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Shared rather than owned alone, because open() also hands it to the context.
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    // The window that owns the screen through Qt's parent link. The pointer open() returns dangles
    // as soon as this is reset.
    std::unique_ptr<QWidget> host;

    // Makes a new client on every call, pointed at the address of the current fake server. It
    // therefore needs `server` to be set, which init() sees to.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Shows the screen in a window the way the app would hold it. The reply for "me" is registered
    // before the context loads, and both the context and the router are provided to the window
    // before the screen is put into it, so the screen finds them among its ancestors.
    ContactSearchScreen* open()
    {
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", store);
        runTask(context->load());
        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        context->provideTo(host.get());
        router = std::make_unique<Router>(adminPages());
        router->go("/students/contact");
        router->provideTo(host.get());
        // Made without a parent: adding it to the window's layout gives it to `host`, which then
        // deletes it.
        auto* screen = new ContactSearchScreen;
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        return screen;
    }

    // The search requests the server has recorded so far. Recorded requests are looked up by their
    // full path, while onAdmin() takes the part after "/api/admin/".
    QList<RecordedRequest> searches() const { return server->requestsTo("GET", "/api/admin/students/by-contact"); }

    // Types a number and presses "Search", then waits for the answer.
    void searchFor(ContactSearchScreen* screen, const QString& number)
    {
        // Counted before the click, so the helper also works for a second or third search in the
        // same test.
        const int before = int(searches().size());
        screen->contactField()->setText(number);
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // The new request is awaited first. An idle screen alone would prove nothing, since it is
        // just as idle when the click has sent no request. A wait that times out returns from this
        // helper only, and the calling test goes on.
        QTRY_COMPARE(searches().size(), before + 1);
        QTRY_VERIFY(!screen->isBusy());
    }

    // Picks a row through the callback the table holds for it, not through a mouse click, so it
    // doesn't depend on where the row is drawn.
    static void tapRow(ContactSearchScreen* screen, int row)
    {
        AdaptiveDataTable* table = screen->resultsTable();
        // A copy, so the callback outlives the call even if running it replaces the table's rows.
        const auto callback = table->rows().at(std::size_t(row)).onSelectChanged;
        QVERIFY(callback);
        callback(true);
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        server = std::make_unique<FakeServer>();
        store = std::make_shared<MemoryStore>();
    }
    // The window goes first, because its widgets use the router and the context. finishCalls()
    // needs a living server, so it runs before the server is released. A test that has already
    // reset `host` itself does no harm here.
    void cleanup()
    {
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // The Search button stands level with the number's box at every width class.
    void theButtonIsLevelWithTheField_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1200;
        QTest::newRow("tablet") << 800;
        QTest::newRow("phone") << 500;
    }
    void theButtonIsLevelWithTheField()
    {
        QFETCH(int, width);
        ContactSearchScreen* screen = open();
        new WindowWidthTracker(host.get());  // the host's child: the look follows its width
        host->resize(width, 800);
        QWidget* box = screen->contactField()->lineEdit();
        QPushButton* button = screen->searchButton();
        // Both centres are mapped to the screen's coordinates, because the box and the button may
        // have different parents and their own positions could not be compared.
        const auto middle = [screen](QWidget* w) { return w->mapTo(screen, w->rect().center()).y(); };
        // The theme has to reach the new width class before the positions mean anything, as the
        // layout follows it.
        QTRY_COMPARE(AdminTheme::instance().screenClass(), screenClassForWidth(width));
        // One pixel of difference is allowed for rounding: a widget 40 pixels high has its centre
        // at 19, one of 41 pixels at 20.
        QTRY_VERIFY2(qAbs(middle(button) - middle(box)) <= 1,
                     qPrintable(QString("button %1, box %2").arg(middle(button)).arg(middle(box))));
        QVERIFY(button->geometry().right() <= host->width());
        // The theme is one object for the whole run, so its width is put back for the tests that
        // follow. The window goes first, and the tracker with it, so the tracker can't set the
        // width again.
        host.reset();
        AdminTheme::instance().setWindowWidth(1280);
    }

    void blankAsksForAContactAndSendsNothing()
    {
        auto* screen = open();
        screen->contactField()->setText("   ");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        QCOMPARE(screen->contactField()->errorText(), std::optional<QString>("Enter Contact"));
        // Proving that nothing was sent needs some time to pass. A full round trip to the server
        // gives a search started by the click the chance to be recorded before the list is
        // checked.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QVERIFY(searches().isEmpty());
    }

    void numberIsSentTrimmedAndMatchesShow()
    {
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array({contactRow(7, "Hira", true)}))));
        auto* screen = open();
        searchFor(screen, " 0300 1 ");
        // Only the outer blanks are cut: " 0300 1 " goes out as "0300 1", with the blank inside
        // kept.
        QCOMPARE(searches().first().queryValue("mobile"), std::optional<QString>("0300 1"));
        QVERIFY(screen->noRecordLabel()->isHidden());
        QCOMPARE(screen->foundTitle()->text(), QString("Students"));
        QCOMPARE(screen->resultsTable()->rows().size(), std::size_t(1));
        QVERIFY(!screen->contactField()->errorText());
    }

    void replyAfterThePageClosedIsIgnored()
    {
        // The delay leaves time to close the page while the search is still waiting for its
        // answer.
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array())).withDelay(300));
        auto* screen = open();
        screen->contactField()->setText("0300");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // The page must not close before the request has reached the server, or there would be no
        // late reply to ignore.
        QTRY_COMPARE(searches().size(), 1);
        host.reset();
        // The ping takes 500 ms against the 300 ms of the search, so the event loop is still
        // running when the late reply comes in. There is no check on that reply: a handler that
        // touched the destroyed screen could show itself as a crash.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(500));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
    }

    void numberThatMatchesNothing()
    {
        server->onAdmin("GET", "students/by-contact", FakeReply::json(200, answer("Students", Json::array())));
        auto* screen = open();
        searchFor(screen, "0999");
        QVERIFY(screen->noRecordLabel()->isVisible());
        QCOMPARE(screen->noRecordLabel()->text(), QString("No record found."));
        QVERIFY(!screen->foundTitle()->isVisible());
    }

    void failureShowsUnderTheFieldAndKeepsTheResult()
    {
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array({contactRow(7, "Hira", true)}))));
        auto* screen = open();
        searchFor(screen, "0300");
        // Takes the place of the earlier reply for the same path, so the first search succeeds and
        // the second fails.
        server->onAdmin("GET", "students/by-contact", FakeReply::json(500, Json{{"error", "Search is down."}}));
        searchFor(screen, "0301");
        QCOMPARE(screen->contactField()->errorText(), std::optional<QString>("Search is down."));
        QVERIFY(screen->foundTitle()->isVisible());
        QCOMPARE(screen->resultsTable()->rows().size(), std::size_t(1));
        QVERIFY(screen->searchButton()->isEnabled());
    }

    void namesLeadToStudentsOnlyForStudents_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<bool>("links");
        QTest::newRow("Students") << "Students" << true;
        QTest::newRow("Staff") << "Staff" << false;
        // The group's name is compared exactly: "students" isn't "Students", so its names stay
        // plain text.
        QTest::newRow("students in lower case") << "students" << false;
    }
    void namesLeadToStudentsOnlyForStudents()
    {
        QFETCH(QString, found);
        QFETCH(bool, links);
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer(found.toUtf8().constData(),
                                                    Json::array({contactRow(7, "Hira", true)}))));
        auto* screen = open();
        searchFor(screen, "0300");
        // The name reads the same either way; a student's is drawn as a link in its cell, no
        // widget of its own.
        tables::CellTableView* view = screen->resultsTable()->tableView();
        const QModelIndex cell = view->model()->index(0, 1);
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), QString("Hira"));
        QVERIFY(!view->indexWidget(cell));
        const TableCell& name = screen->resultsTable()->rows().at(0).cells.at(1);
        // A student's name is carried by one action whose label is the name; otherwise the cell
        // has no action and the name is its text.
        QCOMPARE(name.actions.size(), std::size_t(links ? 1 : 0));
        if (!links) {
            QCOMPARE(name.text, QString("Hira"));
            return;
        }
        QCOMPARE(name.actions.at(0).label, QString("Hira"));
        // The link's rectangle (row 0, column 1, first action) can still be null right after the
        // search, so it is awaited before its centre is clicked.
        QTRY_VERIFY(!view->actionRect(0, 1, 0).isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->actionRect(0, 1, 0).center());
        QCOMPARE(router->location().path, QString("/students/7"));
    }

    // The list of students found is one stop of Tab; Tab from a row reaches its name's link,
    // read as the name, and Space opens that student.
    void aKeyboardUserOpensTheStudentOfTheCurrentRow()
    {
        // Two students, so that ending on student 8 shows the link belongs to the row reached by
        // keyboard and not simply to the first one.
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array({contactRow(7, "Hira", true),
                                                                             contactRow(8, "Ali", false)}))));
        auto* screen = open();
        searchFor(screen, "0300");
        tables::CellTableView* view = screen->resultsTable()->tableView();
        QWidget* link = testing::tabToSecondRowsControl(host.get(), view);
        QVERIFY(link);
        QCOMPARE(link->accessibleName(), QString("Ali"));
        QTest::keyClick(link, Qt::Key_Space);
        QCOMPARE(router->location().path, QString("/students/8"));
    }

    void pickedRowShowsItsNumbersAndANewSearchClearsThem()
    {
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array({contactRow(7, "Hira", true),
                                                                             contactRow(8, "Ali", false)}))));
        auto* screen = open();
        searchFor(screen, "0300");
        QVERIFY(screen->mobilesBlock()->isHidden());
        tapRow(screen, 1);
        QCOMPARE(screen->selectedRow(), std::optional<int>(1));
        QVERIFY(screen->resultsTable()->rows().at(1).selected);
        QVERIFY(screen->mobilesBlock()->isVisible());
        QCOMPARE(screen->mobilesTable()->headers(), (QStringList{"Name", "Mobile No.", "Is Default"}));
        QTRY_COMPARE(screen->mobilesTable()->rowCount(), 1);
        // The name in this table is the holder of the number, here Imran, and not the student Ali
        // whose row was picked.
        QCOMPARE(heardCell(screen->mobilesTable(), 0, 0), QString("Name: Imran"));
        QCOMPARE(heardCell(screen->mobilesTable(), 0, 1), QString("Mobile No.: 0300-1"));
        QCOMPARE(heardCell(screen->mobilesTable(), 0, 2), QString("Is Default: false"));
        tapRow(screen, 1);  // tapping the selected row keeps it
        QCOMPARE(screen->selectedRow(), std::optional<int>(1));

        // The delay keeps the search open long enough to look at the screen while it is waiting.
        server->onAdmin("GET", "students/by-contact",
                        FakeReply::json(200, answer("Students", Json::array())).withDelay(400));
        screen->contactField()->setText("0301");
        QTest::mouseClick(screen->searchButton(), Qt::LeftButton);
        // Checked without waiting: the screen turns busy, drops the selection and hides the
        // numbers within the click itself, before any answer.
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->selectedRow());
        QVERIFY(screen->mobilesBlock()->isHidden());
        QVERIFY(screen->foundTitle()->isVisible());  // the last result stays meanwhile
        QVERIFY(!screen->searchButton()->isEnabled());
        QTRY_VERIFY(!screen->isBusy());
        QVERIFY(screen->noRecordLabel()->isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(ContactSearchTest)
#include "tst_contact_search.moc"
