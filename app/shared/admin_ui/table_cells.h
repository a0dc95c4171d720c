#pragma once
// Cells of the kit's tables: text, pills, icon buttons, inputs, ticks and controls, with the columns and rows that hold them.

#include "theme/theme.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

// An icon button drawn in a cell.
struct CellAction {
    QString icon;     // theme icon name ("edit_outlined", "delete_outline")
    QString tooltip;  // also its accessible name
    std::function<void()> onTriggered;
    ColorRole color = ColorRole::Muted;
    bool enabled = true;
    // The tasks onTriggered started through runDetached that still run. While there are any,
    // a click, tap or key on the action does nothing, so a slow delete cannot be confirmed and
    // sent twice. The actions of one cell made by TableCell share it: while one runs, none of
    // them starts.
    std::shared_ptr<int> running = std::make_shared<int>(0);
    // Only shown: an icon drawn in its colour and read as its tooltip, with no button, key or
    // press of its own (the yes/no mark of a column).
    bool mark = false;
    // Drawn as a small button of this text filled in `color` (a decision on the row: "Approve")
    // rather than as an icon; its tooltip is then the same text.
    QString label{};
    // With a label: drawn as a text button, the label in `color` on no fill (an action of the
    // row that is not a decision on it: "Admit").
    bool flat = false;
};

// Calls the action as a click on it does: nothing when it is disabled, has no call or still
// runs what it started before (answering whether it was there to press).
bool triggerCellAction(const CellAction& action);

// What one cell shows. A cell without text, actions or control is an "empty box": phone
// cards leave its label out.
struct TableCell {
    QString text;                      // always drawn as plain text
    std::optional<Tone> pill;          // the text in a small pill of the tone's colours
    // The pill's own colours (fill, then text) in place of the tone's; an invalid colour is the
    // theme's plain chip (the highest surface container, the text on the surface), read as drawn.
    std::optional<std::pair<QColor, QColor>> pillColors;
    bool strong = false;               // bold text
    std::optional<ColorRole> color;    // the text in this theme colour (not a pill's)
    std::vector<CellAction> actions;   // icon buttons, in order
    std::function<QWidget*()> widget;  // a live control; made again on every rebuild
    QString note;                      // a second line under the text or pill, small and muted
    // What a pointer resting on the cell shows, as plain text, and what a screen reader reads
    // after the cell (the whole of a text the cell shows cut); none: nothing.
    QString tip;
    // An input drawn by the delegate: the text in an input's outline (with a drop-down arrow
    // for a choice), `fieldWidth` wide (0: as its text). Its control is made by `editor` only
    // while the cell is edited (a click, F2 or typing on it) and reports to the screen, which
    // shows the new value with AdaptiveDataTable::setCell; a table of thousands of inputs
    // thus holds one control at most. On phone cards the control stands in the card.
    std::function<QWidget*(QWidget* parent)> editor;
    bool dropDown = false;
    bool invalid = false;  // the outline in the error colour (the message as the note)
    int fieldWidth = 0;
    // Shown muted in an input with no text, as its field shows it ("e.g. 70 - 80").
    QString placeholder{};
    // A tick drawn by the delegate (`text` is then its accessible name, not shown): a click or
    // Space on it calls onTick with the new state, and the screen shows it with setCell. On
    // phone cards it is a check box of the card.
    std::optional<bool> ticked;
    std::function<void(bool)> onTick;

    TableCell() = default;
    TableCell(QString value) : text(std::move(value)) {}  // NOLINT: a cell is most often a text
    TableCell(const char* value) : text(QString::fromUtf8(value)) {}  // NOLINT
    static TableCell pillOf(QString text, Tone tone);
    // A pill in colours of its own (see pillColors).
    static TableCell pillOf(QString text, QColor fill, QColor textColor);
    static TableCell actionsOf(std::vector<CellAction> actions);
    // The action cell of a record row: an outlined pen with the edit tooltip ("Edit" when
    // empty), then, given a delete action, an outlined bin with the tooltip "Delete". The icons
    // call nothing once `owner` is gone, so a row outliving its screen cannot reach it.
    static TableCell editDelete(QObject* owner, std::function<void()> onEdit, std::function<void()> onDelete = {},
                                QString editTip = {});
    // The same for a row whose edit and delete run tasks, started detached.
    using RowTask = std::function<QCoro::Task<void>()>;
    static TableCell editDeleteOnce(QObject* owner, RowTask onEdit, RowTask onDelete = {});
    static TableCell control(std::function<QWidget*()> make);
    static TableCell input(QString text, int fieldWidth, std::function<QWidget*(QWidget* parent)> editor,
                           bool dropDown = false);
    static TableCell tick(bool on, QString accessibleName, std::function<void(bool)> onTick);
    // The yes/no mark of a column, drawn by the delegate rather than made as a widget per row:
    // a filled check circle in the success colour, or a crossed circle in the danger colour,
    // 18 pixels; read as "Yes" or "No".
    static TableCell mark(bool value);

    bool isEmpty() const
    {
        return text.isEmpty() && note.isEmpty() && actions.empty() && !widget && !editor && !ticked;
    }
};

struct AdaptiveColumn {
    QString label;                           // the header text
    bool numeric = false;                    // right-aligned on wide windows
    std::function<QWidget*()> headerWidget;  // a control standing in for the header text
    int wrapWidth = 0;                       // > 0: on wide windows at most this wide, longer text wraps
    // > 0 with a wrap width: the text wraps onto at most this many lines, the last cut with an
    // ellipsis as it is drawn, and a row with text there is as tall as that many lines, so that
    // no row's text is laid out until it is in sight.
    int lines = 0;
};

struct AdaptiveRow {
    std::vector<TableCell> cells;  // one per column, in column order
    bool selected = false;
    std::function<void(bool)> onSelectChanged;  // none: the row cannot be selected
};

// The rows of a table: kept as given, or made only when they are asked for (painted, measured,
// read by a screen reader or a test) from the records the page keeps, so that a list of
// thousands of records holds the records once and cells only for the rows lately asked for,
// whatever the school sent. A made row stays until kMadeKept rows have been made after it; its
// tick and the cells set on it since (setCell) are kept apart from it and put on it whenever it
// is made again. Rows appended come after the made ones, kept as given.
class TableRows {
public:
    using Maker = std::function<std::vector<TableCell>(int row)>;
    // Enough for every row measured for the columns' widths and every row in sight.
    static constexpr std::size_t kMadeKept = 1100;

    TableRows() = default;
    TableRows(std::vector<AdaptiveRow> rows) : given_(std::move(rows)) {}  // NOLINT: rows kept as given
    TableRows(std::initializer_list<AdaptiveRow> rows) : given_(rows) {}
    // `count` rows whose cells `make` makes when asked for. With `onSelect` every row can be
    // ticked, reporting (row, ticked); `selected` names the rows ticked at first.
    TableRows(int count, Maker make, std::function<void(int, bool)> onSelect = {}, const std::set<int>& selected = {});

    std::size_t size() const { return std::size_t(count_) + given_.size(); }
    bool empty() const { return size() == 0; }
    // The row, made when it is not at hand (std::out_of_range past the end).
    const AdaptiveRow& at(std::size_t row) const;
    const AdaptiveRow& operator[](std::size_t row) const { return at(row); }
    const AdaptiveRow& front() const { return at(0); }
    const AdaptiveRow& back() const { return at(size() - 1); }
    // A row to change in place: only rows kept as given keep what is changed this way.
    AdaptiveRow& operator[](std::size_t row) { return const_cast<AdaptiveRow&>(at(row)); }
    void push_back(AdaptiveRow row) { given_.push_back(std::move(row)); }
    // Whether rows are made when asked for.
    bool madeWhenAsked() const { return count_ > 0; }
    // Called with the index of every row as it is made (not for rows kept as given): the view
    // that shows the rows lays out what a row needs once it is made.
    void setOnMade(std::function<void(int row)> onMade) const { onMade_ = std::move(onMade); }

    bool isSelected(std::size_t row) const;
    void setSelected(std::size_t row, bool on);
    bool anySelectable() const;
    std::size_t selectedCount() const;
    // One cell of a row shows `cell` from now on.
    void setCell(std::size_t row, std::size_t column, TableCell cell);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AdaptiveRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const AdaptiveRow*;
        using reference = const AdaptiveRow&;
        const_iterator() = default;
        const_iterator(const TableRows* rows, std::size_t at) : rows_(rows), at_(at) {}
        reference operator*() const { return rows_->at(at_); }
        pointer operator->() const { return &rows_->at(at_); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const TableRows* rows_ = nullptr;
        std::size_t at_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    int count_ = 0;
    Maker make_;
    std::function<void(int, bool)> onSelect_;
    std::vector<bool> selected_;  // of the made rows, once one is ticked
    std::map<std::pair<std::size_t, std::size_t>, TableCell> changed_;  // of the made rows
    std::vector<AdaptiveRow> given_;
    mutable std::function<void(int)> onMade_;
    mutable std::unordered_map<std::size_t, AdaptiveRow> made_;
    mutable std::deque<std::size_t> madeOrder_;
};

// The header rules of phone cards, matched on the trimmed header without regard to case.
bool isActionsHeader(const QString& header);  // "action", "actions"
// The row actions that have keys: the pen (Return, Enter, F2) and the bin (Delete).
bool isEditAction(const CellAction& action);
bool isDeleteAction(const CellAction& action);
bool isSerialHeader(const QString& header);   // "S.No", "Sr. No.", "#", "No.", "serial"...

// How the columns of an adaptive table appear on a phone card.
struct AdaptiveCardColumns {
    std::optional<int> title;        // the first data column
    std::vector<int> pairs;          // the other data columns: label-value pairs
    std::vector<int> titleActions;   // "Action"/"Actions" columns: on the title line
    std::vector<int> bottomActions;  // blank-header columns: right-aligned lines at the bottom
    std::vector<int> headerControls; // blank-header columns with a header control: above the cards
};
// The header text of a column is its label trimmed; a header control counts as blank.
AdaptiveCardColumns classifyAdaptiveColumns(const std::vector<AdaptiveColumn>& columns);

// The "Select all" state: checked when there are rows and all are selected, partly checked
// when some are, unchecked otherwise.
Qt::CheckState selectAllState(const TableRows& rows);

// The "Select all" box of a selectable table, a stop of its own that keys and screen readers
// reach: three states, which the rows decide. A press of any kind (a click, Space, a screen
// reader's press or toggle) calls onPress with the state the box showed, and the box goes on
// showing that state until it is given another.
class SelectAllBox : public QCheckBox {
    Q_OBJECT
public:
    explicit SelectAllBox(const QString& text, QWidget* parent = nullptr);
    void setOnPress(std::function<void(Qt::CheckState shown)> onPress) { onPress_ = std::move(onPress); }
    void setShownState(Qt::CheckState state);

protected:
    void nextCheckState() override;
    void checkStateSet() override;
    bool hitButton(const QPoint& pos) const override;

private:
    void press();
    std::function<void(Qt::CheckState)> onPress_;
    Qt::CheckState shown_ = Qt::Unchecked;
};

}  // namespace zorvane
