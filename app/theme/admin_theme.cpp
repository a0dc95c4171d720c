// The theme in force, the window-width tracker and the property helpers.
#include "theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMap>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <cmath>
#include <utility>

namespace zorvane {

namespace {

// Built style sheets by (brightness, screen class); entries are never removed.
QMap<std::pair<int, int>, QString>& sheetCache()
{
    // Callers get the one map by reference and insert straight into it. It is shared by the whole
    // process, so builtStyleSheets() counts what styleSheetFor() has put in.
    static QMap<std::pair<int, int>, QString> cache;
    return cache;
}

// Returned as a reference to the pointer so that the tracker's constructor and destructor can
// assign it. The slot does not own the tracker; null means that no window feeds the theme its
// width.
WindowWidthTracker*& trackerInstance()
{
    static WindowWidthTracker* tracker = nullptr;
    return tracker;
}

QApplication* widgetApp()
{
    // The cast gives null both before an application exists and when the application is not a
    // QApplication, so callers test the result before touching style, font or palette.
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

void setProperty(QWidget* widget, const char* name, const QVariant& value)
{
    // Setting the value a widget already has costs no repolish, which lets callers repeat a
    // setting freely. A null widget is ignored, and the public setters below rely on that.
    if (!widget || widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

// These strings are the values of the "variant" property, and buttonKindOf() compares against them
// to get the kind back. A renamed string must therefore match whatever reads that property.
const char* buttonKindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Filled: return "filled";
    case ButtonKind::Tonal: return "tonal";
    case ButtonKind::Outlined: return "outlined";
    case ButtonKind::Text: return "text";
    case ButtonKind::Danger: return "danger";
    case ButtonKind::Success: return "success";
    case ButtonKind::Icon: return "icon";
    case ButtonKind::FieldIcon: return "fieldIcon";
    case ButtonKind::Chip: return "chip";
    }
    // Reached only by a value outside the listed kinds; buttonKindOf() falls back to Outlined as
    // well, so both directions agree.
    return "outlined";
}

// Several roles share one name: Error and DangerFg both give "error", so the role cannot be
// recovered from the property. A role not listed here falls to "onSurface".
const char* textColorName(ColorRole role)
{
    switch (role) {
    case ColorRole::Muted: return "muted";
    case ColorRole::Primary: return "primary";
    case ColorRole::Error:
    case ColorRole::DangerFg: return "error";
    case ColorRole::Success:
    case ColorRole::SuccessFg: return "success";
    case ColorRole::Warning:
    case ColorRole::WarningFg: return "warning";
    case ColorRole::OnPrimary: return "onPrimary";
    case ColorRole::OnInverseSurface: return "onInverseSurface";
    case ColorRole::SnackAction: return "snackAction";
    default: return "onSurface";
    }
}

const char* surfaceName(Surface surface)
{
    switch (surface) {
    case Surface::Page: return "page";
    case Surface::Card: return "card";
    case Surface::Panel: return "panel";
    case Surface::Dialog: return "dialog";
    case Surface::Sheet: return "sheet";
    case Surface::Inverse: return "inverse";
    case Surface::Field: return "field";
    case Surface::Highest: return "highest";
    case Surface::Divider: return "divider";
    case Surface::AppBar: return "appBar";
    }
    return "card";
}

const char* toneName(Tone tone)
{
    switch (tone) {
    case Tone::Success: return "success";
    case Tone::Warning: return "warning";
    case Tone::Danger: return "danger";
    }
    return "danger";
}

}  // namespace

// ---- AdminTheme ----------------------------------------------------------------------------

AdminTheme::AdminTheme()
{
    // Reads the window colour before install() replaces the palette, because platformIsDark()
    // judges by it. Without an application the colour stays invalid and install() reads it
    // instead.
    if (auto* app = widgetApp())
        startWindowColor_ = app->palette().color(QPalette::Window);
}

AdminTheme& AdminTheme::instance()
{
    static AdminTheme* theme = new AdminTheme;  // lives as long as the process
    return *theme;
}

void AdminTheme::install()
{
    auto* app = widgetApp();
    if (!app)
        return;
    // Catches the case where the theme object was created before the application. It has to come
    // before the style and palette are set, or the theme's own colour would be taken for the
    // platform's.
    if (!startWindowColor_.isValid())
        startWindowColor_ = app->palette().color(QPalette::Window);
    // Set before apply(), which leaves the application alone while this is false. The style also
    // goes in first, so that font, palette and sheet are laid over it.
    installed_ = true;
    app->setStyle(createAdminStyle());
    apply();
}

void AdminTheme::apply()
{
    // Before install(), or without a widget application, nothing is set and only changed() goes
    // out, so listeners still learn of a new brightness or screen class.
    auto* app = widgetApp();
    if (installed_ && app) {
        const TextStyle& base = text().bodyMedium;
        app->setFont(base.font());
        app->setPalette(paletteFor(brightness_));
        // While the sheet is held back, font and palette still follow the theme;
        // releaseStyleSheet() makes up for the sheet afterwards.
        if (!styleSheetHeld_)
            app->setStyleSheet(styleSheetFor(brightness_, screen_));
        ++applications_;
    }
    // Comes last, so that a listener already finds the new font and palette on the application.
    Q_EMIT changed();
}

void AdminTheme::releaseStyleSheet()
{
    // The exchange clears the flag and tells whether it was set, so a second call does nothing.
    // The sheet is then chosen for the brightness and screen class of this moment, so several
    // changes made while it was held cost one setStyleSheet(). changed() is not emitted here.
    if (!std::exchange(styleSheetHeld_, false))
        return;
    if (auto* app = widgetApp(); app && installed_)
        app->setStyleSheet(styleSheetFor(brightness_, screen_));
}

void AdminTheme::setBrightness(Brightness brightness)
{
    // An unchanged value returns early, since apply() restyles the whole application.
    if (brightness == brightness_)
        return;
    brightness_ = brightness;
    apply();
}

void AdminTheme::setScreenClass(ScreenClass screen)
{
    if (screen == screen_)
        return;
    screen_ = screen;
    // The new sheet is in place and changed() has gone out before screenClassChanged(), so its
    // listeners can measure against the new look.
    apply();
    Q_EMIT screenClassChanged(screen_);
}

void AdminTheme::setWindowWidth(double logicalWidth)
{
    // Both answers are taken before the width changes, to be compared with those after it. A width
    // that stays within its screen class does not reach apply(), yet it can still cross the phone
    // or wide limit and emit that signal.
    const bool wasPhone = isPhone();
    const bool wasWide = isWide();
    width_ = logicalWidth;
    setScreenClass(screenClassForWidth(logicalWidth));
    if (wasPhone != isPhone())
        Q_EMIT phoneChanged(isPhone());
    if (wasWide != isWide())
        Q_EMIT wideChanged(isWide());
}

const QString& AdminTheme::styleSheetFor(Brightness brightness, ScreenClass screen)
{
    auto& cache = sheetCache();
    const auto key = std::make_pair(int(brightness), int(screen));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, buildStyleSheet(brightness, screen));
    // The reference points at the entry in the cache. It stays valid when other sheets are added,
    // because inserting into the map does not move existing entries and none is removed.
    return *it;
}

int AdminTheme::builtStyleSheets() const
{
    // Counts the distinct pairs of brightness and screen class built so far in the process, not
    // how often a sheet was set: switching light, dark, light on one screen class adds two at
    // most.
    return int(sheetCache().size());
}

bool AdminTheme::platformIsDark() const
{
    // Goes by the colour read at the start, so the theme's own palette does not sway the answer. A
    // grey of 127 has a lightness of about 0.498 and counts as dark, one of 128 gives about 0.502
    // and does not. With no colour read the answer is false.
    return startWindowColor_.isValid() && startWindowColor_.lightnessF() < 0.5f;
}

double windowWidthFor(const QWidget* widget)
{
    // Once a tracker is registered, its theme-wide width answers for all widgets, whatever window
    // they sit in. Without one, the widget's own top-level window is measured, and a null widget
    // falls back to the theme's width.
    if (WindowWidthTracker::instance())
        return AdminTheme::instance().windowWidth();
    if (widget)
        return widget->window()->width();
    return AdminTheme::instance().windowWidth();
}

bool isPhone(const QWidget* widget)
{
    // Judges the width from windowWidthFor(), so without a tracker two windows of different widths
    // can get different answers.
    return isPhoneWidth(windowWidthFor(widget));
}

ScreenClass screenClassOf(const QWidget* widget)
{
    return screenClassForWidth(windowWidthFor(widget));
}

// ---- Getters for screens -------------------------------------------------------------------

QColor PalTheme::muted()
{
    // This getter and those below read the theme at the moment of the call and return a copy of
    // the colour. Code that stores the result has to ask again after changed().
    return AdminTheme::instance().colors().onSurfaceVariant;
}

QColor PalStatus::danger()
{
    return AdminTheme::instance().colors().error;
}

QColor PalStatus::success()
{
    return AdminTheme::instance().colors().success;
}

QColor PalStatus::onSuccess()
{
    return AdminTheme::instance().colors().onSuccess;
}

void PalStatus::applyDangerStyle(QPushButton* button)
{
    // Sets just the "variant" property through setButtonKind(), so the colours come from the style
    // sheet and follow the theme without another call.
    setButtonKind(button, ButtonKind::Danger);
}

void PalStatus::applySuccessStyle(QPushButton* button)
{
    setButtonKind(button, ButtonKind::Success);
}

const AppTones& ToneColors::tones()
{
    return AdminTheme::instance().tones();
}

QColor ToneColors::toneFg(Tone tone)
{
    return tones().fg(tone);
}

QColor ToneColors::toneBg(Tone tone)
{
    return tones().bg(tone);
}

QColor ToneColors::warning()
{
    return tones().warningFg;
}

// ---- WindowWidthTracker --------------------------------------------------------------------

namespace {
// A hidden window that nobody has sized yet has Qt's default width, not the one it will show
// at: its first resize tells the width, and until then the look keeps the theme's width.
bool hasWidth(const QWidget* window)
{
    return window && (window->isVisible() || window->testAttribute(Qt::WA_Resized));
}

double startWidth(const QWidget* window)
{
    // A window without a width of its own starts from the theme's width, and so does a null
    // window.
    return hasWidth(window) ? window->width() : AdminTheme::instance().windowWidth();
}
}  // namespace

// A width_ of -1 stands for "not known yet": it differs from a real width, so the first resize
// gets past the check in update(). The screen class, phone and wide states start from the theme's
// width in that case, so that first resize emits signals only if the real size falls on another
// side of a limit. The window is the parent and deletes the tracker with itself.
WindowWidthTracker::WindowWidthTracker(QWidget* window)
    : QObject(window),
      window_(window),
      width_(hasWidth(window) ? window->width() : -1),
      screen_(screenClassForWidth(startWidth(window))),
      phone_(isPhoneWidth(startWidth(window))),
      wide_(isWideWidth(startWidth(window)))
{
    // The first tracker takes the slot and feeds the theme. Others created while it lives follow
    // their own window and emit their own signals, but leave the theme's width alone.
    if (!trackerInstance())
        trackerInstance() = this;
    if (window_)
        window_->installEventFilter(this);
    // A width of -1 is not passed on, so the theme keeps its own width until the window has a real
    // one.
    if (trackerInstance() == this && width_ >= 0)
        AdminTheme::instance().setWindowWidth(width_);
}

WindowWidthTracker::~WindowWidthTracker()
{
    // Only the registered tracker empties the slot; the end of another one must not cut the theme
    // off from its window.
    if (trackerInstance() == this)
        trackerInstance() = nullptr;
}

WindowWidthTracker* WindowWidthTracker::instance()
{
    return trackerInstance();
}

bool WindowWidthTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the resize event after the widget has taken its new geometry, so width() is already
    // the new one. The event is passed on to the base class and still reaches the window.
    if (watched == window_ && event->type() == QEvent::Resize)
        update(window_->width());
    return QObject::eventFilter(watched, event);
}

void WindowWidthTracker::update(int width)
{
    // A resize that changes just the height ends here.
    if (width == width_)
        return;
    width_ = width;
    // The theme is told first, so that listeners of the signals below find its width and style
    // sheet up to date.
    if (trackerInstance() == this)
        AdminTheme::instance().setWindowWidth(width);
    const ScreenClass screen = screenClassForWidth(width);
    const bool phone = isPhoneWidth(width);
    const bool wide = isWideWidth(width);
    // The new state is stored before its signal goes out, here and in the two cases below, so a
    // slot that causes another update() compares with the current value.
    if (screen != screen_) {
        screen_ = screen;
        Q_EMIT screenClassChanged(screen);
    }
    if (phone != phone_) {
        phone_ = phone;
        Q_EMIT phoneChanged(phone);
    }
    if (wide != wide_) {
        wide_ = wide;
        Q_EMIT wideChanged(wide);
    }
}

// ---- Property helpers ----------------------------------------------------------------------

void repolish(QWidget* widget)
{
    // A widget not yet polished takes the style sheet's rules for its properties as they then
    // stand when it is (the style drops what it looked up before): nothing to redo now. Most
    // properties are set while a page is built, before it is shown.
    if (!widget || !widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Style sheet rules that select by property are matched when a widget is polished, so a
    // changed property shows only after this round trip. update() then schedules the repaint.
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

void setButtonKind(QAbstractButton* button, ButtonKind kind)
{
    setProperty(button, "variant", QString::fromLatin1(buttonKindName(kind)));
}

ButtonKind buttonKindOf(const QAbstractButton* button)
{
    // The button must not be null here. A button without the property yields an empty name, which
    // matches no kind and ends as Outlined. A new kind has to be added to this list as well as to
    // buttonKindName(), or it would be read back as Outlined.
    const QString name = button->property("variant").toString();
    for (ButtonKind kind : {ButtonKind::Filled, ButtonKind::Tonal, ButtonKind::Outlined, ButtonKind::Text,
                            ButtonKind::Danger, ButtonKind::Success, ButtonKind::Icon, ButtonKind::FieldIcon,
                            ButtonKind::Chip})
        if (name == QLatin1String(buttonKindName(kind)))
            return kind;
    return ButtonKind::Outlined;
}

ColorRole buttonIconRole(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::Filled: return ColorRole::OnPrimary;
    case ButtonKind::Tonal: return ColorRole::OnPrimaryContainer;
    case ButtonKind::Danger: return ColorRole::OnError;
    case ButtonKind::Success: return ColorRole::OnSuccess;
    case ButtonKind::Icon:
    case ButtonKind::FieldIcon: return ColorRole::Muted;
    // Spelled out in place of a default, so that the compiler can warn when a new kind has no icon
    // colour. These kinds take the Primary colour after the switch.
    case ButtonKind::Outlined:
    case ButtonKind::Text:
    case ButtonKind::Chip: break;
    }
    return ColorRole::Primary;
}

void setTextStyle(QWidget* widget, TextRole role)
{
    setProperty(widget, "textStyle", textRoleName(role));
}

void setTextColor(QWidget* widget, ColorRole role)
{
    setProperty(widget, "textColor", QString::fromLatin1(textColorName(role)));
}

void setSurface(QWidget* widget, Surface surface)
{
    if (widget)
        widget->setAttribute(Qt::WA_StyledBackground);
    setProperty(widget, "surface", QString::fromLatin1(surfaceName(surface)));
}

void setTone(QWidget* widget, Tone tone)
{
    if (widget)
        widget->setAttribute(Qt::WA_StyledBackground);
    setProperty(widget, "tone", QString::fromLatin1(toneName(tone)));
}

void setShape(QWidget* widget, Shape shape)
{
    // Every shape other than Pill is written as "rounded".
    setProperty(widget, "shape", QString::fromLatin1(shape == Shape::Pill ? "pill" : "rounded"));
}

void setFieldError(QWidget* widget, bool error)
{
    // Stored as a bool, not as a name. Repeating the same state, as a check on each keystroke
    // would, returns early in setProperty() and does not repolish.
    setProperty(widget, "error", error);
}

}  // namespace zorvane
