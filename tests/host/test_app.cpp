// A stand-in application library for the host tests. What it does is chosen by the
// environment variable ZORVANE_TEST_APP_MODE:
//   report   prints what it sees of the host window once shown, then closes it
//   null     the entry returns no view
#include "../../host/engine_api.h"

#include <QCloseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace {

class ReportingView : public QWidget {
public:
    // Members are initialised in declaration order, so messenger_ must stay declared before
    // channelsAtEntry_, whose initialiser calls channels() and reads through that pointer.
    explicit ReportingView(const zorvane::engine::EntryContext* context)
        : arguments_(context->arguments), messenger_(context->messenger), channelsAtEntry_(channels())
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Just the first paint counts: later ones must not overwrite whether the top-level window
        // was still hidden then.
        if (!painted_) {
            painted_ = true;
            firstPaintWhileHidden_ = !window()->isVisible();
        }
        QPainter(this).fillRect(rect(), Qt::white);
    }
    void showEvent(QShowEvent*) override
    {
        if (!shown_) {
            shown_ = true;
            // windowHandle() is null until the native window exists, which is recorded as not on
            // screen.
            windowOnScreenAtShow_ = window()->windowHandle() && window()->windowHandle()->isVisible();
        }
        // The zero timer lets the current show event finish before report() reads geometry and
        // focus and closes the window.
        QTimer::singleShot(0, this, [this] { report(); });
    }

private:
    QByteArray channels() const
    {
        return QByteArray::number(messenger_->hasChannel(zorvane::engine::kSecureStorageChannel)) + ','
            + QByteArray::number(messenger_->hasChannel(zorvane::engine::kPrintingChannel)) + ','
            + QByteArray::number(messenger_->hasChannel(zorvane::engine::kUrlLauncherChannel));
    }

    void report()
    {
        // Every show event queues a report. One that finds the window hidden leaves reported_
        // unset, so a later show can still print.
        if (reported_ || !window()->isVisible())
            return;
        reported_ = true;
        QWidget* w = window();
        std::printf("title=%s\n", qPrintable(w->windowTitle()));
        // x() and y() include the window frame, while width() and height() leave it out.
        std::printf("pos=%d,%d size=%dx%d\n", w->x(), w->y(), w->width(), w->height());
        std::printf("view=%dx%d\n", width(), height());
        std::printf("firstPaintWhileHidden=%d\n", firstPaintWhileHidden_ ? 1 : 0);
        std::printf("windowOnScreenAtShow=%d focus=%d\n", windowOnScreenAtShow_ ? 1 : 0, hasFocus() ? 1 : 0);
        std::printf("channels=%s\n", channels().constData());
        std::printf("channelsAtEntry=%s\n", channelsAtEntry_.constData());
        for (const auto& arg : arguments_)
            std::printf("arg=[%s]\n", arg.c_str());
        // Flushed before the close, since piped output is buffered and closing may end the
        // process.
        std::fflush(stdout);
        w->close();
    }

    std::vector<std::string> arguments_;
    // Borrowed from the context and used again in report(), so it must outlive the entry call.
    zorvane::engine::Messenger* messenger_;
    QByteArray channelsAtEntry_;  // what the entry saw while it built the view
    bool painted_ = false;
    bool firstPaintWhileHidden_ = false;
    bool shown_ = false;
    bool windowOnScreenAtShow_ = false;
    bool reported_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* zorvane_app_main(const zorvane::engine::EntryContext* context)
{
    // Any other value, or none, gives the reporting view.
    if (qgetenv("ZORVANE_TEST_APP_MODE") == "null")
        return nullptr;
    return new ReportingView(context);
}
