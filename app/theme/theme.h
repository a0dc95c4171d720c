#pragma once
// The look of the application: colour roles for light and dark, text styles, sizes per
// screen class, the status tones, and the one theme in force that every widget reads.
// Colours and sizes in screens come from here only.
//
// How widgets take their look: the application carries one style sheet per (brightness,
// screen class) that keys on dynamic properties. Set them with the helpers at the end of
// this file (setButtonKind, setTextStyle, setTextColor, setSurface, setTone, setShape,
// setFieldError); the look then follows every theme switch without further code.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

#include <array>

class QAbstractButton;
class QPushButton;
class QStyle;
class QTabBar;
class QWidget;

namespace zorvane {

enum class Brightness { Light, Dark };

// By window width: phone below 600, tablet below 1024, desktop below 1440, large from 1440.
enum class ScreenClass { Phone, Tablet, Desktop, Large };
ScreenClass screenClassForWidth(double logicalWidth);  // not a number: Large
// Tables become cards and dialogs bottom sheets below 640.
constexpr int kPhoneLayoutWidth = 640;
inline bool isPhoneWidth(double logicalWidth) { return logicalWidth < kPhoneLayoutWidth; }  // NaN: false
// Page headers show their first actions as buttons from 900.
constexpr int kWideLayoutWidth = 900;
inline bool isWideWidth(double logicalWidth) { return !(logicalWidth < kWideLayoutWidth); }  // NaN: true

// Sizes of a screen class (desktop and large share one record).
struct Dims {
    int controlHeight;
    int buttonHeight;
    int iconButtonSize;
    int rowGap;
    int sectionPadding;
    static const Dims& of(ScreenClass screen);
};

enum class Tone { Success, Warning, Danger };

struct AppTones {
    QColor successFg, successBg, warningFg, warningBg, dangerFg, dangerBg;
    std::array<QColor, 6> chart;
    static const AppTones& light();
    static const AppTones& dark();
    static const AppTones& of(Brightness brightness);
    QColor fg(Tone tone) const;
    QColor bg(Tone tone) const;
};

// The colour roles the application sets, and the page background.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant, outline, outlineVariant;
    QColor surfaceContainerHighest, surfaceContainerHigh, surfaceContainer, surfaceContainerLow;
    QColor inverseSurface, onInverseSurface;
    QColor scaffold;
    QColor snackAction;
    QColor success, onSuccess;
    static const ColorScheme& of(Brightness brightness);
};

// A colour named by its role, resolved against a brightness (or the theme in force).
enum class ColorRole {
    Primary, OnPrimary, PrimaryContainer, OnPrimaryContainer,
    Error, OnError, ErrorContainer,
    Surface, OnSurface, Muted, Outline, OutlineVariant, SurfaceContainerHighest,
    InverseSurface, OnInverseSurface, SnackAction,
    Success, OnSuccess, Warning,
    SuccessFg, SuccessBg, WarningFg, WarningBg, DangerFg, DangerBg,
};
QColor colorOf(ColorRole role, Brightness brightness);
QColor colorOf(ColorRole role);  // in the theme in force

struct TextStyle {
    QString family;
    double size = 14;          // logical pixels
    int weight = 400;          // 100..900
    double lineHeight = 1.2;   // multiple of the size
    double letterSpacing = 0;  // logical pixels
    QFont font() const;
    TextStyle withSize(double newSize) const;
    TextStyle withWeight(int newWeight) const;
};

enum class TextRole {
    DisplaySmall, HeadlineLarge, HeadlineMedium, HeadlineSmall, TitleLarge, TitleMedium, TitleSmall,
    BodyLarge, BodyMedium, BodySmall, LabelLarge, LabelMedium, LabelSmall,
};
// "displaySmall", "titleMedium", ...: the value of the "textStyle" property.
QString textRoleName(TextRole role);

struct TextTheme {
    TextStyle displaySmall, headlineLarge, headlineMedium, headlineSmall, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall;
    static const TextTheme& of(ScreenClass screen);
    const TextStyle& style(TextRole role) const;
};

// Sizes that depend only on whether the class is phone.
struct PhoneDependent {
    int dialogInset;       // 12 / 24
    int tableColumnGap;    // 20 / 24
    int tableMinRowHeight; // 48 / 44
    static PhoneDependent of(ScreenClass screen);
};

// Fixed sizes of the component looks, shared by the style sheet and widgets that paint.
namespace Metrics {
constexpr int inputRadius = 12;       // inputs, buttons, menus, list tiles, snack bars, banners
constexpr int cardRadius = 16;
constexpr int dialogRadius = 24;      // dialogs, sheets, pickers
constexpr int tooltipRadius = 8;
constexpr int checkRadius = 4;
constexpr int inputInset = 12;        // left and right content inset of inputs
constexpr int textLine = 24;          // the text line an input centres on
constexpr int buttonMinWidth = 44;
constexpr int buttonInset = 16;       // filled and outlined buttons
constexpr int textButtonInset = 12;
constexpr int tableHeadingHeight = 40;
constexpr int tableMargin = 16;
constexpr int scrollBarThickness = 6;
constexpr int progressThickness = 6;
constexpr int tooltipDelayMs = 500;
constexpr int fieldIconBoxWidth = 40;
constexpr int fieldBottomGap = 12;    // below a form field that stands outside a form grid
constexpr int fieldErrorGap = 4;      // between an input and its error line
constexpr int floatingLabelTop = 3;   // from an input's top edge to its floating label
constexpr int floatingLabelShift = 6; // how far the text moves down while the label floats
constexpr int fieldIconSize = 18;     // calendar and clock icons of date and time boxes
constexpr int clearIconSize = 20;
constexpr int fieldNaturalWidth = 200;  // a drop-down's own width when nothing sets one
constexpr int indicatorSize = 18;     // check boxes and radio buttons
constexpr int focusRingRoom = 2;      // around a check box's or radio button's indicator, for its focus ring
constexpr int sheetMaxWidth = 640;
constexpr int snackInset = 16;
constexpr int bottomBarHeight = 68;
constexpr int menuItemHeight = 48;
constexpr int chipHeight = 32;
constexpr int chipInset = 4;          // besides the label's own 8 at each side
}  // namespace Metrics

// The widget style of the application: Fusion with the check boxes, radio buttons and a
// few hints of this theme. Owned by whoever installs it (QApplication::setStyle).
QStyle* createAdminStyle();
// Whether a tab bar shows the name of a tab shortened (with an ellipsis): the style shortens
// names that do not fit and gives such a tab its whole name as tooltip.
bool tabNameShortened(const QTabBar* bar, int index);
// The palette of a brightness.
QPalette paletteFor(Brightness brightness);
// The style sheet of a pair, built anew (AdminTheme::styleSheetFor caches it).
QString buildStyleSheet(Brightness brightness, ScreenClass screen);
// A style sheet without its comments and the spaces that mean nothing; quoted text stays.
QString compactStyleSheet(const QString& sheet);

// The theme in force: brightness and screen class. Changing either re-applies the palette
// and the style sheet (built once per pair and cached) and emits changed() once. It also
// keeps the main window's width as the tracker reports it, with the phone (640) and wide
// (900) switches, and tells when one of them flips.
class AdminTheme : public QObject {
    Q_OBJECT
public:
    static AdminTheme& instance();

    Brightness brightness() const { return brightness_; }
    ScreenClass screenClass() const { return screen_; }
    bool isDark() const { return brightness_ == Brightness::Dark; }
    const ColorScheme& colors() const { return ColorScheme::of(brightness_); }
    const AppTones& tones() const { return AppTones::of(brightness_); }
    const Dims& dims() const { return Dims::of(screen_); }
    const TextTheme& text() const { return TextTheme::of(screen_); }
    PhoneDependent phoneDependent() const { return PhoneDependent::of(screen_); }

    // Puts the style, palette, font and style sheet of the current pair on the application.
    // Later changes re-apply by themselves; before install() they only change the values.
    void install();
    bool installed() const { return installed_; }
    // Until releaseStyleSheet(), install() and later changes put everything but the style
    // sheet on the application; releasing puts on the sheet of the pair then in force. The
    // program's first frame needs no sheet, and parsing it is a good part of start-up.
    void holdStyleSheet() { styleSheetHeld_ = true; }
    void releaseStyleSheet();
    bool styleSheetHeld() const { return styleSheetHeld_; }

    void setBrightness(Brightness brightness);
    void setScreenClass(ScreenClass screen);

    // The main window's logical width (1280 until told otherwise); sets the screen class.
    void setWindowWidth(double logicalWidth);
    double windowWidth() const { return width_; }
    bool isPhone() const { return isPhoneWidth(width_); }
    bool isWide() const { return isWideWidth(width_); }

    // The style sheet of a pair, generated on first use and cached (eight at most).
    const QString& styleSheetFor(Brightness brightness, ScreenClass screen);
    int builtStyleSheets() const;
    // How many times the look was put on the application since start.
    int applications() const { return applications_; }

    // Whether the platform shows dark windows: read from the palette the application
    // started with (Qt 6.4 has no direct setting for it).
    bool platformIsDark() const;

Q_SIGNALS:
    void changed();
    void screenClassChanged(zorvane::ScreenClass screen);
    void phoneChanged(bool phone);
    void wideChanged(bool wide);

private:
    AdminTheme();
    void apply();
    Brightness brightness_ = Brightness::Light;
    ScreenClass screen_ = ScreenClass::Desktop;
    double width_ = 1280;
    bool installed_ = false;
    bool styleSheetHeld_ = false;
    int applications_ = 0;
    QColor startWindowColor_;
};

// The window width that decides a widget's layout: the main window's while a tracker
// follows it, else the widget's own window.
double windowWidthFor(const QWidget* widget);
bool isPhone(const QWidget* widget);
ScreenClass screenClassOf(const QWidget* widget);

namespace PalTheme {
QColor muted();
}

namespace PalStatus {
QColor danger();
QColor success();
QColor onSuccess();
// Filled-button looks for destructive and confirming actions.
void applyDangerStyle(QPushButton* button);
void applySuccessStyle(QPushButton* button);
}  // namespace PalStatus

namespace ToneColors {
const AppTones& tones();
QColor toneFg(Tone tone);
QColor toneBg(Tone tone);
QColor warning();
}  // namespace ToneColors

// Follows a window's width and tells only when a threshold is crossed: the screen class
// (600, 1024, 1440), the phone layout (640) and the wide header (900). Also keeps
// AdminTheme's width and screen class.
class WindowWidthTracker : public QObject {
    Q_OBJECT
public:
    explicit WindowWidthTracker(QWidget* window);
    ~WindowWidthTracker() override;
    static WindowWidthTracker* instance();  // the main window's, or nullptr

    QWidget* window() const { return window_; }
    ScreenClass screenClass() const { return screen_; }
    bool isPhone() const { return phone_; }
    bool isWide() const { return wide_; }
    int width() const { return width_; }  // -1 until a window nobody had sized gets its width

Q_SIGNALS:
    void screenClassChanged(zorvane::ScreenClass screen);
    void phoneChanged(bool phone);
    void wideChanged(bool wide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(int width);
    QWidget* window_;
    int width_ = 0;
    ScreenClass screen_;
    bool phone_;
    bool wide_;
};

// ---- Looks picked by dynamic properties --------------------------------------------------

// Button kinds ("variant" property). A QPushButton without one is outlined. FieldIcon is the
// small borderless button at the end of an input (a clear cross); Chip a checkable stadium
// (selected: primaryContainer).
enum class ButtonKind { Filled, Tonal, Outlined, Text, Danger, Success, Icon, FieldIcon, Chip };
void setButtonKind(QAbstractButton* button, ButtonKind kind);
// The kind a button was given; outlined when it was given none.
ButtonKind buttonKindOf(const QAbstractButton* button);
// The colour role of an icon beside a button's label. On the kinds with a fill it is the
// label's own colour, so the icon reads on the fill as the text does; on the outlined and
// text kinds it is the accent, and on the icon kinds the muted colour of their glyphs.
ColorRole buttonIconRole(ButtonKind kind);

// Text style of a label or any text widget ("textStyle" property). Besides the role names
// the sheet knows "fieldLabel" (bodySmall 13, weight 600) and "fieldError" (bodySmall,
// weight 500), set as the property directly.
void setTextStyle(QWidget* widget, TextRole role);
// Text colour ("textColor" property): Muted, Primary, Error, Success, Warning, OnSurface,
// OnPrimary, OnInverseSurface, SuccessFg/WarningFg/DangerFg.
void setTextColor(QWidget* widget, ColorRole role);

// Fills with their borders and corners ("surface" property).
enum class Surface {
    Page,      // the page background
    Card,      // surface, outlineVariant border, radius 16
    Panel,     // as Card, for tappable panels (hover tint)
    Dialog,    // surface, radius 24
    Sheet,     // surface, top corners radius 24
    Inverse,   // inverseSurface, radius 12: snack bars
    Field,     // surfaceContainerLow, outline border, radius 12: boxes drawn like inputs
    Highest,   // surfaceContainerHighest: table heading rows, skeleton bars
    Divider,   // outlineVariant hairline
    AppBar,    // surface with the outlineVariant line at the bottom
};
void setSurface(QWidget* widget, Surface surface);

// Tone fill and text colour ("tone" property): toneBg behind toneFg.
void setTone(QWidget* widget, Tone tone);
// Corner shapes for tone boxes ("shape" property).
enum class Shape { Rounded, Pill };
void setShape(QWidget* widget, Shape shape);

// The error look of an input ("error" property): error-coloured border.
void setFieldError(QWidget* widget, bool error);

// Makes a widget take a changed property into account.
void repolish(QWidget* widget);

}  // namespace zorvane
