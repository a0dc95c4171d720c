#include "shared/admin_ui/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace zorvane {

namespace {

class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> action) : QObject(widget), action_(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            // After the frame has been drawn, not inside the paint.
            QTimer::singleShot(0, watched, std::move(action_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> action_;
};

}  // namespace

void runAfterFirstPaint(QWidget* widget, std::function<void()> action)
{
    new FirstPaintWatch(widget, std::move(action));
}

}  // namespace zorvane
