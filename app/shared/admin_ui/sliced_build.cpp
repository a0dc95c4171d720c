#include "shared/admin_ui/sliced_build.h"

#include "shared/admin_ui/status_lines.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <utility>

namespace zorvane {

SlicedBuild::SlicedBuild(QObject* owner, int count, std::function<void(int)> make, QWidget* line,
                         std::function<void()> done)
    : QObject(owner), count_(count < 0 ? 0 : count), make_(std::move(make)), done_(std::move(done)), line_(line)
{
}

SlicedBuild* SlicedBuild::start(QObject* owner, int count, std::function<void(int)> make, QWidget* line,
                                std::function<void()> done)
{
    auto* build = new SlicedBuild(owner, count, std::move(make), line, std::move(done));
    build->makeSlice();
    return build;
}

QWidget* SlicedBuild::busyLine()
{
    QProgressBar* bar = progressLine(nullptr);
    bar->setAccessibleName(QStringLiteral("Loading"));
    bar->hide();
    return bar;
}

void SlicedBuild::makeSlice()
{
    QElapsedTimer clock;
    clock.start();
    // At least one part a turn, so that a part that alone takes longer than the budget still
    // comes.
    const QPointer<SlicedBuild> self(this);
    while (made_ < count_) {
        make_(made_++);
        // A part may end what it belongs to (a form read afresh).
        if (!self)
            return;
        if (clock.elapsed() >= kBudgetMs)
            break;
    }
    if (line_)
        line_->setVisible(!isDone());
    if (isDone()) {
        if (done_)
            done_();
        return;
    }
    // In a turn of its own, after the one that lays out and paints what was made (a call
    // posted now would run right after that, in the same stretch). The owner's going deletes
    // this build, and the call with it.
    QTimer::singleShot(0, this, &SlicedBuild::makeSlice);
}

}  // namespace zorvane
