// The router as the shell meets it: locations and their queries, matching, go/push/pop, the
// error page for unknown locations, and the navigator that makes, keeps and closes screens.
#include "core/http/api_client.h"
#include "core/session/secure_store.h"
#include "features/admin/admin_context.h"
#include "features/admin/page_builders.h"
#include "features/admin/router.h"
#include "features/admin/employees/employee_details_screen.h"
#include "features/admin/reports/reports_screen.h"
#include "features/admin/students/parents_screen.h"
#include "features/admin/students/student_form_screen.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <array>
#include <memory>

using namespace zorvane;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// The routes whose screens read the location: a location, another spelling of the same values
// and a location with another value.
QList<std::array<QString, 3>> valueRoutes()
{
    // In each row the second location must keep the screen made for the first, and the third must
    // replace it. Some rows pin down how values are compared: app=04 equals app=4, and campusId=0
    // equals no campusId, while an empty reg differs from no reg at all.
    QList<std::array<QString, 3>> routes{
        {"/students/1", "/students/1?tab=2", "/students/2"},
        {"/students/1/edit", "/students/1/edit", "/students/2/edit"},
        {"/students/new?name=Ali", "/students/new?name=Ali&father=&page=2", "/students/new?name=Sara"},
        {"/students/new?phone=0300", "/students/new?phone=0300", "/students/new?address=0300"},
        {"/students/new?app=4", "/students/new?app=04", "/students/new?app=5"},
        {"/parents/35202-1234567-1", "/parents/35202%2D1234567%2D1", "/parents/35202-1234567-2"},
        {"/exams/datesheet?exam=1&held=2", "/exams/datesheet?held=2&exam=1", "/exams/datesheet?exam=1&held=3"},
        {"/exams/datesheet", "/exams/datesheet?page=2", "/exams/datesheet?exam=1"},
        {"/fees/structure?campusId=1&classId=2", "/fees/structure?classId=2&campusId=1",
         "/fees/structure?campusId=2&classId=2"},
        {"/fees/edit?slip=41", "/fees/edit?slip=41&from=slips", "/fees/edit?slip=42"},
        {"/fees/receive?reg=R-1", "/fees/receive?reg=R%2D1", "/fees/receive?reg=R-2"},
        {"/fees/receive", "/fees/receive?page=1", "/fees/receive?reg="},
        {"/fees/structure-group?campusId=1&feeGroupId=2", "/fees/structure-group?feeGroupId=2&campusId=1",
         "/fees/structure-group?campusId=1&feeGroupId=3"},
        {"/fees/structure-group", "/fees/structure-group?campusId=0", "/fees/structure-group?campusId=1"},
        {"/reports/group/feereports", "/reports/group/feereports", "/reports/group/studentreports"},
        {"/reports/view?key=FeeReports/FeeSlip", "/reports/view?key=FeeReports%2FFeeSlip",
         "/reports/view?key=FeeReports/DuesStatement"},
        {"/budget/1", "/budget/1", "/budget/2"},
        {"/hr/employees/1", "/hr/employees/1", "/hr/employees/2"},
        {"/hr/employees/1/edit", "/hr/employees/1/edit", "/hr/employees/2/edit"},
        {"/hr/packages/1/edit", "/hr/packages/1/edit", "/hr/packages/2/edit"},
        {"/hr/salary-register/1", "/hr/salary-register/1", "/hr/salary-register/2"},
        {"/hr/payments/1/edit", "/hr/payments/1/edit", "/hr/payments/2/edit"},
        {"/hr/payslips?employee=1&month=2026-03", "/hr/payslips?employee=1&month=2026-03",
         "/hr/payslips?employee=1&month=2026-04"},
    };
    // The loop variable is a QString, so each literal is converted first and the + below joins
    // strings; two plain literals could not be added. The four voucher kinds follow the same 1, 1,
    // 2 scheme as the rows above.
    for (const QString kind : {"payment", "receipt", "journal", "expense"})
        routes.append({"/accounts/" + kind + "/1", "/accounts/" + kind + "/1", "/accounts/" + kind + "/2"});
    return routes;
}

// Gives one name to compare, whether the route yields a real screen or a placeholder. The
// placeholder is asked first, because its own meta-object would only name the placeholder class.
// For a real screen the namespace is cut off, so zorvane::StudentFormScreen becomes
// StudentFormScreen.
QString screenClassOf(QWidget* widget)
{
    // No screen gives an empty name, so a comparison with an expected class fails with a readable
    // message instead of crashing.
    if (!widget)
        return {};
    if (auto* placeholder = qobject_cast<PlaceholderScreen*>(widget))
        return placeholder->screenClass();
    // A screen that is built already.
    return QString::fromLatin1(widget->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// A router view whose shell is a bare navigator, as the gate and shell would put it.
struct Stage {
    // Declared before the view, so it is destroyed after it; the view holds a pointer to this
    // router for its whole life.
    Router router{adminPages()};
    int shellsMade = 0;
    // Turns null by itself once the view has deleted the shell, which is how the tests see that a
    // shell was left.
    QPointer<PageNavigator> navigator;
    std::unique_ptr<RouterView> view;

    Stage()
    {
        // The factory runs while the view is being constructed, so shellsMade is 1 as soon as a
        // Stage on the root page exists. It runs again when the view needs a new shell after the
        // error page. The lambda captures this, so a Stage has to stay where it was made.
        view = std::make_unique<RouterView>(&router, [this](Router& r) {
            ++shellsMade;
            navigator = new PageNavigator(&r);
            return navigator.data();
        });
        // The view needs a size and must be shown: isVisible is false for every child of a hidden
        // window, and the layout and click checks need real geometry.
        view->resize(800, 600);
        view->show();
    }

    // Looked up by object name on each call and null while no error page exists, so tests can use
    // it for presence as well as for access.
    QWidget* errorPage() const { return view->findChild<QWidget*>("routerErrorPage"); }
    QWidget* screen() const { return navigator ? navigator->currentScreen() : nullptr; }
};

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after. Each test builds its own router or Stage, so
// navigation in one does not reach the next.
class RouterTest : public QObject {
    Q_OBJECT

private slots:
    // The column names here must match the QFETCH names in parsesLocations, since rows are fetched
    // by name and type at run time.
    void parsesLocations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("queryText");
        QTest::addColumn<Pairs>("query");
        QTest::newRow("empty path") << "" << "/" << "" << Pairs{};
        QTest::newRow("root with query") << "?a=1" << "/" << "a=1" << Pairs{{"a", "1"}};
        QTest::newRow("plain") << "/fees/receive?reg=R-5" << "/fees/receive" << "reg=R-5" << Pairs{{"reg", "R-5"}};
        // The query has to be split at & and = before it is decoded. Decoding first would turn the
        // text into name=X&app=7 and invent a second key, app.
        QTest::newRow("encoded ampersand and equals")
            << "/students/new?name=X%26app%3D7" << "/students/new" << "name=X%26app%3D7" << Pairs{{"name", "X&app=7"}};
        // In a query a plus means a blank and %2B means a plus, so a+b%2Bc%20d is read as "a b+c
        // d". The order matters: decoding %2B before replacing plus signs would lose the real
        // plus.
        QTest::newRow("plus and escapes") << "/a?q=a+b%2Bc%20d" << "/a" << "q=a+b%2Bc%20d" << Pairs{{"q", "a b+c d"}};
        // Six escaped bytes make three characters, so the bytes must be gathered first and then
        // decoded together as UTF-8, not one escape at a time.
        QTest::newRow("utf-8") << "/a?name=%D8%B9%D9%84%DB%8C" << "/a" << "name=%D8%B9%D9%84%DB%8C"
                               << Pairs{{"name", QString::fromUtf8("\xd8\xb9\xd9\x84\xdb\x8c")}};
        // A key without = counts as having an empty value, the empty part between the two & is
        // dropped, and only the first = separates key from value, so z=1=2 gives "1=2".
        QTest::newRow("bare key, empty value, empty parts")
            << "/a?x&y=&&z=1=2" << "/a" << "x&y=&&z=1=2" << Pairs{{"x", ""}, {"y", ""}, {"z", "1=2"}};
        QTest::newRow("repeated key kept in order")
            << "/a?k=1&k=2" << "/a" << "k=1&k=2" << Pairs{{"k", "1"}, {"k", "2"}};
        // The decoded path shows a slash where the text had %2F, so it no longer tells where
        // segments end. Matching therefore can't rely on this string alone: decodesPathParameters
        // expects such a slash to stay inside one parameter.
        QTest::newRow("decoded path") << "/parents/35202%2F1" << "/parents/35202/1" << "" << Pairs{};
        // Only the first question mark starts the query; later ones belong to the value.
        QTest::newRow("question mark in a value") << "/a?q=what?" << "/a" << "q=what?" << Pairs{{"q", "what?"}};
    }
    void parsesLocations()
    {
        QFETCH(QString, text);
        QFETCH(QString, path);
        QFETCH(QString, queryText);
        QFETCH(Pairs, query);
        const Location location = Location::parse(text);
        QCOMPARE(location.path, path);
        QCOMPARE(location.queryText, queryText);
        QCOMPARE(location.query, query);
        // Writing the location out and parsing it again must give the same pairs, or values with
        // escapes would change each time a location is passed on as text.
        QCOMPARE(Location::parse(location.toString()).query, query);
    }

    void queryValues()
    {
        // The value of name holds an escaped &app=7, so asking for app must find nothing. A
        // repeated key answers with its first value, and e= is present but empty, which differs
        // from the nullopt of a missing key.
        const Location location = Location::parse("/students/new?name=X%26app%3D7&k=1&k=2&e=");
        QCOMPARE(location.queryValue("name"), std::optional<QString>("X&app=7"));
        QCOMPARE(location.queryValue("app"), std::nullopt);
        QCOMPARE(location.queryValue("k"), std::optional<QString>("1"));
        QCOMPARE(location.queryValue("e"), std::optional<QString>(""));
        // The text comes back with its escapes and repeated keys as they were given, not rebuilt
        // in some other spelling.
        QCOMPARE(location.toString(), QString("/students/new?name=X%26app%3D7&k=1&k=2&e="));
        QCOMPARE(Location::parse("").toString(), QString("/"));
    }

    void buildsLocations_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Pairs>("query");
        QTest::addColumn<QString>("text");
        QTest::newRow("no query") << "/students/new" << Pairs{} << "/students/new";
        QTest::newRow("ampersand and equals")
            << "/students/new" << Pairs{{"name", "X&app=7"}} << "/students/new?name=X%26app%3D7";
        // A blank is written as %20 and never as a plus, and a real plus as %2B, so the result
        // reads the same whichever way a reader treats plus signs. An unescaped # would otherwise
        // start a fragment in a URL.
        QTest::newRow("blank, plus, hash, slash") << "/a" << Pairs{{"q", "a b+c#d/e"}} << "/a?q=a%20b%2Bc%23d%2Fe";
        QTest::newRow("kept marks") << "/a" << Pairs{{"q", "A-z_0.~!*'()"}} << "/a?q=A-z_0.~!*'()";
        // An empty value keeps its =, and the pairs stay in the order given instead of being
        // sorted by key.
        QTest::newRow("empty value and order")
            << "/a" << Pairs{{"z", ""}, {"a", "1"}} << "/a?z=&a=1";
        QTest::newRow("utf-8") << "/a" << Pairs{{QString::fromUtf8("\xc3\xa9"), "x"}} << "/a?%C3%A9=x";
    }
    void buildsLocations()
    {
        QFETCH(QString, path);
        QFETCH(Pairs, query);
        QFETCH(QString, text);
        // locationWith must produce exactly this text, and parsing the text must return the same
        // pairs; together the two checks make the builder and the parser inverses for these rows.
        QCOMPARE(locationWith(path, query), text);
        QCOMPARE(Location::parse(text).query, query);
    }

    void matches_data()
    {
        // The page column is the path of the page that owns the route, while pattern is the full
        // route within it. For example, /fees/receive belongs to the page /fees.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("page");     // "" for no match
        QTest::addColumn<QString>("pattern");
        QTest::newRow("root") << "/" << "/" << "/";
        QTest::newRow("empty counts as root") << "" << "/" << "/";
        QTest::newRow("root with query") << "/?x=1" << "/" << "/";
        QTest::newRow("query takes no part") << "/fees/receive?reg=5" << "/fees" << "/fees/receive";
        // A page path matches whole segments, not leading letters, so /studentsX must not land on
        // /students.
        QTest::newRow("letters go on") << "/studentsX" << "" << "";
        QTest::newRow("unknown sub-route") << "/students/5/delete" << "" << "";
        QTest::newRow("unknown page") << "/nowhere" << "" << "";
        // Slashes are not tidied up: a trailing, doubled or missing one makes the location
        // unknown.
        QTest::newRow("trailing slash") << "/students/" << "" << "";
        QTest::newRow("double slash") << "//students" << "" << "";
        QTest::newRow("no leading slash") << "students" << "" << "";
        // The word new would also fit the parameter segment that takes 4 in /students/4, so
        // literal routes have to win. Otherwise the form for a new student would open as a student
        // with the id "new".
        QTest::newRow("literal before parameter") << "/students/new" << "/students" << "/students/new";
        QTest::newRow("nested parameter") << "/hr/employees/3/edit" << "/hr" << "/hr/employees/:id/edit";
        QTest::newRow("two-segment sub-route") << "/hr/employee/new" << "/hr" << "/hr/employee/new";
        QTest::newRow("two-segment with parameter") << "/hr/packages/3/edit" << "/hr" << "/hr/packages/:id/edit";
        // The first two segments of a longer route are no location of their own; accepting them
        // would open a screen without the rest of its route.
        QTest::newRow("half of a two-segment route") << "/hr/packages/3" << "" << "";
        QTest::newRow("half of employee/new") << "/hr/employee" << "" << "";
        QTest::newRow("voucher kind") << "/accounts/journal/new" << "/accounts" << "/accounts/journal/new";
        QTest::newRow("not a voucher kind") << "/accounts/transfer" << "" << "";
        // Segments are compared after decoding: %73 is the letter s, so this is /fees/types.
        QTest::newRow("encoded literal") << "/fee%73/types" << "/fees" << "/fees/types";
    }
    void matches()
    {
        QFETCH(QString, location);
        QFETCH(QString, page);
        QFETCH(QString, pattern);
        Router router(adminPages());
        const auto match = router.match(Location::parse(location));
        // An empty page column means that no match is expected, so the page and pattern are
        // compared only when there is one.
        QCOMPARE(match.has_value(), !page.isEmpty());
        if (match) {
            QCOMPARE(match->page->path, page);
            QCOMPARE(match->state.pattern, pattern);
        }
    }

    void decodesPathParameters_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("cnic") << "/parents/35202-1234567-1" << "cnic" << "35202-1234567-1";
        QTest::newRow("cnic with slash and blank") << "/parents/a%2Fb%20c" << "cnic" << "a/b c";
        // Unlike in a query, a plus in the path is a plain character and must not become a blank.
        QTest::newRow("cnic keeps plus") << "/parents/1+2" << "cnic" << "1+2";
        QTest::newRow("report group") << "/reports/group/Fee%20%26%20Dues" << "id" << "Fee & Dues";
        QTest::newRow("report group utf-8") << "/reports/group/%C3%A9" << "id" << QString::fromUtf8("\xc3\xa9");
        QTest::newRow("student id") << "/students/15/edit" << "id" << "15";
    }
    void decodesPathParameters()
    {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QString, value);
        Router router(adminPages());
        const auto match = router.match(Location::parse(location));
        QVERIFY(match);
        QCOMPARE(match->state.param(name), value);
        // Making the screen proves that the parameter gets through to the widget and not only into
        // the match. The screen has no parent here, so the unique_ptr has to delete it.
        std::unique_ptr<QWidget> screen(match->screen.make());
        if (auto* form = qobject_cast<StudentFormScreen*>(screen.get())) {
            // A form without an id gives -1, which differs from the expected 15, so a lost
            // parameter fails the test.
            QCOMPARE(form->studentId().value_or(-1), value.toLongLong());
            return;
        }
        if (auto* group = qobject_cast<ReportGroupScreen*>(screen.get())) {
            QCOMPARE(group->groupId(), value);
            return;
        }
        if (auto* family = qobject_cast<FamilyScreen*>(screen.get())) {
            QCOMPARE(family->cnic(), value);
            return;
        }
        // Placeholders keep what the route handed them as named arguments. The names are the
        // screen's own: the route parameter id of a report group arrives as groupId.
        const QVariantMap arguments = qobject_cast<PlaceholderScreen*>(screen.get())->arguments();
        if (name == "cnic")
            QCOMPARE(arguments.value("cnic").toString(), value);
        else if (location.startsWith("/reports"))
            QCOMPARE(arguments.value("groupId").toString(), value);
    }

    void goPushPop()
    {
        Router router(adminPages());
        QSignalSpy changed(&router, &Router::changed);
        QCOMPARE(router.location().path, QString("/"));
        QVERIFY(!router.canPop());
        // Popping the only page must do nothing at all: the stack keeps its one entry and changed
        // is not emitted.
        router.pop();  // nothing below the first page
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(changed.count(), 0);

        router.go("/students");
        QList<QVariant> popped;
        // The callback runs after the page has been removed, so an opener that reloads or
        // navigates from it already acts on its own page.
        router.push("/students/4", [&](const QVariant& result) {
            QCOMPARE(router.location().path, QString("/students"));  // already back on the opener
            popped.append(result);
        });
        router.push("/students/4/edit");
        QCOMPARE(router.stack().size(), 3);
        QVERIFY(router.canPop());
        // One go and two pushes give three signals; the refused pop above added none.
        QCOMPARE(changed.count(), 3);

        // The edit page was pushed without a callback, so its result is dropped. It must not reach
        // the callback of /students/4, which is still open and waiting for its own pop.
        router.pop(true);  // no callback of its own
        QVERIFY(popped.isEmpty());
        QCOMPARE(router.location().path, QString("/students/4"));
        router.pop(QVariant("saved"));
        QCOMPARE(popped, QList<QVariant>{QVariant("saved")});
        QVERIFY(!router.canPop());

        // go replaces every page; the callbacks of the dropped pages never run.
        router.push("/students/5", [&](const QVariant& result) { popped.append(result); });
        router.go("/fees/receive?reg=9");
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.location().queryValue("reg"), std::optional<QString>("9"));
        QVERIFY(!router.canPop());
        // The list still holds only "saved", so replacing the stack did not count as a pop of
        // /students/5.
        QCOMPARE(popped.size(), 1);
    }

    void findsTheRouterFromAnyWidgetBelow()
    {
        Router router(adminPages());
        QWidget root;
        // The router is provided to the widget in the middle, which lets the checks look from
        // below, from the widget itself, from above and from a separate tree.
        auto* middle = new QWidget(&root);
        auto* leaf = new QWidget(middle);
        QWidget outside;
        QCOMPARE(Router::of(leaf), nullptr);
        router.provideTo(middle);
        // The lookup begins at the widget itself and goes up through its parents, so a router is
        // found at or above a widget but never below it.
        QCOMPARE(Router::of(leaf), &router);
        QCOMPARE(Router::of(middle), &router);
        QCOMPARE(Router::of(&root), nullptr);
        QCOMPARE(Router::of(&outside), nullptr);
        {
            Router inner(adminPages());
            inner.provideTo(leaf);
            QCOMPARE(Router::of(leaf), &inner);
        }
        // The lookup does not fall through to the outer router, although middle still provides
        // one: it ends at leaf, the nearest widget that was given a router.
        QCOMPARE(Router::of(leaf), nullptr);  // the nearest router is gone
    }

    void errorPageForUnknownLocations()
    {
        Stage stage;
        QCOMPARE(stage.shellsMade, 1);
        QVERIFY(!stage.errorPage());
        QCOMPARE(screenClassOf(stage.screen()), QString("DashboardScreen"));

        stage.router.go("/studentsX?tab=1");
        QVERIFY(stage.errorPage());
        // The shell is not deleted inside go but when events are processed, so the check has to
        // wait and let them run.
        QTRY_VERIFY(!stage.navigator);  // the shell is left
        const auto labels = stage.errorPage()->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QString("That page does not exist."));
        auto* button = stage.errorPage()->findChild<QPushButton*>();
        QCOMPARE(button->text(), QString("Go to dashboard"));
        QCOMPARE(button->property("variant").isValid(), true);
        QVERIFY(button->isVisible());
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A label whose
        // last row is 119 and a button that starts at 132 have 132 - 119 - 1 = 12 pixels between
        // them. The check waits because the layout may settle later.
        QTRY_COMPARE(button->geometry().top() - labels.first()->geometry().bottom() - 1, 12);

        // Another unknown location keeps the same error page.
        QPointer<QWidget> page = stage.errorPage();
        stage.router.push("/nowhere");
        QCOMPARE(stage.errorPage(), page.data());

        // The push above left two unknown pages on the stack. The button replaces them all and
        // does not push the dashboard on top, so one page remains and there is no way back to the
        // error.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(stage.router.location().path, QString("/"));
        QCOMPARE(stage.router.stack().size(), 1);
        QTRY_VERIFY(!page);
        // Leaving the error page builds a second shell; the first was deleted when the error page
        // came up.
        QCOMPARE(stage.shellsMade, 2);
        QVERIFY(stage.navigator->isVisible());
        QCOMPARE(screenClassOf(stage.screen()), QString("DashboardScreen"));
    }

    void shellKeptWhileLocationsMatch()
    {
        Stage stage;
        // Comparing the pointer at the end, besides the count, shows that the very same navigator
        // is still in use after moving between pages and after a push and pop.
        QPointer<PageNavigator> shell = stage.navigator;
        for (const QString location : {"/students", "/fees/receive?reg=1", "/hr/employees/2", "/"})
            stage.router.go(location);
        stage.router.push("/students/3");
        stage.router.pop();
        QCOMPARE(stage.shellsMade, 1);
        QCOMPARE(stage.navigator.data(), shell.data());
    }

    void screensKeptAndReplacedByIdentity()
    {
        Stage stage;
        stage.router.go("/hr/employees/1");
        QPointer<QWidget> first = stage.screen();
        QCOMPARE(screenClassOf(first), QString("EmployeeDetailsScreen"));
        QCOMPARE(first->parentWidget(), stage.navigator.data());
        QVERIFY(first->isVisible());

        stage.router.go("/hr/employees/1");  // same route and identity: the same screen
        QCOMPARE(stage.screen(), first.data());

        stage.router.go("/hr/employees/2");  // another employee: a fresh screen
        QPointer<QWidget> second = stage.screen();
        QVERIFY(second != first);
        // The id comes from the new location, so the screen was made for employee 2 and is not a
        // copy still showing employee 1.
        QCOMPARE(qobject_cast<EmployeeDetailsScreen*>(second.data())->employeeId(), qint64(2));
        QTRY_VERIFY(!first);

        // A screen that reads nothing of the location stays, whatever the query.
        stage.router.go("/fees/class?campusId=1");
        QPointer<QWidget> classFee = stage.screen();
        QTRY_VERIFY(!second);
        // Only the query differs, and this route's identity leaves it out, so the user's state on
        // the screen survives the move.
        stage.router.go("/fees/class?campusId=2");
        QCOMPARE(stage.screen(), classFee.data());

        // Pay slips take the whole query as their identity.
        stage.router.go("/hr/payslips?employee=1");
        QPointer<QWidget> slip = stage.screen();
        stage.router.go("/hr/payslips?employee=1");
        QCOMPARE(stage.screen(), slip.data());
        stage.router.go("/hr/payslips?employee=2");
        QVERIFY(stage.screen() != slip.data());
        QTRY_VERIFY(!slip);

        // The page path and its same-screen sub-route are different routes.
        stage.router.go("/hr");
        QPointer<QWidget> hr = stage.screen();
        stage.router.go("/hr/employees");
        // Both locations belong to the page /hr, but each route has its own pattern, so the screen
        // is replaced even though the page stays.
        QCOMPARE(screenClassOf(stage.screen()), QString("EmployeeRegisterScreen"));
        QVERIFY(stage.screen() != hr.data());
    }

    // Each route whose screen reads a path parameter or the query, against the route table:
    // moving to another value shows another screen, moving to the same value (spelled
    // otherwise, or beside keys the screen does not read) keeps the one shown.
    void anotherValueIsAnotherScreen_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("same");
        QTest::addColumn<QString>("other");
        // Each row is named by its first location, so a failing route can be read straight from
        // the test output.
        for (const auto& [first, same, other] : valueRoutes())
            QTest::newRow(qPrintable(first)) << first << same << other;
    }
    void anotherValueIsAnotherScreen()
    {
        QFETCH(QString, first);
        QFETCH(QString, same);
        QFETCH(QString, other);
        Stage stage;
        stage.router.go(first);
        QPointer<QWidget> shown = stage.screen();
        // Without this check a route that shows nothing would pass the next comparison, null being
        // equal to null.
        QVERIFY(shown);

        stage.router.go(same);
        QCOMPARE(stage.screen(), shown.data());

        stage.router.go(other);
        QPointer<QWidget> next = stage.screen();
        QVERIFY(next);
        QVERIFY(next != shown);
        // The class must stay the same while the object changes. That shows the new value caused
        // the replacement, and not a third location that leads to some other kind of screen.
        QCOMPARE(screenClassOf(next), screenClassOf(shown));
        QTRY_VERIFY(!shown);

        // And back: a fresh screen again, not the one of the other value.
        stage.router.go(first);
        QVERIFY(stage.screen() != next.data());
        QTRY_VERIFY(!next);
    }

    // No route with a path parameter is left out of the table above.
    void everyRouteWithAParameterIsInTheTable()
    {
        Router router(adminPages());
        QSet<QString> covered;
        // Each first location is reduced to its pattern, so /hr/employees/1/edit covers
        // /hr/employees/:id/edit.
        for (const auto& route : valueRoutes())
            covered.insert(router.match(Location::parse(route[0]))->state.pattern);
        for (const QString& pattern : routePatterns()) {
            // A colon marks a path parameter. Adding such a route to the route table fails here
            // until valueRoutes has a row for it. Routes that read only the query are not caught,
            // so their rows have to be added by hand.
            if (pattern.contains(u':'))
                QVERIFY2(covered.contains(pattern), qPrintable(pattern));
        }
    }

    void pushedScreensCloseOnPop()
    {
        Stage stage;
        stage.router.go("/students");
        QPointer<QWidget> list = stage.screen();
        int reloads = 0;
        stage.router.push("/students/8", [&](const QVariant&) { ++reloads; });
        QPointer<QWidget> detail = stage.screen();
        QCOMPARE(screenClassOf(detail), QString("StudentDetailScreen"));
        QVERIFY(list);  // kept below, hidden
        QVERIFY(!list->isVisible());
        QVERIFY(detail->isVisible());

        stage.router.push("/students/8/edit");
        QPointer<QWidget> form = stage.screen();
        QCOMPARE(screenClassOf(form), QString("StudentFormScreen"));
        stage.router.pop();
        QCOMPARE(stage.screen(), detail.data());
        QTRY_VERIFY(!form);
        // Closing the form uncovers the detail page but does not count as closing it, so the list
        // has not been told to reload yet.
        QCOMPARE(reloads, 0);

        stage.router.pop();
        QCOMPARE(reloads, 1);
        // The list is the same widget as before, shown again and not rebuilt; refreshing its data
        // is up to the callback, which ran once.
        QCOMPARE(stage.screen(), list.data());
        QVERIFY(list->isVisible());
        QTRY_VERIFY(!detail);
    }

    // A red message about the fields of one page does not stay on the next; a save that
    // closes its page still reports on the page below.
    void leavingAPageTakesItsErrorMessagesAlong()
    {
        using namespace std::chrono_literals;
        SnackHost::setDefaultTimings(SnackTimings{60s, 60s, 0ms});
        Stage stage;
        auto current = [&] {
            SnackHost* host = SnackHost::of(stage.view.get());
            return host->current() ? host->current()->message() : QString("<none>");
        };

        stage.router.go("/results/bulk");
        showSnack(stage.screen(), "Enter marks of Ali Raza: Maths", true);
        stage.router.go("/results/student");
        QCOMPARE(current(), QString("<none>"));

        // A page covered by a record is left too.
        stage.router.go("/students");
        showSnack(stage.screen(), "Select a class", true);
        stage.router.push("/students/8");
        QCOMPARE(current(), QString("<none>"));

        // This message is shown without the error flag of the ones above, so it outlives the page
        // it was shown on and is still there after the pop.
        showSnack(stage.screen(), "Information added to database successfully.");
        stage.router.pop();
        QCOMPARE(current(), QString("Information added to database successfully."));
        // The default timings are shared by all hosts, so they are set back for the tests that
        // follow.
        SnackHost::setDefaultTimings(SnackTimings{});
    }

    // A screen that pops itself from its own button is deleted only after the click is over.
    void screenPopsItself()
    {
        Stage stage;
        stage.router.go("/students");
        stage.router.push("/students/3");
        QPointer<QWidget> detail = stage.screen();
        auto* close = new QPushButton("Close", detail);
        // The button finds the router through its parents, as a real screen would. The pop runs
        // inside the button's own clicked signal, so deleting the screen at once would destroy the
        // sender while it is still emitting.
        connect(close, &QPushButton::clicked, close, [close] { Router::of(close)->pop(); });
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        close->show();
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(stage.router.location().path, QString("/students"));
        QTRY_VERIFY(!detail);
    }

    // The frame's back asks the hold of the page on top; a hold lasts while its page and owner do.
    void backAsksTheHoldOfTheTopPage()
    {
        Router router(adminPages());
        router.go("/students");
        router.push("/students/3");
        // The owner is separate from any page, so the test can end its life while the page it
        // holds is still open.
        auto owner = std::make_unique<QObject>();
        bool holding = true;
        int asked = 0;
        // Returning true refuses the back, and returning false lets it pop. The hold belongs to
        // the page on top at the time of this call, here /students/3.
        router.holdBack(owner.get(), [&] {
            ++asked;
            return holding;
        });
        router.back();
        QCOMPARE(asked, 1);
        QCOMPARE(router.location().path, QString("/students/3"));
        holding = false;
        router.back();
        QCOMPARE(router.location().path, QString("/students"));

        router.push("/students/4");  // the hold went with its page
        router.back();
        // The count stays at 2, one for the refused back and one for the allowed one, so the old
        // hold was not asked about /students/4.
        QCOMPARE(asked, 2);
        QCOMPARE(router.location().path, QString("/students"));

        router.push("/students/5");
        // This hold would refuse every back, so the pop below can only succeed because the owner's
        // end has cancelled it.
        router.holdBack(owner.get(), [] { return true; });
        owner.reset();  // a hold whose screen is gone holds nothing
        router.back();
        QCOMPARE(router.location().path, QString("/students"));
        router.back();  // nothing below the first page
        QCOMPARE(router.location().path, QString("/students"));
    }

    void screensAreMadeWhenShown()
    {
        Router router(adminPages());
        router.go("/students");
        router.push("/students/1");
        router.push("/students/1/edit");
        // The navigator is created after the stack already has three pages, so it has to pick up
        // the existing stack and not only later changes.
        PageNavigator navigator(&router);
        // Only the top screen is made; those below come when they are shown again.
        QCOMPARE(navigator.findChildren<PlaceholderScreen*>().size(), 0);
        QCOMPARE(navigator.findChildren<StudentFormScreen*>().size(), 1);
        QCOMPARE(screenClassOf(navigator.currentScreen()), QString("StudentFormScreen"));
        router.pop();
        QCOMPARE(screenClassOf(navigator.currentScreen()), QString("StudentDetailScreen"));
        router.pop();
        QCOMPARE(screenClassOf(navigator.currentScreen()), QString("StudentsScreen"));
        // A bare navigator shows nothing for an unknown location; the error page belongs to
        // RouterView.
        router.push("/nowhere");
        QCOMPARE(navigator.currentScreen(), nullptr);
    }

    // Behind a gate that shows no navigator yet, no screen of the route table is made.
    void noScreenBeforeTheNavigator()
    {
        // The loop at the end looks at every widget in the application, so screens that earlier
        // tests left for deferred deletion have to be gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Router router(adminPages());
        // The label takes the place of the shell, as a sign-in gate would. The router moves freely
        // below it, and no screen may be built before a navigator asks for one.
        RouterView view(&router, [](Router&) { return new QLabel("signing in"); });
        router.go("/students/3");
        router.push("/students/3/edit");
        for (QWidget* widget : QApplication::allWidgets())
            QVERIFY(!qobject_cast<PlaceholderScreen*>(widget));
    }

    // A screen that moves on while it is being made: the navigator ends on the new location.
    void screenNavigatesWhileMade()
    {
        QList<AdminPage> pages(2);
        // The builders capture this pointer by reference and read it only when a screen is made,
        // so it can be filled in after the router exists. It must be set before the navigator is
        // created, since that already makes the first screen.
        Router* router = nullptr;
        QPointer<QWidget> redirecting;
        pages[0].path = "/";
        pages[0].builder = [&] {
            return RoutedScreen{[&]() -> QWidget* {
                                    // The location changes before the maker has returned, so the
                                    // navigator is entered again while still making the first
                                    // screen. The label returned afterwards belongs to a page that
                                    // is gone: it must be deleted and must not replace "next".
                                    router->go("/next");
                                    redirecting = new QLabel("first");
                                    return redirecting.data();
                                },
                                "/"};
        };
        pages[1].path = "/next";
        pages[1].builder = [] { return RoutedScreen{[] { return new QLabel("next"); }, "/next"}; };
        Router r(pages);
        router = &r;
        PageNavigator navigator(&r);
        auto* shown = qobject_cast<QLabel*>(navigator.currentScreen());
        QVERIFY(shown);
        QCOMPARE(shown->text(), QString("next"));
        QTRY_VERIFY(!redirecting);
    }

    // The first screen sends the user to a location that does not exist: only the error page stays.
    void shellLeftWhileBuilt()
    {
        QList<AdminPage> pages(1);
        Router* router = nullptr;
        pages[0].path = "/";
        pages[0].builder = [&] {
            return RoutedScreen{[&]() -> QWidget* {
                                    // The navigator makes its first screen in its constructor, so
                                    // this runs before the shell factory has returned. The view
                                    // then receives a shell for a location that is already unknown
                                    // and has to drop it.
                                    router->go("/nowhere");
                                    return new QLabel("first");
                                },
                                "/"};
        };
        Router r(pages);
        router = &r;
        QPointer<PageNavigator> navigator;
        RouterView view(&r, [&](Router& inner) { return (navigator = new PageNavigator(&inner)).data(); });
        view.show();
        // Exactly one error page: the change during construction and the end of the construction
        // must not each add their own.
        QCOMPARE(view.findChildren<QWidget*>("routerErrorPage").size(), 1);
        QVERIFY(view.findChild<QWidget*>("routerErrorPage")->isVisible());
        QTRY_VERIFY(!navigator);
    }

    void screensFindTheShellAndTheRouter()
    {
        Router router(adminPages());
        QWidget shell;
        AdminContext context(AdminApi(ApiClient::create("http://127.0.0.1:9", QString("t"))), "Sara",
                             std::make_shared<MemoryStore>());
        context.provideTo(&shell);
        // The navigator is a child of the shell and the screen a child of the navigator, so a
        // lookup from the screen meets the router first and the context further up.
        auto* navigator = new PageNavigator(&router, &shell);
        router.go("/students/4");
        QWidget* screen = navigator->currentScreen();
        QVERIFY(screen);
        QCOMPARE(AdminContext::of(screen), &context);
        // Both pointers need the same type to be compared, and the base part of an object may lie
        // at another address than the object itself; the cast takes care of both.
        QCOMPARE(ShellContext::of(screen), static_cast<ShellContext*>(&context));
        QCOMPARE(Router::of(screen), &router);
    }
};

// Supplies main with an application object, which has to exist before a test creates its first
// widget. The moc include after it is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(RouterTest)
#include "tst_router.moc"
