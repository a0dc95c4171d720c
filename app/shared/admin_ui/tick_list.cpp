// TickList: ticks over a list model, laid out by the view in wrapping cells of one width.
#include "shared/admin_ui/tick_list.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace zorvane {

namespace {
// Thousands of entries are laid out a batch at a time, the window answering between batches.
constexpr int kTickBatch = 200;
}  // namespace

// Owns the ticks, one per row. Clicks, keys and TickList::toggle all change a tick through
// setData, so the repaint and the callback are handled in one place.
class TickList::Model : public QAbstractListModel {
public:
    explicit Model(QObject* parent) : QAbstractListModel(parent) {}

    // A flat list: entries have no children, so a valid parent has no rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ticks_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(ticks_.size()))
            return {};
        const Tick& tick = ticks_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            // The description becomes a second line of the same display text, so the base size
            // hint already makes room for it. Screen readers get the two apart, through the
            // accessible roles below.
            return tick.description.isEmpty() ? tick.text : tick.text + QLatin1Char('\n') + tick.description;
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return tick.text;
        case Qt::AccessibleDescriptionRole:
            return tick.description.isEmpty() ? QVariant() : QVariant(tick.description);
        case Qt::CheckStateRole:
            return tick.on ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= int(ticks_.size()))
            return false;
        // Anything but Checked counts as off, a partly checked state included.
        const bool on = value.value<Qt::CheckState>() == Qt::Checked;
        Tick& tick = ticks_[std::size_t(index.row())];
        // The state asked for is already there: reported as success, but with no repaint and no
        // callback, so onToggled hears of real changes only.
        if (tick.on == on)
            return true;
        tick.on = on;
        // One entry changed: that entry repaints, nothing else is made again.
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        // Called after the new state is stored, so isTicked() inside the callback agrees with
        // `on`.
        if (onToggled)
            onToggled(index.row(), on);
        return true;
    }

    // Replaces every tick between the begin and end calls, as a model must when its rows change
    // wholesale. The view forgets its current entry, and onToggled is not called.
    void reset(std::vector<Tick> ticks)
    {
        beginResetModel();
        ticks_ = std::move(ticks);
        endResetModel();
    }

    std::vector<Tick> ticks_;
    std::function<void(int, bool)> onToggled;
};

// Draws each entry as the style draws a check box's box and text; a click anywhere on the entry
// turns it over, as one on a check box's text does.
class TickList::Delegate : public QStyledItemDelegate {
public:
    Delegate(int width, QObject* parent) : QStyledItemDelegate(parent), width_(width) {}

    // The width is fixed whatever the text, which keeps the cells in columns. The height follows
    // the text but is never less than a control's height from the theme.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize natural = QStyledItemDelegate::sizeHint(option, index);
        return {width_, std::max(natural.height(), AdminTheme::instance().dims().controlHeight)};
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons, and points outside the entry, are left for the view to handle.
            if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
                return false;
            // Only the release turns the tick over; press and double click are just taken, so that
            // the base class does not act on them too. A double click holds two releases, so it
            // turns the tick over twice and ends where it began.
            if (type == QEvent::MouseButtonRelease) {
                const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
                model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            return true;
        }
        // Key events go to the base class, which turns a checkable entry over on Space through the
        // same setData.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    int width_;
};

TickList::TickList(const QString& name, int cellWidth, QWidget* parent)
    : QListView(parent), model_(new Model(this))
{
    setAccessibleName(name);
    setModel(model_);
    setItemDelegate(new Delegate(cellWidth, this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // Wraps the cells anew when the width changes, so the number of cells on a line follows the
    // window.
    setResizeMode(QListView::Adjust);
    // The view takes one entry's size for all of them instead of asking for each, which keeps long
    // lists cheap and relies on the entries of a list being equally tall.
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(kTickBatch);
    setSelectionMode(QAbstractItemView::NoSelection);
    // No editor ever opens. Clicks still reach the delegate's editorEvent, since the view offers
    // events to the delegate before it looks at these triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the list instead of walking through the entries, which keeps it one stop of the
    // keyboard.
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    // The size hint reads the control height from the theme, so new colors alone are not enough:
    // the entries are laid out again as well.
    kit::followTheme(this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    fit();
}

void TickList::setTicks(std::vector<Tick> ticks)
{
    model_->reset(std::move(ticks));
    fit();
}

int TickList::count() const { return int(model_->ticks_.size()); }

bool TickList::isTicked(int row) const { return row >= 0 && row < count() && model_->ticks_[std::size_t(row)].on; }

// Kept on the model because setData is where a tick changes; toggle() called from code therefore
// reaches this callback too.
void TickList::setOnToggled(std::function<void(int row, bool on)> onToggled) { model_->onToggled = std::move(onToggled); }

// A row outside the list is ignored. Otherwise it takes the same path through setData as a click,
// callback included.
void TickList::toggle(int row)
{
    if (row < 0 || row >= count())
        return;
    model_->setData(model_->index(row, 0), isTicked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// The view lays its entries out later than setTicks returns, and calls this once a layout is done.
// The height set here is the one that counts; an earlier fit() may still have measured the old
// lines.
void TickList::updateGeometries()
{
    QListView::updateGeometries();
    fit();
}

// A new width changes how many cells stand on a line, and with that the height.
void TickList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    fit();
}

void TickList::focusInEvent(QFocusEvent* event)
{
    // The keys start on the first entry.
    if (!currentIndex().isValid() && count() > 0)
        setCurrentIndex(model_->index(0, 0));
    QListView::focusInEvent(event);
}

// Zero or a negative height means no limit. The scroll bar is allowed only with a limit, since
// without one the list is as tall as its lines and has nothing to scroll.
void TickList::setTallest(int height)
{
    tallest_ = std::max(0, height);
    setVerticalScrollBarPolicy(tallest_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    fit();
}

void TickList::fit()
{
    // As tall as the lines of entries at this width (none: no room), up to the tallest given.
    int height = count() == 0 ? 0 : std::max(0, contentsSize().height());
    // With a limit of 300, lines of 480 give a list 300 tall that scrolls, and lines of 120 give
    // one 120 tall.
    if (tallest_ > 0)
        height = std::min(height, tallest_);
    // Setting the height brings another resizeEvent, which calls fit() again; skipping an
    // unchanged height is what ends that circle.
    if (height != maximumHeight() || height != minimumHeight())
        setFixedHeight(height);
}

}  // namespace zorvane
