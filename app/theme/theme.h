#pragma once
// The look of the application: colour roles for light and dark, text styles, sizes per
// screen class, the status tones, and the one theme in force that every widget reads.
// Colours and sizes in screens come from here only.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>

#include <array>

class QPushButton;
class QWidget;

namespace zorvane {

enum class Brightness { Light, Dark };

// By window width: phone below 600, tablet below 1024, desktop below 1440, large from 1440.
enum class ScreenClass { Phone, Tablet, Desktop, Large };
ScreenClass screenClassForWidth(double logicalWidth);  // not a number: Large
// Tables become cards and dialogs bottom sheets below 640.
constexpr int kPhoneLayoutWidth = 640;
inline bool isPhoneWidth(int logicalWidth) { return logicalWidth < kPhoneLayoutWidth; }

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
    static const ColorScheme& of(Brightness brightness);
};

struct TextStyle {
    QString family;
    double size = 14;
    int weight = 400;          // 100..900
    double lineHeight = 1.2;   // multiple of the size
    double letterSpacing = 0;  // logical pixels
    QFont font() const;
};

struct TextTheme {
    TextStyle displaySmall, headlineLarge, headlineMedium, headlineSmall, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall;
    static const TextTheme& of(ScreenClass screen);
};

// Sizes that depend only on whether the class is phone.
struct PhoneDependent {
    int dialogInset;       // 12 / 24
    int tableColumnGap;    // 20 / 24
    int tableMinRowHeight; // 48 / 44
    static PhoneDependent of(ScreenClass screen);
};

// The theme in force: brightness and screen class. Changing either re-applies the palette
// and the style sheet (built once per pair and cached) and emits changed() once.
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

    void setBrightness(Brightness brightness);
    void setScreenClass(ScreenClass screen);

    // The style sheet of a pair, generated on first use and cached (eight at most).
    const QString& styleSheetFor(Brightness brightness, ScreenClass screen);
    int builtStyleSheets() const;

Q_SIGNALS:
    void changed();

private:
    AdminTheme() = default;
    void apply();
    Brightness brightness_ = Brightness::Light;
    ScreenClass screen_ = ScreenClass::Desktop;
};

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
// (600, 1024, 1440) and the phone layout (640). Also keeps AdminTheme's screen class.
class WindowWidthTracker : public QObject {
    Q_OBJECT
public:
    explicit WindowWidthTracker(QWidget* window);
    static WindowWidthTracker* instance();  // the main window's, or nullptr

    ScreenClass screenClass() const { return screen_; }
    bool isPhone() const { return phone_; }
    int width() const { return width_; }

Q_SIGNALS:
    void screenClassChanged(zorvane::ScreenClass screen);
    void phoneChanged(bool phone);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update(int width);
    QWidget* window_;
    int width_ = 0;
    ScreenClass screen_;
    bool phone_;
};

}  // namespace zorvane
