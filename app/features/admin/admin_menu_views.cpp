#include "features/admin/admin_menu_views.h"

#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "theme/icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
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
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(1);
}

void OneLineLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    style()->drawItemText(&painter, box, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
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
// Enter or Space as a click.
class MenuRow : public QAbstractButton {
public:
    MenuRow(int height, QWidget* parent) : QAbstractButton(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
    }

    void setCurrent(bool current)
    {
        current_ = current;
        update();
    }
    bool isCurrent() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor fill;
        if (current_) {
            fill = AdminTheme::instance().colors().primaryContainer;
        } else if (underMouse() || hasFocus()) {
            fill = AdminTheme::instance().colors().onSurface;
            fill.setAlphaF(static_cast<float>(kHoverLayer));
        }
        if (!fill.isValid())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), Metrics::inputRadius, Metrics::inputRadius);
        painter.fillPath(path, fill);
    }
    void enterEvent(QEnterEvent* event) override
    {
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
};

QVBoxLayout* listColumn(QWidget* list)
{
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(kListMargin, kListMargin, kListMargin, kListMargin);
    column->setSpacing(kMenuRowGap);
    return column;
}

QScrollArea* plainScroll(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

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

std::optional<bool> MenuExpansion::expanded(const QString& groupKey) const
{
    const auto it = expanded_.constFind(groupKey);
    if (it == expanded_.constEnd())
        return std::nullopt;
    return *it;
}

void MenuExpansion::set(const QString& groupKey, bool expanded) { expanded_.insert(groupKey, expanded); }

bool menuLeafIsCurrent(const QString& leafPath, const QString& locationPath) { return liesOn(locationPath, leafPath); }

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

QString menuLeafKey(const MenuEntry& leaf, bool serverMenu)
{
    const QString key = QStringLiteral("menu-") + leaf.path.value_or(QString());
    return serverMenu ? key + QLatin1Char('-') + leaf.label : key;
}

QString menuGroupKey(const MenuEntry& group) { return QStringLiteral("menu-group-") + group.label; }

QList<MenuMatch> searchMenu(const QList<MenuEntry>& entries, const QString& query)
{
    QList<MenuMatch> out;
    const QString q = query.trimmed().toLower();
    collectMatches(entries, QString(), q, out);
    return out;
}

// ---- NavMenu --------------------------------------------------------------------------------

NavMenu::NavMenu(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!options_.embedded) {
        scroll_ = plainScroll(this);
        outer->addWidget(scroll_);
    }
    rebuild();
}

void NavMenu::setMenu(const QList<MenuEntry>& entries, bool serverMenu, const QString& path)
{
    options_.entries = entries;
    options_.serverMenu = serverMenu;
    options_.path = path;
    rebuild();
}

void NavMenu::setPath(const QString& path)
{
    if (path == options_.path)
        return;
    options_.path = path;
    rebuild();
}

QWidget* NavMenu::row(const QString& key) const
{
    return list_ ? list_->findChild<QWidget*>(key) : nullptr;
}

bool NavMenu::isExpanded(const QString& groupKey) const
{
    QWidget* header = row(groupKey);
    return header && header->property("expanded").toBool();
}

void NavMenu::rebuild()
{
    // The old tiles go later: a tap on one of them may be what led here.
    const int scrolled = scroll_ ? scroll_->verticalScrollBar()->value() : 0;
    if (scroll_)
        scroll_->takeWidget();
    if (list_) {
        list_->hide();
        list_->deleteLater();
    }
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("menu-list"));
    auto* column = listColumn(list_);
    for (const MenuEntry& entry : options_.entries)
        addTile(column, entry, 0);
    column->addStretch(1);
    if (scroll_) {
        scroll_->setWidget(list_);
        // Keep the place in a long menu once the new list has its height.
        QTimer::singleShot(0, scroll_, [bar = QPointer<QScrollBar>(scroll_->verticalScrollBar()), scrolled] {
            if (bar)
                bar->setValue(scrolled);
        });
    } else {
        layout()->addWidget(list_);
    }
}

void NavMenu::addTile(QVBoxLayout* column, const MenuEntry& entry, int depth)
{
    const QString path = options_.path;
    if (!entry.isGroup()) {
        const bool current = menuLeafIsCurrent(*entry.path, path);
        auto* row = new MenuRow(depth == 0 ? kRowHeight : kDenseRowHeight, list_);
        row->setObjectName(menuLeafKey(entry, options_.serverMenu));
        row->setAccessibleName(entry.label);
        row->setCurrent(current);
        row->setProperty("current", current);
        auto* line = new QHBoxLayout(row);
        line->setSpacing(0);
        if (depth == 0) {
            line->setContentsMargins(kRowInset, 0, kRowInset, 0);
            auto* icon = new kit::IconView(entry.icon, current ? ColorRole::OnPrimaryContainer : ColorRole::Muted, kIconSize, row);
            line->addWidget(icon);
            line->addSpacing(kIconGap);
        } else {
            line->setContentsMargins(kLabelIndent, 0, kRowInset, 0);
        }
        auto* label = oneLineLabel(entry.label, row);
        kit::setText(label, TextRole::BodyMedium, current ? ColorRole::OnPrimaryContainer : ColorRole::OnSurface,
                     current ? kCurrentWeight : kLeafWeight);
        line->addWidget(label, 1);
        const QString target = *entry.path;
        connect(row, &QAbstractButton::clicked, this, [this, target] {
            if (options_.onTap)
                options_.onTap(target);
        });
        column->addWidget(row);
        return;
    }

    const QString key = menuGroupKey(entry);
    const bool holds = menuHolds(entry, path);
    const std::optional<bool> remembered = options_.expansion ? options_.expansion->expanded(key)
                                                              : localExpansion_.value(key, std::nullopt);
    const bool expanded = remembered.value_or(holds);

    auto* header = new MenuRow(kRowHeight, list_);
    header->setObjectName(key);
    header->setAccessibleName(entry.label);
    header->setProperty("expanded", expanded);
    header->setProperty("holds", holds);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(kRowInset, 0, kRowInset, 0);
    line->setSpacing(0);
    line->addWidget(new kit::IconView(entry.icon, holds ? ColorRole::Primary : ColorRole::Muted, kIconSize, header));
    line->addSpacing(kIconGap);
    auto* label = oneLineLabel(entry.label, header);
    kit::setText(label, TextRole::BodyMedium, ColorRole::OnSurface, kGroupWeight);
    line->addWidget(label, 1);
    auto* arrow = new kit::IconView(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                    ColorRole::Muted, kArrowSize, header);
    line->addWidget(arrow);
    column->addWidget(header);

    auto* children = new QWidget(list_);
    children->setObjectName(key + QStringLiteral("-children"));
    auto* inner = new QVBoxLayout(children);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(kMenuRowGap);
    for (const MenuEntry& child : entry.children)
        addTile(inner, child, depth + 1);
    children->setVisible(expanded);
    column->addWidget(children);

    connect(header, &QAbstractButton::clicked, this, [this, header, children, arrow, key] {
        const bool open = !header->property("expanded").toBool();
        header->setProperty("expanded", open);
        children->setVisible(open);
        arrow->setIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), ColorRole::Muted);
        if (options_.expansion)
            options_.expansion->set(key, open);
        else
            localExpansion_.insert(key, std::optional<bool>(open));
    });
}

// ---- MenuSheet ------------------------------------------------------------------------------

MenuSheet::MenuSheet(QList<MenuEntry> entries, bool serverMenu, QString path, std::function<void(const QString&)> onPick,
                     MenuExpansion* expansion, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), serverMenu_(serverMenu), path_(std::move(path)),
      onPick_(std::move(onPick)), expansion_(expansion)
{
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
    showQuery(QString());
}

void MenuSheet::showQuery(const QString& text)
{
    query_ = text;
    menu_ = nullptr;
    noMatches_ = nullptr;
    resultRows_.clear();

    if (query_.trimmed().isEmpty()) {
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
