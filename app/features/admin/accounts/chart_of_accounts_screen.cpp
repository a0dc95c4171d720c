/*
 * Shows the chart of accounts as a tree of groups and ledgers that grows with its open lines.
 * RecordEditor runs the load and gets back a function that hands the chart to showTree(), which
 * builds the model and the view once. ChartModel answers from the chart's flat vector of lines,
 * ChartDelegate paints what the model's roles say, and ChartTreeView handles opening, closing and
 * its own height. Which groups are open is kept in expanded_ under tileKey(), written first by
 * showTree() and then by the view's signals.
 */
#include "features/admin/accounts/chart_of_accounts_screen.h"

#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/status_lines.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <coroutine>
#include <memory>
#include <utility>

namespace zorvane {

namespace {

constexpr int kChartSideWidth = 60;  // the "Cr/Dr" and "AGP" columns
constexpr int kChartDepthIndent = 18;
constexpr int kChartTileIndent = 8;
constexpr int kChartLeafIndent = 16;
constexpr int kChartRightInset = 8;
constexpr int kChartLeafVertical = 10;
constexpr int kChartBold = 700;
constexpr int kChartArrow = 20;
constexpr int kChartToggleBox = 32;  // the open/close button of a group; kept empty on other lines

// Display and row height both take their font from here, so the measured height fits the text that
// is drawn.
QFont chartFont(bool bold)
{
    QFont font = AdminTheme::instance().text().style(TextRole::BodyMedium).font();
    if (bold)
        font.setWeight(QFont::Weight(kChartBold));
    return font;
}

// Draws a line's cells: the name from its indent, the sides in their narrow columns, and a
// group's arrow in the place of its button.
class ChartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The text and icon are taken out of the option so that the style draws just the cell's
        // background and state; the text is then drawn below with its indent.
        const QString text = opt.text;
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (index.column() == ChartOfAccountsScreen::Toggle) {
            // The model gives this role a text only in the toggle cell of a line with children, so
            // other lines get no arrow.
            if (!index.data(Qt::AccessibleTextRole).toString().isEmpty()) {
                const auto* view = qobject_cast<const QTreeView*>(widget);
                // The view keeps the open state on column 0, so the toggle cell has to ask through
                // its sibling there.
                const bool open = view && view->isExpanded(index.siblingAtColumn(0));
                const QIcon arrow = materialIcon(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                                 ColorRole::Muted, kChartArrow);
                const QRect box = QStyle::alignedRect(opt.direction, Qt::AlignCenter, QSize(kChartArrow, kChartArrow),
                                                      option.rect);
                arrow.paint(painter, box);
            }
            return;
        }
        QRect area = option.rect;
        // Only the name moves right. The width left after the indent is also the width the text is
        // shortened to, so a deep line ends in an ellipsis instead of running into the next
        // column.
        if (index.column() == ChartOfAccountsScreen::Name)
            area.setLeft(area.left() + index.data(ChartOfAccountsScreen::kIndentRole).toInt());
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(opt.font).elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Every line is as tall as a group's button or a ledger's text with its margins.
        const int text = QFontMetrics(chartFont(true)).height() + 2 * kChartLeafVertical;
        // The bold font is measured for plain lines too, which keeps the height the same for all.
        // A font height of 16 gives 16 + 2 * 10 = 36, above the button's 32; one of 10 gives 30,
        // and the button decides.
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(kChartToggleBox, text)};
    }
};

// The tree as tall as its open lines (the page scrolls, not the tree); a group opens and
// closes from its button, or from Space or Return on its line.
class ChartTreeView : public QTreeView {
public:
    explicit ChartTreeView(QWidget* parent) : QTreeView(parent)
    {
        setItemDelegate(new ChartDelegate(this));
        // The view's own indent is off because the delegate indents the name by kIndentRole; with
        // both, names would shift twice.
        setIndentation(0);
        setRootIsDecorated(false);
        setItemsExpandable(false);  // only the button and the keys below open a group
        setExpandsOnDoubleClick(false);
        // The view measures one row and uses its height for the rest, which holds because
        // sizeHint() gives a height that does not depend on the line.
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Chart of Accounts"));
        // Opening or closing a group changes the number of visible lines, and with scroll bars off
        // the height must follow or lines would be cut off.
        connect(this, &QTreeView::expanded, this, &ChartTreeView::fitHeight);
        connect(this, &QTreeView::collapsed, this, &ChartTreeView::fitHeight);
    }

    void fitHeight()
    {
        const int height = header()->sizeHint().height() + viewportSizeHint().height() + 2 * frameWidth();
        // An unchanged height is left alone, which spares the page a needless layout pass.
        if (height != this->height())
            setFixedHeight(height);
    }

    void toggle(const QModelIndex& index)
    {
        // Children and open state belong to column 0, so an index from any column is first moved
        // there. A line without children is left as it is.
        const QModelIndex name = index.siblingAtColumn(0);
        if (model()->hasChildren(name))
            setExpanded(name, !isExpanded(name));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index.isValid() && index.column() == ChartOfAccountsScreen::Toggle) {
            // Making the clicked line current lets the keyboard carry on from it, so Space next
            // acts on the same group.
            setCurrentIndex(index);
            toggle(index);
            event->accept();
            return;
        }
        QTreeView::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // The current cell may be in any column, since toggle() finds the line's first cell
        // itself. Other keys, such as the arrows, go to the base class.
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()) {
            toggle(currentIndex());
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }
};

}  // namespace

// The chart as read, one line a row under its group: a line's cells are its texts, read when
// the tree shows or asks for them, so that no item is made for any of them.
class ChartModel : public QAbstractItemModel {
public:
    // Takes the chart over by move and builds both fonts once, as data() is asked for them again
    // and again.
    ChartModel(ChartOfAccounts chart, QObject* parent)
        : QAbstractItemModel(parent), chart_(std::move(chart)), plain_(chartFont(false)), bold_(chartFont(true))
    {
    }

    const ChartOfAccounts& chart() const { return chart_; }
    // The name cell of line `line`.
    QModelIndex lineIndex(int line) const
    {
        // An index carries its line's position in chart_.lines as internal id. The line's row must
        // be its position among its siblings; otherwise this index would not equal the one index()
        // makes for the same cell, and the view would treat them as two.
        return createIndex(chart_.lines[std::size_t(line)].row, 0, quintptr(line));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // A group's children are positions in chart_.lines: with children {4, 7}, row 1 yields an
        // index whose id is 7. An invalid parent means the top level.
        const std::vector<int>& lines = parent.isValid() ? lineOf(parent).children : chart_.top;
        if (row < 0 || row >= int(lines.size()) || column < 0 || column >= ChartOfAccountsScreen::ColumnCount)
            return {};
        return createIndex(row, column, quintptr(lines[std::size_t(row)]));
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        // A negative parent marks a top-level line. A parent is given as its column 0 cell, the
        // one rowCount() reports children for.
        const int group = lineOf(child).parent;
        return group < 0 ? QModelIndex() : lineIndex(group);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(chart_.top.size());
        // Only the first cell of a line has children; otherwise each column would seem to carry
        // its own copy of the subtree.
        return parent.column() == 0 ? int(lineOf(parent).children.size()) : 0;
    }

    int columnCount(const QModelIndex&) const override { return ChartOfAccountsScreen::ColumnCount; }

    bool hasChildren(const QModelIndex& parent) const override { return rowCount(parent) > 0; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const ChartOfAccounts::Line& line = lineOf(index);
        const bool group = !line.children.empty();
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return column == ChartOfAccountsScreen::Name   ? line.name
                   : column == ChartOfAccountsScreen::Side ? line.side
                   : column == ChartOfAccountsScreen::Agp  ? line.agp
                                                           : QString();
        case Qt::FontRole:
            // A top-level line is bold even when it has no children.
            return line.depth == 0 || group ? bold_ : plain_;
        case Qt::AccessibleTextRole:
            // The group's open/close button is named after it.
            if (column == ChartOfAccountsScreen::Toggle && group)
                return line.name;
            return {};
        case ChartOfAccountsScreen::kIndentRole:
            // At depth 2 a group's name starts at 2 * 18 + 8 = 44 pixels and a ledger's at 2 * 18
            // + 16 = 52.
            if (column == ChartOfAccountsScreen::Name)
                return line.depth * kChartDepthIndent + (group ? kChartTileIndent : kChartLeafIndent);
            return {};
        case ChartOfAccountsScreen::kKeyRole:
            // Only a group's name cell has a key. The handlers in showTree() read it from the
            // index the view's signals carry, which is in that column.
            if (column == ChartOfAccountsScreen::Name && group)
                return ChartOfAccountsScreen::tileKey(line);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= ChartOfAccountsScreen::ColumnCount)
            return {};
        if (role == Qt::FontRole)
            return bold_;
        if (role != Qt::DisplayRole)
            return {};
        // Picked by section number, so the order must match the screen's column values; the toggle
        // column has no heading.
        const QString headers[] = {QStringLiteral("Description"), QStringLiteral("Cr/Dr"), QStringLiteral("AGP"), QString()};
        return headers[section];
    }

private:
    // The index must be valid and from this model. An invalid one has internal id 0 and would pass
    // for the first line, which is why callers test isValid() first.
    const ChartOfAccounts::Line& lineOf(const QModelIndex& index) const
    {
        return chart_.lines[std::size_t(index.internalId())];
    }

    // Not changed after construction, so indexes stay good for the model's life and no reset needs
    // to be signalled.
    ChartOfAccounts chart_;
    QFont plain_;
    QFont bold_;
};

ChartOfAccountsScreen::ChartOfAccountsScreen(QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The chart until it has come: the busy line, or what failed and "Try again".
    auto* sign = new LoadSign([this] { runDetached(chart_->load()); });
    sign->setObjectName(QStringLiteral("loadSign"));
    bodyColumn->addWidget(sign);
    auto* content = new QWidget;
    // Stays empty until showTree() adds the tree to it.
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(content);

    auto* page = new SectionPage(QStringLiteral("Chart of Accounts"),
                                 {new SectionCard(QStringLiteral("Chart of Accounts"), body)});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);

    const QPointer<ChartOfAccountsScreen> self(this);
    RecordEditorOptions options;
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        // Copied into the coroutine's frame, because the screen may be destroyed during the
        // request and the returned function checks this pointer before using it.
        const QPointer<ChartOfAccountsScreen> page = self;
        const PageApi api = page ? page->api_ : PageApi();
        // Held by a shared pointer so that the returned std::function, which must be copyable,
        // does not copy the whole chart. showTree() is given the chart by move, so the function is
        // good for one showing.
        auto chart = std::make_shared<ChartOfAccounts>(co_await apiIn(api).accounts().chartOfAccounts());
        co_return [page, chart] {
            if (page)
                page->showTree(std::move(*chart));
        };
    };
    // The "Try again" lambda above reads chart_ when it is pressed, so it may be written before
    // this assignment.
    chart_ = new RecordEditor(this, content, sign, std::move(options));
}

QString ChartOfAccountsScreen::tileKey(const ChartOfAccounts::Line& line)
{
    // A group with id "12" and name "Cash" gets "chart12Cash". expanded_ is keyed by this text, so
    // groups sharing both parts would share one open state.
    return QStringLiteral("chart") + line.id + line.name;
}

// No value means that no group with this key has been recorded, as for a ledger or before the tree
// is drawn; false means a group that is closed.
std::optional<bool> ChartOfAccountsScreen::isExpanded(const QString& key) const
{
    const auto found = expanded_.constFind(key);
    if (found == expanded_.constEnd())
        return std::nullopt;
    return *found;
}

void ChartOfAccountsScreen::start()
{
    runDetached(chart_->load());
}

void ChartOfAccountsScreen::showTree(ChartOfAccounts chart)
{
    if (tree_)
        return;
    // The tree is drawn once: the page loads it only when it opens.
    model_ = new ChartModel(std::move(chart), this);

    auto* tree = new ChartTreeView(column_->parentWidget());
    tree->setObjectName(QStringLiteral("chartTree"));
    // The model comes before the header settings, since the header has no sections to size until
    // it knows the columns.
    tree->setModel(model_);
    tree->header()->setObjectName(QStringLiteral("chartHeader"));
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(Name, QHeaderView::Stretch);
    tree->header()->setSectionsMovable(false);
    tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // These three take 60 + 60 + 40 = 160 pixels, and the name column stretches over the rest: 540
    // in a tree 700 wide.
    for (const auto& [column, width] : {std::pair{Side, kChartSideWidth}, std::pair{Agp, kChartSideWidth},
                                        std::pair{Toggle, kChartToggleBox + kChartRightInset}}) {
        tree->header()->setSectionResizeMode(column, QHeaderView::Fixed);
        tree->header()->resizeSection(column, width);
    }
    tree_ = tree;
    // The groups open as they were kept, the top two levels at first; the tree fits its height
    // once, after all of them are open.
    tree_->blockSignals(true);
    const std::vector<ChartOfAccounts::Line>& lines = model_->chart().lines;
    for (int at = 0; at < int(lines.size()); ++at) {
        const ChartOfAccounts::Line& line = lines[std::size_t(at)];
        if (line.children.empty())
            continue;
        const QString key = tileKey(line);
        auto kept = expanded_.find(key);
        // Without a kept state, depths 0 and 1 open and deeper groups stay closed. The closed ones
        // are recorded too, so isExpanded() can answer for them.
        if (kept == expanded_.end())
            kept = expanded_.insert(key, line.depth < 2);
        // Only open groups need a call, as a new view starts with all of them closed.
        if (*kept)
            tree_->setExpanded(model_->lineIndex(at), true);
    }
    tree_->blockSignals(false);
    // Connected after the opening loop, so from here on expanded_ records later changes, whether
    // they come from the button or the keys.
    connect(tree_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { expanded_.insert(index.data(kKeyRole).toString(), true); });
    connect(tree_, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expanded_.insert(index.data(kKeyRole).toString(), false); });
    column_->addWidget(tree_);
    // The signals that normally trigger this were blocked during the loop, so the first fit is
    // made by hand.
    tree->fitHeight();
}

}  // namespace zorvane
