#pragma once
// What the screens that mark attendance for ticked lines share: the list card's body (the
// table with its check boxes, then the "Attendance" drop-down and "Save" once there are
// lines) and the ticks, kept in the order the user made them so that a save sends the lines
// in that order.

#include "core/models/json.h"
#include "shared/admin_ui/grid_table.h"

#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace zorvane {

class PickDropdown;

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

class AttendanceMarkList : public QWidget {
    Q_OBJECT
public:
    AttendanceMarkList(QStringList headers, QString beforeSearchText, QWidget* parent = nullptr);

    // The attendance types: "id" read as a whole number, "name" as text, in order.
    void setTypes(const JsonRows& types);
    // The lines of the last successful search; none before the first one. The ticks empty.
    void setLines(std::optional<std::vector<GridTable::Row>> lines);
    // The same lines with new texts (the attendance types arrived after a search): only a
    // search empties the ticks.
    void retextLines(std::vector<GridTable::Row> lines);
    void clearTicks();
    void setSaving(bool saving);

    const QList<int>& ticks() const { return ticks_.ticks(); }
    std::optional<qint64> chosenType() const { return type_; }
    GridTable* table() const { return table_; }
    PickDropdown* typeDrop() const { return typeDrop_; }
    QPushButton* saveButton() const { return save_; }

Q_SIGNALS:
    void saveRequested();

private:
    void refreshTicks();

    QString beforeSearch_;
    int count_ = 0;
    TickOrder ticks_;
    std::optional<qint64> type_;
    GridTable* table_;
    QWidget* actions_;
    PickDropdown* typeDrop_;
    QPushButton* save_;
};

}  // namespace zorvane
