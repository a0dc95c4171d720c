// Parents and families as a signed-in user meets them: the paged list of families and the
// family page it opens, a CNIC that carries "/" and blanks on its way through the location
// and the request, the children and mobile numbers of a family.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "features/admin/students/parents_screen.h"
#include "features/admin/students/student_detail_screen.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "support/task_result.h"
#include "support/test_theme.h"
#include "support/under_way.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The body of a family reply. A null `mobiles` leaves the key out altogether, while an empty array
// keeps it, so tests can send both forms. The CNIC is "12/3 4" whatever family was asked for.
Json familyAnswer(Json children, Json mobiles)
{
    Json family{{"cnic", "12/3 4"}, {"fatherName", "Imran Khan"}, {"children", std::move(children)}};
    if (!mobiles.is_null())
        family["mobiles"] = std::move(mobiles);
    return family;
}

// One child of a family. An empty name or section is sent as an empty string, not left out, which
// lets a test see how the line reads without it.
Json child(int id, const char* name, const char* section)
{
    return Json{{"id", id}, {"registrationNo", "R-" + std::to_string(id)}, {"name", name}, {"className", "Grade 5"},
                {"sectionName", section}};
}

// The texts of the labels at any depth below the widget, skipping empty ones. Hidden labels count
// too, so a text missing from the list means that no label carries it.
QStringList labelTexts(QWidget* widget)
{
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts << label->text();
    return texts;
}

}  // namespace

// Covers the list of families and the page of one family with the same fixture. A test sets its
// replies, then show() puts a screen it has built into a window with a loaded context and a router
// standing at the given location. Checks read the screen, the recorded requests or the router's
// new location.
class ParentsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::shared_ptr<MemoryStore> store;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    // Owns the screen passed to show(), so a screen pointer is good only until cleanup().
    std::unique_ptr<QWidget> host;

    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Takes over a screen made without a parent: the layout hands it to `host`. The router only
    // stands at `location` and doesn't build the screen, so the caller must pass a location that
    // fits it. Replies the screen asks for on its own have to be set before this call.
    template <typename T>
    T* show(T* screen, const QString& location)
    {
        server->onAdmin("GET", "me", FakeReply::json(200, Json{{"fullName", "Sara Ahmed"}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", store);
        runTask(context->load());
        host = std::make_unique<QWidget>();
        host->resize(1200, 800);
        context->provideTo(host.get());
        router = std::make_unique<Router>(adminPages());
        router->go(location);
        router->provideTo(host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        return screen;
    }

    FamilyView* family(FamilyScreen* screen)
    {
        // QTRY_VERIFY returns without a value when it fails, which would not compile in a function
        // returning a pointer, hence the lambda around it. After a timeout the function still
        // returns, with a null pointer.
        [&] { QTRY_VERIFY(screen->familyView()); }();
        return screen->familyView();
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        server = std::make_unique<FakeServer>();
        store = std::make_shared<MemoryStore>();
    }
    // Widgets are destroyed before the router and context they were given, and open calls are
    // finished while the server they talk to still exists.
    void cleanup()
    {
        host.reset();
        router.reset();
        context.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void listShowsFamiliesAndOpensTheirPages()
    {
        server->onAdmin("GET", "parents",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"cnic", "12/3 4"},
                                                                              {"fatherName", "Imran Khan"},
                                                                              {"children", 2}}})},
                                                  {"total", 1}}));
        auto* screen = show(new ParentsScreen, "/parents");
        // Both conditions are needed: a table that isn't loading may also be one whose rows
        // haven't been asked for yet.
        QTRY_VERIFY(!screen->table()->loading() && !screen->table()->rows().empty());
        // With nothing typed in the filter, the request carries no "search" key at all.
        QCOMPARE(server->requestsTo("GET", "/api/admin/parents").first().queryPairs(),
                 (Pairs{{"page", "1"}, {"pageSize", "20"}}));
        QAbstractItemModel* model = screen->dataTable()->tableView()->model();
        QCOMPARE(model->data(model->index(0, 0), Qt::AccessibleTextRole).toString(), QString("Imran Khan"));
        QCOMPARE(model->data(model->index(0, 2), Qt::AccessibleTextRole).toString(), QString("2"));

        auto* view = screen->dataTable()->tableView();
        view->setFocus();
        view->setCurrentIndex(model->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        // The CNIC "12/3 4" becomes "12%2F3%204". Without the encoded slash it would split into
        // two path segments, and the route for one family would not match.
        QCOMPARE(router->location().rawPath, QString("/parents/12%2F3%204"));
    }

    void searchAsksFromPageOne()
    {
        server->onAdmin("GET", "parents", FakeReply::json(200, Json{{"items", Json::array()}, {"total", 0}}));
        auto* screen = show(new ParentsScreen, "/parents");
        QTRY_VERIFY(!screen->table()->loading());
        QCOMPARE(screen->dataTable()->body(), PagedDataTable::Body::Empty);
        QTest::keyClicks(screen->filterBar()->searchField(), "imran");
        // One request for the first load and one for the search. The five keystrokes are gathered
        // into it: the request carries the whole word, not its first letters.
        QTRY_COMPARE(server->requestsTo("GET", "/api/admin/parents").size(), 2);
        QCOMPARE(server->requestsTo("GET", "/api/admin/parents").last().queryPairs(),
                 (Pairs{{"page", "1"}, {"pageSize", "20"}, {"search", "imran"}}));
    }

    void theRouteHandsTheFamilyPageTheDecodedCnic()
    {
        // Needs neither server nor window: match() only looks the location up, and the page is
        // made but not shown.
        Router routes(adminPages());
        const auto match = routes.match(Location::parse("/parents/12%2F3%204"));
        QVERIFY(match);
        // The page has no parent here, so the pointer has to own it.
        std::unique_ptr<QWidget> widget(match->screen.make());
        auto* screen = qobject_cast<FamilyScreen*>(widget.get());
        QVERIFY(screen);
        QCOMPARE(screen->cnic(), QString("12/3 4"));
    }

    void familyPageShowsChildrenAndNumbers()
    {
        // The reply is registered under the encoded path, so it is found only if the page encodes
        // the CNIC again after the route has decoded it.
        server->onAdmin("GET", "parents/12%2F3%204",
                        FakeReply::json(200, familyAnswer(Json::array({child(7, "hira", "A"), child(8, "", "")}),
                                                          Json::array({Json{{"mobileNo", "0300-1"},
                                                                            {"mobileHolder", "Imran"},
                                                                            {"relation", "Father"}},
                                                                       Json{{"mobileNo", "0300-2"}}}))));
        FamilyView* view = family(show(new FamilyScreen("12/3 4"), "/parents/12%2F3%204"));
        QCOMPARE(server->requestsTo("GET", "/api/admin/parents/12%2F3%204").size(), 1);
        QCOMPARE(view->header()->title(), QString("Imran Khan"));
        QCOMPARE(view->header()->subtitleLabel()->text(), QString("CNIC 12/3 4"));
        // Lines painted over a model, each read as what it shows.
        AvatarLineList* children = view->childList();
        QCOMPARE(children->count(), 2);
        QCOMPARE(children->list()->lineText(0), QString("hira, R-7 - Grade 5 - A"));
        // An empty name and an empty section leave no stray comma or dash behind.
        QCOMPARE(children->list()->lineText(1), QString("R-8 - Grade 5"));
        // The letter comes from the name in upper case, "hira" giving "H"; a child without a name
        // gets "?".
        QCOMPARE(children->line(0).letter, QString("H"));
        QCOMPARE(children->line(1).letter, QString("?"));
        QVERIFY(view->mobileList());
        QCOMPARE(view->mobileList()->count(), 2);
        QCOMPARE(view->mobileList()->list()->lineText(0), QString("0300-1, Imran"));
        // The second number has neither holder nor relation, so its line is the number alone.
        QCOMPARE(view->mobileList()->list()->lineText(1), QString("0300-2"));

        // A click on a child opens that student; the children are one stop of Tab, whose arrows
        // move to a child and Return opens it.
        LineList* lines = children->list();
        // The children are painted rows and not widgets, so the place to click is worked out from
        // the row's rectangle in the view.
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualRect(lines->model()->index(1, 0)).center());
        QCOMPARE(router->location().path, QString("/students/8"));
        // A widget has keyboard focus only in the active window, and activation can take a moment,
        // so the focus is awaited before keys are sent.
        lines->window()->activateWindow();
        lines->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(lines->hasFocus());
        // The click above left row 1 current, so one step up lands on row 0, the child with id 7.
        QTest::keyClick(lines, Qt::Key_Up);
        QCOMPARE(lines->currentIndex().row(), 0);
        QTest::keyClick(lines, Qt::Key_Return);
        QCOMPARE(router->location().path, QString("/students/7"));
    }

    void familyWithoutChildrenOrNumbers_data()
    {
        QTest::addColumn<Json>("mobiles");  // null: the key is missing
        QTest::newRow("no mobiles key") << Json();
        QTest::newRow("empty mobiles") << Json::array();
    }
    void familyWithoutChildrenOrNumbers()
    {
        QFETCH(Json, mobiles);
        server->onAdmin("GET", "parents/1", FakeReply::json(200, familyAnswer(Json::array(), mobiles)));
        FamilyView* view = family(show(new FamilyScreen("1"), "/parents/1"));
        QCOMPARE(view->childList()->count(), 0);
        QVERIFY(!view->mobileList());
        // The two parts differ when empty: the "Children" heading stays over an empty list, while
        // the mobile numbers go together with their heading.
        QVERIFY(labelTexts(view).contains("Children"));
        QVERIFY(!labelTexts(view).contains("Mobile numbers"));
    }

    void familyThatCannotLoadOffersTryAgain()
    {
        server->onAdmin("GET", "parents/1", FakeReply::json(404, Json{{"error", "No such family."}}));
        auto* screen = show(new FamilyScreen("1"), "/parents/1");
        QTRY_COMPARE(screen->loadingView()->state(), AsyncView::State::Failed);
        QCOMPARE(screen->loadingView()->errorBox()->messageLabel()->text(), QString("No such family."));
        // The good reply is in place before the retry is pressed, so the second request can't meet
        // the 404 again.
        server->onAdmin("GET", "parents/1", FakeReply::json(200, familyAnswer(Json::array(), Json())));
        QTest::mouseClick(screen->loadingView()->errorBox()->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->familyView());
    }
};

QTEST_MAIN(ParentsScreenTest)
#include "tst_parents_screen.moc"
