// Chips painted over a model, wrapping, as tall as their lines; read as a tab list.
#include "shared/admin_ui/chip_list.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace zorvane {

namespace {

constexpr int kChipPad = Metrics::chipInset + 8;  // at each side of the label
constexpr int kChipWeight = 500;
constexpr int kFocusPen = 2;
constexpr int kChipBatch = 500;
constexpr int kRemoveIcon = 16;  // the close mark of a removable chip
constexpr int kRemoveGap = 4;    // between the label and the mark

// The close mark's square at the end of a chip.
QRect removeMarkIn(const QRect& chip)
{
    // QRect::right() is the last pixel inside the chip, so the + 1 makes the mark end exactly
    // kChipPad / 2 short of it. On a chip 32 high with its top at 0, center().y() is 15 and the
    // mark covers rows 8 to 23, with 8 free above and 8 below. Painting and hit testing both use
    // this square, so the mark is clicked where it is drawn.
    return QRect(chip.right() - kChipPad / 2 - kRemoveIcon + 1, chip.center().y() - kRemoveIcon / 2 + 1, kRemoveIcon,
                 kRemoveIcon);
}

// Built from the theme at each call, so paint() follows a theme change by itself; the delegate's
// metrics are a stored copy and need takeFont().
QFont chipFont() { return AdminTheme::instance().text().style(TextRole::LabelLarge).withWeight(kChipWeight).font(); }

}  // namespace

// Holds no chips of its own: it reads the list's chips_, so whoever changes them has to go through
// reset() or the view keeps rows that no longer match.
class ChipList::Model : public QAbstractListModel {
public:
    explicit Model(ChipList* list) : QAbstractListModel(list), list_(list) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(list_->chips_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= list_->chips_.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return list_->chips_.at(index.row()).text;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    // The assignment stands between the begin and end calls so that the view drops its old indexes
    // before it reads the new rows. Afterwards there is no current index until a key, a pick or
    // the focus sets one.
    void reset(QList<Chip> chips)
    {
        beginResetModel();
        list_->chips_ = std::move(chips);
        endResetModel();
    }

private:
    ChipList* list_;
};

// A stadium with its label: the outline on the surface, or filled when chosen; the chip the
// keys are on, in a focused list, in the focus outline.
class ChipList::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(ChipList* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ChipList::Chip& chip = list_->chips_.at(index.row());
        // Compared by id, not by row, so the choice survives a new set of chips, and chips sharing
        // one id would all be drawn chosen.
        const bool chosen = list_->chosen_ && *list_->chosen_ == chip.id;
        const bool focused = list_->hasFocus() && list_->currentIndex() == index;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal pen = focused ? kFocusPen : 1;
        // A pen paints half its width on either side of the line, so the shape is drawn in by that
        // half and stays within the item. With the focus pen of 2, a rect of 100 x 32 becomes 98 x
        // 30 starting at (1, 1), with a radius of 15.
        const QRectF shape = QRectF(option.rect).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        const qreal radius = shape.height() / 2;
        QColor border = chosen ? colorOf(ColorRole::PrimaryContainer) : colorOf(ColorRole::Outline);
        // The focus colour replaces the border of a chosen chip too; its fill still tells that it
        // is chosen.
        if (focused)
            border = colorOf(ColorRole::Primary);
        painter->setPen(QPen(border, pen));
        painter->setBrush(chosen ? colorOf(ColorRole::PrimaryContainer) : colorOf(ColorRole::Surface));
        painter->drawRoundedRect(shape, radius, radius);
        painter->setFont(chipFont());
        painter->setPen(chosen ? colorOf(ColorRole::OnPrimaryContainer) : colorOf(ColorRole::OnSurface));
        // The room taken from the label beyond the usual padding. The mark sits inside the end
        // padding by half of it, so that half is not counted twice. Were kChipPad 16, this gives 4
        // + 16 - 8 = 12: the label ends 28 before the chip's end, the mark begins 24 before it,
        // and the gap of 4 is left. sizeHint() must add the same sum or labels get cut.
        const int mark = list_->isRemovable() ? kRemoveGap + kRemoveIcon - kChipPad / 2 : 0;
        painter->drawText(option.rect.adjusted(kChipPad, 0, -kChipPad - mark, 0), Qt::AlignCenter, chip.text);
        if (list_->isRemovable()) {
            QColor ink = colorOf(ColorRole::Muted);
            // The same two conditions under which remove() refuses, so a muted mark is one that
            // does nothing.
            if (!list_->removalEnabled() || !list_->isEnabled())
                ink.setAlphaF(0.38f);
            // The icon is made at the pixel ratio of the device painted on, so that it stays sharp
            // on a dense screen; 1 stands in when the painter has no device.
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            painter->drawPixmap(removeMarkIn(option.rect).topLeft(),
                                materialPixmap(QStringLiteral("close"), ink, kRemoveIcon, ratio));
        }
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Each label is measured once: the list lays its chips out again at every width.
        const std::size_t row = std::size_t(index.row());
        // An entry of -1 means not measured yet. This check notices only a changed number of
        // chips; new texts in the same number need forget().
        if (widths_.size() != std::size_t(list_->chips_.size()))
            widths_.assign(std::size_t(list_->chips_.size()), -1);
        if (widths_[row] < 0)
            widths_[row] = metrics_.horizontalAdvance(list_->chips_.at(index.row()).text);
        // Added at each call and not kept in widths_, which holds the bare label widths. With a
        // label of 50 and a kChipPad of 16 the chip is 50 + 32 = 82 wide, or 94 with a mark.
        const int mark = list_->isRemovable() ? kRemoveGap + kRemoveIcon - kChipPad / 2 : 0;
        return {widths_[row] + 2 * kChipPad + mark, Metrics::chipHeight};
    }
    // The theme's chip font; the chips are measured again.
    void takeFont()
    {
        // The metrics are replaced before the widths are dropped, so that the next sizeHint()
        // measures with the new font.
        metrics_ = QFontMetrics(chipFont());
        forget();
    }
    // Leaves the cache empty; the next sizeHint() finds the size wrong and fills it with -1 again.
    void forget() { widths_.clear(); }

private:
    ChipList* list_;
    QFontMetrics metrics_{chipFont()};
    mutable std::vector<int> widths_;
};

namespace {

// One chip as a screen reader meets it: a page tab named by its text, selected when chosen,
// pressed to choose it.
class ChipAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ChipAccessible(ChipList* list, int row) : list_(list), row_(row) {}

    // The interface stands for a row, not for a certain chip. After setChips() it speaks for
    // whatever chip now has that row, and turns invalid when the list is shorter or gone.
    bool isValid() const override { return list_ && row_ < list_->chips().size(); }
    // A chip is painted and has no QObject behind it, so the parent, the window and the rectangle
    // are all worked out from the list.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? list_->chips().at(row_).text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list_->chipRect(row_);
        // chipRect() is in viewport coordinates while a reader expects screen ones; only the
        // corner needs mapping, the size stays.
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        return list_ && list_->isRemovable() ? QAccessible::ListItem : QAccessible::PageTab;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        // Read from the list at each call, which is why setChosen() stores the new id before it
        // sends its events.
        state.selected = list_->chosen() && *list_->chosen() == list_->chips().at(row_).id;
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->currentIndex().row() == row_;
        state.invisible = !list_->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        // A removable list offers removal alone here; choosing a chip is left to the mouse and the
        // keys.
        return list_ && list_->isRemovable() ? QStringList{removeAction()} : QStringList{pressAction()};
    }
    // Goes through remove() and pick(), so a reader's action meets the same checks and has the
    // same effects as a click. A stale interface or an action that is not offered does nothing.
    void doAction(const QString& action) override
    {
        if (!isValid())
            return;
        if (list_->isRemovable()) {
            if (action == removeAction())
                list_->remove(row_);
            return;
        }
        if (action == pressAction())
            list_->pick(row_);
    }
    static QString removeAction() { return QStringLiteral("Remove"); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ChipList> list_;
    int row_;
};

// The list as a tab list whose children are its chips, made as they are asked for and kept.
class ChipListAccessible : public QAccessibleWidget {
public:
    explicit ChipListAccessible(ChipList* list) : QAccessibleWidget(list, QAccessible::PageTabList) {}
    QAccessible::Role role() const override
    {
        // Asked anew each time, since setRemovable() may be called after this interface was built
        // with the tab list role.
        return list()->isRemovable() ? QAccessible::List : QAccessible::PageTabList;
    }
    ~ChipListAccessible() override
    {
        // The chips have no QObject whose end would clear their interfaces, so the registered ones
        // have to be deleted here by id.
        for (QAccessible::Id id : std::as_const(children_))
            QAccessible::deleteAccessibleInterface(id);
    }

    ChipList* list() const { return static_cast<ChipList*>(widget()); }
    int childCount() const override { return int(list()->chips().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // One interface is kept per row and handed out again, also after the chips have changed.
        // Rows past the end are turned away above, so an entry left from a longer list is not
        // returned while the list is short.
        if (const auto it = children_.constFind(index); it != children_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto* made = new ChipAccessible(list(), index);
        // Registering hands the interface to Qt's cache; only its id is kept here, and the
        // destructor uses that id to delete it.
        children_.insert(index, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Looks only through the children made so far; one that child() never returned gives -1.
        for (auto it = children_.constBegin(); it != children_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(local);
        // A point in the gap between chips, or after the last one, has no index and so no child.
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> children_;
};

QAccessibleInterface* chipListAccessible(const QString&, QObject* object)
{
    // Qt asks each installed factory about objects of all kinds; null for another class lets it go
    // on looking.
    if (auto* list = qobject_cast<ChipList*>(object))
        return new ChipListAccessible(list);
    return nullptr;
}

}  // namespace

ChipList::ChipList(const QString& name, int gap, QWidget* parent) : QListView(parent), model_(new Model(this))
{
    // Initialising a static runs the lambda once per process, with the first list built.
    static const bool installed = [] {
        QAccessible::installFactory(chipListAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(name);
    setModel(model_);
    delegate_ = new Delegate(this);
    setItemDelegate(delegate_);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Thousands of chips are laid out a batch at a time, the window answering between batches.
    setLayoutMode(QListView::Batched);
    setBatchSize(kChipBatch);
    setSpacing(gap / 2);
    // Qt's own selection stays unused: the chosen chip is chosen_, drawn by the delegate, and the
    // arrows move only the current index. Moving over the chips therefore chooses nothing until
    // pick() is called.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both bars stay off because fit() gives the list the full height of its lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    // Qt's click ends in pick(), as the keys do. A release on a close mark is taken in
    // mouseReleaseEvent() before the base class sees it, so it does not arrive here.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            pick(index.row());
    });
    kit::followTheme(this, [this] {
        // The font comes first, since the layout asked for next reads its sizes from the delegate.
        delegate_->takeFont();
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    fit();
}

void ChipList::setChips(QList<Chip> chips)
{
    // Needed even when the number of chips is unchanged, as sizeHint() would then go on using the
    // widths of the old texts. chosen_ is left alone, so an id set before its chip arrives is
    // shown once the chip is there.
    delegate_->forget();
    model_->reset(std::move(chips));
    fit();
}

void ChipList::setChosen(const std::optional<QString>& id)
{
    if (id == chosen_)
        return;
    // The old row is looked up before chosen_ is overwritten. Either row is -1 when there is no
    // choice or no chip with that id, and is then skipped in the loop below.
    const int was = chosen_ ? rowOf(*chosen_) : -1;
    chosen_ = id;
    const int now = chosen_ ? rowOf(*chosen_) : -1;
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(this);
        QAccessible::State changed;
        // Names the state that flipped, not its new value; the same event goes to the chip left
        // and the chip chosen, and a reader asks each for its state().
        changed.selected = true;
        for (int row : {was, now})
            if (face && row >= 0)
                if (QAccessibleInterface* chip = face->child(row)) {
                    QAccessibleStateChangeEvent event(chip, changed);
                    QAccessible::updateAccessibility(&event);
                }
    }
}

int ChipList::rowOf(const QString& id) const
{
    for (int row = 0; row < chips_.size(); ++row)
        if (chips_.at(row).id == id)
            return row;
    return -1;
}

// A row out of range gives an invalid index and so an empty rectangle.
QRect ChipList::chipRect(int row) const { return visualRect(model_->index(row, 0)); }

void ChipList::pick(int row)
{
    if (row < 0 || row >= chips_.size())
        return;
    // Makes the chip current, so that the arrows go on from it. chosen_ is not changed here: the
    // owner hears `picked` and answers with setChosen().
    setCurrentIndex(model_->index(row, 0));
    Q_EMIT picked(chips_.at(row).id);
}

void ChipList::setRemovable(std::function<void(const QString& id)> onRemove)
{
    // An empty function makes the chips plain again. The room for the mark changes their widths,
    // hence a new layout and not just a repaint.
    onRemove_ = std::move(onRemove);
    delegate_->forget();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ChipList::setRemovalEnabled(bool enabled)
{
    if (enabled == removalEnabled_)
        return;
    removalEnabled_ = enabled;
    // The marks keep their room when off, so the sizes stand and a repaint is enough.
    viewport()->update();
}

QRect ChipList::removeRect(int row) const
{
    if (!isRemovable() || row < 0 || row >= chips_.size())
        return {};
    return removeMarkIn(chipRect(row));
}

bool ChipList::remove(int row)
{
    if (!isRemovable() || !removalEnabled_ || !isEnabled() || row < 0 || row >= chips_.size())
        return false;
    // The call may change the chips: it is handed a copy of the id.
    const QString id = chips_.at(row).id;
    // Copied too, because the call may itself use setRemovable() and replace the function that is
    // running. chips_ is not changed here; the owner takes the chip out through setChips().
    const auto onRemove = onRemove_;
    onRemove(id);
    return true;
}

void ChipList::mouseReleaseEvent(QMouseEvent* event)
{
    if (isRemovable() && event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A release on the mark is used up even while removal is off, so a click on a muted mark
        // does not choose the chip.
        if (index.isValid() && removeRect(index.row()).contains(event->position().toPoint())) {
            event->accept();
            remove(index.row());
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

void ChipList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (currentIndex().isValid() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        pick(currentIndex().row());
        return;
    }
    // As with the mouse, the key is taken whether or not remove() agrees to act.
    if (isRemovable() && currentIndex().isValid() && event->modifiers() == Qt::NoModifier
        && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        event->accept();
        remove(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void ChipList::focusInEvent(QFocusEvent* event)
{
    // The keys start on the chosen chip.
    if (!currentIndex().isValid() && !chips_.isEmpty()) {
        // rowOf() gives -1 for a chosen id that has no chip; the first chip is taken then. The
        // index is set before the base handler runs, so that it finds a current chip.
        const int row = chosen_ ? std::max(0, rowOf(*chosen_)) : 0;
        setCurrentIndex(model_->index(row, 0));
    }
    QListView::focusInEvent(event);
    viewport()->update();
}

void ChipList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // The delegate reads hasFocus() while painting, so the outline goes only with a repaint.
    viewport()->update();
}

void ChipList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update();
}

// Qt calls this as a layout settles, when contentsSize() has its new value; the height follows the
// lines here, also as further batches are laid out.
void ChipList::updateGeometries()
{
    QListView::updateGeometries();
    fit();
}

void ChipList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    fit();
}

void ChipList::fit()
{
    // As tall as the lines of chips at this width (none: no room).
    const int height = chips_.isEmpty() ? 0 : std::max(Metrics::chipHeight, contentsSize().height());
    // Setting the height resizes the list, which comes back here through resizeEvent(); leaving an
    // equal height alone ends that round. The minimum of one chip height keeps a line of room
    // before the first layout has reported any contents.
    if (height != maximumHeight() || height != minimumHeight())
        setFixedHeight(height);
}

}  // namespace zorvane
