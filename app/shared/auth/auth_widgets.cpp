/*
 * Implements the custom-painted and accessibility parts of the sign-in screens. The ring and the
 * badge look up their colours by role at each repaint, so a repaint is enough to follow a theme
 * change. The button owns a ring and only toggles its visibility; the ring's show and hide events
 * then start and stop the animation. Headings work through a dynamic property on the label, which
 * an accessibility factory checks when Qt asks for an interface.
 */
#include "shared/auth/auth_widgets.h"

#include "shared/auth/auth_style.h"
#include "theme/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace zorvane {

namespace {
constexpr int kTurnMs = 1000;
constexpr int kArcDegrees = 270;
constexpr const char* kHeadingProperty = "zorvane_heading";

// A tenth of the size, but at least 2 pixels: 40 gives 4, 20 gives 2, and 10 still gives 2.
int strokeFor(int size) { return std::max(2, size / 10); }

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
    QString text(QAccessible::Text t) const override
    {
        // For a label the name is its current text, so it follows later setText() calls and takes
        // precedence over an accessible name set on the widget.
        if (t == QAccessible::Name) {
            if (auto* label = qobject_cast<QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// Qt offers objects of many kinds to an installed factory. Returning null for whatever is not a
// marked widget lets Qt go on to its other factories.
QAccessibleInterface* headingFactory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->property(kHeadingProperty).toBool())
        return new HeadingAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
}  // namespace

ProgressRing::ProgressRing(int size, ColorRole role, QWidget* parent)
    : QWidget(parent), role_(role), turn_(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0);
    turn_->setEndValue(360);
    turn_->setDuration(kTurnMs);
    // A loop count of -1 repeats until stop() is called.
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

bool ProgressRing::isTurning() const { return turn_->state() == QAbstractAnimation::Running; }

void ProgressRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int stroke = strokeFor(width());
    QPen pen(colorOf(role_), stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen is centred on the arc's line, so the box is inset by half a stroke to keep the arc
    // inside the widget. At size 40 the stroke is 4 and the box runs from 2 to 38.
    const qreal half = stroke / 2.0;
    const QRectF box(half, half, width() - stroke, height() - stroke);
    const int angle = turn_->currentValue().toInt();
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // minus sign makes the arc turn clockwise: at 90 degrees the start is -1440.
    painter.drawArc(box, -angle * 16, kArcDegrees * 16);
}

void ProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn_->start();
}

void ProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn_->stop();
}

BusyButton::BusyButton(QString label, QWidget* parent)
    : QPushButton(label, parent), label_(std::move(label)),
      ring_(new ProgressRing(AuthMetrics::buttonSpinnerSize, ColorRole::Primary, this))
{
    setButtonKind(this, ButtonKind::Filled);
    setFixedHeight(AuthMetrics::buttonHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ring_->hide();
}

void BusyButton::setBusy(bool busy)
{
    busy_ = busy;
    setEnabled(!busy);
    setText(busy ? QString() : label_);
    // The visible text is empty while busy, so the accessible name keeps telling screen readers
    // which button this is.
    setAccessibleName(label_);
    ring_->setVisible(busy);
    placeRing();
}

QSize BusyButton::sizeHint() const
{
    QSize size = QPushButton::sizeHint();
    size.setHeight(AuthMetrics::buttonHeight);
    return size;
}

QSize BusyButton::minimumSizeHint() const
{
    QSize size = QPushButton::minimumSizeHint();
    size.setHeight(AuthMetrics::buttonHeight);
    return size;
}

void BusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

// The ring is in no layout, so it is centred by hand after each resize. In a button 300 by 56 the
// 20 pixel ring lands at 140, 18.
void BusyButton::placeRing()
{
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

AuthBadge::AuthBadge(QString icon, QWidget* parent) : QWidget(parent), icon_(std::move(icon))
{
    setFixedSize(AuthMetrics::badgeSize, AuthMetrics::badgeSize);
    // Nothing animates the badge, so without this connection it would keep the old colours after a
    // theme change until something else repainted it.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

void AuthBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOf(ColorRole::Primary));
    painter.drawRoundedRect(rect(), AuthMetrics::badgeRadius, AuthMetrics::badgeRadius);
    const int size = AuthMetrics::badgeIconSize;
    const QRect iconRect((width() - size) / 2, (height() - size) / 2, size, size);
    painter.drawPixmap(iconRect, materialPixmap(icon_, colorOf(ColorRole::OnPrimary), size, devicePixelRatioF()));
}

QLabel* plainTextLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set before the text, so that markup in it is never interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

void markAsHeading(QLabel* label)
{
    // The static initialiser installs the factory once, at the first heading. Qt caches the
    // interface it makes for an object, so a label has to be marked before its interface is first
    // requested.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
    label->setProperty(kHeadingProperty, true);
}

bool isMarkedAsHeading(const QWidget* widget) { return widget && widget->property(kHeadingProperty).toBool(); }

}  // namespace zorvane
