/*
 * Draws a menu tree as clickable rows and as a sheet that can also search it. NavMenu turns the
 * entries into a flat list of tiles, numbering the leaves depth first, and currentMenuLeaf walks
 * the same entries in the same order, so one index names a leaf in both. A click on a leaf hands
 * its path to the owner's callback and leaves the highlight alone; the look is recomputed in
 * applyPath, after setPath or setMenu brings a new location. MenuSheet shows a NavMenu while its
 * query is blank and a flat list of matches otherwise. Which groups the user opened is kept
 * outside the tiles, so it outlasts a rebuild.
 */
#include "features/admin/admin_menu_views.h"
#include "shared/admin_ui/outside_text.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/icons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QLabel>
#include <QStyle>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zorvane {

OneLineLabel::OneLineLabel(QWidget* parent) : QLabel(parent)
{
    // Plain text keeps a label with markup characters literal, and so the same string that isCut
    // measures and paintEvent draws.
    setTextFormat(Qt::PlainText);
    // An ignored width hint lets the layout squeeze the label below its text width; with the usual
    // hint a long label would widen the row instead of being cut.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

bool OneLineLabel::isCut() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

// The text is shortened only while painting, so text() keeps the whole string for isCut and the
// tooltip.
void OneLineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    style()->drawItemText(&painter, box, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

bool OneLineLabel::event(QEvent* event)
{
    // Asked when the pointer rests on the label (or on the row it lies in, which has no tip of
    // its own): the whole text, only while it is cut.
    if (event->type() == QEvent::ToolTip) {
        // An ignored tooltip event is offered by Qt to the parent widget next; hiding first
        // removes a tip left over from another label.
        if (!isCut()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        showPlainToolTip(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

namespace {

constexpr int kRowHeight = 48;
constexpr int kDenseRowHeight = 40;
constexpr int kResultRowHeight = 56;
constexpr int kRowInset = 16;        // from the row's left edge to its icon
constexpr int kIconSize = 24;
constexpr int kIconGap = 16;         // between the icon and the label
constexpr int kLabelIndent = kRowInset + kIconSize + kIconGap;  // 56: where every label starts
constexpr int kListMargin = 8;       // around the rows of a list
constexpr int kMenuRowGap = 2;
constexpr int kArrowSize = 20;
constexpr int kSearchIconSize = 20;
constexpr int kSheetSide = 16;
constexpr double kHoverLayer = 0.08;
constexpr double kFocusRing = 2.0;
constexpr int kRevealMargin = 24;    // room kept above and below the current row
constexpr int kLeafWeight = 500;
constexpr int kCurrentWeight = 700;
constexpr int kGroupWeight = 600;


QLabel* oneLineLabel(const QString& text, QWidget* parent)
{
    auto* label = new OneLineLabel(parent);
    label->setText(text);
    return label;
}

// A clickable row of the menu: the selected look of the current leaf, a hover layer, and
// Return, Enter or Space as a click. A screen reader hears whether a group is open and which
// leaf is the page shown.
class MenuRow : public QAbstractButton {
public:
    MenuRow(int height, QWidget* parent) : QAbstractButton(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Hover tracking makes Qt repaint the row as the pointer comes and goes.
        setAttribute(Qt::WA_Hover);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

    // The property mirrors current_ for readers that hold only a QWidget. The accessibility event
    // goes out only on a real change, so a repeated call is not announced.
    void setCurrent(bool current)
    {
        const bool changed = current != current_;
        current_ = current;
        setProperty("current", current);
        update();
        if (changed) {
            // The bits set in this event name the states that changed, not their new values; a
            // reader fetches the value from MenuRowAccessible::state().
            QAccessible::State state;
            state.selected = true;
            QAccessibleStateChangeEvent event(this, state);
            QAccessible::updateAccessibility(&event);
        }
    }
    bool isCurrent() const { return current_; }

    // A group's header: it opens and closes the group.
    void setExpanded(bool expanded)
    {
        // The first call counts as a change even when it says closed, because it is also what
        // turns the row into a group.
        const bool changed = !group_ || expanded != expanded_;
        group_ = true;
        expanded_ = expanded;
        setProperty("expanded", expanded);
        if (changed) {
            // Both bits are set because opening or closing flips the two states together.
            QAccessible::State state;
            state.expanded = true;
            state.collapsed = true;
            QAccessibleStateChangeEvent event(this, state);
            QAccessible::updateAccessibility(&event);
        }
    }
    bool isGroup() const { return group_; }
    bool isExpanded() const { return expanded_; }

protected:
    // Only the current row is filled in the selected colour. The pointer lays a light layer
    // on the row under it; the keyboard focus is a ring, and only when the keyboard brought
    // it there, so a row clicked before does not look chosen after the page changes.
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& colors = AdminTheme::instance().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The path lies one pixel inside the row. The focus ring is two pixels wide and centred on
        // it, so it reaches exactly to the edge without being clipped.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Metrics::inputRadius, Metrics::inputRadius);
        if (current_) {
            painter.fillPath(path, colors.primaryContainer);
        } else if (underMouse()) {
            QColor layer = colors.onSurface;
            layer.setAlphaF(static_cast<float>(kHoverLayer));
            painter.fillPath(path, layer);
        }
        if (hasFocus() && keyboardFocus_) {
            painter.setPen(QPen(colors.primary, kFocusRing));
            painter.drawPath(path);
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter on the keypad carries KeypadModifier, so that one is masked out; Ctrl+Return still
        // goes to the base class. Auto-repeat is left out, or holding the key would open and close
        // a group over and over.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()
            && !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        // Focus from a mouse click or from the window becoming active gives no ring, though the
        // scrolling below happens for every reason.
        keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        QAbstractButton::focusInEvent(event);
        update();
        // However the focus arrives (Tab from the page, the window brought back), the row is seen.
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(this, 0, kRevealMargin);
                // Only the nearest scroll area moves; for an embedded menu that is the one around
                // it.
                break;
            }
        }
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        keyboardFocus_ = false;
        QAbstractButton::focusOutEvent(event);
        update();
    }
    void enterEvent(QEnterEvent* event) override
    {
        // paintEvent asks underMouse(), so entering and leaving must each trigger a repaint.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    bool current_ = false;
    bool keyboardFocus_ = false;
    bool group_ = false;
    bool expanded_ = false;
};

// What a screen reader learns of a row: a button that opens its group (expandable, expanded
// or collapsed) or leads to a page (selected when it is the page shown).
class MenuRowAccessible : public QAccessibleWidget {
public:
    explicit MenuRowAccessible(MenuRow* row) : QAccessibleWidget(row, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto* row = static_cast<const MenuRow*>(widget());
        // A row counts as a group only once setExpanded has run on it; NavMenu::applyPath does
        // that for each group at the end of a rebuild.
        if (row->isGroup()) {
            state.expandable = true;
            state.expanded = row->isExpanded();
            state.collapsed = !row->isExpanded();
        } else {
            state.selectable = true;
            state.selected = row->isCurrent();
        }
        return state;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    // Pressing through a screen reader ends in click(), so it takes the same signal path as the
    // mouse and the keyboard. Other action names do nothing.
    void doAction(const QString& action) override
    {
        if (action == QAccessibleActionInterface::pressAction())
            static_cast<MenuRow*>(widget())->click();
    }
};

QAccessibleInterface* menuRowAccessible(const QString&, QObject* object)
{
    // MenuRow has no meta-object of its own, so neither the class name passed in nor qobject_cast
    // could tell it from another button. Returning null lets Qt go on to its other factories.
    if (auto* row = dynamic_cast<MenuRow*>(object))
        return new MenuRowAccessible(row);
    return nullptr;
}

void installMenuRowAccessible()
{
    // The static initialiser runs once per process, however many menus and sheets are built.
    static const bool installed = [] {
        QAccessible::installFactory(menuRowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

QVBoxLayout* listColumn(QWidget* list)
{
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    column->setSpacing(kMenuRowGap);
    return column;
}

// The content is stretched to the viewport's width and has no horizontal bar, which is what makes
// long labels elide rather than scroll sideways.
QScrollArea* plainScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Expects q in lower case. The trail is searched too, so a query naming a group finds the leaves
// below it: "admis" matches each leaf under "Students › Admissions", whatever its own label.
// Leaves at the top level have an empty trail.
void collectMatches(const QList<MenuEntry>& entries, const QString& trail, const QString& q, QList<MenuMatch>& out)
{
    for (const MenuEntry& entry : entries) {
        if (entry.isGroup()) {
            collectMatches(entry.children, trail.isEmpty() ? entry.label : trail + kTrailSeparator + entry.label, q, out);
            continue;
        }
        if (entry.label.toLower().contains(q) || trail.toLower().contains(q))
            out.append(MenuMatch{entry, trail});
    }
}

}  // namespace

// No value means the user has not touched the group, which differs from having closed it:
// applyPath then opens the group if it holds the current leaf.
std::optional<bool> MenuExpansion::expanded(const QString& groupKey) const
{
    const auto it = expanded_.constFind(groupKey);
    if (it == expanded_.constEnd())
        return std::nullopt;
    return *it;
}

void MenuExpansion::set(const QString& groupKey, bool expanded) { expanded_.insert(groupKey, expanded); }

bool menuLeafIsCurrent(const QString& leafPath, const QString& locationPath) { return liesOn(locationPath, leafPath); }

// A group holds a location when a leaf at any depth below it does; a group without children holds
// none.
bool menuHolds(const MenuEntry& entry, const QString& locationPath)
{
    if (!entry.isGroup())
        return menuLeafIsCurrent(*entry.path, locationPath);
    for (const MenuEntry& child : entry.children) {
        if (menuHolds(child, locationPath))
            return true;
    }
    return false;
}

// For a server menu the label joins the key, so leaves that share a path but not a label stay
// distinct: "/fees" labelled "Fees" gives "menu-/fees-Fees", otherwise just "menu-/fees". The key
// is also the row's object name.
QString menuLeafKey(const MenuEntry& leaf, bool serverMenu)
{
    const QString key = QStringLiteral("menu-") + leaf.path.value_or(QString());
    return serverMenu ? key + QLatin1Char('-') + leaf.label : key;
}

// The remembered open state is stored under this key, so it carries over to a new menu as long as
// the group keeps its label.
QString menuGroupKey(const MenuEntry& group) { return QStringLiteral("menu-group-") + group.label; }

// Matches come in menu order. A blank query is contained in every label and so returns all leaves;
// MenuSheet shows the tree in that case instead.
QList<MenuMatch> searchMenu(const QList<MenuEntry>& entries, const QString& query)
{
    QList<MenuMatch> out;
    const QString q = query.trimmed().toLower();
    collectMatches(entries, QString(), q, out);
    return out;
}

// ---- NavMenu --------------------------------------------------------------------------------

namespace {

void collectCurrent(const QList<MenuEntry>& entries, const QString& locationPath, int& index, QList<std::pair<int, int>>& out)
{
    for (const MenuEntry& entry : entries) {
        if (entry.isGroup()) {
            collectCurrent(entry.children, locationPath, index, out);
            continue;
        }
        if (menuLeafIsCurrent(*entry.path, locationPath))
            out.append({index, int(entry.path->size())});
        // Leaves that do not match are counted too. The index must stay equal to the one
        // NavMenu::addTile hands out, so both walks have to keep the same order.
        ++index;
    }
}

}  // namespace

// The longest matching path wins, being the most specific. At "/fees/receive" the leaves "/fees"
// (5 characters) and "/fees/receive" (13) both match, and the second is chosen. The result is -1
// when no leaf matches.
int currentMenuLeaf(const QList<MenuEntry>& entries, const QString& locationPath, int preferred)
{
    QList<std::pair<int, int>> matches;  // leaf index, path length
    int index = 0;
    collectCurrent(entries, locationPath, index, matches);
    int best = -1;
    int bestLength = -1;
    for (const auto& [at, length] : matches) {
        // The strict comparison keeps the first of several equally long matches.
        if (length > bestLength) {
            best = at;
            bestLength = length;
        }
    }
    for (const auto& [at, length] : matches) {
        // The preferred leaf only breaks a tie among the longest matches, so an old choice cannot
        // hold the highlight once the location has moved elsewhere.
        if (at == preferred && length == bestLength)
            return at;
    }
    return best;
}

// One row of the list with what changes when the location does.
struct NavMenu::Tile {
    MenuEntry entry;
    QString key;
    int depth = 0;
    int leaf = -1;                     // leaves: their index in the depth-first order
    // A half-open range: a group whose leaves are 1 and 2 has firstLeaf 1 and endLeaf 3. In a
    // group without leaves both are equal, so no index falls inside.
    int firstLeaf = 0, endLeaf = 0;    // groups: the leaf indexes below them
    MenuRow* row = nullptr;
    kit::IconView* icon = nullptr;
    QLabel* label = nullptr;
    QWidget* children = nullptr;       // groups
    kit::IconView* arrow = nullptr;    // groups
    bool holds = false;                // groups: the current leaf lies below
    int shown = -1;                    // leaves: the look in force (1 current, 0 not, -1 none yet)
};

NavMenu::NavMenu(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    installMenuRowAccessible();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // An embedded menu makes no scroll area of its own and relies on one further up.
    if (!options_.embedded) {
        scroll_ = plainScroll(this);
        outer->addWidget(scroll_);
    }
    rebuild();
}

// The tiles are plain structs owned here; the widgets they point to belong to their Qt parents.
NavMenu::~NavMenu() { qDeleteAll(tiles_); }

void NavMenu::setMenu(const QList<MenuEntry>& entries, bool serverMenu, const QString& path)
{
    // An unchanged menu keeps its rows, and with them the focus and the scroll position.
    if (sameMenu(entries, options_.entries) && serverMenu == options_.serverMenu) {
        setPath(path);
        return;
    }
    options_.entries = entries;
    options_.serverMenu = serverMenu;
    options_.path = path;
    // The choice is a leaf index into the old entries and means nothing in the new ones.
    chosen_ = -1;
    rebuild();
}

void NavMenu::setPath(const QString& path)
{
    if (path == options_.path)
        return;
    options_.path = path;
    applyPath();
}

QWidget* NavMenu::row(const QString& key) const
{
    return list_ ? list_->findChild<QWidget*>(key) : nullptr;
}

// Reads the property MenuRow::setExpanded writes; an unknown key or a leaf gives false.
bool NavMenu::isExpanded(const QString& groupKey) const
{
    QWidget* header = row(groupKey);
    return header && header->property("expanded").toBool();
}

QWidget* NavMenu::currentRow() const
{
    for (const Tile* tile : tiles_) {
        // The first test is needed because groups have leaf -1, which would equal current_ when no
        // leaf is current.
        if (tile->leaf >= 0 && tile->leaf == current_)
            return tile->row;
    }
    return nullptr;
}

void NavMenu::rebuild()
{
    // The old tiles go later: a tap on one of them may be what led here.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    // QScrollArea deletes its old widget at once when given a new one. Taking the list out first
    // hands it back, so that deleteLater can postpone the deletion until the click has returned.
    if (scroll_)
        scroll_->takeWidget();
    if (list_) {
        // The old list lives on until the event loop runs; hidden, it takes no room beside the new
        // one in the embedded layout.
        list_->hide();
        list_->deleteLater();
    }
    qDeleteAll(tiles_);
    tiles_.clear();
    // Numbering restarts at zero, as in currentMenuLeaf.
    leafCount_ = 0;
    current_ = -1;
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("menu-list"));
    auto* column = listColumn(list_);
    for (const MenuEntry& entry : options_.entries)
        addTile(column, entry, 0);
    column->addStretch(1);
    if (scroll_) {
        // This timer is started before the one in applyPath, so the old place is restored first
        // and the current row is then brought into view if it lies outside. The guarded pointer
        // covers a bar that is gone by then.
        scroll_->setWidget(list_);
        // Keep the place in a long menu once the new list has its height.
        QTimer::singleShot(0, scroll_, [bar = QPointer<QScrollBar>(scroll_->verticalScrollBar()), scrolled] {
            if (bar)
                bar->setValue(scrolled);
        });
    } else {
        layout()->addWidget(list_);
    }
    // New tiles have no look in force yet, so this styles each leaf and sets each group open or
    // closed.
    applyPath();
}

// Calls itself for the children of a group, adding them to the group's own column. Tiles are
// appended before their children, so tiles_ follows the order on screen.
void NavMenu::addTile(QVBoxLayout* column, const MenuEntry& entry, int depth)
{
    auto* tile = new Tile;
    tile->entry = entry;
    tile->depth = depth;
    tiles_.append(tile);

    if (!entry.isGroup()) {
        tile->leaf = leafCount_++;
        tile->key = menuLeafKey(entry, options_.serverMenu);
        auto* row = new MenuRow(depth == 0 ? kRowHeight : kDenseRowHeight, list_);
        tile->row = row;
        row->setObjectName(tile->key);
        row->setAccessibleName(entry.label);
        auto* line = new QHBoxLayout(row);
        line->setSpacing(0);
        if (depth == 0) {
            line->setContentsMargins(kRowInset, 0, kRowInset, 0);
            tile->icon = new kit::IconView(entry.icon, ColorRole::Muted, kIconSize, row);
            line->addWidget(tile->icon);
            line->addSpacing(kIconGap);
        } else {
            // Nested leaves have no icon; the indent of 16 + 24 + 16 = 56 lines their labels up
            // with those of the rows that have one.
            line->setContentsMargins(kLabelIndent, 0, kRowInset, 0);
        }
        tile->label = oneLineLabel(entry.label, row);
        line->addWidget(tile->label, 1);
        // The handler keeps copies and not the tile, because the tap may lead to a rebuild that
        // deletes it. The choice is stored before the callback, so a setPath made from within it
        // already sees which leaf was tapped.
        const QString target = *entry.path;
        const int leaf = tile->leaf;
        connect(row, &QAbstractButton::clicked, this, [this, target, leaf] {
            chosen_ = leaf;
            if (options_.onTap)
                options_.onTap(target);
        });
        column->addWidget(row);
        return;
    }

    tile->key = menuGroupKey(entry);
    tile->firstLeaf = leafCount_;
    auto* header = new MenuRow(kRowHeight, list_);
    tile->row = header;
    header->setObjectName(tile->key);
    header->setAccessibleName(entry.label);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(kRowInset, 0, kRowInset, 0);
    line->setSpacing(0);
    tile->icon = new kit::IconView(entry.icon, ColorRole::Muted, kIconSize, header);
    line->addWidget(tile->icon);
    line->addSpacing(kIconGap);
    tile->label = oneLineLabel(entry.label, header);
    kit::setText(tile->label, TextRole::BodyMedium, ColorRole::OnSurface, kGroupWeight);
    line->addWidget(tile->label, 1);
    tile->arrow = new kit::IconView(QStringLiteral("expand_more"), ColorRole::Muted, kArrowSize, header);
    line->addWidget(tile->arrow);
    column->addWidget(header);

    tile->children = new QWidget(list_);
    tile->children->setObjectName(tile->key + QStringLiteral("-children"));
    auto* inner = new QVBoxLayout(tile->children);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(kMenuRowGap);
    for (const MenuEntry& child : entry.children)
        addTile(inner, child, depth + 1);
    // Taken after the children are added, so the range covers leaves of nested groups as well.
    tile->endLeaf = leafCount_;
    column->addWidget(tile->children);

    // Only a click records the state, in the shared store if there is one and otherwise in this
    // menu. From then on the group no longer follows the location.
    connect(header, &QAbstractButton::clicked, this, [this, tile] {
        const bool open = !tile->row->property("expanded").toBool();
        setExpanded(*tile, open);
        if (options_.expansion)
            options_.expansion->set(tile->key, open);
        else
            localExpansion_.insert(tile->key, std::optional<bool>(open));
    });
}

// Changes the look and stores nothing, so a group that applyPath opened by itself is not mistaken
// for the user's choice.
void NavMenu::setExpanded(Tile& group, bool expanded)
{
    group.row->setExpanded(expanded);
    group.children->setVisible(expanded);
    group.arrow->setIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), ColorRole::Muted);
}

void NavMenu::applyPath()
{
    current_ = currentMenuLeaf(options_.entries, options_.path, chosen_);
    for (Tile* tile : tiles_) {
        if (tile->leaf >= 0) {
            const bool current = tile->leaf == current_;
            // Leaves whose look stays the same are skipped; a move from one page to another
            // restyles only the two leaves concerned.
            if (tile->shown == int(current))
                continue;
            tile->shown = int(current);
            tile->row->setCurrent(current);
            if (tile->icon)
                tile->icon->setIcon(tile->entry.icon, current ? ColorRole::OnPrimaryContainer : ColorRole::Muted);
            kit::setText(tile->label, TextRole::BodyMedium, current ? ColorRole::OnPrimaryContainer : ColorRole::OnSurface,
                         current ? kCurrentWeight : kLeafWeight);
            continue;
        }
        // With no current leaf the index is -1, below every firstLeaf, so no group holds it.
        tile->holds = current_ >= tile->firstLeaf && current_ < tile->endLeaf;
        tile->row->setProperty("holds", tile->holds);
        tile->icon->setIcon(tile->entry.icon, tile->holds ? ColorRole::Primary : ColorRole::Muted);
        // A group the user opened or closed stays so; the others open where the user is.
        const std::optional<bool> remembered = options_.expansion ? options_.expansion->expanded(tile->key)
                                                                  : localExpansion_.value(tile->key, std::nullopt);
        setExpanded(*tile, remembered.value_or(tile->holds));
    }
    // Waits for the event loop so that groups just opened are laid out before the scroll position
    // is worked out.
    QTimer::singleShot(0, this, &NavMenu::revealCurrent);
}

void NavMenu::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // revealCurrent gives up while the row is not visible, so a menu filled while hidden needs
    // another try once shown.
    QTimer::singleShot(0, this, &NavMenu::revealCurrent);
}

void NavMenu::revealCurrent()
{
    QWidget* row = currentRow();
    // A current row inside a closed group is not visible either; the list then stays where it is.
    if (!row || !row->isVisible())
        return;
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(row, 0, kRevealMargin);
            return;
        }
    }
}

// ---- MenuSheet ------------------------------------------------------------------------------

MenuSheet::MenuSheet(QList<MenuEntry> entries, bool serverMenu, QString path, std::function<void(const QString&)> onPick,
                     MenuExpansion* expansion, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), serverMenu_(serverMenu), path_(std::move(path)),
      onPick_(std::move(onPick)), expansion_(expansion)
{
    installMenuRowAccessible();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("menu-search"));
    search_->setPlaceholderText(QStringLiteral("Search every page"));
    search_->setAccessibleName(QStringLiteral("Search every page"));
    search_->addAction(materialIcon(QStringLiteral("search"), ColorRole::Muted, kSearchIconSize), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &MenuSheet::showQuery);

    scroll_ = plainScroll(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kListMargin);
    auto* field = new QHBoxLayout;
    field->setContentsMargins(kSheetSide, 0, kSheetSide, 0);
    field->addWidget(search_);
    column->addLayout(field);
    column->addWidget(scroll_, 1);
    // Fills the sheet for the first time, as textChanged has not fired yet; scroll_ must exist by
    // now.
    showQuery(QString());
}

// Runs on each change of the text and builds the content anew. Setting the new widget makes the
// scroll area delete the previous one.
void MenuSheet::showQuery(const QString& text)
{
    query_ = text;
    // These point into the content about to be deleted, so they are cleared before anything
    // replaces it.
    menu_ = nullptr;
    noMatches_ = nullptr;
    resultRows_.clear();

    if (query_.trimmed().isEmpty()) {
        // The tree is embedded because scroll_ already scrolls it. It is a new menu after each
        // search, so the groups the user opened come back only through expansion_, when one is
        // given.
        menu_ = new NavMenu({entries_, path_, onPick_, serverMenu_, true, expansion_});
        scroll_->setWidget(menu_);
        return;
    }

    const QList<MenuMatch> matches = searchMenu(entries_, query_);
    if (matches.isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("No page matches"), QStringLiteral("search_off_outlined"));
        noMatches_ = empty;
        scroll_->setWidget(empty);
        return;
    }

    auto* list = new QWidget;
    auto* column = listColumn(list);
    for (const MenuMatch& match : matches) {
        // A match with a trail needs the taller row for its second line; a top-level leaf has none
        // and keeps the normal height.
        auto* row = new MenuRow(match.trail.isEmpty() ? kRowHeight : kResultRowHeight, list);
        row->setObjectName(menuLeafKey(match.leaf, serverMenu_));
        row->setAccessibleName(match.leaf.label);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(kRowInset, 0, kRowInset, 0);
        line->setSpacing(0);
        line->addWidget(new kit::IconView(match.leaf.icon, ColorRole::Muted, kIconSize, row));
        line->addSpacing(kIconGap);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(0);
        auto* label = oneLineLabel(match.leaf.label, row);
        label->setObjectName(QStringLiteral("label"));
        kit::setText(label, TextRole::BodyMedium, ColorRole::OnSurface, kLeafWeight);
        texts->addWidget(label);
        if (!match.trail.isEmpty()) {
            auto* trail = oneLineLabel(match.trail, row);
            trail->setObjectName(QStringLiteral("trail"));
            kit::setText(trail, TextRole::BodySmall, ColorRole::Muted);
            texts->addWidget(trail);
        }
        line->addLayout(texts, 1);
        // Copied because match refers into a local list that is gone by the time the row is
        // clicked.
        const QString target = *match.leaf.path;
        connect(row, &QAbstractButton::clicked, this, [this, target] {
            if (onPick_)
                onPick_(target);
        });
        column->addWidget(row);
        resultRows_.append(row);
    }
    column->addStretch(1);
    scroll_->setWidget(list);
}

}  // namespace zorvane
