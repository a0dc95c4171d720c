// One report's page as office staff meet it: finding the report by its key, the criteria check,
// "Search" running a grid or showing the server's PDF, the exports saved to files or shown on a
// page of their own that prints, and the campus the requests carry.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_context.h"
#include "features/admin/page_builders.h"
#include "features/admin/reports/report_results.h"
#include "features/admin/reports/report_screen.h"
#include "shared/admin_ui/status_lines.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_pdf_printer.h"
#include "support/outside_texts.h"
#include "support/test_theme.h"
#include "support/under_way.h"
#include "support/messages_said.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;
using zorvane::testing::FakeFileDialogs;
using zorvane::testing::FakePdfPrinter;

// Test data columns travel through QVariant, so the column types beyond Qt's own are declared as
// metatypes: this one for the selected campus, the next for prepared server replies.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(zorvane::fake::FakeReply)

namespace {

// Starts from an optional filter and lets `extra` overwrite: update() replaces keys that are
// already there, so {{"required", true}} turns the false above into true.
Json screenFilter(const char* name, const char* type, const char* label, Json extra = Json::object())
{
    Json filter{{"name", name}, {"type", type}, {"label", label}, {"required", false}, {"all", false}};
    filter.update(extra);
    return filter;
}

// Works like screenFilter: `extra` replaces a default such as "hasTemplates" or adds a key such as
// "note" or "alias". A report given no note or alias has no such key at all, which is a case of
// its own in the tests.
Json screenReport(const char* key, const char* title, const char* kind, Json filters = Json::array(),
                  Json extra = Json::object())
{
    Json report{{"key", key}, {"title", title}, {"kind", kind}, {"hasTemplates", false}, {"filters", filters}};
    report.update(extra);
    return report;
}

// Holds a report for each case the tests need: a grid, documents with and without templates,
// reports without output, and aliases that reach a target, go in a circle or lead nowhere. The
// order counts too: the title test changes the first report of the first group in place. Some
// aliases are spelled in another letter case than the key they point to.
Json screenCatalogue()
{
    // The one required filter, shared by four reports. Tests that search with them fill it first,
    // except where the missing value is the point.
    const Json from = screenFilter("fromDate", "date", "From:", {{"required", true}});
    const Json cash = screenFilter("onlyCash", "bool", "Cash only");
    return Json{
        {"groups",
         Json::array({
             Json{{"id", "feereports"},
                  {"title", "Fee Reports"},
                  {"reports",
                   Json::array({
                       screenReport("FeeReports/Daily Collection", "Fee Collection (Daily)", "grid", Json::array({from, cash})),
                       screenReport("FeeReports/FeeSlip", "Fee Slip", "rdlc", Json::array({from}), {{"hasTemplates", true}}),
                       screenReport("FeeReports/Card", "Fee Card", "crystal", Json::array({from})),
                       screenReport("FeeReports/Old", "Old Slip", "none", Json::array(), {{"note", "Printed from the ledger."}}),
                       screenReport("FeeReports/Older", "Older Slip", "none"),
                   })}},
             Json{{"id", "misc"},
                  {"title", "Miscellaneous"},
                  {"reports", Json::array({
                                  screenReport("Misc/Slip", "Slip", "alias", Json::array(), {{"alias", "feereports/feeslip"}}),
                                  screenReport("Misc/LoopA", "Loop A", "alias", Json::array(), {{"alias", "Misc/LoopB"}}),
                                  screenReport("Misc/LoopB", "Loop B", "alias", Json::array(), {{"alias", "misc/loopa"}}),
                                  screenReport("Misc/Self", "Self", "alias", Json::array(), {{"alias", "Misc/Self"}}),
                                  screenReport("Misc/Empty", "Empty", "alias"),
                                  screenReport("Misc/Fines", "Late Fines", "rdlc",
                                               Json::array({screenFilter("minutes", "number", "Minutes:")})),
                              })}},
         })}};
}

// A real one-page PDF document.
QByteArray screenPdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer before the buffer is read. The end
        // of a PDF is written only when painting ends, so reading sooner would give a document cut
        // short.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Fee Slip"));
    }
    return buffer.data();
}

// A file that opens and closes as a PDF does, with nothing readable between.
QByteArray damagedPdf()
{
    // The right first and last bytes get this past the check for a whole file, so the fault shows
    // only when the document is loaded. The cut-short PDFs of another test fail at that earlier
    // check.
    return QByteArray("%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R\nthis is no document\n%%EOF\n");
}

// A whole PDF document whose page tree holds no page.
QByteArray pagelessPdf()
{
    QByteArray pdf("%PDF-1.4\n");
    QList<qsizetype> offsets;
    // Notes where the object starts before appending it, then uses the new length of the list as
    // its number. The calls must therefore come in number order: the catalogue becomes 1 and the
    // page tree 2, as "/Root 1 0 R" and "/Pages 2 0 R" expect. The first offset is 9, the length
    // of the header line.
    const auto object = [&](const QByteArray& text) {
        offsets << pdf.size();
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [] /Count 0 >>");
    // Taken before the table is appended, since "startxref" has to give the byte where the table
    // begins.
    const qsizetype xref = pdf.size();
    // Three entries starting at 0: the free entry that opens each table and the two objects.
    pdf += "xref\n0 3\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, so the offset is padded to ten digits and a space
    // stands before the line break: offset 9 becomes "0000000009 00000 n ".
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// `count` rows of a grid answer.
Json screenGrid(int count)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i)
        rows.push_back(Json::array({QStringLiteral("R-%1").arg(i).toStdString(), "Paid"}));
    // This title differs from the catalogue's "Fee Collection (Daily)" on purpose of comparison:
    // the grid's title line shows the answer's title, while file names and the PDF page use the
    // catalogue's.
    return Json{{"title", "Daily Collection"},
                {"serialNo", true},
                {"truncated", false},
                {"columns", Json::array({Json{{"field", "a"}, {"header", "Receipt"}}, Json{{"field", "b"}, {"header", "State"}}})},
                {"rows", rows}};
}

}  // namespace

// Needed for the outcome column of the print test, which carries a PrintOutcome through QVariant.
Q_DECLARE_METATYPE(zorvane::PrintOutcome)

class ReportScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<AdminContext> context;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> host;
    std::shared_ptr<FakeFileDialogs> files;
    std::shared_ptr<FakePdfPrinter> printer;
    QStringList snacks;  // "error: " before an error message

    // A client for the fake server of the running test, so `server` must exist before this is
    // called.
    AdminApi api() { return AdminApi(ApiClient::create(server->baseUrl().toString(), QString("t"))); }

    // Brings one report's page up as the app would: load the user, choose the campus, provide
    // context and router on a host, add the screen and wait until its content stands. Answers that
    // a test changes for the catalogue must be set before this call, as the page loads it here.
    // The host owns the returned screen, which is gone after cleanup().
    ReportScreen* openReport(const QString& key, Json campusIds = Json::array({7, 9}),
                             std::optional<qint64> campus = std::nullopt)
    {
        // Set before load() asks for it. The first of these ids is the campus that requests carry
        // when none is selected.
        server->onAdmin("GET", "me",
                        FakeReply::json(200, Json{{"fullName", "Sara Ahmed"},
                                                  {"campuses", Json::array()},
                                                  {"campusIds", std::move(campusIds)}}));
        context = std::make_unique<AdminContext>(api(), "Sara Ahmed", std::make_shared<MemoryStore>());
        QCoro::waitFor(context->load());
        // Without a value no single campus is chosen, which stands for all of them.
        context->selectCampus(campus);
        router = std::make_unique<Router>(adminPages());
        host = std::make_unique<QWidget>();
        host->resize(1100, 900);
        // The screen gets neither context nor router as an argument, so both are provided on its
        // host before it is added.
        context->provideTo(host.get());
        router->provideTo(host.get());
        zorvane::testing::recordMessages(host.get(), snacks);
        auto* screen = new ReportScreen(key);
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(screen);
        host->show();
        // The test macros leave with a bare return, which a function that returns a pointer cannot
        // contain, hence the lambda. view() may still be null at first; that counts as Idle, so
        // the wait goes on until there is a view with content.
        [&] { QTRY_COMPARE(screen->view() ? screen->view()->state() : AsyncView::State::Idle, AsyncView::State::Content); }();
        return screen;
    }

    // For reports that have a page of their own. A key that is not found gives no body, so tests
    // of such keys call openReport instead.
    ReportBody* openBody(const QString& key, Json campusIds = Json::array({7, 9}), std::optional<qint64> campus = std::nullopt)
    {
        ReportScreen* screen = openReport(key, std::move(campusIds), campus);
        ReportBody* body = screen->body();
        // In a lambda for the same reason as the wait in openReport.
        [&] { QVERIFY(body); }();
        return body;
    }

    // Sets the text as typed; an empty string clears the required date again.
    static void fillFrom(ReportBody* body, const QString& date)
    {
        body->criteria()->setValue("fromDate", date);
    }

    // The bodies in the order the requests came, so first() is usually the search and last() the
    // newest export. The "/api/admin/" put in front here is left out when answers are registered
    // with onAdmin.
    QList<Json> bodiesTo(const QByteArray& endpoint)
    {
        QList<Json> bodies;
        for (const RecordedRequest& request : server->requestsTo("POST", "/api/admin/" + endpoint))
            bodies << request.json();
        return bodies;
    }

    QStringList shownTexts(QWidget* widget)
    {
        QStringList texts;
        // Looks through labels only, so the text of buttons is not in the list. Being visible to
        // the window means not hidden anywhere below it, whether or not the window itself is
        // shown.
        for (const QLabel* label : widget->findChildren<QLabel*>())
            if (label->isVisibleTo(widget->window()) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    // Runs before each data row, so no request, file or message is left over from the row before.
    // The answers set here are those every page needs; a test adds its own for "reports/run" and
    // "reports/export".
    void init()
    {
        server = std::make_unique<FakeServer>();
        server->onAdmin("GET", "reports/catalog", FakeReply::json(200, screenCatalogue()));
        // The first template is the design chosen at the start, so requests carry "/R/Slip.rdlc"
        // until a test picks another.
        server->onAdmin("GET", "reports/templates",
                        FakeReply::json(200, Json{{"items", Json::array({Json{{"path", "/R/Slip.rdlc"}, {"name", "Standard"}},
                                                                         Json{{"path", "/R/Bank.rdlc"}, {"name", "Bank copy"}}})}}));
        files = std::make_shared<FakeFileDialogs>();
        FileDialogs::install(files);
        printer = FakePdfPrinter::install();
        snacks.clear();
    }
    // The order matters. The page goes first because it uses the router and the context, and the
    // calls still under way are finished while there is a server to finish them with.
    void cleanup()
    {
        host.reset();
        router.reset();
        context.reset();
        // Some tests end with a request still open, such as the slow search whose answer never
        // comes.
        zorvane::testing::finishCalls(server.get());
        server.reset();
        // Both fakes are installed for the whole process, so they are removed here even though
        // `files` and `printer` keep their objects until the next init().
        FileDialogs::install(nullptr);
        PdfPrinter::install(nullptr);
    }

    // ---- Finding the report ------------------------------------------------------------------

    void keysFindTheirReport_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");  // "" for not available
        QTest::newRow("exact") << "FeeReports/FeeSlip" << "Fee Slip";
        // Keys match whatever their letter case, and the alias below is found the same way
        // although its target is written in small letters.
        QTest::newRow("another letter case") << "feereports/FEESLIP" << "Fee Slip";
        QTest::newRow("blanks and a slash") << "FeeReports/Daily Collection" << "Fee Collection (Daily)";
        QTest::newRow("an alias shows its target") << "misc/slip" << "Fee Slip";
        QTest::newRow("unknown") << "FeeReports/Nothing" << "";
        QTest::newRow("no key") << "" << "";
        // LoopA points to LoopB, which points back to "misc/loopa". Following aliases has to come
        // to an end here and give the same page as an unknown key.
        QTest::newRow("aliases in a circle") << "Misc/LoopA" << "";
        QTest::newRow("an alias of itself") << "Misc/Self" << "";
        // This report is of the alias kind but has no "alias" key in the catalogue at all.
        QTest::newRow("an empty alias") << "Misc/Empty" << "";
    }
    void keysFindTheirReport()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        ReportScreen* screen = openReport(key);
        // A report that is not found still gets a page, with a general title and a line that says
        // so, but no body.
        if (title.isEmpty()) {
            QVERIFY(!screen->body());
            QCOMPARE(screen->findChild<PageHeader*>()->title(), QString("Reports"));
            QVERIFY(shownTexts(screen).contains(ReportScreen::kNotAvailable));
            return;
        }
        QVERIFY(screen->body());
        QCOMPARE(screen->findChild<PageHeader*>()->title(), title);
    }

    void aReportWithoutOutputShowsItsNote_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("note");
        QTest::newRow("with a note") << "FeeReports/Old" << "Printed from the ledger.";
        QTest::newRow("without") << "FeeReports/Older" << ReportBody::kNoNote;
    }
    void aReportWithoutOutputShowsItsNote()
    {
        QFETCH(QString, key);
        QFETCH(QString, note);
        ReportBody* body = openBody(key);
        QVERIFY(shownTexts(body).contains(note));
        QVERIFY(!body->searchButton());
        // Such a report has nothing to run, so beyond the missing search there is no button of any
        // sort, exports included.
        QVERIFY(body->findChildren<QPushButton*>().isEmpty());
    }

    void theRouteOpensTheReportWithItsKeyIntact()
    {
        // Opened only to have a router and a loaded catalogue; the screen under test is made from
        // the match below. Its key holds a slash and a blank, and both must come through writing
        // the route and reading it back.
        openReport("FeeReports/FeeSlip");
        const std::optional<RouteMatch> match = router->match(Location::parse(reportRoute("FeeReports/Daily Collection")));
        QVERIFY(match);
        // The made screen has no parent, so the test owns it.
        std::unique_ptr<QWidget> widget(match->screen.make());
        auto* screen = qobject_cast<ReportScreen*>(widget.get());
        QVERIFY(screen);
        QCOMPARE(screen->reportKey(), QString("FeeReports/Daily Collection"));
    }

    // ---- Search -----------------------------------------------------------------------------

    void gridSearchRunsTheReport()
    {
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(51)));
        ReportBody* body = openBody("FeeReports/Daily Collection", Json::array({4, 7}));
        // Exports belong to an output, so before the first search their buttons are hidden.
        QVERIFY(!body->pdfButton()->isVisibleTo(body));
        QVERIFY(!body->excelButton()->isVisibleTo(body));
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        const QList<Json> sent = bodiesTo("reports/run");
        QCOMPARE(sent.size(), 1);
        // Filter values are sent as text: the date as typed, and the untouched checkbox as "false"
        // rather than left out. The campus is 4, the first of the user's, because none is
        // selected.
        QCOMPARE(sent.first(), (Json{{"key", "FeeReports/Daily Collection"},
                                     {"filters", Json{{"fromDate", "01/12/2025"}, {"onlyCash", "false"}}},
                                     {"campusId", 4}}));
        QCOMPARE(body->gridTable()->titleLine()->text(), QString("Daily Collection - 51 rows"));
        QCOMPARE(body->gridTable()->pageLine()->text(), QString("Page 1 of 2"));
        // Read out: how many rows the search found, in the record lists' words.
        QTRY_COMPARE(snacks, QStringList{"51 records found."});
        QVERIFY(body->pdfButton()->isVisibleTo(body));
        QVERIFY(body->excelButton()->isVisibleTo(body));
        // A grid is offered as PDF and Excel, not as Word.
        QVERIFY(!body->wordButton()->isVisibleTo(body));
        // Running a grid uses "reports/run" alone; the export address is asked only when a file is
        // wanted.
        QVERIFY(server->requestsTo("POST", "/api/admin/reports/export").isEmpty());
    }

    void aMissingCriterionSendsNothingAndKeepsTheOutput()
    {
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(3)));
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        fillFrom(body, "");
        body->searchButton()->click();
        // The message takes the filter's label without its colon: "From:" becomes "From". It is
        // there right after the click, so no wait is needed.
        QCOMPARE(body->criteria()->field("fromDate")->errorText(), std::optional<QString>("From is required."));
        // Still the one request of the first search. The check comes before the old output is
        // cleared, so the grid and its buttons stay as they were.
        QCOMPARE(server->requestsTo("POST", "/api/admin/reports/run").size(), 1);
        QVERIFY(body->gridTable());
        QVERIFY(body->pdfButton()->isVisibleTo(body));
    }

    void aFailedSearchClearsTheOutputAndShowsWhy()
    {
        // Queued answers are used up one per request, in order: the first search succeeds and the
        // second is refused.
        server->enqueueAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(3)));
        server->enqueueAdmin("POST", "reports/run",
                             FakeReply::json(422, Json{{"error", "Check the dates."},
                                                       {"errors", Json{{"fromDate", Json::array({"Too early."})}}}}));
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        QTRY_COMPARE(snacks, QStringList{"3 records found."});
        // Emptied so that the message after "Try again" can be compared by itself.
        snacks.clear();
        body->searchButton()->click();
        QTRY_VERIFY(body->errorLine()->isVisible());
        // The general message goes to the error line and the one under "fromDate" to that field,
        // both from the same answer.
        QCOMPARE(body->errorLine()->text(), QString("Check the dates."));
        QCOMPARE(body->criteria()->field("fromDate")->errorText(), std::optional<QString>("Too early."));
        // Unlike a missing criterion, which sends nothing, a refused search has already cleared
        // the grid, and the export buttons go with it.
        QVERIFY(!body->gridTable());
        QVERIFY(!body->pdfButton()->isVisibleTo(body));
        QVERIFY(!body->isBusy());

        // "Try again" runs the report again with the criteria as they are.
        server->enqueueAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        QPushButton* retry = body->loadSign()->errorBox()->retryButton();
        QVERIFY(retry->isVisible());
        retry->click();
        QTRY_VERIFY(body->gridTable());
        QVERIFY(!body->errorLine()->isVisible());
        QTRY_COMPARE(snacks, QStringList{"2 records found."});
        // Two searches and one retry: the retry sent exactly one request.
        QCOMPARE(server->requestsTo("POST", "/api/admin/reports/run").size(), 3);
    }

    // A search on its way shows the loading sign in the output's place, never the output of
    // the criteria before.
    void aSlowSearchShowsTheLoadingSign()
    {
        server->enqueueAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(3)));
        // Keeps the second search under way for as long as the test looks at the page.
        server->enqueueAdmin("POST", "reports/run", FakeReply::neverAnswer());
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        body->searchButton()->click();
        // Waits until the server has the second request, so the checks below see a search that is
        // truly on its way.
        QTRY_COMPARE(server->requestsTo("POST", "/api/admin/reports/run").size(), 2);
        QCOMPARE(body->loadSign()->state(), LoadSign::State::Loading);
        QVERIFY(body->loadSign()->bar()->isVisible());
        QVERIFY(!body->gridTable());
        QVERIFY(!body->pdfButton()->isVisibleTo(body));
    }

    void documentSearchShowsThePdfWithTheChosenDesign()
    {
        const QByteArray pdf = screenPdf();
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, pdf, "application/pdf"));
        ReportBody* body = openBody("FeeReports/FeeSlip", Json::array(), std::optional<qint64>(9));
        // The templates come with a request of their own, so the box may appear later than the
        // page.
        QTRY_VERIFY(body->designBox()->isVisibleTo(body));
        QCOMPARE(body->templatePath(), std::optional<QString>("/R/Slip.rdlc"));
        body->designBox()->setCurrentIndex(1);
        // Changing the index in code does not emit activated(), which QComboBox sends only when a
        // user picks an entry, so the test sends it itself.
        emit body->designBox()->activated(1);
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->pdfView());
        // The selected campus 9 is sent although the user's own list is empty, and the template is
        // the second one, as picked above.
        QCOMPARE(bodiesTo("reports/export").first(), (Json{{"key", "FeeReports/FeeSlip"},
                                                          {"filters", Json{{"fromDate", "01/12/2025"}}},
                                                          {"campusId", 9},
                                                          {"format", "pdf"},
                                                          {"template", "/R/Bank.rdlc"}}));
        QCOMPARE(body->pdfView()->fileName(), QString("Fee_Slip.pdf"));
        // Loading the document goes on after the view has appeared; the page count means something
        // only once it is ready.
        QTRY_COMPARE(body->pdfView()->document()->status(), QPdfDocument::Status::Ready);
        QCOMPARE(body->pdfView()->document()->pageCount(), 1);
        // For this kind the search already shows the PDF, so only the other two formats are
        // offered as files.
        QVERIFY(body->excelButton()->isVisibleTo(body));
        QVERIFY(body->wordButton()->isVisibleTo(body));
        QVERIFY(!body->pdfButton()->isVisibleTo(body));
    }

    void anotherKindShowsItsPdfWithoutFileButtons()
    {
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, screenPdf(), "application/pdf"));
        ReportBody* body = openBody("FeeReports/Card", Json::array());
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->pdfView());
        // The fallback -1 tells a campus sent as 0 from one that was not sent.
        QCOMPARE(bodiesTo("reports/export").first().value("campusId", -1), 0);  // no campus at all
        // This report has no templates, so the key is left out rather than sent empty.
        QVERIFY(!bodiesTo("reports/export").first().contains("template"));
        QVERIFY(!body->excelButton()->isVisibleTo(body));
        QVERIFY(!body->wordButton()->isVisibleTo(body));
    }

    void aRefusedDocumentShowsTheFirstMessageOfAField_data()
    {
        QTest::addColumn<Json>("messages");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a list of two") << Json::array({"From is too early.", "Pick a later day."})
                                       << "From is too early.";
        // The first message is taken from the list as a whole; cutting a joined text at its first
        // comma would leave only "Too early".
        QTest::newRow("a comma in the first") << Json::array({"Too early, pick a later day.", "Or none."})
                                              << "Too early, pick a later day.";
        // The server may also give a bare string in place of a list, and it is then shown as it
        // is.
        QTest::newRow("one message, no list") << Json("From is required") << "From is required";
    }
    void aRefusedDocumentShowsTheFirstMessageOfAField()
    {
        QFETCH(Json, messages);
        QFETCH(QString, shown);
        // The answer has no general "error" text; the error line must appear all the same.
        server->onAdmin("POST", "reports/export", FakeReply::json(422, Json{{"errors", Json{{"fromDate", messages}}}}));
        ReportBody* body = openBody("FeeReports/FeeSlip");
        fillFrom(body, "01/01/1999");
        body->searchButton()->click();
        QTRY_VERIFY(body->errorLine()->isVisible());
        QCOMPARE(body->criteria()->field("fromDate")->errorText(), std::optional<QString>(shown));
    }

    // ---- Exports ----------------------------------------------------------------------------

    void exportsSaveFilesUnderTheStem_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("Excel") << "Excel" << "xlsx" << "Fee_Slip.xlsx";
        QTest::newRow("Word") << "Word" << "docx" << "Fee_Slip.docx";
    }
    void exportsSaveFilesUnderTheStem()
    {
        QFETCH(QString, button);
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        // The search and the export use the same address, so the answer depends on the format
        // asked for: a real PDF for the search, and a zip holding the format's name for the rest.
        // That makes the saved bytes of xlsx and docx differ.
        server->onAdmin("POST", "reports/export", [](const RecordedRequest& request) {
            const std::string format = request.json().value("format", std::string());
            return format == "pdf" ? FakeReply::bytes(200, screenPdf(), "application/pdf")
                                   : FakeReply::bytes(200, storedZip("file", QByteArray::fromStdString(format)),
                                                      "application/octet-stream");
        });
        files->answerSave("/home/office/" + fileName);
        ReportBody* body = openBody("FeeReports/FeeSlip");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->pdfView());
        // The export takes the values as they are now, unchecked.
        fillFrom(body, "");
        (button == "Excel" ? body->excelButton() : body->wordButton())->click();
        QTRY_COMPARE(files->written.size(), 1);
        QCOMPARE(files->written.first().suggestedName, fileName);
        QCOMPARE(files->written.first().bytes, storedZip("file", format.toUtf8()));
        // The last request, because the first one is the PDF of the search.
        const Json sent = bodiesTo("reports/export").last();
        QCOMPARE(QString::fromStdString(sent.value("format", std::string())), format);
        QCOMPARE(QString::fromStdString(sent.value("template", std::string())), QString("/R/Slip.rdlc"));
        // The emptied date is sent as an empty string, where a search would have stopped at the
        // required check.
        QCOMPARE(sent["filters"]["fromDate"], Json(""));
        QTRY_VERIFY(!body->isBusy());
        QCOMPARE(snacks, QStringList({"Saved to /home/office/" + fileName}));
        QVERIFY(body->pdfView());  // the output stays
    }

    // An export skips the required checks, but a number that is not one is never sent.
    void anExportRefusesANumberThatIsNotOne()
    {
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, screenPdf(), "application/pdf"));
        ReportBody* body = openBody("Misc/Fines");
        // The filter is optional but must be a number when filled: "15" is sent, while "15 min"
        // below is refused on the field.
        body->criteria()->setValue("minutes", "15");
        body->searchButton()->click();
        QTRY_VERIFY(body->pdfView());
        QTRY_VERIFY(!body->isBusy());
        body->criteria()->setValue("minutes", "15 min");
        body->excelButton()->click();
        QTRY_COMPARE(body->criteria()->field("minutes")->errorText(), std::optional<QString>("Enter a number"));
        // Only the search's own request; the export stopped before sending anything.
        QCOMPARE(bodiesTo("reports/export").size(), 1);
        QVERIFY(files->saves.isEmpty());
        QVERIFY(body->pdfView());  // the output stays
    }

    void aCancelledOrFailedSaveSaysSo_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("cancelled") << true << QStringList();
        QTest::newRow("write fails") << false << QStringList({"error: Could not save the file."});
    }
    void aCancelledOrFailedSaveSaysSo()
    {
        QFETCH(bool, cancel);
        QFETCH(QStringList, shown);
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, storedZip("sheet", "rows"), "application/octet-stream"));
        if (cancel) {
            files->cancelSave();
        } else {
            // The path is chosen and the write then fails, so both rows ask for a save but only
            // this one has something to say.
            files->answerSave("/read-only/x.xlsx");
            files->saveFailure = QStringLiteral("read-only");
        }
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        QTRY_COMPARE(snacks, QStringList{"2 records found."});
        snacks.clear();
        body->excelButton()->click();
        QTRY_COMPARE(files->saves.size(), 1);
        // Made from the catalogue's title: the blank with the opening bracket becomes one "_", the
        // closing bracket another, and then the ending is added.
        QCOMPARE(files->saves.first().suggestedName, QString("Fee_Collection_Daily_.xlsx"));
        // The save ends some time after the dialog was asked for, so the count of written files is
        // checked only when the page is free again.
        QTRY_VERIFY(!body->isBusy());
        QCOMPARE(files->written.size(), 0);
        QTRY_COMPARE(snacks, shown);
    }

    void aFailedExportShowsASnackAndKeepsThePage()
    {
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        // A failed export is told in a passing message only. The grid is still right for its
        // criteria, so it stays and the error line stays hidden, unlike after a failed search.
        server->onAdmin("POST", "reports/export", FakeReply::json(500, Json{{"error", "Renderer is down."}}));
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        QTRY_COMPARE(snacks, QStringList{"2 records found."});
        snacks.clear();
        body->excelButton()->click();
        QTRY_COMPARE(snacks, QStringList({"error: Renderer is down."}));
        QTRY_VERIFY(!body->isBusy());
        QVERIFY(body->gridTable());
        QVERIFY(!body->errorLine()->isVisible());
        QVERIFY(files->saves.isEmpty());
    }

    // Bytes that are not a whole file of the asked format are a failure: never shown as the
    // report, never offered for saving or printing.
    void anUnreadableDocumentIsAFailure_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<FakeReply>("reply");
        const QByteArray pdf = screenPdf();
        const QByteArray sheet = storedZip("sheet", "rows");
        // An answer can have status 200 and still be no document, for example a sign-in page, so
        // the bytes themselves must be checked.
        const FakeReply page = FakeReply::text(200, "<html><body>Sign in</body></html>", "text/html");
        QTest::newRow("pdf, a page") << "pdf" << page;
        QTest::newRow("pdf, nothing") << "pdf" << FakeReply::empty(200);
        // The first half still begins as a PDF does but has lost its ending, so looking at the
        // start alone would let it through.
        QTest::newRow("pdf, cut short") << "pdf" << FakeReply::bytes(200, pdf.left(pdf.size() / 2), "application/pdf");
        QTest::newRow("xlsx, a page") << "xlsx" << page;
        QTest::newRow("xlsx, nothing") << "xlsx" << FakeReply::empty(200);
        // A zip closes with a record of at least 22 bytes, so losing 10 leaves the file incomplete
        // although its beginning is intact.
        QTest::newRow("xlsx, cut short") << "xlsx" << FakeReply::bytes(200, sheet.left(sheet.size() - 10), "application/zip");
        // A whole and readable file, but not of the format that was asked for.
        QTest::newRow("docx, a PDF") << "docx" << FakeReply::bytes(200, pdf, "application/pdf");
    }
    void anUnreadableDocumentIsAFailure()
    {
        QFETCH(QString, format);
        QFETCH(FakeReply, reply);
        const QString unexpected = "The school server sent an unexpected answer.";
        server->onAdmin("POST", "reports/export", reply);
        // A path is ready in case a dialog is opened, so a bad file that got as far as saving
        // would show up in the lists checked at the end.
        files->answerSave("/home/office/x");
        ReportBody* body = openBody("FeeReports/FeeSlip");
        fillFrom(body, "01/12/2025");
        if (format == "pdf") {
            body->searchButton()->click();
            QTRY_VERIFY(body->errorLine()->isVisible());
            QCOMPARE(body->errorLine()->text(), unexpected);
            QVERIFY(!body->pdfView());
        } else {
            (format == "xlsx" ? body->excelButton() : body->wordButton())->click();
            QTRY_COMPARE(snacks, QStringList({"error: " + unexpected}));
        }
        QTRY_VERIFY(!body->isBusy());
        QVERIFY(files->saves.isEmpty());
        QVERIFY(files->written.isEmpty());
        QVERIFY(printer->printed.isEmpty());
    }

    // A document the school sent whole, that cannot be read within: the page says so where it
    // would stand, and offers neither print nor copy of it. In the report's output and on the
    // PDF page of an export alike.
    void aDocumentThatCannotBeReadIsSaid_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<bool>("exported");
        // Each document is tried in both places that show a PDF: the output of a search, and the
        // page that opens from the grid's PDF button.
        for (const bool exported : {false, true}) {
            const char* where = exported ? "exported" : "searched";
            QTest::addRow("damaged inside, %s", where) << damagedPdf() << exported;
            QTest::addRow("no pages, %s", where) << pagelessPdf() << exported;
        }
    }
    void aDocumentThatCannotBeReadIsSaid()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(bool, exported);
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, pdf, "application/pdf"));
        // The grid report has a PDF export to open; the other report shows its PDF straight from
        // the search.
        ReportBody* body = openBody(exported ? "FeeReports/Daily Collection" : "FeeReports/Card");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        ReportPdfView* view = nullptr;
        QWidget* page = body;
        if (exported) {
            QTRY_VERIFY(body->gridTable());
            body->pdfButton()->click();
            ReportPdfPage* pdfPage = nullptr;
            // The page is created only when the answer has come, so the search for it is repeated
            // and assigned inside the condition until it is found and visible.
            QTRY_VERIFY((pdfPage = body->findChild<ReportPdfPage*>()) && pdfPage->isVisible());
            view = pdfPage->pdfView();
            page = pdfPage;
        } else {
            QTRY_VERIFY((view = body->pdfView()));
        }
        // The bytes pass as a whole file and fail only on loading, so the note may come after the
        // view itself.
        QTRY_VERIFY(view->unreadableNote()->isVisible());
        QCOMPARE(view->unreadableNote()->titleLabel()->text(), QString("The school's document could not be read."));
        QVERIFY(shownTexts(page).contains("The school's document could not be read."));
        // The empty view and both buttons are hidden, leaving the note alone.
        QVERIFY(!view->view()->isVisible());
        QVERIFY(!view->printButton()->isVisible());
        QVERIFY(!view->saveButton()->isVisible());
        QVERIFY(printer->printed.isEmpty());
        QVERIFY(files->saves.isEmpty());
        if (exported) {
            // The export ends only when its page is closed, so the test goes back and waits for
            // that before the page is destroyed.
            qobject_cast<ReportPdfPage*>(page)->backButton()->click();
            QTRY_VERIFY(!body->isBusy());
        }
    }

    // The report's title from the school is the PDF page's title as written, on screen and for
    // a screen reader.
    void thePdfPageTitleReadsAsWritten_data()
    {
        QTest::addColumn<QString>("title");
        for (const auto& [row, title] : testing::markedTitles())
            QTest::newRow(row) << title;
    }
    void thePdfPageTitleReadsAsWritten()
    {
        QFETCH(QString, title);
        Json catalogue = screenCatalogue();
        // Changes the first report in the catalogue, and its key is read from the same place
        // below, so the opened report is the one with the new title.
        catalogue["groups"][0]["reports"][0]["title"] = title.toStdString();
        // Replaces the answer set in init(), and must come before the page is opened and loads it.
        server->onAdmin("GET", "reports/catalog", FakeReply::json(200, catalogue));
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, screenPdf(), "application/pdf"));
        ReportBody* body = openBody(QString::fromStdString(catalogue["groups"][0]["reports"][0]["key"].get<std::string>()));
        QCOMPARE(body->report().title, title);
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        body->pdfButton()->click();
        ReportPdfPage* page = nullptr;
        QTRY_VERIFY((page = body->findChild<ReportPdfPage*>()) && page->isVisible());
        // Three separate readings: the text the label was given, what is seen and what a screen
        // reader is told. A QLabel may take text that looks like markup as rich text, so the first
        // check alone would not show how the title is drawn.
        QCOMPARE(page->titleLabel()->text(), title);
        QCOMPARE(testing::titleOnScreen(page), title);
        QCOMPARE(testing::titleHeard(page), title);
        page->backButton()->click();
        QTRY_VERIFY(!body->isBusy());
    }

    void thePdfPageKeepsTheButtonsDisabledAndPrints()
    {
        const QByteArray pdf = screenPdf();
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, pdf, "application/pdf"));
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        QTRY_COMPARE(snacks, QStringList{"2 records found."});
        snacks.clear();
        body->pdfButton()->click();
        ReportPdfPage* page = nullptr;
        QTRY_VERIFY((page = body->findChild<ReportPdfPage*>()) && page->isVisible());
        QCOMPARE(page->titleLabel()->text(), QString("Fee Collection (Daily)"));
        QCOMPARE(page->pdfView()->fileName(), QString("Fee_Collection_Daily_.pdf"));
        // The export lasts as long as its page is open, so the report below stays busy and no
        // second search or export can start.
        QVERIFY(body->isBusy());
        QVERIFY(!body->searchButton()->isEnabled());
        QVERIFY(!body->pdfButton()->isEnabled());
        QVERIFY(!body->excelButton()->isEnabled());

        QVERIFY(page->pdfView()->printButton()->isVisibleTo(page));
        page->pdfView()->printButton()->click();
        QCOMPARE(printer->printed.size(), 1);
        // The printer gets the very bytes the server sent, and so does the saved copy below;
        // nothing is rendered again.
        QCOMPARE(printer->printed.first().bytes, pdf);
        QCOMPARE(printer->printed.first().name, QString("Fee_Collection_Daily_.pdf"));

        files->answerSave("/home/office/copy.pdf");
        page->pdfView()->saveButton()->click();
        // Saving a copy goes through the same file dialogs as an export and suggests the same name
        // as the print job.
        QTRY_COMPARE(files->written.size(), 1);
        QCOMPARE(files->written.first().bytes, pdf);
        QCOMPARE(files->written.first().suggestedName, QString("Fee_Collection_Daily_.pdf"));

        page->backButton()->click();
        // Going back ends the export, and only then are the buttons of the report enabled again.
        QTRY_VERIFY(!body->isBusy());
        QVERIFY(body->searchButton()->isEnabled());
        QVERIFY(body->pdfButton()->isEnabled());
    }

    // What the print system refused is said on the page, with its reason; a cancelled dialog
    // and a finished print say nothing.
    void aRefusedPrintSaysWhyACancelledOneNothing_data()
    {
        QTest::addColumn<PrintOutcome>("outcome");
        QTest::addColumn<QStringList>("shown");
        const QString refused = QString::fromUtf8("The document was not printed: Destination \"Office\" is not accepting jobs.");
        QTest::newRow("refused") << PrintOutcome::failure(refused) << QStringList{"error: " + refused};
        QTest::newRow("cancelled") << PrintOutcome::cancelled() << QStringList{};
        QTest::newRow("printed") << PrintOutcome::printed() << QStringList{};
    }
    void aRefusedPrintSaysWhyACancelledOneNothing()
    {
        QFETCH(PrintOutcome, outcome);
        QFETCH(QStringList, shown);
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, screenPdf(), "application/pdf"));
        ReportBody* body = openBody("FeeReports/Daily Collection");
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        QTRY_COMPARE(snacks, QStringList{"2 records found."});
        snacks.clear();
        body->pdfButton()->click();
        ReportPdfPage* page = nullptr;
        QTRY_VERIFY((page = body->findChild<ReportPdfPage*>()) && page->isVisible());
        // The message stands on the document's page, over the report.
        QStringList onPage;
        // A second recorder for the PDF page. The one on the host goes on writing to `snacks`,
        // which must stay empty, so a message shown on the wrong page would be noticed.
        zorvane::testing::recordMessages(page, onPage);
        // Set before the click, as the print is answered during it.
        printer->answer = outcome;
        page->pdfView()->printButton()->click();
        QCOMPARE(printer->printed.size(), 1);
        QTRY_COMPARE(onPage, shown);
        QVERIFY(snacks.isEmpty());
        page->backButton()->click();
        QTRY_VERIFY(!body->isBusy());
    }

    void withoutAPrintServiceNoPrintIsOffered()
    {
        // Set before the view is built, which is when the print button is expected to be left out.
        printer->available = false;
        ReportPdfView view(screenPdf(), "x.pdf");
        // This view is never shown, so isVisible() would be false for both buttons; isHidden()
        // tells the one that was hidden on purpose.
        QVERIFY(view.printButton()->isHidden());
        QVERIFY(!view.saveButton()->isHidden());
        QCOMPARE(view.saveButton()->text(), QString("Save a copy…"));
    }

    // ---- The campus -------------------------------------------------------------------------

    void requestsCarryTheCampus_data()
    {
        QTest::addColumn<Json>("campusIds");
        QTest::addColumn<std::optional<qint64>>("selected");
        QTest::addColumn<int>("campusId");
        // A selected campus wins over the user's own list, even when it is not in it.
        QTest::newRow("the selected one") << Json::array({4, 7}) << std::optional<qint64>(9) << 9;
        QTest::newRow("all: the user's first") << Json::array({4, 7}) << std::optional<qint64>() << 4;
        // With nothing selected and no campus of the user's, 0 is sent and the request still goes
        // out.
        QTest::newRow("none at all") << Json::array() << std::optional<qint64>() << 0;
    }
    void requestsCarryTheCampus()
    {
        QFETCH(Json, campusIds);
        QFETCH(std::optional<qint64>, selected);
        QFETCH(int, campusId);
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(1)));
        ReportBody* body = openBody("FeeReports/Daily Collection", campusIds, selected);
        fillFrom(body, "01/12/2025");
        body->searchButton()->click();
        // Waits for the request rather than the grid, because only what was sent matters here.
        QTRY_COMPARE(bodiesTo("reports/run").size(), 1);
        QCOMPARE(bodiesTo("reports/run").first().value("campusId", -1), campusId);
    }

    void aCampusChangeKeepsCriteriaAndOutput()
    {
        server->onAdmin("POST", "reports/run", FakeReply::json(200, screenGrid(2)));
        server->onAdmin("POST", "reports/export", FakeReply::bytes(200, storedZip("sheet", "rows"), "application/octet-stream"));
        ReportBody* body = openBody("FeeReports/Daily Collection", Json::array({4}), std::optional<qint64>(4));
        fillFrom(body, "02/12/2025");
        body->searchButton()->click();
        QTRY_VERIFY(body->gridTable());
        // Changed while the grid of campus 4 is on the page. The page takes over the new campus at
        // once, but it neither clears the output nor searches again.
        context->selectCampus(6);
        QCOMPARE(body->campusId(), qint64(6));
        QVERIFY(body->gridTable());
        QCOMPARE(body->values().value("fromDate"), std::optional<QString>("02/12/2025"));
        // Only the request is of interest, so the dialog is cancelled and no file is written.
        files->cancelSave();
        body->excelButton()->click();
        QTRY_COMPARE(bodiesTo("reports/export").size(), 1);
        // The export carries the campus of the moment, 6, not the 4 that the grid on the page was
        // run with.
        QCOMPARE(bodiesTo("reports/export").first().value("campusId", -1), 6);
    }

    // ---- File names -------------------------------------------------------------------------

    void fileStems_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        // A run of characters other than ASCII letters and digits becomes a single "_": the blank
        // and "(" together give one. The ")" at the end gives another, which is not trimmed.
        QTest::newRow("brackets") << "Fee Collection (Daily)" << "Fee_Collection_Daily_";
        QTest::newRow("colon and blank") << "Attendance Register: Class 5" << "Attendance_Register_Class_5";
        // The first accented letter stands alone and gives one "_"; the second is followed by a
        // blank, and the two share one.
        QTest::newRow("letters outside ASCII") << "Résumé Liste" << "R_sum_Liste";
        QTest::newRow("plain") << "Staff2024" << "Staff2024";
    }
    void fileStems()
    {
        QFETCH(QString, title);
        QFETCH(QString, stem);
        QCOMPARE(reportFileStem(title), stem);
    }
};

// Supplies main() with an application object and runs the private slots, each "_data" slot before
// its test. The moc file again has to follow the class.
QTEST_MAIN(ReportScreenTest)
#include "tst_report_screen.moc"
