// The student list as a signed-in user meets it: the queries its search, filters, chip,
// "Clear" and sorting send, a stale reply, the rows it shows, a return from a pushed page,
// the campus map of the import, and the promote dialog it opens.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/student_actions.h"
#include "features/admin/students/students_screen.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/fake_shell.h"

#include "shared/admin_ui/tick_list.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using namespace zorvane::testing;
using zorvane::testing::runTask;


namespace {

// The full path as the server records it, whereas the replies are registered as "students".
// Queries are compared as ordered pairs, so the tests also fix the order in which the parameters
// are sent.
const QByteArray kStudentsPath = "/api/admin/students";
using Pairs = QList<QPair<QString, QString>>;

// Watch the ids: "Grade 5" is class 4, and class 5 is "Grade 7". Class 4 with section 1 exists on
// campuses 1 and 2 (ids 104 and 202), which lets a test check that the filters show such a pair
// once.
Json lookups(bool withCurrentSession = true)
{
    // Takes the ids in the order id, class, section, campus. All four are plain ints, so swapped
    // arguments would compile without a complaint.
    auto cs = [](int id, int classId, int sectionId, int campusId, const char* cls, const char* section) {
        return Json{{"id", id},           {"classId", classId},  {"sectionId", sectionId},
                    {"campusId", campusId}, {"className", cls}, {"sectionName", section}};
    };
    return Json{{"classSections", Json::array({cs(104, 4, 1, 1, "Grade 5", "A"), cs(106, 4, 3, 1, "Grade 5", "C"),
                                               cs(107, 5, 1, 1, "Grade 7", "A"), cs(202, 4, 1, 2, "Grade 5", "A")})},
                {"sessions", Json::array({Json{{"id", 1}, {"from", "2023-04-01"}, {"to", "2024-03-31"}, {"current", false}},
                                          Json{{"id", 2}, {"from", "2024-04-01"}, {"to", "2025-03-31"},
                                               {"current", withCurrentSession}}})}};
}

// One row of the list as the server sends it. Everything not passed in is the same for each
// student, so a test can name the expected cells without looking further.
Json studentJson(int id, const QString& name, const QString& section = "A", bool expelled = false, bool withDob = true)
{
    Json row{{"id", id},
             {"registrationNo", QString("R-%1").arg(id).toStdString()},
             {"name", name.toStdString()},
             {"fatherName", "Father"},
             {"gender", "Female"},
             {"className", "Grade 5"},
             {"sectionName", section.toStdString()},
             {"isExpelled", expelled}};
    // Without a birthday the key is left out altogether, not sent as null, so the row tests the
    // reading of a missing field.
    if (withDob)
        row["dob"] = "2015-03-09T00:00:00";
    return row;
}

// `total` is passed on its own because it counts the whole result and not the rows of this page: 3
// rows may come with a total of 42.
Json page(const QList<Json>& rows, int total)
{
    Json items = Json::array();
    for (const Json& row : rows)
        items.push_back(row);
    return Json{{"items", items}, {"total", total}};
}

// Rows numbered from `first`, as many as `count`.
QList<Json> numbered(int first, int count)
{
    // numbered(21, 20) gives "Student 21" to "Student 40", so a test can tell from a name or an id
    // which page it is looking at.
    QList<Json> rows;
    for (int i = 0; i < count; ++i)
        rows.append(studentJson(first + i, QString("Student %1").arg(first + i)));
    return rows;
}

// The signed-in user's data. Named campuses and bare campus ids are separate lists, so a test can
// give either one, both or neither.
Json profile(Json campuses, Json campusIds = Json::array())
{
    return Json{{"fullName", "Sara Ahmed"}, {"campuses", std::move(campuses)}, {"campusIds", std::move(campusIds)}};
}

Json oneCampus() { return Json::array({Json{{"id", 1}, {"name", "Main"}}}); }


// Gives the texts in the order shown, including the first entry that stands for no filter, such as
// "All classes".
QStringList entries(PickDropdown* dropdown)
{
    QStringList texts;
    for (const auto& item : dropdown->items())
        texts << item.second;
    return texts;
}

}  // namespace

// A test calls signIn() first, which loads the user's context, and then open() or openLoaded(),
// which need that context to build the screen. Actions on the screen turn into requests the server
// records; settle() waits until their replies are in, and only then are the rows and the last
// query compared. A test may replace the server's standing replies at any time between these
// steps.
class StudentsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Handed to each AdminContext as its store. It is made anew in init(), so nothing remembered
    // by one test reaches the next.
    std::shared_ptr<MemoryStore> store;
    // The context and the router are provided to the host but owned here, so both must outlive the
    // host. cleanup() releases them in that order.
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> host;

    // Builds a client for the server that exists at the time of the call, so it must not be used
    // before init() has run.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Must run before open(), which uses the context. The "me" reply is registered first because
    // load() asks for it, and runTask waits for the load to end so that the campuses are known
    // when the screen is built.
    void signIn(const Json& me = profile(oneCampus()))
    {
        server->onAdmin("GET", "me", FakeReply::json(200, me));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", store);
        runTask(context->load());
    }

    StudentsScreen* open()
    {
        host = std::make_unique<QWidget>();
        host->resize(1200, 900);
        // The context and the router are provided before the screen is put into the host, so both
        // are in place by the time the screen becomes part of that window.
        context->provideTo(host.get());
        router = std::make_unique<Router>(adminPages());
        // Puts the router on the list's own path, so that a page opened later lies on top of it
        // and pop() has somewhere to return to.
        router->go("/students");
        router->provideTo(host.get());
        auto* screen = new StudentsScreen;
        auto* layout = new QVBoxLayout(host.get());
        // The screen is created without a parent; adding it to the host's layout makes the host
        // its owner, so resetting the host deletes it.
        layout->addWidget(screen);
        host->show();
        return screen;
    }

    // The screen once its first page and its lookups are in.
    StudentsScreen* openLoaded()
    {
        // Waits for two separate replies. The class filter stays hidden until the lookups are in,
        // so its showing marks their arrival, and the table reports its own load. When the lookups
        // fail the filter never shows, so such a test has to use open().
        StudentsScreen* screen = open();
        // The checks return from the function around them without a value, so they sit in a lambda
        // that returns nothing. A timeout ends the lambda alone, and the screen is still returned.
        [&] {
            QTRY_VERIFY(!screen->classFilter()->isHidden());
            QTRY_VERIFY(!screen->table()->loading());
        }();
        return screen;
    }

    QList<RecordedRequest> listRequests() const { return server->requestsTo("GET", kStudentsPath); }

    // Waits until the list has no load running and every reply sent before now is in.
    void settle(StudentsScreen* screen)
    {
        // The ping is answered after 500 ms, longer than the 300 ms used for late replies in these
        // tests. When it is back, those have arrived too, and the table is then checked for a load
        // they may have left running.
        server->onAdmin("GET", "ping", FakeReply::json(200, Json::object()).withDelay(500));
        QVERIFY(runTask(api().getMap("ping")).ok());
        QCoreApplication::processEvents();
        QTRY_VERIFY(!screen->table()->loading());
    }

    // Reads the accessible text and not the painted one, so it checks what a screen reader is told
    // about a cell. Row and column count from 0 within the page shown.
    static QString cellText(StudentsScreen* screen, int row, int column)
    {
        QAbstractItemModel* model = screen->dataTable()->tableView()->model();
        return model->data(model->index(row, column), Qt::AccessibleTextRole).toString();
    }

    // Emits the header's signal directly, so no click position has to be worked out and a column
    // outside the visible area can be used as well.
    static void clickHeader(StudentsScreen* screen, int column)
    {
        Q_EMIT screen->dataTable()->tableView()->horizontalHeader()->sectionClicked(column);
    }

    // Returns null if no entry has exactly this text. Callers trigger the result at once, so a
    // changed menu text has to be changed in the tests too.
    static QAction* menuEntry(StudentsScreen* screen, const QString& text)
    {
        for (QAction* action : screen->header()->moreMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Empty when no snack is showing, so a test can compare the text without checking for the bar
    // first.
    QString snackText() const
    {
        SnackBar* bar = SnackHost::of(host.get())->current();
        return bar ? bar->message() : QString();
    }

    // Searches anew on each call and returns null once the dialog is deleted, which is how the
    // tests wait for it to close.
    PromoteDialog* promoteDialog() const { return host->findChild<PromoteDialog*>(); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // Standing replies for a small school of three students on one page. Tests that need
        // something else register the same path again, before signing in if the first load is to
        // see it.
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups()));
        server->onAdmin("GET", "students", FakeReply::json(200, page(numbered(1, 3), 3)));
        store = std::make_shared<MemoryStore>();
    }
    void cleanup()
    {
        // The window goes first, because the screen and its dialogs were given the router and the
        // context. finishCalls comes before the server's reset, since it works on the server that
        // is still there.
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    // ---- Queries -------------------------------------------------------------------------------

    void firstLoadAsksForPageOneAndTheLookups()
    {
        signIn();
        openLoaded();
        // Exactly one list request even though the lookups arrive separately: filling the filters
        // must not load the list a second time.
        QCOMPARE(listRequests().size(), 1);
        QCOMPARE(listRequests().first().queryPairs(), (Pairs{{"page", "1"}, {"pageSize", "20"}}));
        QCOMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
    }

    void actionsSendTheirQuery_data()
    {
        // Each step is written "action:value" and is carried out in order. Only the request sent
        // last is compared, so a row describes where the steps end and not each query on the way.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<Pairs>("query");  // of the last request

        // Section 3 belongs to class 4 and must not be sent along with class 5. The row ends on
        // classId 5 alone.
        QTest::newRow("class with a section chosen drops the section")
            << QStringList{"class:Grade 5", "section:C", "class:Grade 7"}
            << Pairs{{"classId", "5"}, {"page", "1"}, {"pageSize", "20"}};
        QTest::newRow("a section of the class")
            << QStringList{"class:Grade 5", "section:C"}
            << Pairs{{"classId", "4"}, {"sectionId", "3"}, {"page", "1"}, {"pageSize", "20"}};
        QTest::newRow("All classes removes class and section")
            << QStringList{"class:Grade 5", "section:C", "class:All classes"} << Pairs{{"page", "1"}, {"pageSize", "20"}};
        QTest::newRow("a session") << QStringList{"session:2024-2025"}
                                   << Pairs{{"sessionId", "2"}, {"page", "1"}, {"pageSize", "20"}};
        QTest::newRow("chip on") << QStringList{"chip"}
                                 << Pairs{{"includeExpelled", "true"}, {"page", "1"}, {"pageSize", "20"}};
        // Turned off, the chip removes includeExpelled from the query; a value of "false" would
        // fail the comparison.
        QTest::newRow("chip off removes the key") << QStringList{"chip", "chip"} << Pairs{{"page", "1"}, {"pageSize", "20"}};
        QTest::newRow("Name once") << QStringList{"sort:1"}
                                   << Pairs{{"page", "1"}, {"pageSize", "20"}, {"sort", "name"}, {"dir", "asc"}};
        // The second click on the same column reverses the direction; the next row shows that
        // another column starts again with "asc" and replaces the earlier sort.
        QTest::newRow("Name twice") << QStringList{"sort:1", "sort:1"}
                                    << Pairs{{"page", "1"}, {"pageSize", "20"}, {"sort", "name"}, {"dir", "desc"}};
        QTest::newRow("Reg. no then Class")
            << QStringList{"sort:0", "sort:3"} << Pairs{{"page", "1"}, {"pageSize", "20"}, {"sort", "class"}, {"dir", "asc"}};
        QTest::newRow("search") << QStringList{"search:hira"}
                                << Pairs{{"page", "1"}, {"pageSize", "20"}, {"search", "hira"}};
        // Of everything set here, only the page size of 50 and the sort by name survive. Search,
        // class, section, session and chip leave no key behind, and the page is 1.
        QTest::newRow("Clear keeps page size and sort")
            << QStringList{"size:50", "sort:1", "search:hira", "class:Grade 5", "section:C", "session:2024-2025", "chip",
                           "clear"}
            << Pairs{{"page", "1"}, {"pageSize", "50"}, {"sort", "name"}, {"dir", "asc"}};
    }
    void actionsSendTheirQuery()
    {
        QFETCH(QStringList, steps);
        QFETCH(Pairs, query);
        signIn();
        StudentsScreen* screen = openLoaded();
        for (const QString& step : steps) {
            // Splits at the first colon: "class:Grade 5" gives "class" and "Grade 5". A step
            // without a colon, such as "chip", has an empty value.
            const QString what = step.section(':', 0, 0);
            const QString value = step.section(':', 1);
            if (what == "class")
                choose(screen->classFilter(), value);
            else if (what == "section")
                choose(screen->sectionFilter(), value);
            else if (what == "session")
                choose(screen->sessionFilter(), value);
            else if (what == "chip")
                QTest::mouseClick(screen->expelledChip(), Qt::LeftButton);
            else if (what == "sort")
                clickHeader(screen, value.toInt());
            else if (what == "size")
                runTask(screen->table()->setPageSize(value.toInt()));
            else if (what == "clear")
                QTest::mouseClick(screen->filterBar()->clearButton(), Qt::LeftButton);
            else if (what == "search") {
                // Counted before the typing, because the four letters of "hira" must lead to one
                // request and not to one for each key.
                const int before = listRequests().size();
                QTest::keyClicks(screen->filterBar()->searchField(), value);
                QTRY_COMPARE(listRequests().size(), before + 1);
            }
            // Each step starts from a list at rest. Without this, replies of two steps could
            // overlap and the last request recorded might not belong to the last step.
            settle(screen);
        }
        QCOMPARE(listRequests().last().queryPairs(), query);
    }

    void clearResetsEveryFilterAndSendsOneRequest()
    {
        signIn();
        StudentsScreen* screen = openLoaded();
        choose(screen->classFilter(), "Grade 5");
        choose(screen->sectionFilter(), "C");
        choose(screen->sessionFilter(), "2024-2025");
        QTest::mouseClick(screen->expelledChip(), Qt::LeftButton);
        QTest::keyClicks(screen->filterBar()->searchField(), "hira");
        settle(screen);
        // Taken after settle(), so that requests of the five changes above are all in and the
        // difference is due to "Clear" alone.
        const int before = listRequests().size();

        QTest::mouseClick(screen->filterBar()->clearButton(), Qt::LeftButton);
        settle(screen);
        // Resetting each filter on its own could send a load for each; "Clear" must gather them
        // into a single request.
        QCOMPARE(listRequests().size(), before + 1);
        QCOMPARE(screen->classFilter()->comboBox()->currentText(), QString("All classes"));
        QCOMPARE(screen->sessionFilter()->comboBox()->currentText(), QString("All sessions"));
        // With no class chosen there is nothing to choose a section from, so the drop-down is
        // hidden and not merely set back.
        QVERIFY(screen->sectionFilter()->isHidden());
        QVERIFY(!screen->expelledChip()->isChecked());
        QCOMPARE(screen->filterBar()->searchField()->text(), QString());
    }

    void filtersShowOnceTheLookupsArrive()
    {
        signIn();
        StudentsScreen* screen = openLoaded();
        // "Grade 5" occurs in three of the four class-sections but is listed once, since the
        // filter goes by class.
        QCOMPARE(entries(screen->classFilter()), (QStringList{"All classes", "Grade 5", "Grade 7"}));
        QCOMPARE(entries(screen->sessionFilter()), (QStringList{"All sessions", "2023-2024", "2024-2025"}));
        // No session is chosen for the user.
        QCOMPARE(screen->sessionFilter()->comboBox()->currentText(), QString("All sessions"));
        QVERIFY(screen->sectionFilter()->isHidden());

        choose(screen->classFilter(), "Grade 5");
        QVERIFY(!screen->sectionFilter()->isHidden());
        // Section A of both campuses is one choice.
        QCOMPARE(entries(screen->sectionFilter()), (QStringList{"All sections", "A", "C"}));
        choose(screen->classFilter(), "All classes");
        QVERIFY(screen->sectionFilter()->isHidden());
    }

    void failedLookupsLeaveSearchChipAndClear()
    {
        server->onAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Down for upkeep."}}));
        signIn();
        // open() and not openLoaded(), which would wait for a class filter that stays hidden here.
        StudentsScreen* screen = open();
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/lookups/classes").size(), 1);
        settle(screen);
        QVERIFY(screen->classFilter()->isHidden());
        QVERIFY(screen->sectionFilter()->isHidden());
        QVERIFY(screen->sessionFilter()->isHidden());
        QVERIFY(!screen->expelledChip()->isHidden());
        QVERIFY(screen->filterBar()->clearButton());
        // The list does not depend on the lookups: its rows are there although the filters are
        // not.
        QCOMPARE(cellText(screen, 0, 1), QString("Student 1"));
    }

    void onlyTheLatestReplyOfAClassChangeIsShown()
    {
        // The first load of a class change (section removed, old class kept) answers last.
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            // Matches class 4 without a section, which is the in-between query of a change from
            // "Grade 5" and section C to "Grade 7". Its reply comes 300 ms later than the one for
            // class 5, so it would overwrite the newer rows if it were accepted.
            if (request.queryValue("classId") == QString("4") && !request.queryValue("sectionId"))
                return FakeReply::json(200, page({studentJson(1, "Old reply")}, 1)).withDelay(300);
            return FakeReply::json(200, page({studentJson(2, "Latest reply")}, 1));
        });
        signIn();
        StudentsScreen* screen = openLoaded();
        choose(screen->classFilter(), "Grade 5");
        settle(screen);
        choose(screen->sectionFilter(), "C");
        // The change below has to start from class 4 with section 3 and no load running, otherwise
        // the slow query would not be its first one.
        settle(screen);

        choose(screen->classFilter(), "Grade 7");
        settle(screen);
        // Counts the loads to prove that the slow one was really sent: one at the start, two for
        // "Grade 5", one for section C and two for "Grade 7". With fewer, the check of the row
        // would pass without a stale reply having existed.
        QCOMPARE(listRequests().size(), 6);
        QCOMPARE(screen->table()->rowCount(), 1);
        QCOMPARE(cellText(screen, 0, 1), QString("Latest reply"));
    }

    // ---- Rows ------------------------------------------------------------------------------------

    void rowsShowTheirCells_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QStringList>("cells");
        // The date is shown day first: 2015-03-09 becomes 09/03/2015, and the time is dropped. The
        // last cell is the status, empty for a student who is not expelled.
        QTest::newRow("full") << studentJson(1, "Hira", "C")
                              << QStringList{"R-1", "Hira", "Father", "Grade 5 - C", "Female", "09/03/2015", ""};
        // An empty section must also drop the dash, giving "Grade 5" and not "Grade 5 - ". A
        // missing birthday leaves its cell empty.
        QTest::newRow("no section, no birthday, expelled")
            << studentJson(2, "Bilal", "", true, false)
            << QStringList{"R-2", "Bilal", "Father", "Grade 5", "Female", "", "Expelled"};
    }
    void rowsShowTheirCells()
    {
        QFETCH(Json, row);
        QFETCH(QStringList, cells);
        server->onAdmin("GET", "students", FakeReply::json(200, page({row}, 1)));
        signIn();
        StudentsScreen* screen = openLoaded();
        QStringList shown;
        // The number of expected cells sets how many columns are read, so each row of data has to
        // list all seven, including the empty ones.
        for (int column = 0; column < cells.size(); ++column)
            shown << cellText(screen, 0, column);
        QCOMPARE(shown, cells);
    }

    // A keyword typed in the filter is answered by what it found, on the field a reader is on.
    void aKeywordSearchTellsHowManyItFound_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("told");
        // The three texts differ in form: none has its own sentence, one is singular, more is
        // plural.
        QTest::newRow("none") << 0 << "No students match.";
        QTest::newRow("one") << 1 << "1 student found";
        QTest::newRow("many") << 42 << "42 students found";
    }
    void aKeywordSearchTellsHowManyItFound()
    {
        QFETCH(int, total);
        QFETCH(QString, told);
        signIn();
        StudentsScreen* screen = openLoaded();
        QLineEdit* field = screen->filterBar()->searchField();
        QVERIFY(field->accessibleDescription().isEmpty());
        // Replaced after the first load, so that the new total can reach the field only through
        // the search. At most three rows are sent, so with 42 the text must come from the total
        // and not from the rows on screen.
        server->onAdmin("GET", "students", FakeReply::json(200, page(numbered(1, std::min(total, 3)), total)));
        const int before = listRequests().size();
        QTest::keyClicks(field, "hira");
        QTRY_COMPARE(listRequests().size(), before + 1);
        // The description is set when the reply arrives and not when the request goes out, so this
        // waits separately from the request count above.
        QTRY_COMPARE(field->accessibleDescription(), told);
    }

    void emptyListSaysSo()
    {
        server->onAdmin("GET", "students", FakeReply::json(200, page({}, 0)));
        signIn();
        StudentsScreen* screen = openLoaded();
        // Checks which body the table displays, because an empty list has a view of its own and is
        // not a table without rows.
        QCOMPARE(screen->dataTable()->body(), PagedDataTable::Body::Empty);
    }

    // ---- Navigation --------------------------------------------------------------------------------

    void returnFromAStudentReloadsTheSamePage()
    {
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            // A total of 45 at 20 rows a page makes three pages, so the next button can be used.
            // Page 2 starts with student 21.
            const int first = request.queryValue("page") == QString("2") ? 21 : 1;
            return FakeReply::json(200, page(numbered(first, 20), 45));
        });
        signIn();
        StudentsScreen* screen = openLoaded();
        QTest::mouseClick(screen->dataTable()->nextButton(), Qt::LeftButton);
        settle(screen);
        QCOMPARE(cellText(screen, 0, 1), QString("Student 21"));

        auto* view = screen->dataTable()->tableView();
        view->setFocus();
        // Row 1 counts from 0 within the page, so on page 2 it is the second row, student 22.
        // Return on it must open that student and not number 2 of the whole list.
        view->setCurrentIndex(view->model()->index(1, 1));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(router->location().path, QString("/students/22"));
        const int before = listRequests().size();

        router->pop();
        // The return must send one load, and for page 2: coming back neither shows the old rows
        // unchecked nor jumps to the first page.
        QTRY_COMPARE(listRequests().size(), before + 1);
        QCOMPARE(listRequests().last().queryValue("page"), QString("2"));
    }

    void headerEntriesOpenTheirPages()
    {
        signIn();
        StudentsScreen* screen = openLoaded();
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        QCOMPARE(router->location().path, QString("/students/new"));
        // Goes back to the list first, so the next entry is opened from there and not from on top
        // of the new-student page.
        router->pop();
        menuEntry(screen, "Online applications")->trigger();
        QCOMPARE(router->location().path, QString("/students/applications"));
    }

    void anotherCampusKeepsTheRowsUntilTheNextLoad()
    {
        // Two campuses are needed here, as the test switches from one to the other.
        signIn(profile(Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})));
        StudentsScreen* screen = openLoaded();
        const int before = listRequests().size();
        context->selectCampus(2);
        settle(screen);
        // Choosing a campus elsewhere sends nothing for this list; its rows stay until something
        // else loads it.
        QCOMPARE(listRequests().size(), before);
        QCOMPARE(cellText(screen, 0, 1), QString("Student 1"));

        QTest::mouseClick(screen->expelledChip(), Qt::LeftButton);
        settle(screen);
        // The campus travels as a header, not in the query, and is read when a request is made.
        // The next load therefore carries the new campus without the screen having been told.
        QCOMPARE(listRequests().last().header("X-Campus-Id"), QByteArray("2"));
    }

    // ---- Bulk delete -----------------------------------------------------------------------------------

    // Once students are deleted the list must not show them: Escape and the window's close
    // answer like "Close".
    void aFinishedDeleteReloadsTheListHoweverItIsClosed_data()
    {
        // Three ways out of the same dialog, run through one test body so that each has to give
        // the same reload.
        QTest::addColumn<QString>("way");
        QTest::newRow("Close") << "close button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window close") << "window close";
    }
    void aFinishedDeleteReloadsTheListHoweverItIsClosed()
    {
        QFETCH(QString, way);
        server->onAdmin("POST", "students/bulk-delete", FakeReply::json(200, Json{{"deleted", 1}, {"skipped", Json::array()}}));
        signIn();
        StudentsScreen* screen = openLoaded();
        menuEntry(screen, "Delete students...")->trigger();
        auto* dialog = host->findChild<BulkDeleteDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isFormShown());
        choose(dialog->classSectionPicker(), "Grade 5 - A");
        // The three students come from the standing list reply, which answers the dialog's load as
        // well as the screen's.
        QTRY_COMPARE(dialog->ticks()->count(), 3);
        TickList* ticks = dialog->ticks();
        ticks->setFocus();
        // Space acts on the current row of the focused list, so both focus and current index are
        // set before the key. This ticks the first student.
        ticks->setCurrentIndex(ticks->model()->index(0, 0));
        QTest::keyClick(ticks, Qt::Key_Space);
        // The confirm word is typed before the delete button is pressed, as a user has to do it.
        QTest::keyClicks(dialog->confirmField()->lineEdit(), "DELETE");
        QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->deletedLabel()->text(), QString("1 student(s) deleted."));
        // Taken after the deletion has been reported, so the one additional load below belongs to
        // the closing and to nothing earlier.
        const int before = listRequests().size();
        // Closing may delete the dialog or just hide it. The QPointer allows for both: the wait
        // below ends when it is null or no longer visible.
        const QPointer<BulkDeleteDialog> open(dialog);
        if (way == "close button") {
            QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        } else if (way == "escape") {
            // The key is sent to a button inside the dialog, where the focus would be for a
            // keyboard user, so Escape has to work from there too.
            dialog->closeButton()->setFocus();
            QTest::keyClick(dialog->closeButton(), Qt::Key_Escape);
        } else {
            QVERIFY(dialog->close());
        }
        QTRY_VERIFY(!open || !open->isVisible());
        QTRY_COMPARE(listRequests().size(), before + 1);
    }

    // ---- Import campus map ---------------------------------------------------------------------------

    void importOffersTheUsersCampuses_data()
    {
        QTest::addColumn<Json>("me");
        QTest::addColumn<QStringList>("offered");  // empty: the snack and no import
        // The campuses are expected in the order the server gave them, City before Main, and not
        // sorted by id or name.
        QTest::newRow("campuses by name")
            << profile(Json::array({Json{{"id", 2}, {"name", "City"}}, Json{{"id", 1}, {"name", "Main"}}}))
            << QStringList{"2 City", "1 Main"};
        // With ids and no names, each entry gets a name made from its id: 3 becomes "Campus 3".
        QTest::newRow("ids only") << profile(Json::array(), Json::array({3, 9})) << QStringList{"3 Campus 3", "9 Campus 9"};
        QTest::newRow("neither") << profile(Json::array()) << QStringList{};
    }
    void importOffersTheUsersCampuses()
    {
        QFETCH(Json, me);
        QFETCH(QStringList, offered);
        signIn(me);
        StudentsScreen* screen = openLoaded();
        // Counts requests of every kind, so in the case without a campus even a read of the
        // lookups would be noticed.
        const int before = server->requestCount();
        menuEntry(screen, "Import from Excel")->trigger();
        auto* dialog = host->findChild<ImportStudentsDialog*>();
        if (offered.isEmpty()) {
            QVERIFY(!dialog);
            QCOMPARE(snackText(), QString("No campus is assigned to your account."));
            QCOMPARE(server->requestCount(), before);
            return;
        }
        QVERIFY(dialog);
        // Both rows that get this far offer two campuses, so the drop-down has to appear; for a
        // single one the dialog leaves it out.
        QTRY_VERIFY(dialog->campusDropdown());
        QStringList shown;
        for (const auto& [value, text] : dialog->campusDropdown()->items())
            shown << QString("%1 %2").arg(value.toLongLong()).arg(text);
        QCOMPARE(shown, offered);
        // Closes the dialog before the test ends, so that no open import is left waiting on the
        // window cleanup() destroys.
        dialog->reject();
    }

    // ---- Promote -------------------------------------------------------------------------------------

    void promoteMovesAClassOfMoreThanOnePage()
    {
        // Tells the two readers apart by the section: the screen asks without one and gets three
        // students, the dialog asks for a class-section and gets 650 in two pages of 500 and 150.
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            if (!request.queryValue("sectionId"))
                return FakeReply::json(200, page(numbered(1, 3), 3));
            const bool second = request.queryValue("page") == QString("2");
            return FakeReply::json(200, page(second ? numbered(501, 150) : numbered(1, 500), 650));
        });
        server->onAdmin("POST", "students/promote", FakeReply::empty(200));
        signIn();
        StudentsScreen* screen = openLoaded();
        QTest::mouseClick(screen->header()->inlineButtons().at(0), Qt::LeftButton);
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        QVERIFY(!dialog->campusPicker());  // one campus: no choice
        QCOMPARE(dialog->sessionPicker()->comboBox()->currentText(), QString("2024-2025"));

        choose(dialog->fromPicker(), "Grade 5 - C");
        // The count is the whole class and not just the first page, so the dialog has to read on
        // until it has all 650.
        QTRY_COMPARE(dialog->countLabel()->text(), QString("650 current student(s) will be promoted."));
        // A class to leave and a session are there, but no class to go to yet; the button waits
        // for all of them.
        QVERIFY(!dialog->promoteButton()->isEnabled());
        choose(dialog->classPicker(), "Grade 7");
        QVERIFY(dialog->promoteButton()->isEnabled());

        // Skips the screen's own first load. What remains are the dialog's two reads, made with
        // pages of 500 and not the list's 20.
        const QList<RecordedRequest> loads = listRequests().mid(1);
        QCOMPARE(loads.size(), 2);
        QCOMPARE(loads[0].queryPairs(), (Pairs{{"classId", "4"}, {"sectionId", "3"}, {"page", "1"}, {"pageSize", "500"}}));
        QCOMPARE(loads[1].queryValue("page"), QString("2"));

        const int listLoads = listRequests().size();
        QTest::mouseClick(dialog->promoteButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/promote").size(), 1);
        const Json body = server->requestsTo("POST", "/api/admin/students/promote").first().json();
        // The expected order is not alphabetical, so this holds only while Json keeps its keys in
        // the order they were written.
        QStringList keys;
        for (const auto& item : body.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, (QStringList{"studentIds", "classId", "sessionId", "campusId"}));
        QCOMPARE(body["studentIds"].size(), std::size_t(650));
        QCOMPARE(body["studentIds"][0].get<int>(), 1);
        // The last index checks that the second page was added behind the first: 500 ids from page
        // one, then 501 to 650.
        QCOMPARE(body["studentIds"][649].get<int>(), 650);
        QCOMPARE(body["classId"].get<int>(), 5);
        QCOMPARE(body["sessionId"].get<int>(), 2);
        // A campusId of 0 is sent when no campus was chosen, so the key is present even though the
        // dialog had no picker for it.
        QCOMPARE(body["campusId"].get<int>(), 0);

        // An empty answer is a success: the dialog closes and the list reloads its page.
        QTRY_VERIFY(!promoteDialog());
        QCOMPARE(snackText(), QString("650 student(s) promoted."));
        QTRY_COMPARE(listRequests().size(), listLoads + 1);
    }

    void promoteOffersACampusFromTwoOn()
    {
        server->onAdmin("POST", "students/promote", FakeReply::empty(200));
        // The picker appears from two campuses on. Left blank it keeps the students where they
        // are; here City is chosen, so the body must carry its id 2.
        signIn(profile(Json::array({Json{{"id", 1}, {"name", "Main"}}, Json{{"id", 2}, {"name", "City"}}})));
        StudentsScreen* screen = openLoaded();
        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        QVERIFY(dialog->campusPicker());
        QCOMPARE(dialog->campusPicker()->comboBox()->currentIndex(), -1);  // blank: the same campus
        choose(dialog->fromPicker(), "Grade 5 - A");
        choose(dialog->campusPicker(), "City");
        choose(dialog->classPicker(), "Grade 7");
        QTRY_VERIFY(dialog->promoteButton()->isEnabled());
        QTest::mouseClick(dialog->promoteButton(), Qt::LeftButton);
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/students/promote").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/admin/students/promote").first().json()["campusId"].get<int>(), 2);
    }

    void promoteOpensWithoutAnyCampus()
    {
        // Unlike the import, which refuses to open without a campus, a promotion needs none: the
        // dialog opens and simply has no picker.
        signIn(profile(Json::array()));
        StudentsScreen* screen = openLoaded();
        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        QVERIFY(!promoteDialog()->campusPicker());
    }

    void promoteNeedsStudentsAndASession()
    {
        // No session is current, and any list asked for with a section is empty. This gives the
        // test the two gaps it needs, while the screen's own list still has rows.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(200, lookups(false)));
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            return FakeReply::json(200, request.queryValue("sectionId") ? page({}, 0) : page(numbered(1, 3), 3));
        });
        signIn();
        StudentsScreen* screen = openLoaded();
        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        QCOMPARE(dialog->sessionPicker()->comboBox()->currentIndex(), -1);

        choose(dialog->fromPicker(), "Grade 5 - C");
        choose(dialog->classPicker(), "Grade 7");
        choose(dialog->sessionPicker(), "2024-2025");
        QTRY_COMPARE(dialog->countLabel()->text(), QString("0 current student(s) will be promoted."));
        // Class, target and session are all chosen by now, so it is the count of 0 alone that
        // keeps the button disabled.
        QVERIFY(!dialog->promoteButton()->isEnabled());
    }

    void promoteCountsOnlyTheLatestChoice()
    {
        server->onAdmin("GET", "students", [](const RecordedRequest& request) {
            // Section 3 is "Grade 5 - C", chosen first and answered last with 7 students. "Grade 7
            // - A" has section 1 and gets its 2 students at once.
            if (request.queryValue("sectionId") == QString("3"))
                return FakeReply::json(200, page(numbered(1, 7), 7)).withDelay(300);
            return FakeReply::json(200, page(numbered(1, 2), 2));
        });
        signIn();
        StudentsScreen* screen = openLoaded();
        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        choose(dialog->fromPicker(), "Grade 5 - C");
        choose(dialog->fromPicker(), "Grade 7 - A");
        QTRY_COMPARE(dialog->countLabel()->text(), QString("2 current student(s) will be promoted."));
        // Waits past the 300 ms of the first choice, then compares again: the late answer of 7
        // must not replace the 2 already shown.
        settle(screen);
        QCOMPARE(dialog->countLabel()->text(), QString("2 current student(s) will be promoted."));
    }

    void refusedPromotionStaysInTheDialog()
    {
        server->onAdmin("POST", "students/promote", FakeReply::json(400, Json{{"error", "The session is closed."}}));
        signIn();
        StudentsScreen* screen = openLoaded();
        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        choose(dialog->fromPicker(), "Grade 5 - C");
        choose(dialog->classPicker(), "Grade 7");
        QTRY_VERIFY(dialog->promoteButton()->isEnabled());
        // Taken before the attempt, so the final comparison covers the refusal as well as the
        // cancelling.
        const int listLoads = listRequests().size();
        QTest::mouseClick(dialog->promoteButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->errorLabel()->text(), QString("The session is closed."));
        QVERIFY(dialog->errorLabel()->isVisible());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fromPicker()->comboBox()->currentText(), QString("Grade 5 - C"));
        QCOMPARE(dialog->classPicker()->comboBox()->currentText(), QString("Grade 7"));
        // The button is usable again after the refusal, so the same choices can be sent once more.
        QVERIFY(dialog->promoteButton()->isEnabled());

        // What was chosen is asked about before it goes.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        ConfirmPrompt* question = nullptr;
        // The prompt is searched for on each try, and the assignment inside the condition leaves
        // the pointer set once it is visible.
        QTRY_VERIFY((question = host->window()->findChild<ConfirmPrompt*>()) && question->isVisible());
        QCOMPARE(question->titleLabel()->text(), QString("Discard changes?"));
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!promoteDialog());
        settle(screen);
        QCOMPARE(listRequests().size(), listLoads);  // cancelled: no reload
    }

    void failedLookupsLeaveOnlyCancel()
    {
        signIn();
        StudentsScreen* screen = openLoaded();
        // Set after the screen has loaded, so the screen keeps its filters and the failure meets
        // only the dialog, which reads the lookups for itself.
        server->onAdmin("GET", "lookups/classes", FakeReply::json(500, Json{{"error", "Down for upkeep."}}));
        screen->promote();
        QTRY_VERIFY(promoteDialog());
        PromoteDialog* dialog = promoteDialog();
        // The server's own message is shown in place of the form, and without the form nothing can
        // be promoted.
        QTRY_COMPARE(dialog->loadErrorLabel()->text(), QString("Down for upkeep."));
        QVERIFY(dialog->loadErrorLabel()->isVisible());
        QVERIFY(!dialog->isFormShown());
        QVERIFY(!dialog->promoteButton()->isEnabled());
        QVERIFY(dialog->cancelButton()->isEnabled());
    }

    // ---- The demo school ------------------------------------------------------------------------------

    void theDemoSchoolKeepsAPromotion()
    {
        // Replaces the plain server from init() with one that DemoSchool fills. Its replies are
        // not fixed: a promotion changes what the list returns later, which is what this test is
        // about.
        server = std::make_unique<FakeServer>();
        demo::DemoSchool school(*server);
        // signIn() is not used here, because it would register its own "me" reply and the fixed
        // token; the school provides its user and a token of its own.
        context = std::make_unique<AdminContext>(
            AdminApi(ApiClient::create(server->baseUrl().toString(), school.signIn())), "Sara Ahmed", store);
        runTask(context->load());
        StudentsScreen* screen = openLoaded();
        QVERIFY(screen->table()->rowCount() > 0);

        screen->promote();
        QTRY_VERIFY(promoteDialog() && promoteDialog()->isFormShown());
        PromoteDialog* dialog = promoteDialog();
        choose(dialog->fromPicker(), "Grade 5 - C");
        choose(dialog->classPicker(), "Grade 7");
        QTRY_VERIFY(dialog->promoteButton()->isEnabled());
        QCOMPARE(dialog->countLabel()->text(), QString("1 current student(s) will be promoted."));
        QTest::mouseClick(dialog->promoteButton(), Qt::LeftButton);
        QTRY_VERIFY(!promoteDialog());
        settle(screen);

        QTest::keyClicks(screen->filterBar()->searchField(), "Bilal");
        // The typing may take a moment to become a request, so this waits until the last one
        // recorded carries the keyword. settle() then waits for its rows.
        QTRY_COMPARE(listRequests().last().queryValue("search"), std::optional<QString>("Bilal"));
        settle(screen);
        QCOMPARE(screen->table()->rowCount(), 1);
        // Column 3 holds the class and section. The student left from "Grade 5 - C" and is found
        // under Grade 7 by a fresh search, so the change is on the server and not just on the
        // screen.
        QCOMPARE(cellText(screen, 0, 3), QString("Grade 7 - A"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the test class, with its Q_OBJECT, is declared in this .cpp file.
QTEST_MAIN(StudentsScreenTest)
#include "tst_students_screen.moc"
