/*
 * Small helpers for styling widgets, an icon widget that paints in theme colours, and a watcher
 * that reports the width of a widget's window. They follow AdminTheme through signal connections
 * that end with the widget or watcher concerned. The watcher filters events of both its target and
 * the target's current window, and moves to the new window when the target changes parents.
 */
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/outside_text.h"

#include "theme/icons.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace zorvane::kit {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps Qt from guessing the format: text that looks like markup is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QToolButton* pagerButton(const QString& icon, const QString& tip, QWidget* parent)
{
    constexpr int iconSize = 20;
    auto* button = new QToolButton(parent);
    button->setIcon(materialIcon(icon, ColorRole::OnSurface, iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    setPlainToolTip(button, tip);
    button->setAccessibleName(tip);
    setButtonKind(button, ButtonKind::Icon);
    return button;
}

void followTheme(QWidget* widget, std::function<void()> apply)
{
    // Runs once at once, before apply is moved into the connection, so the widget is styled
    // without waiting for a theme change.
    apply();
    QObject::connect(&AdminTheme::instance(), &AdminTheme::changed, widget, std::move(apply));
}

void setText(QWidget* widget, TextRole role, ColorRole color, int weight, double size)
{
    setTextStyle(widget, role);
    setTextColor(widget, color);
    QStringList overrides;
    // Zero or less leaves the role's own value. Weight 600 and size 13 give "font-weight: 600;
    // font-size: 13px;", while neither gives an empty sheet, which also clears earlier overrides.
    if (weight > 0)
        overrides << QStringLiteral("font-weight: %1;").arg(weight);
    if (size > 0)
        overrides << QStringLiteral("font-size: %1px;").arg(size);
    // A widget's own style sheet wins over the application's: only the font is changed here,
    // the colour keeps following the theme.
    widget->setStyleSheet(overrides.join(u' '));
}

IconView::IconView(QString name, ColorRole role, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), role_(role), size_(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    // A repaint is enough, as paintEvent() looks the colour up each time.
    connect(&AdminTheme::instance(), &AdminTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconView::setIcon(const QString& name, ColorRole role)
{
    name_ = name;
    role_ = role;
    update();
}

void IconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, materialPixmap(name_, colorOf(role_), size_, devicePixelRatioF()));
}

WindowWidthWatch::WindowWidthWatch(QWidget* target, std::function<void(int)> onWidth)
    : QObject(target), target_(target), onWidth_(std::move(onWidth))
{
    target_->installEventFilter(this);
    AdminTheme& theme = AdminTheme::instance();
    connect(&theme, &AdminTheme::phoneChanged, this, &WindowWidthWatch::refresh);
    connect(&theme, &AdminTheme::wideChanged, this, &WindowWidthWatch::refresh);
    connect(&theme, &AdminTheme::screenClassChanged, this, &WindowWidthWatch::refresh);
    attach();
}

int WindowWidthWatch::width() const
{
    const double width = windowWidthFor(target_);
    // Converting NaN to int is undefined, so an unknown width becomes 0. Fractions are cut off.
    return std::isnan(width) ? 0 : static_cast<int>(width);
}

void WindowWidthWatch::attach()
{
    QWidget* window = target_->window();
    if (window != window_) {
        // When the target was its own window, one filter served both roles. Removing it would lose
        // the target's ParentChange and Show events.
        if (window_ && window_ != target_)
            window_->removeEventFilter(this);
        window_ = window;
        window->installEventFilter(this);
    }
    refresh();
}

void WindowWidthWatch::refresh()
{
    const int width = this->width();
    if (width == lastWidth_)
        return;
    // Stored before the callback, so a refresh set off from inside it at the same width stops at
    // the test above.
    lastWidth_ = width;
    onWidth_(width);
}

bool WindowWidthWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // On a new parent or on being shown the target may belong to another window, so the filter is
    // moved before widths are compared.
    if (watched == target_ && (type == QEvent::ParentChange || type == QEvent::Show))
        attach();
    if (watched == window_ && (type == QEvent::Resize || type == QEvent::Show))
        refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace zorvane::kit
