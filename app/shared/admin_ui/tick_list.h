#pragma once
// Ticks laid out in cells of one width that wrap onto lines, each a box before its text (the
// subjects a staff member knows), painted over a model rather than built as a check box per
// entry, so that a school's thousands of entries cost what the ones in sight cost. The list is
// as tall as its lines (the page scrolls), or at most a given height, past which it scrolls
// itself (a dialog's list of students). It is one stop of the keyboard: the arrows move
// between the entries, Space turns the current one over, as a click on it does. A screen reader
// meets a list whose entries are read with their text and whether they are ticked.

#include <QListView>
#include <QString>

#include <functional>
#include <vector>

namespace zorvane {

class TickList : public QListView {
    Q_OBJECT
public:
    struct Tick {
        QString text;
        bool on = false;
        // A second line under the text (a student's registration number), read as the
        // entry's description; "": none.
        QString description{};
    };

    // `name`: what a screen reader calls the list; `cellWidth`: the width of every entry.
    TickList(const QString& name, int cellWidth, QWidget* parent = nullptr);

    void setTicks(std::vector<Tick> ticks);
    // At most this tall (0, the default: as tall as its lines); taller lines scroll inside.
    void setTallest(int height);
    int count() const;
    bool isTicked(int row) const;
    // Told of every tick turned over by the user (its row and the new state).
    void setOnToggled(std::function<void(int row, bool on)> onToggled);
    // Turns the tick of that row over, as a click on it does.
    void toggle(int row);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class Model;
    class Delegate;
    void fit();

    Model* model_;
    int tallest_ = 0;
};

}  // namespace zorvane
