#pragma once
// The 25 pages of the admin application, their sub-routes and the page a location belongs to.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zorvane {

struct RouteState;

// What a route builds: a maker of the screen and the identity under which it is kept.
// Two builds of the same route with the same identity are the same screen: the router keeps
// the widget it made; a new identity closes the old screen and starts a fresh one.
struct RoutedScreen {
    std::function<QWidget*()> make;
    // The route's own pattern ("/hr/employees/:id") and, when the route gives one, "#" and the
    // identity made of a fixed prefix and a parameter's text ("/hr/employees/:id#e7").
    // A screen without `make`: the location cannot name a screen, and matches no route.
    QString key;
};

// A route below a page: a path relative to its parent ("new", ":id", "group/:id", ":id/edit"),
// the screen it builds from the router state, and routes of its own below it.
struct SubRoute {
    QString path;
    std::function<RoutedScreen(const RouteState&)> builder;
    QList<SubRoute> children;
};

struct AdminPage {
    QString path;   // "/" or "/" and one segment
    QString title;
    QString icon;   // a Material icon name ("dashboard_outlined")
    // What the page's own path shows.
    std::function<RoutedScreen()> builder;
    // Permission names of which the user needs one; empty: every user of the shell.
    QSet<QString> permissions;
    QList<SubRoute> subRoutes;

    // "/" matches only "/"; any other page its own path and every path below it.
    bool matches(const QString& locationPath) const;
};

// The route table, built on first use and never changed.
const QList<AdminPage>& adminPages();

// The matching page with the longest path; on equal length the earlier one. None: no match.
const AdminPage* pageFor(const QList<AdminPage>& pages, const QString& locationPath);

// The set of the paths of all pages.
QSet<QString> pagePaths(const QList<AdminPage>& pages);

}  // namespace zorvane
