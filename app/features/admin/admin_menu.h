#pragma once
// The navigation menu each user sees, resolved from the server's menu tree, and the
// breadcrumb of a location.

#include "core/models/admin_models.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zorvane {

// Between the steps of a menu trail ("Students › Admissions").
inline const QString kTrailSeparator = QStringLiteral(" \u203A ");

struct MenuEntry {
    QString label;
    QString icon;                 // a Material icon name
    std::optional<QString> path;  // none for a group; may carry a query ("/reports/view?key=X")
    QList<MenuEntry> children;    // empty for a leaf

    bool isGroup() const { return !path.has_value(); }
};

// Whether two menus hold the same entries in the same order.
bool sameMenu(const QList<MenuEntry>& a, const QList<MenuEntry>& b);

using MenuLog = std::function<void(const QString&)>;

// True when a location lies on a menu path: "/" only for "/" itself, any other path for
// itself and every location below it ("/fees" for "/fees/receive", not for "/feesx").
bool liesOn(const QString& location, const QString& path);

// The diagnostic sink the frame passes; it does nothing.
void debugLogMenu(const QString& text);

// Maps the server's menu tree onto the route table's locations; leaves without a known route
// and groups left empty are dropped.
QList<MenuEntry> resolveMenu(const QList<AdminMenuNode>& nodes, const QSet<QString>& knownPaths,
                             const MenuLog& log = {});

// The labels from the top-level group down to the leaf the location belongs to; empty when none.
QStringList breadcrumbFor(const QList<MenuEntry>& menu, const QString& locationPath);

// The paths of all leaves, depth first through the groups.
QList<QString> leafPaths(const QList<MenuEntry>& menu);

}  // namespace zorvane
