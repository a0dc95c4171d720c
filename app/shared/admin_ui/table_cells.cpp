// Cells of the kit's tables: their kinds, their actions and the rules read from headers.
#include "shared/admin_ui/table_cells.h"

#include "shared/admin_ui/cell_painting.h"
#include "core/support/async.h"
#include "shared/admin_ui/kit_style.h"
#include "theme/icons.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/page_parts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHelpEvent>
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
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace zorvane {

// Builds the cells of a table, sorts columns into their places on a phone card and serves rows
// that are kept as given or made on request. TableRows numbers the made rows first and the given
// ones after them, so its row methods split the index at count_. What must outlast a made row, its
// tick and its replaced cells, stands in selected_ and changed_, and at() puts both back when it
// makes the row again. selectAllState sums the ticks up for SelectAllBox, which shows the state it
// is handed and reports presses instead of turning itself.
TableCell TableCell::pillOf(QString text, Tone tone)
{
    TableCell cell(std::move(text));
    cell.pill = tone;
    return cell;
}

TableCell TableCell::pillOf(QString text, QColor fill, QColor textColor)
{
    // The tone only makes the cell a pill; pillColors then stands in place of its colours.
    TableCell cell = pillOf(std::move(text), Tone::Success);
    cell.pillColors = std::make_pair(std::move(fill), std::move(textColor));
    return cell;
}

bool triggerCellAction(const CellAction& action)
{
    // False means there was nothing to press. A press ignored because a task still runs answers
    // true below.
    if (!action.enabled || !action.onTriggered)
        return false;
    if (action.running && *action.running > 0)
        return true;
    // Copies: the call may rebuild the table and so destroy the action.
    const auto trigger = action.onTriggered;
    // Stands before the call because running counts the tasks started during it. After trigger()
    // nothing here may touch action, which can be gone by then.
    const DetachedWatch watch(action.running);
    trigger();
    return true;
}

TableCell TableCell::actionsOf(std::vector<CellAction> actions)
{
    TableCell cell;
    cell.actions = std::move(actions);
    // One counter takes the place of the one each action was born with. Copies of the cell point
    // to it too, while a cell built anew starts again at 0.
    const auto running = std::make_shared<int>(0);
    for (CellAction& action : cell.actions)
        action.running = running;
    return cell;
}

TableCell TableCell::editDelete(QObject* owner, std::function<void()> onEdit, std::function<void()> onDelete,
                                QString editTip)
{
    // The QPointer turns null when owner is destroyed, and it is tested at the press, not when the
    // cell is built. A null owner therefore gives icons that do nothing.
    const QPointer<QObject> guard(owner);
    const auto guarded = [guard](std::function<void()> call) {
        return [guard, call = std::move(call)] {
            if (guard && call)
                call();
        };
    };
    if (editTip.isEmpty())
        editTip = QStringLiteral("Edit");
    std::vector<CellAction> actions{CellAction{.icon = QStringLiteral("edit_outlined"), .tooltip = std::move(editTip),
                                               .onTriggered = guarded(std::move(onEdit))}};
    // Tested before wrapping: the guarded lambda is never empty, so afterwards a missing delete
    // could no longer be told from a given one.
    if (onDelete) {
        actions.push_back(CellAction{.icon = QStringLiteral("delete_outline"), .tooltip = QStringLiteral("Delete"),
                                     .onTriggered = guarded(std::move(onDelete))});
    }
    return actionsOf(std::move(actions));
}

TableCell TableCell::editDeleteOnce(QObject* owner, RowTask onEdit, RowTask onDelete)
{
    const auto detached = [](RowTask task) -> std::function<void()> {
        // An empty task must stay an empty function, since editDelete leaves the bin out by
        // testing for that.
        if (!task)
            return {};
        return [task = std::move(task)] { runDetached(task()); };
    };
    std::function<void()> del = detached(std::move(onDelete));
    return editDelete(owner, detached(std::move(onEdit)), std::move(del));
}

TableCell TableCell::input(QString text, int fieldWidth, std::function<QWidget*(QWidget* parent)> editor, bool dropDown)
{
    TableCell cell(std::move(text));
    cell.editor = std::move(editor);
    cell.dropDown = dropDown;
    cell.fieldWidth = fieldWidth;
    return cell;
}

TableCell TableCell::tick(bool on, QString accessibleName, std::function<void(bool)> onTick)
{
    TableCell cell(std::move(accessibleName));
    // Holds a value even when off: false still makes the cell a tick, while no value makes it
    // none.
    cell.ticked = on;
    cell.onTick = std::move(onTick);
    return cell;
}

TableCell TableCell::mark(bool value)
{
    // onTriggered stays empty, so triggerCellAction answers false for a mark.
    CellAction shown;
    shown.icon = value ? QStringLiteral("check_circle") : QStringLiteral("cancel");
    shown.tooltip = value ? QStringLiteral("Yes") : QStringLiteral("No");
    shown.color = value ? ColorRole::Success : ColorRole::Error;
    shown.mark = true;
    return actionsOf({std::move(shown)});
}

TableCell TableCell::control(std::function<QWidget*()> make)
{
    TableCell cell;
    cell.widget = std::move(make);
    return cell;
}

bool isActionsHeader(const QString& header)
{
    // The whole trimmed header has to match: "Actions" does, "Action taken" does not.
    const QRegularExpression actions(QStringLiteral("^actions?$"), QRegularExpression::CaseInsensitiveOption);
    return actions.match(header.trimmed()).hasMatch();
}

// The icon name decides, not the tooltip, so a pen with a tooltip of its own still counts.
bool isEditAction(const CellAction& action) { return action.icon.startsWith(QLatin1String("edit")); }
bool isDeleteAction(const CellAction& action) { return action.icon.startsWith(QLatin1String("delete")); }

bool isSerialHeader(const QString& header)
{
    // Anchored at both ends: "S. No.", "Sr" and "#" match, "Roll No." and "Notes" do not.
    static const QRegularExpression serial(QStringLiteral(R"(^(s\.?\s*no\.?|sr\.?\s*(no\.?)?|#|no\.?|serial)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return serial.match(header.trimmed()).hasMatch();
}

// The columns "S.No", "Name", "Class", "Actions" and "" give title 1, pairs {2}, titleActions {3}
// and bottomActions {4}. A serial column lands in no list, so cards leave it out.
AdaptiveCardColumns classifyAdaptiveColumns(const std::vector<AdaptiveColumn>& columns)
{
    AdaptiveCardColumns result;
    std::vector<int> data;
    for (int i = 0; i < int(columns.size()); ++i) {
        const AdaptiveColumn& column = columns[std::size_t(i)];
        const QString text = column.headerWidget ? QString() : column.label.trimmed();
        if (text.isEmpty()) {
            result.bottomActions.push_back(i);
            // Such a column is listed twice: its control goes above the cards, its cells to the
            // bottom lines.
            if (column.headerWidget)
                result.headerControls.push_back(i);
        } else if (isActionsHeader(text)) {
            result.titleActions.push_back(i);
        } else if (!isSerialHeader(text)) {
            data.push_back(i);
        }
    }
    if (!data.empty()) {
        result.title = data.front();
        result.pairs.assign(data.begin() + 1, data.end());
    } else {
        // Without a title line the named action columns would have nowhere to stand: they
        // join the bottom lines rather than vanish.
        result.bottomActions.insert(result.bottomActions.end(), result.titleActions.begin(), result.titleActions.end());
        // Restores column order after the join: "Actions" followed by "" gives {1, 0}, sorted to
        // {0, 1}.
        std::sort(result.bottomActions.begin(), result.bottomActions.end());
        result.titleActions.clear();
    }
    return result;
}

SelectAllBox::SelectAllBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    setTristate(true);
    setAccessibleName(QStringLiteral("Select all"));
}

void SelectAllBox::setShownState(Qt::CheckState state)
{
    // The state checkStateSet compares with to tell an outside toggle from no change.
    shown_ = state;
    setCheckState(state);
}

// The whole widget takes the press, not just the indicator and its label.
bool SelectAllBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

// A click or Space: the box does not turn itself.
void SelectAllBox::nextCheckState() { press(); }

// A state set from outside (a screen reader's toggle): the box shows what the rows say again,
// and the toggle counts as a press. The box's own state changes come through setCheckState,
// which does not call this. A partly checked box counts as checked here: a toggle unchecks it.
void SelectAllBox::checkStateSet()
{
    if (isChecked() == (shown_ != Qt::Unchecked))
        return;
    // Put back before press(), so that a new state set by the handler is not overwritten.
    setCheckState(shown_);
    press();
}

void SelectAllBox::press()
{
    if (onPress_) {
        // The copy keeps the function alive if the handler replaces onPress_ while it runs.
        const auto onPress = onPress_;
        onPress(shown_);
    }
}

Qt::CheckState selectAllState(const TableRows& rows)
{
    const std::size_t selected = rows.selectedCount();
    // Without the test for empty, 0 selected of 0 rows would read as all selected.
    if (!rows.empty() && selected == rows.size())
        return Qt::Checked;
    return selected > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// ---- TableRows ---------------------------------------------------------------------------------

TableRows::TableRows(int count, Maker make, std::function<void(int, bool)> onSelect, const std::set<int>& selected)
    : count_(make ? std::max(0, count) : 0), make_(std::move(make)), onSelect_(std::move(onSelect))
{
    // First ticks are set without a call to onSelect_. With a count of 3, the set {-1, 2, 5} ticks
    // row 2 only; without a maker count_ is 0 and nothing is ticked.
    for (int row : selected)
        if (row >= 0 && row < count_)
            setSelected(std::size_t(row), true);
}

// A reference to a made row holds until later rows push it out, one to a given row until given_
// grows, so callers must not keep it.
const AdaptiveRow& TableRows::at(std::size_t row) const
{
    if (row >= size())
        throw std::out_of_range("TableRows::at");
    if (row >= std::size_t(count_))
        return given_[row - std::size_t(count_)];
    if (const auto found = made_.find(row); found != made_.end())
        return found->second;
    AdaptiveRow built;
    built.cells = make_(int(row));
    // changed_ is ordered by row, then column, so one row's entries stand together: for row 4 the
    // walk starts at the first key from {4, 0} on and ends before row 5. Columns beyond the cells
    // just made are skipped.
    for (auto change = changed_.lower_bound({row, 0}); change != changed_.end() && change->first.first == row; ++change)
        if (change->first.second < built.cells.size())
            built.cells[change->first.second] = change->second;
    built.selected = isSelected(row);
    if (onSelect_)
        built.onSelectChanged = [select = onSelect_, row](bool on) {
            // The handler may lead to this row being dropped, and this lambda with it, so the call
            // runs from a copy.
            const auto call = select;
            call(int(row), on);
        };
    // The oldest made rows go first; the one just made is the newest.
    while (made_.size() >= kMadeKept && !madeOrder_.empty()) {
        // The order is that of making: asking again for a row at hand does not renew its place.
        made_.erase(madeOrder_.front());
        madeOrder_.pop_front();
    }
    madeOrder_.push_back(row);
    const AdaptiveRow& kept = made_.emplace(row, std::move(built)).first->second;
    // Told only once the row is stored, so a view that asks for it from here finds it instead of
    // making it again.
    if (onMade_) {
        const auto told = onMade_;
        told(int(row));
    }
    return kept;
}

bool TableRows::isSelected(std::size_t row) const
{
    if (row >= std::size_t(count_))
        return row < size() && given_[row - std::size_t(count_)].selected;
    // selected_ is empty until a made row is first ticked; a row beyond its end is not ticked.
    return row < selected_.size() && selected_[row];
}

void TableRows::setSelected(std::size_t row, bool on)
{
    if (row >= size())
        return;
    if (row >= std::size_t(count_)) {
        given_[row - std::size_t(count_)].selected = on;
        return;
    }
    if (selected_.empty() && !on)
        return;
    selected_.resize(std::size_t(count_), false);
    selected_[row] = on;
    // Only a row at hand needs the change; another takes its tick from selected_ when at() makes
    // it.
    if (const auto found = made_.find(row); found != made_.end())
        found->second.selected = on;
}

bool TableRows::anySelectable() const
{
    // Made rows all share onSelect_, so no row has to be made to answer this.
    return (count_ > 0 && onSelect_)
           || std::any_of(given_.begin(), given_.end(), [](const AdaptiveRow& row) { return static_cast<bool>(row.onSelectChanged); });
}

std::size_t TableRows::selectedCount() const
{
    return std::size_t(std::count(selected_.begin(), selected_.end(), true))
           + std::size_t(std::count_if(given_.begin(), given_.end(), [](const AdaptiveRow& row) { return row.selected; }));
}

void TableRows::setCell(std::size_t row, std::size_t column, TableCell cell)
{
    if (row >= size())
        return;
    if (row >= std::size_t(count_)) {
        auto& cells = given_[row - std::size_t(count_)].cells;
        if (column < cells.size())
            cells[column] = std::move(cell);
        return;
    }
    // Given a copy, because the cell itself moves into changed_ next.
    if (const auto found = made_.find(row); found != made_.end() && column < found->second.cells.size())
        found->second.cells[column] = cell;
    // Stored whether or not the row is at hand; a later cell for the same place replaces this one.
    changed_[{row, column}] = std::move(cell);
}


}  // namespace zorvane
