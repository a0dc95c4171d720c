/*
 * Holds the table of the admin pages and finds the page a location belongs to. buildPages() writes
 * each page with its sub-routes as RouteSpec trees; page() and subRoute() turn these into
 * AdminPage and SubRoute values, asking routeBuilder for the builder of each full pattern.
 * adminPages() builds the table once and shares it, and pageFor() and pagePaths() work on
 * whichever list they are given.
 */
#include "features/admin/route_table.h"

#include "core/endpoints/accounts_api.h"
#include "features/admin/page_builders.h"

namespace zorvane {

namespace {

// A route written as in the table: its path relative to its parent and its own children.
struct RouteSpec {
    // May span several segments, as "employee/new" does, and a segment starting with ":" stands
    // for a value, as in ":id/edit". It has no leading slash, since subRoute() adds one.
    QString path;
    // Empty by default, so {"new"} alone is a route without children.
    QList<RouteSpec> children = {};
};

// The route below `base` (the parent's full pattern), wired to the builder of its pattern.
SubRoute subRoute(const QString& base, const RouteSpec& spec)
{
    // Under "/hr", "packages" gives "/hr/packages", and its child ":id/edit" then gives
    // "/hr/packages/:id/edit". The full pattern only serves to look up the builder and as the base
    // of the children; the route keeps the relative path.
    const QString pattern = base + u'/' + spec.path;
    SubRoute route{spec.path, routeBuilder(pattern), {}};
    for (const RouteSpec& child : spec.children)
        route.children.append(subRoute(pattern, child));
    return route;
}

// Makes one top-level page. Sub-routes suit any path but "/", whose children would get patterns
// starting with "//".
AdminPage page(const QString& path, const QString& title, const QString& icon, const QList<RouteSpec>& subRoutes = {})
{
    AdminPage result;
    result.path = path;
    result.title = title;
    result.icon = icon;
    // The page's builder takes no arguments, unlike a route's, so it makes a state from the page's
    // own path. The route builder is looked up now, not when the page opens, and both are held by
    // value because the parameters are gone by then.
    result.builder = [build = routeBuilder(path), path] {
        RouteState state;
        state.location = Location::parse(path);
        return build(state);
    };
    for (const RouteSpec& spec : subRoutes)
        result.subRoutes.append(subRoute(path, spec));
    return result;
}

// Short form for sub-routes that have no children of their own.
QList<RouteSpec> plain(const QStringList& paths)
{
    QList<RouteSpec> result;
    for (const QString& path : paths)
        result.append({path});
    return result;
}

// Besides the fixed pages, each voucher kind gets a route of its own with "new" and ":id" below
// it, so a kind added to VoucherKind::values() appears here by itself. "new" is listed ahead of
// ":id", whose placeholder could stand for that word too.
QList<RouteSpec> accountRoutes()
{
    QList<RouteSpec> result = plain({"chart", "groups", "ledgers", "bank-reconciliation"});
    for (const VoucherKind kind : VoucherKind::values())
        result.append({kind.path(), {{"new"}, {":id"}}});
    return result;
}

QList<AdminPage> buildPages()
{
    // A path added here or in a sub-list is also what routeBuilder is asked for, joined to its
    // parents, so the two must agree to the letter.
    return {
        page("/", "Dashboard", "dashboard_outlined"),
        page("/students", "Students", "school_outlined",
             {{"new"}, {"applications"}, {"contact"}, {":id", {{"edit"}}}}),
        page("/classes", "Classes", "class_outlined"),
        page("/parents", "Parents", "family_restroom_outlined", {{":cnic"}}),
        page("/attendance", "Attendance", "fact_check_outlined",
             plain({"student", "by-reg-nos", "staff", "by-staff-codes", "by-class", "edit-student", "selected-class",
                    "edit-staff", "short-leave"})),
        page("/exams", "Exams", "edit_note_outlined", plain({"helds", "datesheet", "remarks", "missing"})),
        page("/results", "Results", "grading_outlined", plain({"bulk", "remarks", "student"})),
        page("/homework", "Homework", "menu_book_outlined", plain({"evaluate", "complaints"})),
        page("/timetable", "Timetable", "schedule_outlined",
             plain({"class-teacher", "teaching-subject", "manual", "auto"})),
        page("/schedules", "School Schedule", "event_outlined", plain({"holiday"})),
        page("/student-leaves", "Student Leave Applications", "event_available_outlined"),
        page("/teacher-leave", "Leave Application", "edit_calendar_outlined"),
        page("/fees", "Fee", "payments_outlined",
             plain({"structure", "class", "slips", "extra", "transport", "edit", "advance", "receive",
                    "receive-student", "payment-methods", "types", "groups", "structure-group"})),
        page("/notices", "Notices", "campaign_outlined"),
        page("/reports", "Reports", "picture_as_pdf_outlined", plain({"group/:id", "view", "designer"})),
        page("/messages", "Message", "sms_outlined",
             plain({"subscription", "complaints", "staff", "received-fee", "public", "datesheet", "issued-fee",
                    "result", "attendance", "history"})),
        page("/visitors", "Visitor", "badge_outlined", plain({"new"})),
        page("/accounts", "Accounts", "account_balance_outlined", accountRoutes()),
        page("/budget", "Budget", "pie_chart_outline", plain({"new", "variance", ":id"})),
        page("/hr", "HR", "badge_outlined",
             {{"designation"},
              {"employee/new"},
              {"employees", {{":id", {{"edit"}}}}},
              {"payheads"},
              {"packages", {{"new"}, {":id/edit"}}},
              {"salary-setting"},
              {"salary-register", {{":id"}}},
              {"bonus"},
              {"payment"},
              {"payments", {{":id/edit"}}},
              {"rating-master"},
              {"rating-entry"},
              {"payslips"}}),
        page("/library", "Library", "local_library_outlined",
             plain({"book-list", "books-record", "issued", "issued-staff"})),
        page("/hostel", "Hostel", "apartment_outlined", plain({"room", "admission", "attendance", "visitors"})),
        page("/settings", "Configurations", "settings_outlined",
             plain({"sessions", "campuses", "school", "approve-app", "upload-data"})),
        page("/users", "User", "manage_accounts_outlined", plain({"roles", "authentications", "portal-access"})),
        page("/profile", "Profile", "person_outline"),
    };
}

}  // namespace

// Expects a path without its query. "/fees" matches "/fees" and "/fees/slips" but not "/feesx",
// nor "/fees?x=1".
bool AdminPage::matches(const QString& locationPath) const
{
    // The dashboard matches only itself and takes in no other location.
    if (path == QLatin1String("/"))
        return locationPath == QLatin1String("/");
    // at() stays in range: a path that starts with this one and is not equal to it is longer by at
    // least one character.
    return locationPath == path || (locationPath.startsWith(path) && locationPath.at(path.size()) == u'/');
}

const QList<AdminPage>& adminPages()
{
    // Built on the first call and kept until the program ends, so references and pointers into it
    // stay good.
    static const QList<AdminPage> pages = buildPages();
    return pages;
}

// Gives a pointer into the list passed in, so that list must outlive it and stay unchanged; null
// when no page matches.
const AdminPage* pageFor(const QList<AdminPage>& pages, const QString& locationPath)
{
    const AdminPage* best = nullptr;
    for (const AdminPage& page : pages) {
        // The longest path wins whatever the order: with pages "/a" and "/a/b", "/a/b/c" belongs
        // to "/a/b". Between equal paths the first stays.
        if (page.matches(locationPath) && (!best || page.path.size() > best->path.size()))
            best = &page;
    }
    return best;
}

// Takes the top-level paths only, without sub-routes; a path that occurs twice is held once.
QSet<QString> pagePaths(const QList<AdminPage>& pages)
{
    QSet<QString> paths;
    for (const AdminPage& page : pages)
        paths.insert(page.path);
    return paths;
}

}  // namespace zorvane
