// The demo school as a newcomer meets it: signed in through the screens, every entry of its
// menu opens a page that shows what the demo holds, never an error, "No such report group."
// or an empty page, and every report of its report groups runs to a table or a document.
#include "core/session/secure_store.h"
#include "core/session/tenant.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_app.h"
#include "features/admin/admin_context.h"
#include "features/admin/admin_menu.h"
#include "features/admin/admin_shell.h"
#include "features/admin/reports/report_results.h"
#include "features/admin/reports/report_screen.h"
#include "features/admin/reports/reports_screen.h"
#include "features/admin/route_table.h"
#include "features/admin/router.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/tile_list.h"
#include "shared/auth/auth_gate.h"
#include "shared/auth/connect_screen.h"
#include "shared/auth/login_screen.h"
#include "support/demo_session.h"
#include "support/test_theme.h"
#include "support/under_way.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProgressBar>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace zorvane;
using namespace zorvane::fake;

namespace {

// Texts that stand for a page that failed or does not exist.
const QStringList kFailureTexts{
    "No such report group.",         "That page does not exist.",           "This page is not built yet.",
    "You do not have access to this page.", "This report is not available to your login.",
};

// Measured against the top-level window rather than the screen, so a widget under a hidden parent
// counts as hidden, while the window's own state plays no part.
bool shownIn(const QWidget* widget, const QWidget* within) { return widget->isVisibleTo(within->window()); }

// Starts at the widget itself, so the header counts as inside too; a null widget gives false.
bool insideHeader(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const PageHeader*>(w))
            return true;
    }
    return false;
}

// What on the screen says something went wrong, or that it shows nothing.
QStringList problemsOn(const QWidget* screen)
{
    // Each entry is one complaint, and an empty list means the page is fine. A missing or hidden
    // screen ends here, since its children could say nothing useful.
    QStringList problems;
    if (!screen || !screen->isVisible())
        return {"no screen is shown"};
    int content = 0;
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!shownIn(widget, screen))
            continue;
        if (const auto* box = qobject_cast<const ErrorBox*>(widget))
            problems << "error box: " + box->messageLabel()->text();
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (label && !label->text().isEmpty()) {
            // Compares the whole text, so a longer sentence that merely contains one of these is
            // not caught. Any other label counts as an error only through its "textColor"
            // property; a label without that property reads as an empty string and passes.
            if (kFailureTexts.contains(label->text()))
                problems << label->text();
            else if (label->property("textColor").toString() == QLatin1String("error"))
                problems << "error text: " + label->text();
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            // The set is new for each drop-down, so two lists may share an entry. Every repeat is
            // reported: a list of "A", "B", "A" gives one problem, "A", "A", "A" gives two.
            QSet<QString> items;
            for (int i = 0; i < combo->count(); ++i) {
                const QString text = combo->itemText(i);
                if (items.contains(text))
                    problems << QStringLiteral("the list \"%1\" holds \"%2\" twice").arg(combo->accessibleName(), text);
                items.insert(text);
            }
        }
        // The skip comes after the checks above, so an error inside the header is still reported,
        // while its title and buttons cannot make an otherwise bare page look filled.
        if (insideHeader(widget))
            continue;
        // A label counts only with text, but an item view counts even without rows. An error text
        // is content as well, so such a page is reported for its error and not also as showing
        // nothing.
        if ((label && !label->text().isEmpty()) || qobject_cast<const QAbstractButton*>(widget)
            || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
            || qobject_cast<const QAbstractItemView*>(widget))
            ++content;
    }
    if (content == 0)
        problems << "the page shows nothing";
    return problems;
}

}  // namespace

// Every test function gets its own server, demo data and signed-in app from init(). The tests then
// go through visit(), which opens a location, waits in settle() and gathers what problemsOn(), the
// error snacks and the server have to say.
class DemoSchoolWalkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Built on a reference to the server, hence declared after it and released before it.
    std::unique_ptr<demo::DemoSchool> school;
    std::unique_ptr<AdminApp> root;
    // Filled by the connection made in signIn(); emptied before each page and each report run, so
    // a message is charged to the step that caused it.
    QStringList errorSnacks;

    // Null until the gate shows the admin shell, that is, before sign-in is through.
    AdminShell* shell() const { return root->gate() ? qobject_cast<AdminShell*>(root->gate()->current()) : nullptr; }
    // Looked up anew on each call because navigation replaces the screen; settle() takes null as
    // not ready yet.
    QWidget* screen() const
    {
        auto* navigator = root->findChild<PageNavigator*>();
        return navigator ? navigator->currentScreen() : nullptr;
    }

    void signIn()
    {
        root = std::make_unique<AdminApp>(std::make_shared<MemoryStore>());
        root->resize(1440, 900);
        // The window has to be shown, as problemsOn() rejects a screen that is not visible.
        root->show();
        QVERIFY(zorvane::testing::signInThroughScreens(*root));
        // Connected only after sign-in, so messages from the sign-in screens are not collected.
        // The host belongs to this app, so each new app needs its own connection.
        connect(SnackHost::of(root.get()), &SnackHost::shown, this, [this](const QString& message, bool error) {
            if (error)
                errorSnacks << message;
        });
    }

    // Waits until the page has stopped loading and asked for nothing more over two looks in a
    // row (what a reply builds is shown in the turn after it); false when it is still loading
    // after a while.
    bool settle()
    {
        // No request count equals -1, so the first look can never be a quiet one.
        qsizetype seen = -1;
        int quiet = 0;
        return QTest::qWaitFor(
            [&] {
                const qsizetype now = server->requestCount();
                // Any failed condition starts the count again. Request counts of 5, 5, 6, 6, 6 on
                // an idle screen give 0, 1, 0, 1, 2, so the wait ends at the fifth look.
                quiet = now == seen && zorvane::testing::nothingUnderWay(*server) && screen() && !zorvane::testing::demoScreenBusy(screen()) ? quiet + 1 : 0;
                seen = now;
                return quiet >= 2;
            },
            10000);
    }

    // Opens a location as the menu does and answers what is wrong with the page it shows.
    QStringList visit(const QString& location)
    {
        // Both records are emptied before going there, so what is read below belongs to this page
        // alone.
        errorSnacks.clear();
        server->clearRequests();
        root->router()->go(location);
        QStringList problems = settle() ? problemsOn(screen()) : QStringList{"still loading after ten seconds"};
        for (const QString& message : errorSnacks)
            problems << "error message: " + message;
        // A request the demo does not answer is a problem even if the page hides it well.
        for (const RecordedRequest& request : server->unscriptedRequests())
            problems << "the demo has no answer for " + QString::fromLatin1(request.method + ' ' + request.target);
        return problems;
    }

    // Works only once signIn() has brought up the shell, as the entries come from the signed-in
    // user's own menu, resolved against the pages the app has.
    QList<MenuEntry> menu() const { return resolveMenu(shell()->context()->me()->menu, pagePaths(adminPages())); }

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void init()
    {
        // The order matters: the school needs the server, and the directory base must point to
        // this test's server before the app looks up its school while signing in.
        server = std::make_unique<FakeServer>();
        school = std::make_unique<demo::DemoSchool>(*server);
        TenantResolver::setDirectoryBase(server->baseUrl().toString());
        signIn();
    }
    void cleanup()
    {
        // The app goes first so that it sends nothing more; the server goes last because the
        // school and finishCalls() still need it.
        root.reset();
        school.reset();
        zorvane::testing::finishCalls(server.get());
        server.reset();
    }

    void everyMenuEntryShowsItsPage()
    {
        const QList<QString> paths = leafPaths(menu());
        // Keeps the test from passing on an empty or badly shortened menu, where the loop below
        // would find nothing wrong.
        QVERIFY(paths.size() > 100);
        // Collected rather than checked one by one, so a single run names every failing entry.
        QStringList failures;
        for (const QString& path : paths) {
            const QStringList problems = visit(path);
            if (!problems.isEmpty())
                failures << path + ": " + problems.join("; ");
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
    }

    // The menu names the report groups as the school's server does, and each holds reports.
    void everyReportGroupOfTheMenuRunsItsReports()
    {
        QStringList groups;
        for (const QString& path : leafPaths(menu())) {
            if (path.startsWith("/reports/group/"))
                groups << path;
        }
        // Compares the order as well as the names.
        QCOMPARE(groups, QStringList({"/reports/group/adminreports", "/reports/group/studentreports",
                                      "/reports/group/feereports", "/reports/group/examreports",
                                      "/reports/group/attendancereports", "/reports/group/payrollreports",
                                      "/reports/group/accountsreport", "/reports/group/hostelreports"}));
        QStringList failures;
        int grids = 0;
        int documents = 0;
        for (const QString& group : groups) {
            QVERIFY2(visit(group).isEmpty(), qPrintable(group));
            auto* page = qobject_cast<ReportCatalogPage*>(screen());
            QVERIFY(page);
            const int tiles = page->tiles() ? page->tiles()->count() : 0;
            QVERIFY2(tiles > 0, qPrintable(group));
            for (int i = 0; i < tiles; ++i) {
                // The first tile uses the page just opened. Activating a tile leads away to the
                // report, so for each later one the group is opened again and the page fetched
                // anew; the old pointer may be dead.
                if (i > 0) {
                    visit(group);
                    page = qobject_cast<ReportCatalogPage*>(screen());
                }
                TileList* list = page->tiles();
                // Read before the tile is activated, because the list may be gone with its page
                // afterwards.
                const QString title = list->tile(i).title;
                list->activate(i);
                QVERIFY2(settle(), qPrintable(title));
                auto* report = qobject_cast<ReportScreen*>(screen());
                QVERIFY2(report, qPrintable(title));
                ReportBody* body = report->body();
                QVERIFY2(body, qPrintable(title + ": " + problemsOn(report).join("; ")));
                if (!body->searchButton()) {
                    // A report without output in the web app either: its note, no criteria.
                    QVERIFY2(problemsOn(report).isEmpty(), qPrintable(title + ": " + problemsOn(report).join("; ")));
                    continue;
                }
                // Emptied again so that only what running the report causes is judged, not what
                // opening it did.
                errorSnacks.clear();
                server->clearRequests();
                body->searchButton()->click();
                QStringList problems = settle() ? problemsOn(report) + errorSnacks
                                                : QStringList{"still running after ten seconds"};
                for (const RecordedRequest& request : server->unscriptedRequests())
                    problems << "no answer for " + QString::fromLatin1(request.method + ' ' + request.target);
                // Having a table or a document view is not enough; it must be the one on show.
                if (body->gridTable() && shownIn(body->gridTable(), report)) {
                    ++grids;
                    if (shownIn(body->gridTable()->emptyLine(), report))
                        problems << "the table has no rows";
                } else if (body->pdfView() && shownIn(body->pdfView(), report)) {
                    ++documents;
                    QPdfDocument* document = body->pdfView()->document();
                    // A document may still be loading when the screen is quiet, so its pages get a
                    // wait of their own.
                    if (!QTest::qWaitFor([document] { return document->pageCount() > 0; }, 30000))
                        problems << "the document has no page";
                } else {
                    problems << "neither a table nor a document";
                }
                if (!problems.isEmpty())
                    failures << group + " " + title + ": " + problems.join("; ");
            }
        }
        QVERIFY2(failures.isEmpty(), qPrintable("\n" + failures.join('\n')));
        // Both kinds must have turned up at least once, otherwise one of the branches above went
        // unchecked.
        QVERIFY(grids > 0);
        QVERIFY(documents > 0);
    }
};

QTEST_MAIN(DemoSchoolWalkTest)
#include "tst_demo_school_walk.moc"
