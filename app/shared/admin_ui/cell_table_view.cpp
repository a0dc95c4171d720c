// The wide table: a table view over the cell model, with the buttons over its row's icons.
#include "shared/admin_ui/cell_table_view.h"

#include "shared/admin_ui/cell_painting.h"
#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace zorvane::tables {

namespace {

// What names a row's record: the text of its first column headed as a name ("Name", "Student
// Name"), else of its first cell that is neither a serial number nor a bare number (a title),
// else of its first cell with text.
QString recordOf(const TableData& data, int row)
{
    if (row < 0 || row >= int(data.rows.size()))
        return {};
    QString first;
    QString titled;
    for (int column = 0; column < int(data.columns.size()); ++column) {
        const TableCell& cell = data.cell(row, column);
        // A cell that is one flat text button (a name as a link) names the record as its text
        // would; a row's own button ("Delete") names nothing.
        const bool link = cell.text.isEmpty() && cell.actions.size() == 1 && cell.actions.front().flat
                          && !cell.actions.front().label.isEmpty();
        const QString text = (link ? cell.actions.front().label : cell.text).trimmed();
        if (text.isEmpty() || cell.widget || cell.editor || (!cell.actions.empty() && !link))
            continue;
        const QString& label = data.columns[std::size_t(column)].label;
        if (label.contains(QLatin1String("name"), Qt::CaseInsensitive))
            return text;
        if (first.isEmpty())
            first = text;
        bool number = false;
        text.toDouble(&number);
        if (titled.isEmpty() && !number && !isSerialHeader(label))
            titled = text;
    }
    return titled.isEmpty() ? first : titled;
}

// The stops of a control standing in a row are read with the row's record ("Obt. Marks, Ayesha
// Khan"): every row's field has the same label, and a reader on it hears nothing of the row.
void nameForRecord(QWidget* control, const QString& record)
{
    if (record.isEmpty())
        return;
    QList<QWidget*> stops = control->findChildren<QWidget*>();
    stops.prepend(control);
    for (QWidget* stop : stops) {
        const QString name = stop->accessibleName();
        // A name that says the record already ("Select Admission Fee") is left as it is.
        if ((stop->focusPolicy() & Qt::TabFocus) && !name.isEmpty() && !name.contains(record))
            stop->setAccessibleName(name + QStringLiteral(", ") + record);
    }
}

}  // namespace

bool RowActionButtons::place(int row, const std::vector<Icon>& icons)
{
    const TableData& data = model_->tableData();
    const bool rechain = row_ == -2 || icons.size() != actions_.size() || (row != row_ && !icons.empty());
    while (buttons_.size() < icons.size()) {
        auto* button = new RowActionButton(viewport_);
        const std::size_t slot = buttons_.size();
        QObject::connect(button, &QToolButton::clicked, button, [this, slot] { press(slot); });
        buttons_.push_back(button);
    }
    actions_.clear();
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        QToolButton* button = buttons_[i];
        if (i >= icons.size()) {
            button->hide();
            continue;
        }
        const Icon& icon = icons[i];
        const CellAction& action = data.cell(row, icon.column).actions[icon.action];
        button->setGeometry(icon.rect);
        // Read with the record it acts on ("Delete, Ayesha Khan"): a reader on the button
        // hears nothing of the row around it.
        const QString record = recordOf(data, row);
        // A link named as the record itself is read once.
        const bool named = record.isEmpty() || action.tooltip == record;
        button->setAccessibleName(named ? action.tooltip : action.tooltip + QStringLiteral(", ") + record);
        setPlainToolTip(button, action.tooltip);
        button->setEnabled(action.enabled);
        button->show();
        actions_.emplace_back(icon.column, icon.action);
    }
    row_ = row;
    return rechain;
}

std::vector<QWidget*> RowActionButtons::shown() const
{
    return {buttons_.begin(), buttons_.begin() + std::ptrdiff_t(actions_.size())};
}

void RowActionButtons::press(std::size_t button) const
{
    const TableData& data = model_->tableData();
    if (button >= actions_.size() || row_ < 0 || row_ >= int(data.rows.size()))
        return;
    const auto [column, action] = actions_[button];
    const auto& actions = data.cell(row_, column).actions;
    if (action < actions.size())
        triggerCellAction(actions[action]);
}

CellTableView::CellTableView(CellTableModel* model, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(new CellDelegate(model, this)), header_(new TableHeader(this)),
      rowButtons_(model, viewport())
{
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header_->setStretchLastSection(true);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Single items, so that a screen reader's action on a cell (Qt's only one: select it) reaches
    // the view; the view itself never selects (selectionCommand), and the cell is acted on at
    // once (actOnCell), nothing staying selected.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        const QModelIndexList picked = selected.indexes();
        if (picked.isEmpty())
            return;
        const QPersistentModelIndex index = picked.first();
        selectionModel()->clearSelection();
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<CellTableView>(this), index] {
                if (self && index.isValid())
                    self->actOnCell(index);
            },
            Qt::QueuedConnection);
    });
    // Only input cells edit, and only when asked: F2, typing, Return or a click.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setFocusPolicy(Qt::StrongFocus);
    // Tab enters the table once and leaves it; arrows move inside.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        keepLastColumnWhole();
        fitHeight();
    });
    connect(header_, &QHeaderView::sectionResized, this, [this](int section) {
        if (section == header_->count() - 1)
            keepLastColumnWhole();
        placeRowButtons();
    });
    // A tick changed in one row (Space on an attendance row, a row's check box) is told: Qt's
    // table leaves a reader with the state it read before.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        if (!QAccessible::isActive() || from.row() != to.row())
            return;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
        QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
        if (!cells)
            return;
        for (int column = from.column(); column <= to.column(); ++column) {
            if (!(model_->flags(model_->index(from.row(), column)) & Qt::ItemIsUserCheckable))
                continue;
            if (QAccessibleInterface* cell = cells->cellAt(from.row(), column)) {
                QAccessible::State changed;
                changed.checked = true;
                QAccessibleStateChangeEvent event(cell, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    });
    // New rows (a reload after an edit or a delete) keep the keyboard where it was, when it was
    // in the table: a current cell holding a control would take the focus from elsewhere.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        QWidget* focused = QApplication::focusWidget();
        const bool inside = focused && (focused == this || isAncestorOf(focused));
        keptCurrent_ = current.isValid() && inside ? QPoint(current.column(), current.row()) : QPoint(-1, -1);
    });
}

void CellTableView::keepLastColumnWhole()
{
    // The last column stretches over the room the others leave, but never below what its
    // heading and cells need: then it keeps that width and the table scrolls sideways.
    // A hidden table has no room of its own yet: it is settled when shown.
    const int last = header_->count() - 1;
    if (last < 0 || !isVisible())
        return;
    const int room = viewport()->width() - (header_->length() - header_->sectionSize(last));
    if (lastNatural_ <= room) {
        if (!header_->stretchLastSection())
            header_->setStretchLastSection(true);
        else if (header_->sectionSize(last) < room)  // sized to its contents since it stretched
            header_->resizeSection(last, room);
    } else if (header_->stretchLastSection()) {
        header_->setStretchLastSection(false);
        header_->resizeSection(last, lastNatural_);  // from the stretched width back to its own
    } else if (header_->sectionSize(last) < lastNatural_) {
        header_->resizeSection(last, lastNatural_);
    }
}

void CellTableView::setRowHeights(std::optional<int> minHeight, std::optional<int> maxHeight)
{
    minRowHeight_ = minHeight;
    maxRowHeight_ = maxHeight;
}

void CellTableView::setHeadingHeight(std::optional<int> height)
{
    headingHeight_ = height;
    if (height)
        header_->setFixedHeight(*height);
    else
        header_->setMinimumHeight(Metrics::tableHeadingHeight);
}

int CellTableView::rowHeightFor(int row) const
{
    const int floor = minRowHeight_.value_or(AdminTheme::instance().phoneDependent().tableMinRowHeight);
    int height = floor;
    const TableData& data = model_->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column) {
        if (QWidget* control = cellWidget(row, column))
            height = std::max(height, controlSize(control).height() + 2 * kControlRowPad);
        else if (data.cell(row, column).editor)
            height = std::max(height, inputCellHeight(data.cell(row, column)) + 2 * kControlRowPad);
        else if (!data.cell(row, column).note.isEmpty())
            height = std::max(height, contentHeight(data.cell(row, column), font()) + 2 * kControlRowPad);
        else if (!data.cell(row, column).actions.empty())
            height = std::max(height, iconBox());
        if (const int wrapped = wrappedHeight(row, column))
            height = std::max(height, wrapped + 2 * kControlRowPad);
    }
    if (maxRowHeight_)
        height = std::min(height, std::max(*maxRowHeight_, floor));
    return height;
}

void CellTableView::refitRow(int row)
{
    const int height = rowHeightFor(row);
    if (verticalHeader()->sectionSize(row) != height)
        verticalHeader()->resizeSection(row, height);
    fitHeight();
}

void CellTableView::fitCell(int row, int cellColumn)
{
    const TableData& data = model_->tableData();
    if (row < 0 || row >= model_->rowCount() || cellColumn < 0 || cellColumn >= int(data.columns.size()))
        return;
    // A wrapping column wraps instead; a control keeps the room the view gave it.
    const TableCell& cell = data.cell(row, cellColumn);
    if (data.columns[std::size_t(cellColumn)].wrapWidth > 0 || cell.widget || cell.ticked)
        return;
    const int viewColumn = model_->viewColumn(cellColumn);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int needed = delegate_->sizeHint(option, model_->index(row, viewColumn)).width();
    if (showGrid())
        ++needed;
    if (viewColumn == header_->count() - 1) {
        if (needed > lastNatural_) {
            lastNatural_ = needed;
            keepLastColumnWhole();
        }
    } else if (needed > header_->sectionSize(viewColumn)) {
        header_->resizeSection(viewColumn, needed);
    }
}

bool CellTableView::layOutRow(int row, int base, bool wrapped)
{
    const TableData& data = model_->tableData();
    bool tall = false;
    bool madeControl = false;
    const auto& cells = data.rows.at(std::size_t(row)).cells;
    for (int column = 0; column < int(cells.size()) && column < int(data.columns.size()); ++column) {
        const TableCell& cell = cells[std::size_t(column)];
        if (cell.widget) {
            if (cellWidget(row, column)) {
                tall = true;
            } else if (QWidget* control = cell.widget()) {
                // The control that stands for the record itself (a name as a link) says it.
                if (!data.columns[std::size_t(column)].label.contains(QLatin1String("name"), Qt::CaseInsensitive))
                    nameForRecord(control, recordOf(data, row));
                setIndexWidget(model_->index(row, model_->viewColumn(column)), control);
                // The view's editor keys would take Tab and Return from the control
                // (moving the current cell instead of the focus): it keeps its own keys.
                control->removeEventFilter(itemDelegate());
                tall = true;
                madeControl = true;
            }
        } else if (!cell.note.isEmpty() || cell.editor) {
            tall = true;
        } else if (!cell.actions.empty()) {
            tall = tall || iconBox() > base;
        }
        // Rows made when asked for are measured for their wrapped text one by one, as they come.
        if (!tall && wrapped && data.rows.madeWhenAsked() && wrapsText(row, column))
            tall = true;
    }
    if (tall) {
        // Measured once: wrapped text is laid out to be measured.
        const int height = rowHeightFor(row);
        if (verticalHeader()->sectionSize(row) != height)
            verticalHeader()->resizeSection(row, height);
    }
    return madeControl;
}

void CellTableView::rowMade(int row)
{
    // A row made again while rows are laid out is being laid out; a table put aside for the
    // phone cards lays out nothing until it is back.
    if (layingOut_ || isHidden())
        return;
    madePending_.push_back(row);
    if (std::exchange(layOutQueued_, true))
        return;
    QMetaObject::invokeMethod(this, [this] { layOutMadeRows(); }, Qt::QueuedConnection);
}

void CellTableView::layOutMadeRows()
{
    layOutQueued_ = false;
    const std::vector<int> rows = std::exchange(madePending_, {});
    const int base = minRowHeight_.value_or(AdminTheme::instance().phoneDependent().tableMinRowHeight);
    const int length = verticalHeader()->length();
    bool controls = false;
    layingOut_ = true;
    for (int row : rows)
        if (row >= 0 && row < model_->rowCount())
            controls = layOutRow(row, base) || controls;
    layingOut_ = false;
    if (verticalHeader()->length() != length)
        fitHeight();
    if (controls) {
        rowButtons_.reset();  // chained again
        placeRowButtons();
    }
}

void CellTableView::rebuild()
{
    const TableData& data = model_->tableData();
    const int base = minRowHeight_.value_or(AdminTheme::instance().phoneDependent().tableMinRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    if (verticalHeader()->defaultSectionSize() != base)
        verticalHeader()->setDefaultSectionSize(base);
    if (!headingHeight_)
        header_->setMinimumHeight(Metrics::tableHeadingHeight);

    std::map<int, QWidget*> headerWidgets;
    for (int column = 0; column < int(data.columns.size()); ++column)
        if (data.columns[std::size_t(column)].headerWidget)
            headerWidgets[model_->viewColumn(column)] = data.columns[std::size_t(column)].headerWidget();
    header_->setSectionWidgets(std::move(headerWidgets));

    // Controls only where a cell asks for one; every other cell is drawn by the delegate.
    // The rows' header works out where a resized row stands only while it updates: each
    // resize would walk all the rows above it. The view repaints the resized rows anyway.
    // (Updates a parent turned off are left to that parent.)
    QHeaderView* rowHeader = verticalHeader();
    const bool rowHeaderUpdates = rowHeader->updatesEnabled();
    const auto holdRowHeader = [&](bool hold) {
        if (rowHeaderUpdates)
            rowHeader->setUpdatesEnabled(!hold);
    };
    holdRowHeader(true);
    madePending_.clear();
    // Rows made when asked for are laid out as they are made: here the first ones, which the
    // columns are measured over, and later those painted or read.
    const bool made = data.rows.madeWhenAsked();
    const QPointer<CellTableView> self(this);
    data.rows.setOnMade(made ? std::function<void(int)>([self](int row) {
        if (self)
            self->rowMade(row);
    })
                             : std::function<void(int)>());
    const int precision = rowHeader->resizeContentsPrecision();
    const int laidOut = made && precision > 0 ? std::min(int(data.rows.size()), precision) : int(data.rows.size());
    layingOut_ = true;
    // Their wrapped text is measured below, once the columns have their widths.
    for (int row = 0; row < laidOut; ++row)
        layOutRow(row, base, false);
    layingOut_ = false;
    holdRowHeader(false);
    // The view would repaint the resized columns once more after the next frame; the widths
    // are in place before that frame, so it repaints them once, then.
    const bool wasConnected = disconnect(header_, SIGNAL(sectionResized(int,int,int)), this, SLOT(columnResized(int,int,int)));
    measuring_ = true;
    resizeColumnsToContents();
    // The stretched last column is left out of that: measure what it needs.
    if (const int last = header_->count() - 1; last >= 0)
        lastNatural_ = std::max(sizeHintForColumn(last), header_->sectionSizeHint(last));
    measuring_ = false;
    measured_.clear();
    keepLastColumnWhole();
    // Wrapping text needs its column's width before its row's height is known.
    std::vector<int> wrapping;
    for (int column = 0; column < int(data.columns.size()); ++column)
        if (data.columns[std::size_t(column)].wrapWidth > 0)
            wrapping.push_back(column);
    if (!wrapping.empty()) {
        holdRowHeader(true);
        // A row's wrapped text is laid out once, as its height is worked out; a row only grows.
        for (int row = 0; row < laidOut; ++row) {
            if (std::none_of(wrapping.begin(), wrapping.end(), [&](int column) { return wrapsText(row, column); }))
                continue;
            if (const int height = rowHeightFor(row); height > rowHeader->sectionSize(row))
                rowHeader->resizeSection(row, height);
        }
        holdRowHeader(false);
    }
    if (wasConnected) {
        updateGeometries();  // the header stretches its last section here, still unheard
        viewport()->update();
        connect(header_, SIGNAL(sectionResized(int,int,int)), this, SLOT(columnResized(int,int,int)));
    }
    fitHeight();
    if (!currentIndex().isValid() && keptCurrent_.y() >= 0 && model_->rowCount() > 0)
        setCurrentIndex(model_->index(std::min(keptCurrent_.y(), model_->rowCount() - 1),
                                      std::min(keptCurrent_.x(), model_->columnCount() - 1)));
    keptCurrent_ = QPoint(-1, -1);
    rowButtons_.reset();  // chained again
    placeRowButtons();
}

void CellTableView::placeRowButtons()
{
    const TableData& data = model_->tableData();
    const int rows = int(data.rows.size());
    const int row = currentIndex().isValid() ? currentIndex().row() : (rows > 0 ? 0 : -1);
    std::vector<RowActionButtons::Icon> icons;
    if (row >= 0 && row < rows)
        for (int column = 0; column < int(data.columns.size()); ++column)
            for (std::size_t action = 0; action < data.cell(row, column).actions.size(); ++action)
                if (!data.cell(row, column).actions[action].mark)  // only shown: no button
                    icons.push_back({column, action, actionRect(row, column, int(action))});
    if (rowButtons_.place(row, icons))
        chainControls();
}

bool CellTableView::triggerCurrentRowAction(const std::function<bool(const CellAction&)>& matches)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    const TableData& data = model_->tableData();
    for (int column = 0; column < int(data.columns.size()); ++column)
        for (const CellAction& action : data.cell(current.row(), column).actions)
            if (matches(action) && triggerCellAction(action))
                return true;
    return false;
}

void CellTableView::chainControls()
{
    // Header controls first, then row by row the controls standing in cells, each row in
    // column order, the current row's icon buttons (arrows choose the row) in their column
    // among them: reading order, a row's marks before its Delete.
    std::vector<QWidget*> controls = header_->sectionWidgets();
    const std::vector<QWidget*> icons = rowButtons_.shown();
    const TableData& data = model_->tableData();
    const int iconRow = rowButtons_.row();
    const int rows = int(data.rows.size());
    const int columns = int(data.columns.size());
    const auto iconsOf = [&](int column) {
        for (std::size_t i = 0; i < icons.size(); ++i)
            if (rowButtons_.columnOf(i) == column)
                controls.push_back(icons[i]);
    };
    if (iconRow < 0 || iconRow >= rows)
        controls.insert(controls.end(), icons.begin(), icons.end());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            if (QWidget* control = cellWidget(row, column))
                controls.push_back(control);
            if (row == iconRow)
                iconsOf(column);
        }
    chainAfter(this, controls);
    for (QWidget* control : controls) {
        control->installEventFilter(this);
        for (QWidget* child : control->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

QItemSelectionModel::SelectionFlags CellTableView::selectionCommand(const QModelIndex&, const QEvent*) const
{
    return QItemSelectionModel::NoUpdate;
}

void CellTableView::actOnCell(const QModelIndex& index)
{
    const int column = model_->cellColumn(index.column());
    const TableData& data = model_->tableData();
    if (index.row() >= int(data.rows.size()))
        return;
    if (column < 0 || (column < int(data.columns.size()) && data.cell(index.row(), column).ticked)) {
        // A row's box or a tick: changed, as Space on it does.
        const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        if (index.flags() & Qt::ItemIsEnabled)
            model_->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return;
    }
    if (column >= int(data.columns.size()))
        return;
    const TableCell& cell = data.cell(index.row(), column);
    for (const CellAction& action : cell.actions)
        if (triggerCellAction(action))
            return;
    if (!cell.actions.empty())
        return;
    setCurrentIndex(index);
    if (QWidget* control = indexWidget(index); control && cell.widget) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cell.editor) {
        setFocus(Qt::OtherFocusReason);
        edit(index);
        return;
    }
    if (onRowTap_) {
        const auto tap = onRowTap_;
        tap(index.row());
    }
}

void CellTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    placeRowButtons();
}

bool CellTableView::eventFilter(QObject* watched, QEvent* event)
{
    // A control or icon button reached by Tab is scrolled into the table's view.
    if (event->type() == QEvent::FocusIn) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && viewport()->isAncestorOf(widget)) {
            const QPoint centre = widget->mapTo(viewport(), widget->rect().center());
            const QModelIndex index = indexAt(centre);
            if (index.isValid()) {
                const QRect cell = visualRect(index);
                if (cell.left() < 0 || cell.right() > viewport()->width())
                    scrollTo(index);
            }
            if (index.isValid() && backIntoRow(widget, index, static_cast<QFocusEvent*>(event)->reason()))
                return false;
            // A control taking the keyboard makes its row current: the row's icons follow it.
            const std::vector<QToolButton*>& buttons = rowButtons_.buttons();
            if (index.isValid() && currentIndex().row() != index.row()
                && std::find(buttons.begin(), buttons.end(), widget) == buttons.end())
                setCurrentIndex(index);
        }
    }
    if (event->type() == QEvent::FocusOut)
        lastFocus_ = qobject_cast<QWidget*>(watched);
    return QTableView::eventFilter(watched, event);
}

bool CellTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Qt hands the keyboard to a control standing in the cell that becomes current (the table
    // taking the focus makes its first cell current): the table would never be a stop of its
    // own, and a reader would never hear it. Tab goes on to the controls.
    if (trigger == CurrentChanged && indexWidget(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

bool CellTableView::isEditorHolding(const QWidget* focus) const
{
    // The control open on the current cell, made by the cell's editor: not one of the controls
    // that stand in their cells for good (those are the view's index widgets too).
    const QModelIndex current = currentIndex();
    const QWidget* control = current.isValid() ? indexWidget(current) : nullptr;
    if (!control || (control != focus && !control->isAncestorOf(focus)))
        return false;
    const int column = model_->cellColumn(current.column());
    const TableData& data = model_->tableData();
    if (column < 0 || column >= int(data.columns.size()) || current.row() >= int(data.rows.size()))
        return false;
    const TableCell& cell = data.cell(current.row(), column);
    return cell.editor && !cell.widget;
}

bool CellTableView::backIntoRow(QWidget* widget, const QModelIndex& index, Qt::FocusReason reason)
{
    // Shift+Tab from below reaches a row's last control; the row's icons, which come after its
    // controls, are the stop before that one: the same stops as forward, the other way.
    if (reason != Qt::BacktabFocusReason)
        return false;
    const std::vector<QToolButton*>& buttons = rowButtons_.buttons();
    if (std::find(buttons.begin(), buttons.end(), widget) != buttons.end())
        return false;
    const int row = index.row();
    // Coming from a stop of the same row (another control, or its own icons), it stays.
    if (QWidget* was = lastFocus_.data(); was && viewport()->isAncestorOf(was)) {
        if (std::find(buttons.begin(), buttons.end(), was) != buttons.end() ? rowButtons_.row() == row
                                                                           : indexAt(was->mapTo(viewport(), was->rect().center())).row() == row)
            return false;
    }
    // Only icons that stand after the control in the row come after it.
    const TableData& data = model_->tableData();
    const int column = model_->cellColumn(index.column());
    bool iconsAfter = false;
    for (int at = 0; at < int(data.columns.size()); ++at) {
        if (data.cell(row, at).actions.empty())
            continue;
        if (at < column)
            return false;
        iconsAfter = true;
    }
    if (!iconsAfter)
        return false;
    if (currentIndex().row() != row)
        setCurrentIndex(model_->index(row, std::max(0, currentIndex().column())));
    const std::vector<QWidget*> icons = rowButtons_.shown();
    if (icons.empty() || rowButtons_.row() != row)
        return false;
    icons.back()->setFocus(Qt::BacktabFocusReason);
    return true;
}

int CellTableView::sizeHintForColumn(int viewColumn) const
{
    const int natural = naturalWidthForColumn(viewColumn);
    const int column = model_->cellColumn(viewColumn);
    const TableData& data = model_->tableData();
    if (column < 0 || column >= int(data.columns.size()) || data.columns[std::size_t(column)].wrapWidth <= 0)
        return natural;
    return std::min(natural, data.columns[std::size_t(column)].wrapWidth);
}

bool CellTableView::wrapsText(int row, int column) const
{
    const TableData& data = model_->tableData();
    if (column >= int(data.columns.size()) || data.columns[std::size_t(column)].wrapWidth <= 0)
        return false;
    const TableCell& cell = data.cell(row, column);
    return !cell.text.isEmpty() && !cell.pill && !cell.widget && !cell.editor;
}

int CellTableView::wrappedHeight(int row, int column) const
{
    const TableData& data = model_->tableData();
    if (column >= int(data.columns.size()) || data.columns[std::size_t(column)].wrapWidth <= 0)
        return 0;
    if (!wrapsText(row, column))
        return 0;
    const TableCell& cell = data.cell(row, column);
    // A column of so many lines: as tall as they are, the text not laid out.
    if (const int lines = data.columns[std::size_t(column)].lines; lines > 0 && cell.note.isEmpty()) {
        const QFontMetrics metrics(font());
        return metrics.lineSpacing() * (lines - 1) + metrics.height();
    }
    // The text stands where the style puts plain text, inside its margins on both sides, as
    // the delegate draws it.
    const int viewColumn = model_->viewColumn(column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width = columnWidth(viewColumn) > 0 ? columnWidth(viewColumn) : sizeHintForColumn(viewColumn);
    option.rect = QRect(0, 0, std::min(width, data.columns[std::size_t(column)].wrapWidth), QWIDGETSIZE_MAX / 2);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = cell.text;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = std::max(1, style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).width() - 2 * margin);
    return measureContent(cell, font(), room, true, nullptr).height();
}

int CellTableView::naturalWidthForColumn(int viewColumn) const
{
    // As QTableView: the widest of the rows in view and then of those around them, up to the
    // header's precision. Cells that would measure alike are measured once, and of the plain
    // texts only those that may be the widest: the others are narrower by their estimate.
    const int column = model_->cellColumn(viewColumn);
    const int rows = model_->rowCount();
    if (rows == 0)
        return QTableView::sizeHintForColumn(viewColumn);
    ensurePolished();
    if (column < 0) {
        // The rows' check boxes, ticked or not, measure alike.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const int hint = delegate_->sizeHint(option, model_->index(0, viewColumn)).width();
        return showGrid() ? hint + 1 : hint;
    }
    const QHeaderView* vertical = verticalHeader();
    const int precision = vertical->resizeContentsPrecision();
    const int top = std::max(0, vertical->visualIndexAt(0));
    int bottom = vertical->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = rows - 1;
    // While rebuild() sizes the columns nothing they show changes: a column measured there
    // once, over the same rows, keeps its width.
    const Measured measuredKey{viewColumn, top, bottom, precision, 0};
    if (measuring_)
        for (const Measured& done : measured_)
            if (done.viewColumn == viewColumn && done.top == top && done.bottom == bottom && done.precision == precision)
                return done.width;
    const auto remember = [&](int width) {
        if (measuring_) {
            Measured done = measuredKey;
            done.width = width;
            measured_.push_back(done);
        }
        return width;
    };
    const int limit = precision > 0 ? precision : std::numeric_limits<int>::max();  // 0 and -1: every row in view
    std::vector<int> chosen;
    int row = top;
    for (; row <= bottom && int(chosen.size()) != limit; ++row)
        if (!vertical->isSectionHidden(vertical->logicalIndex(row)))
            chosen.push_back(vertical->logicalIndex(row));
    int above = top;
    int below = row - 1;
    while (precision != 0 && int(chosen.size()) != precision && (above > 0 || below < rows - 1)) {
        int logical = -1;
        if ((chosen.size() % 2 && above > 0) || below == rows - 1) {
            while (above > 0) {
                logical = vertical->logicalIndex(--above);
                if (!vertical->isSectionHidden(logical))
                    break;
                logical = -1;
            }
        } else {
            while (below < rows - 1) {
                logical = vertical->logicalIndex(++below);
                if (!vertical->isSectionHidden(logical))
                    break;
                logical = -1;
            }
        }
        if (logical >= 0)
            chosen.push_back(logical);
    }

    // Cells that measure alike: the delegate reads only these of a cell (the rest, such as
    // a row's selection or a text's colour, changes no width).
    struct Key {
        QString text;
        QString note;
        std::size_t actions;
        QString labels;  // of the actions drawn as text buttons (a name as a link), each as wide as its text
        int fieldWidth;
        bool strong;
        bool pill;
        bool editor;
        bool dropDown;
        bool operator==(const Key& other) const
        {
            return text == other.text && note == other.note && actions == other.actions && labels == other.labels
                   && fieldWidth == other.fieldWidth
                   && strong == other.strong && pill == other.pill && editor == other.editor && dropDown == other.dropDown;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return qHashMulti(0, key.text, key.note, key.actions, key.labels, key.fieldWidth, key.strong, key.pill,
                              key.editor, key.dropDown);
        }
    };
    // A row of each kind of cell, in the order first met.
    std::unordered_map<Key, int, KeyHash> seen;
    seen.reserve(chosen.size());
    std::vector<std::pair<const Key*, int>> distinct;
    std::vector<int> measure;
    const TableData& data = model_->tableData();
    // A column of inputs is measured by the delegate throughout, its open control too.
    const bool inputs = !chosen.empty() && data.cell(chosen.front(), column).editor;
    for (int logical : chosen) {
        const TableCell& cell = data.cell(logical, column);
        if (cell.widget || cell.ticked || indexWidget(model_->index(logical, viewColumn))) {
            if (!inputs)
                return remember(QTableView::sizeHintForColumn(viewColumn));  // controls: measured as the view does
            measure.push_back(logical);
            continue;
        }
        QString labels;
        for (const CellAction& action : cell.actions)
            if (!action.label.isEmpty())
                labels += action.label + QChar(0);
        const auto [at, added] = seen.try_emplace(Key{cell.text, cell.note, cell.actions.size(), std::move(labels), cell.fieldWidth,
                                                      cell.strong, cell.pill.has_value(), static_cast<bool>(cell.editor),
                                                      cell.dropDown},
                                                  logical);
        if (added)
            distinct.emplace_back(&at->first, logical);
    }

    // Plain texts in the view's font whose estimate falls short of another's by more than its
    // error cannot be the widest; nor can a text with a note under it (the wider of the two
    // lines) against another such. The two kinds are set apart by different margins, so each
    // is compared with its own kind. Bold cells, pills and icon buttons are always measured.
    constexpr qreal kSlack = 0.5;
    AdvanceTable& plain = AdvanceTable::of(font());
    AdvanceTable& notes = AdvanceTable::of(noteFont());
    std::vector<std::tuple<qreal, int, bool>> estimated;
    std::array<qreal, 2> floor{-1, -1};
    for (const auto& [key, logical] : distinct) {
        const bool estimable =
            !key->pill && !key->actions && !key->strong && !key->editor && !key->text.isEmpty();
        const bool noted = !key->note.isEmpty();
        qreal width = estimable ? plain.width(key->text) : -1;
        if (width >= 0 && noted) {
            const qreal note = notes.width(key->note);
            width = note < 0 ? -1 : std::max(width, note);
        }
        if (width < 0) {
            measure.push_back(logical);
            continue;
        }
        estimated.emplace_back(width, logical, noted);
        floor[noted] = std::max(floor[noted], width - kSlack);
    }
    for (const auto& [width, logical, noted] : estimated)
        if (width + kSlack >= floor[noted])
            measure.push_back(logical);

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (int logical : measure)
        hint = std::max(hint, delegate_->sizeHint(option, model_->index(logical, viewColumn)).width());
    return remember(showGrid() ? hint + 1 : hint);
}

QWidget* CellTableView::cellWidget(int row, int cellColumn) const
{
    if (row < 0 || row >= model_->rowCount())
        return nullptr;
    return indexWidget(model_->index(row, model_->viewColumn(cellColumn)));
}

QRect CellTableView::actionRect(int row, int cellColumn, int action) const
{
    const QModelIndex index = model_->index(row, model_->viewColumn(cellColumn));
    const auto boxes = delegate_->actionBoxes(visualRect(index), index);
    return action >= 0 && action < int(boxes.size()) ? boxes[std::size_t(action)] : QRect();
}

int CellTableView::fittedHeight() const
{
    int height = 2 * frameWidth() + verticalHeader()->length();
    if (!header_->isHidden())
        height += header_->height() > 0 ? std::max(header_->height(), header_->sizeHint().height())
                                        : header_->sizeHint().height();
    if (horizontalScrollBar()->maximum() > 0)
        height += horizontalScrollBar()->sizeHint().height();
    return height;
}

void CellTableView::fitHeight()
{
    const int height = fittedHeight();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

QSize CellTableView::sizeHint() const { return {QTableView::sizeHint().width(), fittedHeight()}; }
QSize CellTableView::minimumSizeHint() const { return {0, fittedHeight()}; }

void CellTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    keepLastColumnWhole();  // a table that grows wide enough stretches its last column again
    header_->placeSectionWidgets();
    fitHeight();
    placeRowButtons();
}

void CellTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    keepLastColumnWhole();
    nameAfterHolder(this);
}

void CellTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    header_->placeSectionWidgets();
    placeRowButtons();
}

void CellTableView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void CellTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    const bool click = event->button() == Qt::LeftButton && index.isValid() && index == QModelIndex(pressed_);
    pressed_ = QPersistentModelIndex();
    const int column = index.isValid() ? model_->cellColumn(index.column()) : -1;
    if (!click || column < 0 || model_->tableData().cell(index.row(), column).ticked) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const int row = index.row();
    if (model_->flags(index) & Qt::ItemIsEditable) {
        setCurrentIndex(index);
        edit(index);
        return;
    }
    const int action = delegate_->actionAt(visualRect(index), index, point);
    if (action >= 0) {
        triggerCellAction(model_->tableData().cell(row, column).actions[std::size_t(action)]);
        return;
    }
    if (onRowTap_) {
        const auto tap = onRowTap_;
        tap(row);
    }
}

void CellTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    bool pointing = false;
    if (index.isValid() && model_->cellColumn(index.column()) >= 0) {
        const int action = delegate_->actionAt(visualRect(index), index, point);
        pointing = action >= 0 || onRowTap_;
    }
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void CellTableView::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and F2 on an input open its control, as typing does; elsewhere they do what
    // the row's pen does (or a tap on the row), and Delete what its bin does.
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool opening = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2;
    const bool putIn = key == Qt::Key_Return || key == Qt::Key_Enter;
    QWidget* focus = QApplication::focusWidget();
    // From an input's control, open while its cell is edited (a line's amount, its ledger),
    // Return and Enter put the value in: the delegate closes the control and the keyboard stays
    // on the cell, in the table. They never reach the form around it, whose Save would send a
    // record still being entered.
    if (putIn && focus && focus != this && state() == EditingState && isEditorHolding(focus)) {
        event->accept();
        return;
    }
    // From a control standing in a cell for good (a student's marks field, whose value is in as
    // it is typed), these keys are the control's and its form's: Return goes on to the form
    // around the table and presses its Save, never the current row's action or input.
    if (focus && focus != this && isAncestorOf(focus) && (opening || key == Qt::Key_Delete)) {
        bool inRowButton = false;
        for (QToolButton* button : rowButtons_.buttons())
            inRowButton = inRowButton || button == focus;
        if (!inRowButton) {
            event->ignore();
            return;
        }
    }
    if (plain && opening && currentIndex().isValid() && (model_->flags(currentIndex()) & Qt::ItemIsEditable)
        && state() != EditingState) {
        edit(currentIndex());
        event->accept();
        return;
    }
    if (plain && opening && currentIndex().isValid()) {
        if (triggerCurrentRowAction(isEditAction)) {
            event->accept();
            return;
        }
        if (onRowTap_) {
            const auto tap = onRowTap_;
            tap(currentIndex().row());
            event->accept();
            return;
        }
    }
    if (plain && key == Qt::Key_Delete && triggerCurrentRowAction(isDeleteAction)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CellTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const int column = index.isValid() ? model_->cellColumn(index.column()) : -1;
        const int action = column >= 0 ? delegate_->actionAt(visualRect(index), index, help->pos()) : -1;
        const TableCell* cell = column >= 0 ? &model_->tableData().cell(index.row(), column) : nullptr;
        if (action >= 0)
            showPlainToolTip(help->globalPos(), cell->actions[std::size_t(action)].tooltip, viewport());
        else if (cell && !cell->tip.isEmpty())
            showPlainToolTip(help->globalPos(), cell->tip, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(event);
}

}  // namespace zorvane::tables
