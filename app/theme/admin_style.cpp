// The widget style: Fusion underneath, with this theme's check boxes, radio buttons, tooltip
// delay and popup placement, drop-downs, spin, date and time boxes that the mouse wheel turns
// only while they have the keyboard focus, tab names that shorten with an ellipsis in a narrow
// window and show whole in their tooltip, and the keyboard's way through every window
// (theme/keyboard.h). Colours are read from the theme in force at paint time, so a switch
// between light and dark needs no new style.
#include "theme/keyboard.h"
#include "theme/outside_text.h"
#include "theme/theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QRadioButton>
#include <QHelpEvent>
#include <QStyleFactory>
#include <QStyleOption>
#include <QScrollArea>
#include <QTabBar>
#include <QToolTip>

namespace zorvane {

namespace {

// A wheel turn over a field that does not have the keyboard focus goes on to the field's
// parents, so the page under the pointer scrolls and the field keeps its value: scrolling a
// long form must never change what it will send.
class WheelOnlyWithFocus : public QObject {
public:
    using QObject::QObject;

    static bool turnsWithWheel(const QWidget* widget)
    {
        return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* field = static_cast<QWidget*>(watched);
        if (field->hasFocus())
            return false;
        // Handled here and ignored: Qt hands an ignored wheel event on to the parent.
        event->ignore();
        return true;
    }
};

// A tab whose name the bar shortened shows the whole name as its tooltip, unless the tab has
// a tooltip of its own.
class ShortenedTabTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* bar = static_cast<QTabBar*>(watched);
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = bar->tabAt(help->pos());
        if (index < 0 || !bar->tabToolTip(index).isEmpty() || !tabNameShortened(bar, index))
            return false;
        showPlainToolTip(help->globalPos(), textShownOn(bar->tabText(index)), bar, bar->tabRect(index));
        return true;
    }
};

class AdminStyle : public QProxyStyle {
public:
    AdminStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
          wheelGuard_(new WheelOnlyWithFocus(this)),
          tabTips_(new ShortenedTabTips(this)),
          keyboard_(keys::createKeyboardFlow(this))
    {
    }

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            // A check box or radio button widget clips what it paints to its own rect, and its
            // indicator stands at its edge: the indicator is given room around the box for the
            // focus ring, so the ring shows whole wherever the button stands. A view's item
            // ticks show focus on their cell instead and keep the box's own size.
            if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget))
                return Metrics::indicatorSize + 2 * Metrics::focusRingRoom;
            return Metrics::indicatorSize;
        case PM_ScrollBarExtent:
            return Metrics::scrollBarThickness;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return Metrics::tooltipDelayMs;
        case SH_ComboBox_Popup:
            return 0;  // the list opens under the field, as a menu
        case SH_EtchDisabledText:
        case SH_DitherDisabledText:
            return 0;
        case SH_DialogButtonBox_ButtonsHaveIcons:
            return 0;
        case SH_TabBar_ElideMode:
            // Tabs that do not fit shorten before the bar falls back to scroll buttons.
            return Qt::ElideRight;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    void polish(QApplication* app) override
    {
        QProxyStyle::polish(app);
        app->installEventFilter(keyboard_);
    }

    void unpolish(QApplication* app) override
    {
        app->removeEventFilter(keyboard_);
        QProxyStyle::unpolish(app);
    }

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (WheelOnlyWithFocus::turnsWithWheel(widget)) {
            // Not focused by the wheel either, or the first turn would take the focus and
            // the value with it.
            if (widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            widget->installEventFilter(wheelGuard_);
        }
        if (qobject_cast<QTabBar*>(widget))
            widget->installEventFilter(tabTips_);
        // A scrolling page or pane only holds controls: it is no Tab stop of its own, and Tab
        // scrolls the control it reaches into view.
        if (qobject_cast<QScrollArea*>(widget))
            widget->setFocusPolicy(Qt::NoFocus);
        // Rounded popups need a see-through window; platforms without a compositor would
        // show black corners, so only where one always runs.
        if (qobject_cast<QMenu*>(widget) && QGuiApplication::platformName() == QLatin1String("windows")) {
            widget->setAttribute(Qt::WA_TranslucentBackground);
            widget->setWindowFlag(Qt::NoDropShadowWindowHint, false);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_IndicatorCheckBox:
            drawCheckBox(option, painter);
            return;
        case PE_IndicatorRadioButton:
            drawRadioButton(option, painter);
            return;
        case PE_IndicatorItemViewItemCheck:
            drawCheckBox(option, painter);
            return;
        case PE_Frame:
            // Fusion edges a panel in the window colour darkened, which is near black on the
            // dark page; the theme's outline reads on both.
            if (!(widget && widget->inherits("QComboBoxPrivateContainer"))) {
                drawPanelFrame(option, painter);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void unpolish(QWidget* widget) override
    {
        widget->removeEventFilter(wheelGuard_);
        widget->removeEventFilter(tabTips_);
        QProxyStyle::unpolish(widget);
    }

private:
    QObject* wheelGuard_;
    QObject* tabTips_;
    QObject* keyboard_;

    static QColor disabled(QColor c)
    {
        c.setAlphaF(0.38f);
        return c;
    }

    // The border of an empty check box. The outline alone is too faint to find the box by, so
    // it is drawn stronger, toward the text: darker on the light surface, lighter on the dark
    // one, where darkening the outline would all but lose the box in the surface.
    static QColor emptyBoxBorder(const ColorScheme& s, bool hovered)
    {
        if (!AdminTheme::instance().isDark())
            return s.outline.darker(hovered ? 130 : 115);
        const double towardText = hovered ? 0.6 : 0.45;
        auto mix = [towardText](int a, int b) { return qRound(a + (b - a) * towardText); };
        const QColor& a = s.outline;
        const QColor& b = s.onSurfaceVariant;
        return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
    }

    // The box itself, centred in the indicator's rect: a button's rect has room for the focus
    // ring around it.
    static QRectF indicatorRect(const QStyleOption* option)
    {
        const int side = qMin(Metrics::indicatorSize, qMin(option->rect.width(), option->rect.height()));
        QRectF r(0, 0, side, side);
        r.moveCenter(QRectF(option->rect).center());
        return r;
    }

    static void drawCheckBox(const QStyleOption* option, QPainter* painter)
    {
        const ColorScheme& s = AdminTheme::instance().colors();
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const bool partial = option->state & State_NoChange;
        const QRectF r = indicatorRect(option).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (on || partial) {
            const QColor fill = enabled ? s.primary : disabled(s.onSurface);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(r.adjusted(-0.75, -0.75, 0.75, 0.75), Metrics::checkRadius, Metrics::checkRadius);
            QPen mark(enabled ? s.onPrimary : s.surface, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(mark);
            painter->setBrush(Qt::NoBrush);
            if (partial) {
                painter->drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                                  QPointF(r.right() - r.width() * 0.25, r.center().y()));
            } else {
                QPainterPath check;
                check.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
                check.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
                check.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
                painter->drawPath(check);
            }
        } else {
            const QColor border = enabled ? emptyBoxBorder(s, option->state & State_MouseOver) : disabled(s.onSurface);
            painter->setPen(QPen(border, 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r, Metrics::checkRadius, Metrics::checkRadius);
        }
        if (option->state & State_HasFocus) {
            // Full strength: a faint ring is lost on a ticked box, above all in dark.
            painter->setPen(QPen(s.primary, 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r.adjusted(-2, -2, 2, 2), Metrics::checkRadius + 2, Metrics::checkRadius + 2);
        }
        painter->restore();
    }

    static void drawPanelFrame(const QStyleOption* option, QPainter* painter)
    {
        painter->save();
        painter->setPen(QPen(AdminTheme::instance().colors().outline, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    static void drawRadioButton(const QStyleOption* option, QPainter* painter)
    {
        const ColorScheme& s = AdminTheme::instance().colors();
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & State_On;
        const QRectF r = indicatorRect(option).adjusted(2, 2, -2, -2);
        const QColor ring = !enabled ? disabled(s.onSurface) : on ? s.primary : s.onSurfaceVariant;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 2.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(r);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(ring);
            const double inset = r.width() * 0.27;
            painter->drawEllipse(r.adjusted(inset, inset, -inset, -inset));
        }
        if (option->state & State_HasFocus) {
            painter->setPen(QPen(s.primary, 2.0));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(r.adjusted(-2.5, -2.5, 2.5, 2.5));
        }
        painter->restore();
    }
};

}  // namespace

bool tabNameShortened(const QTabBar* bar, int index)
{
    if (!bar || index < 0 || index >= bar->count())
        return false;
    // The bar shortens a name to the width of the text area the style gives the tab, measured
    // with the bar's font: the same test here.
    QStyleOptionTab option;
    option.initFrom(bar);
    option.rect = bar->tabRect(index);
    option.text = bar->tabText(index);
    option.shape = bar->shape();
    option.documentMode = bar->documentMode();
    if (index == bar->currentIndex())
        option.state |= QStyle::State_Selected;
    const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
    return bar->fontMetrics().horizontalAdvance(option.text) > text.width();
}

QStyle* createAdminStyle()
{
    return new AdminStyle;
}

}  // namespace zorvane
