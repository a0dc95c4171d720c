#include "shared/admin_ui/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace zorvane {

namespace {

// Waits for the first paint on screen of the widget or of anything inside it (children that
// cover the whole widget may leave it nothing to paint itself).
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> action)
        : QObject(widget), widget_(widget), action_(std::move(action))
    {
        watch(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_)
            return false;
        if (event->type() == QEvent::Show && watched == widget_) {
            for (QWidget* child : widget_->findChildren<QWidget*>())
                watch(child);
        } else if (event->type() == QEvent::Paint) {
            // A hidden widget drawn off screen (the host draws the first frame before it
            // shows the window) is not on screen yet.
            if (!widget_->isVisible())
                return false;
            done_ = true;
            for (const QPointer<QObject>& object : watched_)
                if (object)
                    object->removeEventFilter(this);
            // After the frame has been drawn, not inside the paint.
            QTimer::singleShot(0, widget_, std::move(action_));
            deleteLater();
        }
        return false;
    }

private:
    void watch(QObject* object)
    {
        object->installEventFilter(this);
        watched_.append(object);
    }

    QWidget* widget_;
    std::function<void()> action_;
    QList<QPointer<QObject>> watched_;
    bool done_ = false;
};

}  // namespace

void runAfterFirstPaint(QWidget* widget, std::function<void()> action)
{
    new FirstPaintWatch(widget, std::move(action));
}

}  // namespace zorvane
