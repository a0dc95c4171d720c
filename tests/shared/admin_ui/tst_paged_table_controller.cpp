// The paging rules of the list controller against a loader whose replies the test hands out,
// and the query a real list sends to the server.
#include "fake_page_loader.h"
#include "fake_server/fake_server.h"
#include "shared/admin_ui/paged_table_controller.h"
#include "support/task_result.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zorvane;
using namespace zorvane::testing;
using zorvane::fake::FakeReply;
using zorvane::fake::FakeServer;

namespace {

using Loader = FakePageLoader<QString>;
using Controller = PagedTableController<QString>;

// Numbers start at 1, so ("r", 3) gives r1, r2, r3, and a count of 0 gives an empty list.
// Different prefixes let a test tell which reply the rows on screen came from.
std::vector<QString> rowsNamed(const QString& prefix, int count)
{
    std::vector<QString> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(prefix + QString::number(i));
    return rows;
}

// Answers the latest call and waits until the controller has taken it in.
void answer(Loader& loader, std::vector<QString> rows, std::int64_t total)
{
    loader.last().succeed(std::move(rows), total);
    // A QVERIFY that fails here leaves only this helper: the failure is recorded, but the calling
    // test runs on.
    QVERIFY(Loader::settle(loader.last()));
}

QString sortText(const PageQuery& q)
{
    // Without a sort key the text is "none", whatever the direction flag says; with one it reads
    // like "name desc".
    return q.sortKey ? *q.sortKey + (q.descending ? " desc" : " asc") : QStringLiteral("none");
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row of that
// table. The class has no fields: a test makes its own loader and then its controller, in that
// order, so that the controller is destroyed first.
class PagedTableControllerTest : public QObject {
    Q_OBJECT

private slots:
    void startsIdleWithTheDefaultRequest()
    {
        Loader loader;
        Controller table(loader.loader());
        // Making a controller asks for nothing; the first call goes out only when a test calls
        // load() or changes the request.
        QCOMPARE(loader.calls(), 0);
        QCOMPARE(table.query().page, 1);
        QCOMPARE(table.query().pageSize, 20);
        QCOMPARE(table.query().search, QString());
        QVERIFY(!table.query().sortKey);
        QVERIFY(!table.query().descending);
        QVERIFY(table.query().filters.isEmpty());
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.total(), 0);
        QVERIFY(!table.loading());
        QVERIFY(!table.error());
        QCOMPARE(table.pageCount(), 1);
    }

    // The total is cast to qint64 in each row because Qt Test wants a streamed value to have
    // exactly the type of its column.
    void pageCount_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty list has one page") << qint64(0) << 20 << 1;
        // Pages are rounded up: 135 / 20 is 6.75, so 7. 140 fills 7 pages exactly, and one row
        // more opens an eighth.
        QTest::newRow("135 at 20") << qint64(135) << 20 << 7;
        QTest::newRow("exact fit") << qint64(140) << 20 << 7;
        QTest::newRow("one more") << qint64(141) << 20 << 8;
        // A page size of 0 or less cannot divide the total, so the answer is one page instead of a
        // division by zero.
        QTest::newRow("page size 0") << qint64(500) << 0 << 1;
        QTest::newRow("negative page size") << qint64(500) << -5 << 1;
        QTest::newRow("negative total") << qint64(-3) << 20 << 1;
        // 2^40 rows at one per page would be 2^40 pages, more than an int holds, so the count
        // stops at 2^30. The brackets keep the shifts apart from the << that streams the row.
        QTest::newRow("capped at 2^30") << (qint64(1) << 40) << 1 << (1 << 30);
    }
    void pageCount()
    {
        QFETCH(qint64, total);
        QFETCH(int, pageSize);
        QFETCH(int, pages);
        QCOMPARE(pageCountFor(total, pageSize), pages);
    }

    // Which page an answer gives way to; 0 means the answer stands.
    void lastPageInstead_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("instead");
        // 15 rows at 15 per page make one page, so an empty page 2 gives way to page 1. In the
        // next row 16 rows make two pages, and page 5 gives way to page 2.
        QTest::newRow("only row of page 2 deleted, 15 left") << 2 << 15 << qint64(15) << 0 << 1;
        QTest::newRow("page 5 of a list that shrank to 2 pages") << 5 << 15 << qint64(16) << 0 << 2;
        QTest::newRow("last page still has rows") << 2 << 15 << qint64(16) << 1 << 0;
        // With a total of 0 there is no page with rows to go back to, so the empty answer stands,
        // even for page 2.
        QTest::newRow("everything deleted stays") << 2 << 15 << qint64(0) << 0 << 0;
        QTest::newRow("empty page within range stands") << 1 << 15 << qint64(3) << 0 << 0;
        // Page 3 lies past the single page that 15 rows make, but it brought 4 rows: rows that did
        // arrive outweigh the count.
        QTest::newRow("rows past the count stand") << 3 << 15 << qint64(15) << 4 << 0;
        QTest::newRow("no page size") << 3 << 0 << qint64(15) << 0 << 0;
    }
    void lastPageInstead()
    {
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        QFETCH(int, rows);
        QFETCH(int, instead);
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function. Pages start at 1, so 0 can stand for "no other page".
        QCOMPARE(zorvane::lastPageInstead(page, pageSize, total, std::size_t(rows)).value_or(0), instead);
    }

    void loadNotifiesAtStartAndEnd()
    {
        Loader loader;
        Controller table(loader.loader());
        QSignalSpy changed(&table, &Controller::changed);
        QList<bool> loadingSeen;
        // The spy only counts signals; this slot also notes the loading flag at each one, which
        // shows that the flag is changed before the listeners are told.
        connect(&table, &Controller::changed, this, [&] { loadingSeen << table.loading(); });
        // The task that load() returns is dropped here. The call runs up to its wait for the reply
        // at once, so the first signal is already counted on the next line.
        table.load();
        QCOMPARE(changed.count(), 1);
        QVERIFY(table.loading());
        answer(loader, rowsNamed("r", 3), 57);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QCOMPARE(table.rows(), rowsNamed("r", 3));
        QCOMPARE(table.total(), 57);
        QCOMPARE(table.pageCount(), 3);
    }

    void onlyTheLatestReplyCounts_data()
    {
        QTest::addColumn<bool>("firstFails");
        QTest::newRow("first succeeds late") << false;
        QTest::newRow("first fails late, silently") << true;
    }
    void onlyTheLatestReplyCounts()
    {
        QFETCH(bool, firstFails);
        Loader loader;
        Controller table(loader.loader());
        QSignalSpy changed(&table, &Controller::changed);
        table.load();
        // A new search does not wait for the load under way: it sends a second call, and from then
        // on the first is out of date.
        table.setSearch("al");
        QCOMPARE(loader.calls(), 2);

        // The second reply arrives first and is shown.
        loader.call(1).succeed({"Ali"}, 1);
        QVERIFY(Loader::settle(loader.call(1)));
        QCOMPARE(table.rows(), std::vector<QString>{"Ali"});
        QVERIFY(!table.loading());
        // The count is noted here and compared at the end, so the test does not depend on how many
        // signals the two loads gave.
        const int notifications = changed.count();

        // The first one comes after it and changes nothing, tells nobody.
        if (firstFails)
            loader.call(0).failApi("Server down");
        else
            loader.call(0).succeed(rowsNamed("old", 20), 300);
        // The late reply has to be taken in before the checks; otherwise they would pass merely
        // because the controller had not seen it yet.
        QVERIFY(Loader::settle(loader.call(0)));
        QCOMPARE(table.rows(), std::vector<QString>{"Ali"});
        QCOMPARE(table.total(), 1);
        QVERIFY(!table.error());
        QVERIFY(!table.loading());
        QCOMPARE(changed.count(), notifications);
    }

    void loadingStaysOnUntilTheLatestArrives()
    {
        Loader loader;
        Controller table(loader.loader());
        table.load();
        // Asking for the page already in force still sends a call, which makes the first one out
        // of date before any reply has come.
        table.setPage(1);
        loader.call(0).succeed(rowsNamed("a", 2), 2);
        QVERIFY(Loader::settle(loader.call(0)));
        // The older reply is dropped even though nothing is on screen yet: loading belongs to the
        // latest call, and no other reply ends it.
        QVERIFY(table.loading());
        QCOMPARE(table.rowCount(), 0);
        loader.call(1).succeed(rowsNamed("b", 2), 2);
        QVERIFY(Loader::settle(loader.call(1)));
        QVERIFY(!table.loading());
        QCOMPARE(table.rows(), rowsNamed("b", 2));
    }

    void failureKeepsTheRowsAndTotal_data()
    {
        QTest::addColumn<bool>("api");
        QTest::addColumn<QString>("shown");
        // The text of an API error reaches the user as it is; an error of another kind is replaced
        // by one general sentence.
        QTest::newRow("server message unchanged") << true << "No campus selected.";
        QTest::newRow("any other error") << false << "Something went wrong. Please try again.";
    }
    void failureKeepsTheRowsAndTotal()
    {
        QFETCH(bool, api);
        QFETCH(QString, shown);
        Loader loader;
        Controller table(loader.loader());
        table.load();
        answer(loader, rowsNamed("r", 20), 135);
        table.setPage(2);
        // The request moves to page 2 as soon as it is asked for, before any reply.
        QCOMPARE(table.query().page, 2);
        if (api)
            loader.last().failApi("No campus selected.");
        else
            loader.last().failOther();
        QVERIFY(Loader::settle(loader.last()));
        QCOMPARE(table.error(), std::optional<QString>(shown));
        QCOMPARE(table.rows(), rowsNamed("r", 20));
        QCOMPARE(table.total(), 135);
        QVERIFY(!table.loading());
        // The request in force is the failed one; the rows on screen are still page 1's.
        QCOMPARE(table.query().page, 2);
        QCOMPARE(table.shownPage(), 1);

        // The next load clears the error as it starts.
        table.load();
        QVERIFY(!table.error());
        answer(loader, rowsNamed("p2-", 20), 135);
        // The shown page follows the request only when a load succeeds, here with the second try
        // for page 2.
        QCOMPARE(table.shownPage(), 2);
    }

    void sortToggles_data()
    {
        QTest::addColumn<QStringList>("calls");  // key, or key:desc / key:asc for an explicit direction
        QTest::addColumn<QString>("expected");
        QTest::newRow("new column ascending") << QStringList{"name"} << "name asc";
        QTest::newRow("same again descending") << QStringList{"name", "name"} << "name desc";
        QTest::newRow("third time ascending") << QStringList{"name", "name", "name"} << "name asc";
        QTest::newRow("other column after desc starts asc") << QStringList{"name", "name", "father"} << "father asc";
        QTest::newRow("explicit descending wins") << QStringList{"name:desc"} << "name desc";
        QTest::newRow("explicit descending over desc") << QStringList{"name", "name", "name:desc"} << "name desc";
        QTest::newRow("explicit ascending over asc") << QStringList{"name", "name:asc"} << "name asc";
    }
    void sortToggles()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, expected);
        Loader loader;
        Controller table(loader.loader());
        table.load();
        answer(loader, rowsNamed("r", 20), 135);
        // Sorting starts from page 4 of 7, so that its return to page 1 can be seen.
        table.setPage(4);
        answer(loader, rowsNamed("r", 20), 135);
        for (const QString& call : calls) {
            // "name:desc" splits into a key and a direction that is passed on. A bare "name"
            // leaves the direction unset, and setSort then chooses it from the sort in force.
            const QStringList parts = call.split(':');
            std::optional<bool> descending;
            if (parts.size() > 1)
                descending = parts[1] == "desc";
            // None of these calls is answered, so a toggle must work from the request in force:
            // the second "name" turns to descending though the first has brought no rows.
            table.setSort(parts[0], descending);
            QCOMPARE(loader.lastQuery().page, 1);
        }
        QCOMPARE(sortText(table.query()), expected);
        QCOMPARE(sortText(loader.lastQuery()), expected);
        // Each setSort sends exactly one call on top of the two that led to page 4; three of them
        // make five.
        QCOMPARE(loader.calls(), 2 + calls.size());
    }

    void setPageClamps_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("loaded");
        QTest::newRow("0 loads page 1") << qint64(135) << 0 << 1;
        QTest::newRow("past the end loads the last") << qint64(135) << 9 << 7;
        QTest::newRow("within range") << qint64(135) << 3 << 3;
        QTest::newRow("total 0, any page is 1") << qint64(0) << 5 << 1;
        QTest::newRow("same page loads again") << qint64(135) << 1 << 1;
    }
    void setPageClamps()
    {
        QFETCH(qint64, total);
        QFETCH(int, asked);
        QFETCH(int, loaded);
        Loader loader;
        Controller table(loader.loader());
        // The limit for setPage comes from the total of the last answer, so a first load has to be
        // answered before a page is asked for.
        table.load();
        answer(loader, total ? rowsNamed("r", 20) : std::vector<QString>{}, total);
        table.setPage(asked);
        // A page that is moved into range still loads, even when it ends up as the page already
        // shown.
        QCOMPARE(loader.calls(), 2);
        QCOMPARE(loader.lastQuery().page, loaded);
    }

    void pageSizeGoesBackToPageOne()
    {
        Loader loader;
        Controller table(loader.loader());
        table.load();
        answer(loader, rowsNamed("r", 20), 135);
        table.setPage(4);
        answer(loader, rowsNamed("r", 20), 135);
        table.setPageSize(50);
        // At 50 per page 135 rows make only 3 pages, so staying on page 4 would ask for a page
        // that does not exist.
        QCOMPARE(loader.lastQuery().page, 1);
        QCOMPARE(loader.lastQuery().pageSize, 50);
        table.setPageSize(50);  // the same size loads again
        QCOMPARE(loader.calls(), 4);
    }

    void searchLoadsOnlyOnAChange()
    {
        Loader loader;
        Controller table(loader.loader());
        table.load();
        answer(loader, rowsNamed("r", 20), 135);
        table.setPage(3);
        answer(loader, rowsNamed("r", 20), 135);

        auto done = runTask(table.setSearch(""));  // the text in force: completes at once
        // The task finishes though no reply was handed out, which it could not do if it had
        // started a load.
        QVERIFY(done.ok());
        QCOMPARE(loader.calls(), 2);

        table.setSearch("ali");
        QCOMPARE(loader.calls(), 3);
        QCOMPARE(loader.lastQuery().page, 1);
        QCOMPARE(loader.lastQuery().search, QString("ali"));
        // The first "ali" is still unanswered: the text is compared with the request in force, not
        // with the rows on screen.
        table.setSearch("ali");
        QCOMPARE(loader.calls(), 3);

        // A trailing blank is another text: it loads, and the same trimmed key goes out.
        table.setSearch("ali ");
        QCOMPARE(loader.calls(), 4);
        // The controller keeps the text as typed; the blank is trimmed only when the query is
        // turned into the keys that are sent.
        QCOMPARE(table.query().search, QString("ali "));
        QCOMPARE(loader.lastQuery().toQuery().value("search"), QString("ali"));
    }

    void filters()
    {
        Loader loader;
        Controller table(loader.loader());
        table.load();
        table.setPageSize(50);
        table.setSort("name");
        table.setSort("name");
        table.setSearch("ali");
        // None of the calls in this test is answered. Each change builds on the request left by
        // the one before, so the filters add up without any reply.
        table.setFilter("classId", "7");
        table.setFilter("sectionId", "2");
        QCOMPARE(table.query().filters, (QueryMap{{"classId", "7"}, {"sectionId", "2"}}));

        // An empty value removes the key, as leaving the value out does below, so no empty filter
        // goes to the server.
        table.setFilter("classId", "");
        QCOMPARE(table.query().filters, (QueryMap{{"sectionId", "2"}}));
        table.setFilter("sectionId");
        QVERIFY(table.query().filters.isEmpty());
        const int calls = loader.calls();
        table.setFilter("sessionId");  // nothing to remove: still loads
        QCOMPARE(loader.calls(), calls + 1);

        table.setFilter("classId", "9");
        table.setPage(1);
        // Clearing the filters empties the search too, but keeps the page size and the sort:
        // "name" was set twice, so it stays descending.
        table.clearFilters();
        QCOMPARE(table.query().page, 1);
        QCOMPARE(table.query().pageSize, 50);
        QCOMPARE(sortText(table.query()), QString("name desc"));
        QCOMPARE(table.query().search, QString());
        QVERIFY(table.query().filters.isEmpty());
        QCOMPARE(loader.lastQuery(), table.query());
    }

    void disposedControllerTellsNobody()
    {
        Loader loader;
        auto table = std::make_unique<Controller>(loader.loader());
        int told = 0;
        connect(table.get(), &Controller::changed, this, [&] { ++told; });
        table->load();
        QCOMPARE(told, 1);
        // After dispose() the object still exists and its pending load still finishes; only the
        // signals stop, even when notifyListeners() is called directly.
        table->dispose();
        answer(loader, rowsNamed("r", 2), 2);
        QCOMPARE(told, 1);
        QCOMPARE(table->rowCount(), 2);  // the fields are still written
        QVERIFY(!table->loading());
        table->notifyListeners();
        QCOMPARE(told, 1);
    }

    void replyAfterTheControllerIsGoneIsIgnored()
    {
        Loader loader;
        auto table = std::make_unique<Controller>(loader.loader());
        table->load();
        // The controller is destroyed while its call is pending. The loader outlives it and can
        // still answer, and the test is that this reply settles with nobody left to take it.
        table.reset();
        loader.last().succeed(rowsNamed("r", 2), 2);
        QVERIFY(Loader::settle(loader.last()));
    }

    // Deleting the only row of the last page and reloading: the page no longer exists.
    void pagePastTheEndGoesBackToTheLastPage()
    {
        Loader loader;
        Controller table(loader.loader());
        QList<int> shownRows;
        connect(&table, &Controller::changed, this, [&] {
            // Signals sent while loading are skipped, so the list holds only the row counts of
            // finished states.
            if (!table.loading())
                shownRows << table.rowCount();
        });
        table.load();
        // 41 rows at 20 per page make 3 pages, the last with a single row.
        answer(loader, rowsNamed("r", 20), 41);
        table.setPage(3);
        answer(loader, {"r41"}, 41);
        QCOMPARE(table.shownPage(), 3);

        table.load();
        answer(loader, {}, 40);
        // With 40 rows left there are 2 pages, so the empty page 3 gives way to page 2. The
        // controller sends this fourth call by itself, after the load, the page change and the
        // reload.
        QCOMPARE(loader.calls(), 4);
        QCOMPARE(loader.lastQuery().page, 2);
        // Loading stays on across the second request, so listeners see one load and not an empty
        // list in between.
        QVERIFY(table.loading());
        answer(loader, rowsNamed("p2-", 20), 40);
        QCOMPARE(table.query().page, 2);
        QCOMPARE(table.shownPage(), 2);
        QCOMPARE(table.rows(), rowsNamed("p2-", 20));
        QCOMPARE(table.total(), 40);
        // The empty reply of the vanished page was never shown.
        QCOMPARE(shownRows, (QList<int>{20, 1, 20}));
    }

    void emptyListStaysOnPageOne()
    {
        Loader loader;
        Controller table(loader.loader());
        table.load();
        answer(loader, {}, 0);
        // An empty first page with a total of 0 stands as the answer. Were it to ask for another
        // page, the same empty reply would come again.
        QCOMPARE(loader.calls(), 1);
        QVERIFY(!table.loading());
    }

    // The query a screen's list sends, through the real client to the fake server.
    void queryOfARealList()
    {
        FakeServer server;
        server.onAdmin("GET", "students",
                       FakeReply::json(200, fake::Json{{"items", fake::Json::array({fake::Json{{"id", 1}}})},
                                                       {"total", 1}}));
        AdminApi api(ApiClient::create(server.baseUrl().toString(), QString("t")));
        // The list holds a reference to api, so api is declared first and outlives it.
        JsonPagedTableController table([&api](PageQuery q) { return api.listRaw("students", std::move(q)); });
        // Requests here go over a real connection, so each task is run to its end before the
        // server's last request is read.
        runTask(table.load());
        // Without a search, sort or filter, their keys are left out rather than sent empty.
        QCOMPARE(server.lastRequest().rawQuery, QByteArray("page=1&pageSize=20"));

        runTask(table.setFilter("classId", "7"));
        runTask(table.setSort("name"));
        runTask(table.setSort("name"));
        runTask(table.setPageSize(50));
        runTask(table.setSearch("  ali khan "));
        // One request carries all five changes: the outer blanks of the search are gone, the inner
        // one is sent as +, and the second sort on "name" gives dir=desc.
        QCOMPARE(server.lastRequest().rawQuery,
                 QByteArray("classId=7&page=1&pageSize=50&search=ali+khan&sort=name&dir=desc"));
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.rows().front()["id"].get<int>(), 1);

        // This reply replaces the earlier one for the same path. The text under "error" becomes
        // the controller's error, and the row loaded before stays.
        server.onAdmin("GET", "students", FakeReply::json(403, fake::Json{{"error", "Not allowed here."}}));
        runTask(table.load());
        QCOMPARE(table.error(), std::optional<QString>("Not allowed here."));
        QCOMPARE(table.rowCount(), 1);
    }
};

// This main sets up a core application without a GUI, enough for signals and the event loop. The
// moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(PagedTableControllerTest)
#include "tst_paged_table_controller.moc"
