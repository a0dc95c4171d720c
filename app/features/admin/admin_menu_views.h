#pragma once
// How the navigation menu is shown: expandable groups and selectable leaves, and the sheet
// that searches every page of the menu by its labels.

#include "features/admin/admin_menu.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace zorvane {

// A label of one line that cuts its text with an ellipsis; text() keeps the whole text.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The expanded or collapsed state of the menu's groups, by group key ("menu-group-" and the
// label), once the user has opened or closed them. The frame owns one for as long as the
// shell shows it, so the choice survives rebuilds of the panel and reopenings of the drawer
// and the sheet.
class MenuExpansion {
public:
    std::optional<bool> expanded(const QString& groupKey) const;
    void set(const QString& groupKey, bool expanded);

private:
    QHash<QString, bool> expanded_;
};

// True when the location lies on the leaf's path: "/" only for "/", any other path for itself
// and everything below it. A path with a query never matches a location.
bool menuLeafIsCurrent(const QString& leafPath, const QString& locationPath);
// A leaf that is current, or a group with such a leaf anywhere below it.
bool menuHolds(const MenuEntry& entry, const QString& locationPath);

// The identity key of a leaf row: "menu-" and the path, then "-" and the label for server
// menus (several server leaves may share a path).
QString menuLeafKey(const MenuEntry& leaf, bool serverMenu);
QString menuGroupKey(const MenuEntry& group);

// A leaf found by the page search, with the labels of the groups above it joined by " › ".
struct MenuMatch {
    MenuEntry leaf;
    QString trail;
};
// The leaves whose label or group trail contains the query (trimmed, any case), in menu
// order. Paths are never searched.
QList<MenuMatch> searchMenu(const QList<MenuEntry>& entries, const QString& query);

// The menu as a list of tiles: groups expand and collapse, leaves are rows that are shown
// selected when the location lies on them. Not embedded, the list scrolls by itself;
// embedded, it takes the height of its content.
class NavMenu : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<MenuEntry> entries;
        QString path;
        std::function<void(const QString&)> onTap;
        bool serverMenu = false;
        bool embedded = false;
        MenuExpansion* expansion = nullptr;  // none: groups keep their state only while built
    };

    explicit NavMenu(Options options, QWidget* parent = nullptr);

    // Shows another menu or location (rebuilding the tiles).
    void setMenu(const QList<MenuEntry>& entries, bool serverMenu, const QString& path);
    void setPath(const QString& path);
    void setOnTap(std::function<void(const QString&)> onTap) { options_.onTap = std::move(onTap); }
    const QString& path() const { return options_.path; }

    // The row of a leaf or the header of a group, by identity key; nullptr when not shown.
    QWidget* row(const QString& key) const;
    bool isExpanded(const QString& groupKey) const;

private:
    void rebuild();
    void addTile(QVBoxLayout* column, const MenuEntry& entry, int depth);

    Options options_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QHash<QString, std::optional<bool>> localExpansion_;
};

// The sheet of the phone layout's "Menu": a search field over the whole menu, or the leaves
// that match what was typed.
class MenuSheet : public QWidget {
    Q_OBJECT
public:
    MenuSheet(QList<MenuEntry> entries, bool serverMenu, QString path, std::function<void(const QString&)> onPick,
              MenuExpansion* expansion, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return search_; }
    const QString& query() const { return query_; }
    // The shown menu (query empty) or nullptr.
    NavMenu* menu() const { return menu_; }
    // The result rows in order (query not empty); each row is keyed like the leaf's menu row.
    QList<QWidget*> resultRows() const { return resultRows_; }
    // The "No page matches" box, or nullptr.
    QWidget* noMatches() const { return noMatches_; }

private:
    void showQuery(const QString& text);

    QList<MenuEntry> entries_;
    bool serverMenu_;
    QString path_;
    std::function<void(const QString&)> onPick_;
    MenuExpansion* expansion_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QString query_;
    NavMenu* menu_ = nullptr;
    QWidget* noMatches_ = nullptr;
    QList<QWidget*> resultRows_;
};

}  // namespace zorvane
