#pragma once
// What the screens that mark attendance for ticked lines share: the list card's body (the
// table with its check boxes, then the "Attendance" drop-down and "Save" once there are
// lines), its load and save, and the ticks, kept in the order the user made them so that a
// save sends the lines in that order.

#include "core/models/json.h"
#include "shared/admin_ui/grid_table.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace zorvane {

class ChoiceFailure;
class PickDropdown;
class RecordEditor;
class SearchedRecord;

// A time of day as the server takes it: "HH:mm" on the 24-hour clock.
QString attendanceClock(QTime time);

// Ticked line positions in the order they were ticked; ticking again changes nothing.
class TickOrder {
public:
    void set(int position, bool on);
    // Empties the ticks; when `on`, ticks 0 .. count - 1 in that order.
    void setAll(int count, bool on);
    void clear() { ticks_.clear(); }
    const QList<int>& ticks() const { return ticks_; }

private:
    QList<int> ticks_;
};

// The list card's body of a page that marks attendance for ticked lines, on the record
// editor: the lines of the criteria searched load under the loading sign (what failed with
// "Try again"), the attendance types under their drop-down, and Save sends the ticked lines
// with the type chosen through the editor (disabled while it runs, held after an answer that
// was lost until the lines have been read again, then read again). Ticks count as unsaved.
class AttendanceMarkList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QStringList headers{};
        // Shown until the first Search.
        QString beforeSearch{};
        // The attendance types, read under their drop-down.
        std::function<QCoro::Task<JsonRows>()> readTypes{};
        // The lines of the criteria searched.
        std::function<QCoro::Task<JsonRows>(Json criteria)> readRows{};
        // A line's texts, with the types as they are known.
        std::function<GridTable::Row(const Json& row, const JsonRows& types)> line{};
        // Sends the ticked lines (in the order ticked) with the type chosen, for the criteria
        // whose lines are on screen.
        std::function<QCoro::Task<void>(Json criteria, JsonRows ticked, qint64 type)> send{};
        QString noneTicked{};
        QString saved{};
    };

    explicit AttendanceMarkList(Options options, QWidget* parent = nullptr);

    // Reads the attendance types (the page has its API).
    void start();
    // Search pressed for `criteria`: the lines load afresh and say how many were found.
    void search(Json criteria);

    const QList<int>& ticks() const { return ticks_.ticks(); }
    std::optional<qint64> chosenType() const { return type_; }
    // The lines on screen; none before the first answer.
    const std::optional<JsonRows>& rows() const { return rows_; }
    const JsonRows& types() const { return types_; }
    GridTable* table() const { return table_; }
    PickDropdown* typeDrop() const { return typeDrop_; }
    ChoiceFailure* typesFailure() const { return typesFailure_; }
    QPushButton* saveButton() const { return save_; }
    QLabel* prompt() const;
    RecordEditor* editor() const;

private:
    QCoro::Task<void> loadTypes();
    void showLines(bool keepTicks);
    void refreshTicks();
    Json body() const;

    Options options_;
    int count_ = 0;
    std::optional<JsonRows> rows_;
    JsonRows types_;
    TickOrder ticks_;
    std::optional<qint64> type_;
    GridTable* table_;
    QWidget* actions_;
    PickDropdown* typeDrop_;
    ChoiceFailure* typesFailure_;
    QPushButton* save_;
    SearchedRecord* searched_;
};

}  // namespace zorvane
