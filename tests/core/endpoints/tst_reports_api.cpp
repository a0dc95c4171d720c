// Report endpoints and models: the request each operation sends, what it makes of the
// reply, and how the catalogue and table results read loose replies.
#include "core/endpoints/admin_api.h"
#include "core/endpoints/reports_api.h"
#include "fake_server/fake_server.h"
#include "support/endpoint_table.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::runTask;
using namespace zorvane::testing;

namespace {


// The tables hold their JSON as QByteArray, which is the column type, and this turns such a cell
// into the value that fromJson takes.
Json parsed(const QByteArray& text)
{
    return Json::parse(text.toStdString());
}

// Mixes a number in text form, a date and a boolean, so a request that converted any of them would
// no longer match the expected body.
const Json kFilters = Json{{"classId", "4"}, {"fromDate", "2025-03-01"}, {"paid", true}};

}  // namespace


namespace {

// An export whose answer is no document: it fails with the unexpected answer, and nothing else.
QCoro::Task<void> noDocument(QCoro::Task<QByteArray> task)
{
    // The task is taken by value and so lives in this coroutine's frame until the wait is over; a
    // reference to the caller's temporary could dangle. A task can be moved but not copied, hence
    // the move.
    try {
        co_await std::move(task);
    } catch (const ApiException& e) {
        // Other API failures are passed on, so a row whose export fails for another reason is not
        // hidden.
        if (e.message() != kUnexpectedAnswer)
            throw;
    }
}

}  // namespace

// Besides the calls through the server, several tests feed the report models directly. Those
// models are lenient about missing members and strict about wrong shapes, and the tables pin down
// where the line runs.
class ReportsApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared last so that it is destroyed before server.
    std::unique_ptr<AdminApi> api;

private slots:
    // Called for each table row, so requestCount starts at zero for a test that expects nothing to
    // be sent.
    void init()
    {
        server = std::make_unique<FakeServer>();
        api = std::make_unique<AdminApi>(ApiClient::create(server->baseUrl().toString(), QString("t")));
    }
    void cleanup()
    {
        // Ends the client before the server that it points to.
        api.reset();
        server.reset();
    }

    // The rows hold lambdas because no client exists yet while the table is being filled. Most
    // drop their result with discard; the exports use noDocument, which returns a task without a
    // value too.
    void requests_data()
    {
        addRequestColumns();
        requestRow("reportCatalog", [](AdminApi& a) { return discard(a.reports().reportCatalog()); }, "GET", "reports/catalog");
        requestRow("reportLists", [](AdminApi& a) { return discard(a.reports().reportLists("fee-defaulters", 2)); }, "GET",
            "reports/lists?key=fee-defaulters&campusId=2");
        // A false "all" is left out and not sent as all=false. The class is left out as well when
        // it is not given.
        requestRow("reportLookup, campus only",
            [](AdminApi& a) { return discard(a.reports().reportLookup("classes", false, 2)); }, "GET",
            "reports/lookups/classes?campusId=2");
        requestRow("reportLookup, everything",
            [](AdminApi& a) { return discard(a.reports().reportLookup("sections", true, 1, 4)); }, "GET",
            "reports/lookups/sections?all=true&campusId=1&classId=4");
        // With no campus either, the address ends without a question mark.
        requestRow("reportLookup, nothing", [](AdminApi& a) { return discard(a.reports().reportLookup("campuses", false)); }, "GET",
            "reports/lookups/campuses");
        // The kind is part of the path, so its slash and question mark are encoded and it stays a
        // single segment: "../users?x" becomes ..%2Fusers%3Fx. The dots are not changed, which is
        // why a kind of ".." alone needs the check in unusableLookupKindIsRefused.
        requestRow("reportLookup, a kind that looks like a path",
            [](AdminApi& a) { return discard(a.reports().reportLookup("../users?x", false, 1)); }, "GET",
            "reports/lookups/..%2Fusers%3Fx?campusId=1");
        // In a query the blank is written as a plus.
        requestRow("reportTemplates", [](AdminApi& a) { return discard(a.reports().reportTemplates("fee card")); }, "GET",
            "reports/templates?key=fee+card");
        requestRow("runReport sends three keys", [](AdminApi& a) { return discard(a.reports().runReport("students", kFilters, 2)); },
            "POST", "reports/run",
            R"({"key":"students","filters":{"classId":"4","fromDate":"2025-03-01","paid":true},"campusId":2})");
        // The rows' JSON answer is no document: the export fails after its one request.
        requestRow("exportReport, pdf by default",
            [](AdminApi& a) { return noDocument(a.reports().exportReport("fee-card", Json::object(), 0, std::nullopt)); }, "POST",
            "reports/export", R"({"key":"fee-card","filters":{},"campusId":0,"format":"pdf"})");
        // The template key appears just when a template is given; the row above passes nullopt and
        // its body has no such key. The last argument replaces the default format, pdf.
        requestRow("exportReport with a template",
            [](AdminApi& a) {
                return noDocument(a.reports().exportReport("fee-card", kFilters, 1, QString("/Reports/FeeCard2.rdlc"), "xlsx"));
            },
            "POST", "reports/export",
            R"({"key":"fee-card","filters":{"classId":"4","fromDate":"2025-03-01","paid":true},"campusId":1,"format":"xlsx","template":"/Reports/FeeCard2.rdlc"})");
        // The caller gives the campus alone; the designer path is supplied by the call, with its
        // slashes encoded because it is a query value.
        requestRow("reportLink", [](AdminApi& a) { return discard(a.reports().reportLink(2)); }, "GET",
            "report-link?path=%2FReports%2FReportDesigner&campusId=2");
    }
    void requests()
    {
        // An object with an empty list is enough for the readers: those that look for groups or
        // lists find none and return an empty result. The exports refuse it, which noDocument
        // expects.
        checkRequestRow(Json{{"items", Json::array()}});
    }

    // The first report has members such as serialNo and the second has a null note, to show that
    // extra members do no harm.
    void catalogIsRead()
    {
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"groups":[
            {"id":1,"title":"Students","reports":[
                {"key":"students","title":"Student List","kind":"grid","hasTemplates":false,"group":"S","serialNo":1,
                 "filters":[{"name":"classId","type":"class","required":true,"all":true,"enabledBy":"campusId"}]},
                {"key":"fee-card","title":"Fee Card","kind":"rdlc","hasTemplates":true,"note":null}]},
            {"id":"g2","title":"Staff"}]})")));
        const auto catalog = runTask(api->reports().reportCatalog());
        QVERIFY(catalog.ok());
        const QList<ReportGroupInfo>& groups = *catalog.value;
        QCOMPARE(groups.size(), 2);
        // Group ids are texts in the model, so the number 1 becomes "1" while "g2" could stay as
        // it is.
        QCOMPARE(groups[0].id, QString("1"));
        QCOMPARE(groups[0].reports.size(), 2);
        const ReportInfo& list = groups[0].reports[0];
        // isGrid and isRdlc follow the kind member: "grid" here, "rdlc" for the second report.
        QVERIFY(list.isGrid());
        QVERIFY(!list.isRdlc());
        QCOMPARE(list.filters.size(), 1);
        QCOMPARE(list.filters[0].enabledBy, std::optional<QString>("campusId"));
        QVERIFY(groups[0].reports[1].isRdlc());
        QVERIFY(groups[0].reports[1].hasTemplates);
        // The Staff group has no reports member, which reads as an empty list.
        QVERIFY(groups[1].reports.isEmpty());

        server->onAnyOther(FakeReply::json(200, QByteArray("{}")));
        QVERIFY(runTask(api->reports().reportCatalog()).value->isEmpty());
        // A group has to be an object. An empty list in its place is refused, although a reply
        // with no groups at all is accepted just above.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"groups":[[]]})")));
        QVERIFY(runTask(api->reports().reportCatalog()).failedWith<TypeError>());
    }

    void reportInfoReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasTemplates");
        QTest::addColumn<std::optional<QString>>("alias");
        // A missing text reads as empty, not as the word null. The alias is different: it stays
        // unset, so "no alias" can be told from an empty one.
        QTest::newRow("empty: no word null") << QByteArray("{}") << "" << "" << false << std::optional<QString>();
        // Only a JSON true sets the flag. Neither the text "true" nor the number 1, in the next
        // row, is taken for it.
        QTest::newRow("templates as text is not set")
            << QByteArray(R"({"key":"a","kind":"grid","hasTemplates":"true"})") << "a" << "grid" << false
            << std::optional<QString>();
        // A number is accepted for the key and becomes the text "7".
        QTest::newRow("templates as 1 is not set") << QByteArray(R"({"key":7,"hasTemplates":1})") << "7" << "" << false
                                                   << std::optional<QString>();
        QTest::newRow("alias") << QByteArray(R"({"key":"b","kind":"alias","alias":"a","hasTemplates":true})") << "b"
                               << "alias" << true << std::optional<QString>("a");
    }
    void reportInfoReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(bool, hasTemplates);
        QFETCH(std::optional<QString>, alias);
        const ReportInfo info = ReportInfo::fromJson(parsed(json));
        QCOMPARE(info.key, key);
        QCOMPARE(info.kind, kind);
        QCOMPARE(info.hasTemplates, hasTemplates);
        QCOMPARE(info.alias, alias);
        // No row sends filters, and a missing list has to read as empty.
        QVERIFY(info.filters.isEmpty());
    }

    // One filter with most members set and a few left out, so both the reading and the defaults
    // are checked in one pass.
    void filterReads()
    {
        const ReportFilterInfo filter = ReportFilterInfo::fromJson(parsed(
            R"({"name":"status","type":"select","default":"today","list":"statuses","local":true,"hint":"Pick one",
                "options":[{"value":5,"text":"Five"},{"value":true,"text":null},{}],"args":{"x":1}})"));
        QCOMPARE(filter.name, QString("status"));
        QCOMPARE(filter.type, QString("select"));
        QCOMPARE(filter.label, QString());
        // Read from the member "default", which is a reserved word in C++ and cannot name a field.
        QCOMPARE(filter.defaultValue, std::optional<QString>("today"));
        QVERIFY(!filter.required);
        QVERIFY(!filter.all);
        QCOMPARE(filter.list, std::optional<QString>("statuses"));
        QVERIFY(filter.local);
        // Options become pairs of value and text in the order sent. The value 5 becomes "5" and
        // true becomes "true"; a null text is empty, and the empty object is kept as a pair of
        // empty texts.
        QCOMPARE(filter.options,
                 (QList<QPair<QString, QString>>{{"5", "Five"}, {"true", ""}, {"", ""}}));
        // A missing optional text is unset, while the missing label above is an empty text.
        QCOMPARE(filter.enabledBy, std::optional<QString>());
        QCOMPARE(filter.hint, std::optional<QString>("Pick one"));
    }

    // Leniency ends here. A report's key may be the number 7, but an optional text such as default
    // or hint has to be a text, and args and options must have the right container type.
    void malformedReplies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("optional text that is a number") << QByteArray(R"({"name":"a","default":5})");
        QTest::newRow("hint that is a boolean") << QByteArray(R"({"hint":false})");
        QTest::newRow("args that is a list") << QByteArray(R"({"args":[]})");
        QTest::newRow("options that is an object") << QByteArray(R"({"options":{}})");
        QTest::newRow("option that is a text") << QByteArray(R"({"options":["a"]})");
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(TypeError, ReportFilterInfo::fromJson(parsed(json)));
    }

    // Null counts as absent for args, while the empty list in the table above is refused.
    void filterArgsMayBeNull()
    {
        QCOMPARE(ReportFilterInfo::fromJson(parsed(R"({"name":"a","args":null})")).name, QString("a"));
    }

    void gridResultReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<bool>("serialNo");
        QTest::newRow("empty") << QByteArray("{}") << QStringList() << QList<QStringList>() << false;
        // Cells are turned into text: null becomes empty, true becomes "true", 12 stays "12" and
        // 12.0 keeps its point as "12.0". The second column has no field and a number as header,
        // which reads as "2".
        QTest::newRow("cells in text form")
            << QByteArray(R"({"serialNo":true,"columns":[{"field":"n","header":"Name"},{"header":2}],
                             "rows":[["Ali",12.5],[null,12],[true,12.0]]})")
            << QStringList{"Name", "2"} << QList<QStringList>{{"Ali", "12.5"}, {"", "12"}, {"true", "12.0"}} << true;
        // The empty column object still counts as a column, with an empty header. Null rows mean
        // no rows, and serialNo given as a text is not taken as set.
        QTest::newRow("column without header, serial as text")
            << QByteArray(R"({"serialNo":"true","columns":[{}],"rows":null})") << QStringList{""} << QList<QStringList>()
            << false;
    }
    void gridResultReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, headers);
        QFETCH(QList<QStringList>, rows);
        QFETCH(bool, serialNo);
        const GridReportResult result = GridReportResult::fromJson(parsed(json));
        // Columns carry more than a header, so the headers are collected first and compared as one
        // list.
        QStringList readHeaders;
        for (const ReportColumn& column : result.columns)
            readHeaders << column.header;
        QCOMPARE(readHeaders, headers);
        QCOMPARE(result.rows, rows);
        QCOMPARE(result.serialNo, serialNo);
    }

    // Rows must be a list of lists and columns a list of objects. Anything else throws, so a table
    // is not shown with its cells in the wrong places.
    void gridResultShapes()
    {
        QVERIFY_THROWS_EXCEPTION(TypeError, GridReportResult::fromJson(parsed(R"({"rows":{}})")));
        QVERIFY_THROWS_EXCEPTION(TypeError, GridReportResult::fromJson(parsed(R"({"rows":[{"a":1}]})")));
        QVERIFY_THROWS_EXCEPTION(TypeError, GridReportResult::fromJson(parsed(R"({"columns":["Name"]})")));
    }

    // Checks that the title and the truncated flag arrive together with the rows, so a page can
    // tell that the table is not complete.
    void runReportAnswersTheTable()
    {
        server->onAnyOther(FakeReply::json(
            200, QByteArray(R"({"title":"Students","truncated":true,"columns":[{"header":"Name"}],"rows":[["Ali"]]})")));
        const auto result = runTask(api->reports().runReport("students", Json::object(), 1));
        QVERIFY(result.ok());
        QCOMPARE(result.value->title, QString("Students"));
        QVERIFY(result.value->truncated);
        QCOMPARE(result.value->rows, QList<QStringList>{{"Ali"}});
    }

    void listsAreRead()
    {
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"lists":{
            "statuses":[{"value":1,"text":"Paid","selected":true},{"value":"0","text":"Unpaid"}],
            "empty":[]}})")));
        const auto lists = runTask(api->reports().reportLists("k", 1));
        QVERIFY(lists.ok());
        QCOMPARE(lists.value->entries.size(), 2);
        // The entries keep the order of the reply. Sorted by name, "empty" would have come first.
        QCOMPARE(lists.value->entries[0].first, QString("statuses"));
        // Items of a list are never marked selected.
        QCOMPARE(lists.value->value("statuses"),
                 (QList<LookupItem>{{"1", "Paid", false}, {"0", "Unpaid", false}}));
        // A list that is present but empty stays an entry, so contains can tell it from one that
        // was not sent.
        QVERIFY(lists.value->contains("empty"));
        QVERIFY(!lists.value->contains("other"));

        // Null means no lists. The replies after it have a wrong type at one level each: the lists
        // member, a single list, and an item within a list.
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"lists":null})")));
        QVERIFY(runTask(api->reports().reportLists("k", 1)).value->entries.isEmpty());
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"lists":[]})")));
        QVERIFY(runTask(api->reports().reportLists("k", 1)).failedWith<TypeError>());
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"lists":{"a":{"value":1}}})")));
        QVERIFY(runTask(api->reports().reportLists("k", 1)).failedWith<TypeError>());
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"lists":{"a":[1]}})")));
        QVERIFY(runTask(api->reports().reportLists("k", 1)).failedWith<TypeError>());
    }

    // Unlike the lists above, lookups honour the selected flag, but only as a JSON true: the text
    // "true" on Grade 4 leaves it unselected. An item without an id is kept with an empty one.
    void lookupItemsAreRead()
    {
        server->onAnyOther(FakeReply::json(200, QByteArray(R"({"items":[
            {"id":3,"text":"Grade 3","selected":true},{"id":"4","text":"Grade 4","selected":"true"},{"text":"No id"}]})")));
        const auto items = runTask(api->reports().reportLookup("classes", false, 1));
        QVERIFY(items.ok());
        QCOMPARE(*items.value, (QList<LookupItem>{{"3", "Grade 3", true}, {"4", "Grade 4", false}, {"", "No id", false}}));
    }

    // Each template is a pair of path and name. A missing name is left empty and not filled in
    // from the path.
    void templatesAreRead()
    {
        server->onAnyOther(
            FakeReply::json(200, QByteArray(R"({"items":[{"path":"/R/a.rdlc","name":"Classic"},{"path":"/R/b.rdlc"}]})")));
        QCOMPARE(*runTask(api->reports().reportTemplates("k")).value,
                 (QList<QPair<QString, QString>>{{"/R/a.rdlc", "Classic"}, {"/R/b.rdlc", ""}}));
    }

    void reportLink_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("url");
        QTest::newRow("url") << QByteArray("{\"url\":\"https://school.example/Reports/ReportDesigner?t=1\"}")
                             << "https://school.example/Reports/ReportDesigner?t=1";
        // A reply without a link is no failure at this level, so a caller has to check for an
        // empty text before opening it.
        QTest::newRow("missing is empty, not null") << QByteArray("{}") << "";
        QTest::newRow("null is empty") << QByteArray(R"({"url":null})") << "";
    }
    void reportLink()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, url);
        server->onAnyOther(FakeReply::json(200, reply));
        QCOMPARE(*runTask(api->reports().reportLink(1)).value, url);
    }

    // isWholeFile looks at the bytes and the format name alone, so these rows need no request.
    void wholeFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("whole");
        // The same archive serves for xlsx and docx, since both formats are zip files. That it
        // passes as docx with a sheet inside shows that the entries are not examined.
        const QByteArray zip = storedZip("sheet.xml", "<rows/>");
        QTest::newRow("pdf") << QByteArray("%PDF-1.4\n1 0 obj\n%%EOF") << "pdf" << true;
        // Line ends and blanks after the end mark are allowed.
        QTest::newRow("pdf, blanks after the end") << QByteArray("%PDF-1.4\n%%EOF\r\n  ") << "pdf" << true;
        // The end mark has to be the last thing in the file. Here it is followed by the start of
        // another object, so finding it somewhere is not enough.
        QTest::newRow("pdf, cut short") << QByteArray("%PDF-1.4\n1 0 obj\n%%EOF\n2 0 obj") << "pdf" << false;
        // The end mark alone does not do either: the file also has to begin as a PDF.
        QTest::newRow("pdf, a page") << QByteArray("<html>%%EOF") << "pdf" << false;
        QTest::newRow("pdf, nothing") << QByteArray() << "pdf" << false;
        QTest::newRow("xlsx") << zip << "xlsx" << true;
        QTest::newRow("docx") << zip << "docx" << true;
        // Losing a single byte at the end is enough to be refused.
        QTest::newRow("xlsx, cut short") << zip.left(zip.size() - 1) << "xlsx" << false;
        QTest::newRow("xlsx, a PDF") << QByteArray("%PDF-1.4\n%%EOF") << "xlsx" << false;
        QTest::newRow("xlsx, nothing") << QByteArray() << "xlsx" << false;
    }
    void wholeFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QFETCH(bool, whole);
        QCOMPARE(ReportsApi::isWholeFile(bytes, format), whole);
    }

    void exportAnswersTheBytes()
    {
        // The length is given because the bytes contain a zero, at which the constructor would
        // otherwise stop after 9 of the 25. The content still starts as a PDF and ends with the
        // mark and a newline, so it passes the check for a whole file.
        const QByteArray pdf("%PDF-1.7\n\x00\xff binary\n%%EOF\n", 25);
        server->onAnyOther(FakeReply::bytes(200, pdf, "application/pdf"));
        QCOMPARE(*runTask(api->reports().exportReport("k", Json::object(), 1, std::nullopt)).value, pdf);

        server->onAnyOther(FakeReply::json(400, QByteArray(R"({"error":"Pick a class first."})")));
        // A refused export answers with JSON and not with a document, and the text of its error
        // member becomes the message.
        QCOMPARE(runTask(api->reports().exportReport("k", Json::object(), 1, std::nullopt)).apiMessage(),
                 QString("Pick a class first."));
    }

    void unusableLookupKindIsRefused()
    {
        // The server would answer this request with success, so the failure below cannot come from
        // the reply.
        server->onAnyOther(FakeReply::json(200, Json::object()));
        // A segment of two dots means the parent directory, and encoding leaves dots as they are,
        // so the call refuses the kind with an AddressError.
        QVERIFY(runTask(api->reports().reportLookup("..", false)).failedWith<AddressError>());
        // Refusing has to happen before anything is sent, not after the server has answered.
        QCOMPARE(server->requestCount(), 0);
    }
};

// No test here shows a window, so the run needs no display.
QTEST_GUILESS_MAIN(ReportsApiTest)
#include "tst_reports_api.moc"
