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

// A label of one line that cuts its text with an ellipsis; text() keeps the whole text, and
// while the text is cut it is the label's tooltip.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget* parent);
    bool isCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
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

// The one leaf that stands for the page at the location, as its place in the depth-first
// order of the leaves: of the leaves the location lies on, the one with the longest path (the
// page itself rather than the area above it); of several with that path, the one at
// `preferred` when it is among them (the entry the user chose), else the first. -1: none.
int currentMenuLeaf(const QList<MenuEntry>& entries, const QString& locationPath, int preferred = -1);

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

// The menu as a list of tiles: groups expand and collapse, and the one leaf that stands for the
// location (currentMenuLeaf) is shown selected and scrolled into view. Not embedded, the list
// scrolls by itself; embedded, it takes the height of its content and the nearest scrolling
// parent shows the current leaf.
class NavMenu : public QWidget {
    Q_OBJECT
public:
    ~NavMenu() override;
    struct Options {
        QList<MenuEntry> entries;
        QString path;
        std::function<void(const QString&)> onTap;
        bool serverMenu = false;
        bool embedded = false;
        MenuExpansion* expansion = nullptr;  // none: groups keep their state only while built
    };

    explicit NavMenu(Options options, QWidget* parent = nullptr);

    // Shows another menu (rebuilding the tiles) or, with the same menu, another location.
    void setMenu(const QList<MenuEntry>& entries, bool serverMenu, const QString& path);
    // Moves the selection to the leaf of the location; the tiles, the keyboard focus and the
    // groups the user opened or closed stay.
    void setPath(const QString& path);
    void setOnTap(std::function<void(const QString&)> onTap) { options_.onTap = std::move(onTap); }
    const QString& path() const { return options_.path; }

    // The row of a leaf or the header of a group, by identity key; nullptr when not shown.
    QWidget* row(const QString& key) const;
    bool isExpanded(const QString& groupKey) const;
    // The row shown selected; nullptr when no leaf stands for the location.
    QWidget* currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Tile;
    void rebuild();
    void addTile(QVBoxLayout* column, const MenuEntry& entry, int depth);
    void applyPath();
    void setExpanded(Tile& group, bool expanded);
    // Scrolls the nearest scrolling parent so that the current row is seen, once laid out.
    void revealCurrent();

    Options options_;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QHash<QString, std::optional<bool>> localExpansion_;
    QList<Tile*> tiles_;   // depth first, groups before their children
    int leafCount_ = 0;
    int current_ = -1;     // leaf index of the selected row
    int chosen_ = -1;      // leaf index of the row the user last chose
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
