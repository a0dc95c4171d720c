/*
 * Puts short outcome messages at the bottom of a window, one at a time, and words the result of a
 * search. showSnack finds or makes the host that hangs directly under the window; the host queues
 * the message and builds a bar for it. A bar goes through three phases: it slides in, stays while
 * a single-shot timer runs, then slides out, and its removal starts the next message in the queue.
 * The pointer to the bar doubles as the busy flag, so it stays set until the slide out is over.
 */
#include "shared/admin_ui/snack.h"

#include "shared/admin_ui/kit_style.h"
#include "theme/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>

namespace zorvane {

namespace {
constexpr int kIconSize = 20;
constexpr int kIconGap = 12;
constexpr int kWindowInset = Metrics::snackInset;
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 14;
constexpr int kTextWeight = 500;

// Handed out by reference so that setDefaultTimings can overwrite it. A host copies the values
// when it is made, so a later change does not reach hosts that already exist.
SnackTimings& defaultTimings()
{
    static SnackTimings timings;
    return timings;
}

// A screen reader takes a message for an alert, read out as it appears.
QAccessibleInterface* snackAccessible(const QString& className, QObject* object)
{
    // Qt passes the class name with its namespace, so this text must follow a rename of the class
    // or namespace, or bars lose the alert role with no build error.
    if (className == QLatin1String("zorvane::SnackBar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::AlertMessage);
    return nullptr;
}
}  // namespace

void showSnack(QWidget* context, const QString& message, bool error)
{
    SnackHost::of(context)->show(message, error, context);
}

QString foundText(std::int64_t count)
{
    // A negative count reads as none found.
    if (count <= 0)
        return QStringLiteral("No record found.");
    if (count == 1)
        return QStringLiteral("1 record found.");
    return QStringLiteral("%1 records found.").arg(count);
}

void sayFound(QWidget* context, std::int64_t count) { showSnack(context, foundText(count)); }

void dismissSnacksOf(const QWidget* page)
{
    // Only a window that has shown a message has a host; none is made here.
    if (auto* host = page->window()->findChild<SnackHost*>(QString(), Qt::FindDirectChildrenOnly))
        host->dismissErrorsOf(page);
}

// --- SnackBar -------------------------------------------------------------------------------

SnackBar::SnackBar(QString message, bool error, QWidget* parent)
    : QFrame(parent),
      message_(std::move(message)),
      error_(error),
      icon_(new kit::IconView(iconName(), error ? ColorRole::OnError : ColorRole::OnInverseSurface, kIconSize, this)),
      text_(new QLabel(this))
{
    // The factory is global to the program, so the static installs it with the first bar and not
    // again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(snackAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    // Markup in a message, such as "<b>", is shown as typed instead of being rendered.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setText(message_);
    text_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    row->setSpacing(kIconGap);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(text_, 1, Qt::AlignVCenter);

    setAccessibleName(message_);
    setTextStyle(text_, TextRole::BodyMedium);
    kit::followTheme(this, [this] { applyTheme(); });
}

QString SnackBar::iconName() const
{
    return error_ ? QStringLiteral("error_outline") : QStringLiteral("check_circle_outline");
}

QColor SnackBar::background() const
{
    const ColorScheme& c = AdminTheme::instance().colors();
    return error_ ? c.error : c.inverseSurface;
}

QColor SnackBar::foreground() const
{
    const ColorScheme& c = AdminTheme::instance().colors();
    return error_ ? c.onError : c.onInverseSurface;
}

QString SnackBar::textColorName() const { return foreground().name(); }

// The label's colour is fixed in its style sheet and has to be written again, while the background
// is read from the theme at paint time and needs only a repaint.
void SnackBar::applyTheme()
{
    text_->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;").arg(foreground().name()).arg(kTextWeight));
    update();
}

void SnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), Metrics::inputRadius, Metrics::inputRadius);
    painter.fillPath(path, background());
}

// --- SnackHost ------------------------------------------------------------------------------

SnackHost::SnackHost(QWidget* window)
    : QObject(window), window_(window), timings_(defaultTimings()), displayTimer_(new QTimer(this))
{
    displayTimer_->setSingleShot(true);
    connect(displayTimer_, &QTimer::timeout, this, &SnackHost::leave);
    window_->installEventFilter(this);
}

SnackHost* SnackHost::of(QWidget* widget)
{
    // Direct children only: a dialog is a window of its own and may be a child of this one, and a
    // deeper search could return the dialog's host.
    QWidget* window = widget->window();
    if (auto* host = window->findChild<SnackHost*>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackHost(window);
}

void SnackHost::setDefaultTimings(const SnackTimings& timings) { defaultTimings() = timings; }

void SnackHost::show(const QString& message, bool error, QWidget* origin)
{
    // While a bar slides away it still counts as the current one, so the new message just waits
    // and finishLeaving brings it up. Messages that arrive during that slide queue in order: with
    // A leaving, B and then C are both kept, and B is shown first.
    hideCurrent();
    queue_.push_back({message, error, origin, origin != nullptr});
    if (!bar_)
        showNext();
}

bool SnackHost::isFrom(const Pending& pending, const QWidget* page)
{
    // hadOrigin tells a message that never had an origin, which belongs to no page, from one whose
    // origin has since been destroyed and left a null pointer.
    if (!pending.error || !pending.hadOrigin)
        return false;
    // An origin that is gone went with its page.
    return !pending.origin || pending.origin == page || page->isAncestorOf(pending.origin);
}

void SnackHost::dismissErrorsOf(const QWidget* page)
{
    // The queue is cleared before the bar is sent away, because without a transition hideCurrent
    // shows the next message at once, and that could be another error of the same page.
    std::erase_if(queue_, [page](const Pending& pending) { return isFrom(pending, page); });
    if (bar_ && isFrom(shown_, page))
        hideCurrent();
}

void SnackHost::hideCurrent()
{
    // Leaving a second time would start the slide out afresh from wherever the bar had got to.
    if (bar_ && phase_ != Phase::Leaving)
        leave();
}

std::chrono::milliseconds SnackHost::displayTime() const
{
    if (!bar_)
        return std::chrono::milliseconds(0);
    return bar_->isError() ? timings_.error : timings_.success;
}

bool SnackHost::isCounting() const { return bar_ && phase_ == Phase::Showing && displayTimer_->isActive(); }

namespace {
// The bottom navigation bar of a narrow window ("bottom-bar") stays in sight: messages stand
// above it.
int bottomEdge(const QWidget* window)
{
    const auto* bar = window->findChild<QWidget*>(QStringLiteral("bottom-bar"));
    if (bar && bar->isVisibleTo(window))
        return bar->mapTo(window, QPoint(0, 0)).y();
    return window->height();
}
}  // namespace

QRect SnackHost::restingGeometry() const
{
    // The text wraps, so the height is asked of the layout for this exact width; the size hint
    // serves only a layout whose height does not depend on width.
    const int width = qMax(0, window_->width() - 2 * kWindowInset);
    int height = bar_->sizeHint().height();
    if (bar_->layout() && bar_->layout()->hasHeightForWidth())
        height = bar_->layout()->totalHeightForWidth(width);
    return QRect(kWindowInset, bottomEdge(window_) - kWindowInset - height, width, height);
}

QPoint SnackHost::hiddenPosition() const { return QPoint(kWindowInset, window_->height()); }

void SnackHost::showNext()
{
    if (queue_.empty())
        return;
    const Pending next = queue_.front();
    queue_.pop_front();
    // Kept after the entry leaves the queue, so that dismissErrorsOf can still tell which page the
    // message on screen came from.
    shown_ = next;

    bar_ = new SnackBar(next.message, next.error, window_);
    const QRect resting = restingGeometry();
    bar_->setGeometry(resting);
    bar_->raise();
    bar_->show();
    // A screen reader reads the message out at once, wherever the focus is.
    QAccessibleEvent alert(bar_.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    Q_EMIT shown(next.message, next.error);

    // The display time starts only after the slide in: with the default timings a success message
    // begins to leave 250 + 4000 = 4250 ms after it appears and is gone at about 4500 ms.
    auto startCounting = [this] {
        phase_ = Phase::Showing;
        displayTimer_->start(displayTime());
    };
    phase_ = Phase::Entering;
    if (timings_.transition.count() <= 0) {
        startCounting();
        return;
    }
    bar_->move(hiddenPosition());
    slide_ = new QPropertyAnimation(bar_, "pos", bar_);
    slide_->setDuration(static_cast<int>(timings_.transition.count()));
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    slide_->setEndValue(resting.topLeft());
    connect(slide_, &QPropertyAnimation::finished, this, startCounting);
    slide_->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackHost::leave()
{
    if (!bar_)
        return;
    phase_ = Phase::Leaving;
    displayTimer_->stop();
    // A slide in that is still running is cut off first, so that its end cannot start the display
    // timer for a bar that is leaving.
    if (slide_) {
        slide_->disconnect(this);
        slide_->stop();
    }
    if (timings_.transition.count() <= 0) {
        finishLeaving();
        return;
    }
    // With no start value set, the slide begins at the bar's present position, so a message sent
    // away halfway in does not jump.
    slide_ = new QPropertyAnimation(bar_, "pos", bar_);
    slide_->setDuration(static_cast<int>(timings_.transition.count()));
    slide_->setEasingCurve(QEasingCurve::InCubic);
    slide_->setEndValue(hiddenPosition());
    connect(slide_, &QPropertyAnimation::finished, this, &SnackHost::finishLeaving);
    slide_->start(QAbstractAnimation::DeleteWhenStopped);
}

void SnackHost::finishLeaving()
{
    if (!bar_)
        return;
    const QString message = bar_->message();
    bar_->hide();
    // Out of the window at once (its slide animation may still be finishing), gone later.
    bar_->setParent(nullptr);
    bar_->deleteLater();
    bar_ = nullptr;
    Q_EMIT dismissed(message);
    showNext();
}

bool SnackHost::eventFilter(QObject* watched, QEvent* event)
{
    // During a slide the animation sets the position, so only a resting bar is laid out again for
    // the new window size.
    if (watched == window_ && event->type() == QEvent::Resize && bar_ && phase_ == Phase::Showing)
        bar_->setGeometry(restingGeometry());
    return QObject::eventFilter(watched, event);
}

}  // namespace zorvane
