// TileList: tiles over a list model, laid out by the view in wrapping lines and painted as cards.
#include "shared/admin_ui/tile_list.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "theme/outside_text.h"
#include "theme/theme.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace zorvane {

namespace {
constexpr int kTilePadding = 12;  // inside the card, around the icon and title
constexpr int kTileIcon = 20;
constexpr int kTileIconGap = 8;
constexpr int kTileBatch = 200;
}  // namespace

// Owns the tiles, one per row. The view gets only titles from it; the delegate reads the whole
// tile, icon included, through TileList::tile.
class TileList::Model : public QAbstractListModel {
public:
    explicit Model(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(tiles_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(tiles_.size()))
            return {};
        // The title serves both for measuring in sizeHint and as what a screen reader reads.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return tiles_[std::size_t(index.row())].title;
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // The whole list is replaced at once, so references from TileList::tile and the current tile
    // do not outlive this call.
    void reset(std::vector<Tile> tiles)
    {
        beginResetModel();
        tiles_ = std::move(tiles);
        endResetModel();
    }

    std::vector<Tile> tiles_;
};

// Measures and paints the cards. sizeHint, paint and cut share one font and the same paddings; a
// change to one of them must be made in the others, or titles are cut that would have fitted.
class TileList::Delegate : public QStyledItemDelegate {
public:
    Delegate(TileList* list, int leastWidth) : QStyledItemDelegate(list), list_(list), leastWidth_(leastWidth) {}

    // Asked of the theme on each call, so a theme change needs no stored font to be renewed.
    QFont font() const { return AdminTheme::instance().text().style(TextRole::LabelLarge).font(); }

    // The room the title needs beside the icon, inside the card.
    int chrome() const { return 2 * kTilePadding + kTileIcon + kTileIconGap; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QString title = index.data(Qt::DisplayRole).toString();
        // The width at which the title fits whole. Padding, icon and gap take 2 * 12 + 20 + 8 =
        // 52, so a title 100 wide needs 153; the extra 1 makes up for the pixel that paint takes
        // off the card's right side.
        const int whole = chrome() + QFontMetrics(font()).horizontalAdvance(title) + 1;
        // Never past the line: a tile gives way to a narrower window and cuts its title.
        const int room = std::max(1, list_->viewport()->width() - 2 * list_->spacing());
        // With a least width of 240, a tile needing 153 gets 240 and one needing 300 gets 300, but
        // on a line with room for 200 both get 200.
        const int width = std::min(std::max(leastWidth_, whole), room);
        const int height = 2 * kTilePadding + std::max(kTileIcon, AdminTheme::instance().dims().controlHeight);
        return {width, height};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Tile& tile = list_->tile(index.row());
        // One pixel shorter on the right and at the bottom, so the outline stays within the
        // entry's own rectangle.
        const QRect card = option.rect.adjusted(0, 0, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool hover = option.state & QStyle::State_MouseOver;
        painter->setPen(QPen(colorOf(ColorRole::OutlineVariant), 1));
        painter->setBrush(colorOf(hover ? ColorRole::SurfaceContainerHighest : ColorRole::Surface));
        // Moved in by half a pixel, so that the outline, one pixel wide, falls on whole pixels
        // instead of blurring over two.
        painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::cardRadius, Metrics::cardRadius);
        // The focus ring goes over the outline, and only while the list has the focus. The view
        // does not know of this ring, which is why the focus and currentChanged handlers repaint
        // the viewport.
        if (list_->hasFocus() && list_->currentIndex() == index) {
            painter->setPen(QPen(colorOf(ColorRole::Primary), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), Metrics::cardRadius, Metrics::cardRadius);
        }
        const QRect inner = card.adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding);
        // The + 1 makes up for QRect::center rounding down. For an inner area 20 high from 12 to
        // 31 the center is 21, and 21 - 10 + 1 puts the icon at 12, exactly filling it.
        const QRect icon(inner.left(), inner.center().y() - kTileIcon / 2 + 1, kTileIcon, kTileIcon);
        materialIcon(tile.icon, ColorRole::OnSurface, kTileIcon).paint(painter, icon);
        // QRect::right() is the last pixel inside, hence the + 1 before the gap. With an inner
        // area from 12 to 187 the icon ends at 31, and the text starts at 40 and is 148 wide. On a
        // very narrow tile the width stops at 0.
        const QRect text(icon.right() + 1 + kTileIconGap, inner.top(), std::max(0, inner.right() - icon.right() - kTileIconGap),
                         inner.height());
        painter->setFont(font());
        painter->setPen(colorOf(ColorRole::OnSurface));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(font()).elidedText(tile.title, Qt::ElideRight, text.width()));
        painter->restore();
    }

    // Judged by the rectangle the tile really has in the view, so the answer follows the window. A
    // tile 200 wide leaves 148 for the title, so a title of 180 is cut. The row must exist; isCut
    // checks that first.
    bool cut(int row) const
    {
        const QRect rect = list_->tileRect(row);
        return QFontMetrics(font()).horizontalAdvance(list_->tile(row).title) > rect.width() - chrome();
    }

private:
    TileList* list_;
    int leastWidth_;
};

TileList::TileList(const QString& name, int leastWidth, int gap, QWidget* parent)
    : QListView(parent), model_(new Model(this)), delegate_(new Delegate(this, leastWidth))
{
    setAccessibleName(name);
    setModel(model_);
    setItemDelegate(delegate_);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Tiles differ in width, so the view must measure each one; doing it in batches keeps the
    // window answering on a long list.
    setLayoutMode(QListView::Batched);
    setBatchSize(kTileBatch);
    // Halved with the remainder dropped; sizeHint takes this spacing off the line twice, once for
    // each end.
    setSpacing(gap / 2);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    // Mouse moves are wanted with no button held, for the hover color in paint.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    // Clicks go through activate() as the keys do, so both make the tile current and call the same
    // callback.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            activate(index.row());
    });
    // Font and control height come from the theme and decide the size of the tiles, so a repaint
    // alone would leave them at the old size.
    kit::followTheme(this, [this] {
        scheduleDelayedItemsLayout();
        viewport()->update();
    });
    fit();
}

void TileList::setTiles(std::vector<Tile> tiles)
{
    model_->reset(std::move(tiles));
    fit();
}

int TileList::count() const { return int(model_->tiles_.size()); }

// The row must exist: at() throws std::out_of_range for any other. The reference holds until the
// next setTiles.
const TileList::Tile& TileList::tile(int row) const { return model_->tiles_.at(std::size_t(row)); }

void TileList::setOnActivate(std::function<void(int row)> onActivate) { onActivate_ = std::move(onActivate); }

// Rows outside the list are ignored. The tile becomes current before the callback runs, so the
// keyboard carries on from the tile that was opened.
void TileList::activate(int row)
{
    if (row < 0 || row >= count())
        return;
    setCurrentIndex(model_->index(row, 0));
    if (onActivate_)
        onActivate_(row);
}

QRect TileList::tileRect(int row) const { return visualRect(model_->index(row, 0)); }

// The range is checked before the delegate is asked, because the delegate reads the tile through
// at().
bool TileList::isCut(int row) const { return row >= 0 && row < count() && delegate_->cut(row); }

void TileList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the number pad arrives with KeypadModifier, so that one is masked out. With Ctrl,
    // Shift or Alt held the key is not plain and goes to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Repeats from a key held down are not taken here, so holding Return opens the tile once and
    // not over and over.
    if (currentIndex().isValid() && plain && !event->isAutoRepeat()
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        activate(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

bool TileList::viewportEvent(QEvent* event)
{
    // A cut title reads whole in its tooltip; a whole one has none.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // The event was sent to the viewport, so its position already is in the coordinates
        // indexAt expects.
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && isCut(index.row()))
            showPlainToolTip(help->globalPos(), tile(index.row()).title, viewport(), tileRect(index.row()));
        else
            QToolTip::hideText();
        // Handled in either case, so the base class does not look for a tooltip of its own.
        return true;
    }
    return QListView::viewportEvent(event);
}

void TileList::focusInEvent(QFocusEvent* event)
{
    // The keys start on the first tile.
    if (!currentIndex().isValid() && count() > 0)
        setCurrentIndex(model_->index(0, 0));
    QListView::focusInEvent(event);
    // The ring shows only with the focus, and it may have to appear on a tile that was current
    // before.
    viewport()->update();
}

void TileList::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

// The ring moves from one tile to another, so both places need painting; the whole viewport is
// simply repainted.
void TileList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update();
}

// Runs when the view has finished a layout, which comes later than setTiles returns; only then
// does the contents size match the new tiles.
void TileList::updateGeometries()
{
    QListView::updateGeometries();
    fit();
}

void TileList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A tile's width follows the room of the line.
    scheduleDelayedItemsLayout();
    fit();
}

// Called after each change of tiles, width or layout. Without tiles the height is 0, and the list
// takes no room on the page.
void TileList::fit()
{
    // As tall as the lines of tiles at this width (none: no room).
    const int height = count() == 0 ? 0 : std::max(0, contentsSize().height());
    // A new height causes a resizeEvent, which lays out and calls fit() again. Leaving an equal
    // height alone lets this settle.
    if (height != maximumHeight() || height != minimumHeight())
        setFixedHeight(height);
}

}  // namespace zorvane
