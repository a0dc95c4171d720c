#pragma once
// A long run of parts made a slice at a time: as many as a budget of the window's thread allows
// in one turn, the rest in the turns after, in order, so that a form the school describes with
// thousands of fields (and anything else built part by part from a list the school sends)
// never holds the window for all of them at once. The first slice is made at once: a form of a
// few fields is whole when its build starts. A part stands where it is made, so the keyboard
// meets the parts in reading order however late they came (keyboard.h). While parts are still
// to come, a thin busy line (read as "Loading") shows under what is made; it goes with the last.
//
// What the page sends and counts as unsaved must not depend on how far the build has come: a
// page keeps its values beside the parts and reads a part only once it is made.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zorvane {

class SlicedBuild : public QObject {
    Q_OBJECT
public:
    // How long one turn may make parts for.
    static constexpr int kBudgetMs = 15;

    // Makes parts 0 to count - 1 through `make`, in order, the first slice now, and calls
    // `done` (given) once the last is made, which may be before this returns. The build belongs
    // to `owner`: once the owner is gone nothing more is made. `line`, given, is shown while
    // parts are still to come and hidden when the last is made.
    static SlicedBuild* start(QObject* owner, int count, std::function<void(int)> make, QWidget* line = nullptr,
                              std::function<void()> done = {});

    int count() const { return count_; }
    int made() const { return made_; }
    bool isDone() const { return made_ >= count_; }

    // The thin busy line a build shows under its parts (read as "Loading"), hidden.
    static QWidget* busyLine();

private:
    SlicedBuild(QObject* owner, int count, std::function<void(int)> make, QWidget* line, std::function<void()> done);
    // Makes the parts of one turn's budget, then asks for the next turn.
    void makeSlice();

    int count_;
    int made_ = 0;
    std::function<void(int)> make_;
    std::function<void()> done_;
    QPointer<QWidget> line_;
};

}  // namespace zorvane
