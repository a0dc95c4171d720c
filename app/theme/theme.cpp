// The values of the theme: colour roles, tones, text styles and sizes per screen class.
#include "theme/theme.h"

#include <cmath>

namespace zorvane {

namespace {

// Holds the look as data and looks it up by brightness, screen class or role. Colours start in
// makeTones; makeScheme reads the finished tones, so error and danger share their values, and
// colorOf and paletteFor pick from both records or from the scheme alone. Text styles take a
// parallel path, from makeTextTheme through TextTheme::of to TextStyle::font, which turns one into
// a QFont. The colour and text records are function-local statics, built on first use, never
// changed afterwards and handed out by reference. Lookups by enum end in a plain return, so a
// value outside the enum still gets a usable answer.
QColor hex(const char* rgb) { return QColor(QString::fromLatin1(rgb)); }

// Pixel sizes are written as points so that fractional sizes (14.5) survive: at the
// logical 96 dpi that Qt keeps on every platform a point is 4/3 of a pixel.
constexpr double kPointsPerPixel = 0.75;

// Filled by position in the order of Dims: control height, button height, icon button size, row
// gap, section padding. Reordering the struct's fields would silently swap sizes, since all of
// them are int.
const Dims kPhoneDims{48, 42, 44, 12, 12};
const Dims kTabletDims{44, 40, 42, 12, 16};
const Dims kDesktopDims{42, 38, 40, 16, 16};

// Values go by position: foreground then background for success, warning and danger, then the six
// chart colours. Light pairs a dark foreground with a pale background, and dark does the reverse.
AppTones makeTones(Brightness brightness)
{
    if (brightness == Brightness::Light) {
        return AppTones{hex("#0F7A4A"), hex("#E3F6EC"), hex("#8A5A00"), hex("#FDF1D6"), hex("#B42318"), hex("#FDE8E6"),
                        {hex("#4F46E5"), hex("#0E9F6E"), hex("#D97706"), hex("#0284C7"), hex("#E11D48"), hex("#7C3AED")}};
    }
    return AppTones{hex("#6EE7B7"), hex("#0F2E26"), hex("#FCD34D"), hex("#33280F"), hex("#FCA5A5"), hex("#3A1717"),
                    {hex("#818CF8"), hex("#34D399"), hex("#FBBF24"), hex("#38BDF8"), hex("#FB7185"), hex("#A78BFA")}};
}

// Runs while the statics of ColorScheme::of are being initialised and calls AppTones::of from
// there. The tones must therefore never be derived from ColorScheme::of, because re-entering a
// static's initialisation is undefined behaviour.
ColorScheme makeScheme(Brightness brightness)
{
    const AppTones& tones = AppTones::of(brightness);
    ColorScheme s;
    const bool light = brightness == Brightness::Light;
    s.primary = hex(light ? "#4F46E5" : "#818CF8");
    s.onPrimary = hex(light ? "#FFFFFF" : "#0B1020");
    s.primaryContainer = hex(light ? "#E8E9FD" : "#232A5C");
    s.onPrimaryContainer = hex(light ? "#2A2590" : "#D9DCFF");
    // Copies of the primary container pair, so these two lines have to stay below the assignments
    // they read.
    s.secondaryContainer = s.primaryContainer;
    s.onSecondaryContainer = s.onPrimaryContainer;
    s.error = tones.dangerFg;
    s.onError = hex(light ? "#FFFFFF" : "#3A1717");
    s.errorContainer = tones.dangerBg;
    s.onErrorContainer = tones.dangerFg;
    s.surface = hex(light ? "#FFFFFF" : "#111827");
    s.onSurface = hex(light ? "#0F172A" : "#E6EBF5");
    s.onSurfaceVariant = hex(light ? "#475569" : "#9FB0C9");
    s.outline = hex(light ? "#D3D9E6" : "#2B3954");
    s.outlineVariant = hex(light ? "#E5E9F2" : "#1F2A44");
    s.surfaceContainerHighest = hex(light ? "#F1F5F9" : "#1B2639");
    s.surfaceContainerHigh = hex(light ? "#F4F6FA" : "#182235");
    s.surfaceContainer = hex(light ? "#F6F8FB" : "#161F31");
    s.surfaceContainerLow = hex(light ? "#F8FAFC" : "#151E30");
    // The inverse pair borrows from the opposite brightness: the light value #111827 is the dark
    // theme's surface, and the dark value #E6EBF5 is the dark theme's own text colour used as a
    // fill.
    s.inverseSurface = hex(light ? "#111827" : "#E6EBF5");
    s.onInverseSurface = hex(light ? "#F4F6FB" : "#0A0F1C");
    s.scaffold = hex(light ? "#F4F6FB" : "#0A0F1C");
    // Pale in light and strong in dark, the opposite of primary, because it has to read on
    // inverseSurface, which is dark in the light theme.
    s.snackAction = hex(light ? "#A5B4FC" : "#4F46E5");
    // The same literals as successFg in makeTones, written out again; a change to one does not
    // reach the other.
    s.success = hex(light ? "#0F7A4A" : "#6EE7B7");
    s.onSuccess = hex(light ? "#FFFFFF" : "#052E1F");
    return s;
}

TextStyle style(const char* family, double size, int weight, double lineHeight, double letterSpacing = 0)
{
    return TextStyle{QString::fromLatin1(family), size, weight, lineHeight, letterSpacing};
}

TextTheme makeTextTheme(ScreenClass screen)
{
    const bool dense = screen == ScreenClass::Desktop || screen == ScreenClass::Large;
    // Desktop and large get slightly smaller title and body text; nothing else in the text theme
    // depends on the screen class, so phone and tablet end up with equal values.
    const double titleBody = dense ? 14.5 : 15;
    const char* heading = "Plus Jakarta Sans";
    const char* text = "Inter";
    TextTheme t;
    t.displaySmall = style(heading, 30, 800, 1.15, -0.5);
    t.headlineLarge = style(heading, 28, 800, 1.2, -0.4);
    t.headlineMedium = style(heading, 24, 800, 1.25, -0.3);
    t.headlineSmall = style(heading, 20, 700, 1.3, -0.2);
    t.titleLarge = style(heading, 18, 700, 1.3);
    // The line height is a multiple of the size, so dividing by the size pins the line at 24
    // pixels: 24 / 15 = 1.6 and 24 / 14.5 is about 1.655, both giving 24 again. That matches
    // Metrics::textLine.
    t.titleMedium = style(text, titleBody, 400, 24 / titleBody);
    t.titleSmall = style(text, 14, 600, 1.35);
    t.bodyLarge = style(text, titleBody, 400, 24 / titleBody);
    t.bodyMedium = style(text, 14, 400, 1.45);
    t.bodySmall = style(text, 12, 400, 1.4);
    t.labelLarge = style(text, 14, 600, 1.2);
    t.labelMedium = style(text, 12, 600, 1.2);
    t.labelSmall = style(text, 11, 600, 1.2, 0.2);
    return t;
}

}  // namespace

ScreenClass screenClassForWidth(double logicalWidth)
{
    // Comparisons with NaN are false, so it would fall through to Large anyway; the test makes
    // that result explicit and independent of the order below.
    if (std::isnan(logicalWidth))
        return ScreenClass::Large;
    // Each bound belongs to the class above it: 599.5 is still Phone and 600 is Tablet. Zero and
    // negative widths also count as Phone.
    if (logicalWidth < 600)
        return ScreenClass::Phone;
    if (logicalWidth < 1024)
        return ScreenClass::Tablet;
    if (logicalWidth < 1440)
        return ScreenClass::Desktop;
    return ScreenClass::Large;
}

const Dims& Dims::of(ScreenClass screen)
{
    switch (screen) {
    case ScreenClass::Phone:
        return kPhoneDims;
    case ScreenClass::Tablet:
        return kTabletDims;
    case ScreenClass::Desktop:
    case ScreenClass::Large:
        break;
    }
    return kDesktopDims;
}

// Filled by position: dialog inset, table column gap, minimum table row height.
PhoneDependent PhoneDependent::of(ScreenClass screen)
{
    if (screen == ScreenClass::Phone)
        return {12, 20, 48};
    return {24, 24, 44};
}

const AppTones& AppTones::light()
{
    static const AppTones tones = makeTones(Brightness::Light);
    return tones;
}

const AppTones& AppTones::dark()
{
    static const AppTones tones = makeTones(Brightness::Dark);
    return tones;
}

const AppTones& AppTones::of(Brightness brightness)
{
    return brightness == Brightness::Dark ? dark() : light();
}

QColor AppTones::fg(Tone tone) const
{
    switch (tone) {
    case Tone::Success:
        return successFg;
    case Tone::Warning:
        return warningFg;
    case Tone::Danger:
        break;
    }
    return dangerFg;
}

QColor AppTones::bg(Tone tone) const
{
    switch (tone) {
    case Tone::Success:
        return successBg;
    case Tone::Warning:
        return warningBg;
    case Tone::Danger:
        break;
    }
    return dangerBg;
}

const ColorScheme& ColorScheme::of(Brightness brightness)
{
    // Both schemes are built on the first call, whichever brightness was asked for, so later theme
    // switches only choose a reference.
    static const ColorScheme light = makeScheme(Brightness::Light);
    static const ColorScheme dark = makeScheme(Brightness::Dark);
    return brightness == Brightness::Dark ? dark : light;
}

QColor colorOf(ColorRole role, Brightness brightness)
{
    const ColorScheme& s = ColorScheme::of(brightness);
    const AppTones& t = AppTones::of(brightness);
    switch (role) {
    case ColorRole::Primary: return s.primary;
    case ColorRole::OnPrimary: return s.onPrimary;
    case ColorRole::PrimaryContainer: return s.primaryContainer;
    case ColorRole::OnPrimaryContainer: return s.onPrimaryContainer;
    case ColorRole::Error: return s.error;
    case ColorRole::OnError: return s.onError;
    case ColorRole::ErrorContainer: return s.errorContainer;
    case ColorRole::Surface: return s.surface;
    case ColorRole::OnSurface: return s.onSurface;
    case ColorRole::Muted: return s.onSurfaceVariant;
    case ColorRole::Outline: return s.outline;
    case ColorRole::OutlineVariant: return s.outlineVariant;
    case ColorRole::SurfaceContainerHighest: return s.surfaceContainerHighest;
    case ColorRole::InverseSurface: return s.inverseSurface;
    case ColorRole::OnInverseSurface: return s.onInverseSurface;
    case ColorRole::SnackAction: return s.snackAction;
    case ColorRole::Success: return s.success;
    case ColorRole::OnSuccess: return s.onSuccess;
    // The scheme has no warning colour, so this role comes from the tones and equals WarningFg.
    case ColorRole::Warning: return t.warningFg;
    case ColorRole::SuccessFg: return t.successFg;
    case ColorRole::SuccessBg: return t.successBg;
    case ColorRole::WarningFg: return t.warningFg;
    case ColorRole::WarningBg: return t.warningBg;
    case ColorRole::DangerFg: return t.dangerFg;
    case ColorRole::DangerBg: return t.dangerBg;
    }
    return s.onSurface;
}

// Resolves against the brightness at the moment of the call. The returned colour does not follow a
// later switch, so code that keeps it must ask again after AdminTheme::changed().
QColor colorOf(ColorRole role)
{
    return colorOf(role, AdminTheme::instance().brightness());
}

// The font carries family, size, weight and letter spacing. A QFont has no line height, so a
// caller that needs lineHeight must apply it separately.
QFont TextStyle::font() const
{
    QFont f(family);
    // For example 14.5 pixels become 10.875 points, which at 96 dpi is 14.5 pixels again;
    // setPixelSize takes only whole numbers.
    f.setPointSizeF(size * kPointsPerPixel);
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// The line height grows with the size because it is a multiple: a 15 pixel style with 1.6 set to
// 20 gets a 32 pixel line. Letter spacing is in pixels and stays as it was.
TextStyle TextStyle::withSize(double newSize) const
{
    TextStyle s = *this;
    s.size = newSize;
    return s;
}

TextStyle TextStyle::withWeight(int newWeight) const
{
    TextStyle s = *this;
    s.weight = newWeight;
    return s;
}

// The style sheet matches these strings, so renaming one here without its selector would leave
// that text unstyled.
QString textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::DisplaySmall: return QStringLiteral("displaySmall");
    case TextRole::HeadlineLarge: return QStringLiteral("headlineLarge");
    case TextRole::HeadlineMedium: return QStringLiteral("headlineMedium");
    case TextRole::HeadlineSmall: return QStringLiteral("headlineSmall");
    case TextRole::TitleLarge: return QStringLiteral("titleLarge");
    case TextRole::TitleMedium: return QStringLiteral("titleMedium");
    case TextRole::TitleSmall: return QStringLiteral("titleSmall");
    case TextRole::BodyLarge: return QStringLiteral("bodyLarge");
    case TextRole::BodyMedium: return QStringLiteral("bodyMedium");
    case TextRole::BodySmall: return QStringLiteral("bodySmall");
    case TextRole::LabelLarge: return QStringLiteral("labelLarge");
    case TextRole::LabelMedium: return QStringLiteral("labelMedium");
    case TextRole::LabelSmall: return QStringLiteral("labelSmall");
    }
    return QStringLiteral("bodyMedium");
}

const TextTheme& TextTheme::of(ScreenClass screen)
{
    static const TextTheme phone = makeTextTheme(ScreenClass::Phone);
    static const TextTheme tablet = makeTextTheme(ScreenClass::Tablet);
    static const TextTheme desktop = makeTextTheme(ScreenClass::Desktop);
    switch (screen) {
    case ScreenClass::Phone:
        return phone;
    case ScreenClass::Tablet:
        return tablet;
    case ScreenClass::Desktop:
    case ScreenClass::Large:
        break;
    }
    return desktop;
}

// Returns a reference into this theme, valid as long as the theme lives; for one obtained from
// TextTheme::of that is until the program ends.
const TextStyle& TextTheme::style(TextRole role) const
{
    switch (role) {
    case TextRole::DisplaySmall: return displaySmall;
    case TextRole::HeadlineLarge: return headlineLarge;
    case TextRole::HeadlineMedium: return headlineMedium;
    case TextRole::HeadlineSmall: return headlineSmall;
    case TextRole::TitleLarge: return titleLarge;
    case TextRole::TitleMedium: return titleMedium;
    case TextRole::TitleSmall: return titleSmall;
    case TextRole::BodyLarge: return bodyLarge;
    case TextRole::BodyMedium: return bodyMedium;
    case TextRole::BodySmall: return bodySmall;
    case TextRole::LabelLarge: return labelLarge;
    case TextRole::LabelMedium: return labelMedium;
    case TextRole::LabelSmall: return labelSmall;
    }
    return bodyMedium;
}

QPalette paletteFor(Brightness brightness)
{
    const ColorScheme& s = ColorScheme::of(brightness);
    QPalette p;
    // Inactive gets the active colours, so a window that loses focus keeps its look, selection
    // included; only disabled widgets differ.
    auto set = [&p](QPalette::ColorRole role, const QColor& active, const QColor& disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    // Works on a copy, as the scheme is shared. Lowering alpha instead of picking a grey lets the
    // text blend with whatever fill lies behind it.
    QColor disabledText = s.onSurface;
    disabledText.setAlphaF(0.38f);
    QColor hint = s.onSurfaceVariant;
    hint.setAlphaF(0.8f);
    set(QPalette::Window, s.scaffold, s.scaffold);
    set(QPalette::WindowText, s.onSurface, disabledText);
    set(QPalette::Base, s.surface, s.surface);
    set(QPalette::AlternateBase, s.surfaceContainer, s.surfaceContainer);
    set(QPalette::ToolTipBase, s.inverseSurface, s.inverseSurface);
    set(QPalette::ToolTipText, s.onInverseSurface, s.onInverseSurface);
    set(QPalette::PlaceholderText, hint, disabledText);
    set(QPalette::Text, s.onSurface, disabledText);
    set(QPalette::Button, s.surface, s.surface);
    set(QPalette::ButtonText, s.onSurface, disabledText);
    set(QPalette::BrightText, s.error, s.error);
    set(QPalette::Highlight, s.primary, s.outline);
    set(QPalette::HighlightedText, s.onPrimary, s.onSurfaceVariant);
    set(QPalette::Link, s.primary, disabledText);
    set(QPalette::LinkVisited, s.primary, disabledText);
    set(QPalette::Light, s.surface, s.surface);
    set(QPalette::Midlight, s.outlineVariant, s.outlineVariant);
    set(QPalette::Mid, s.outline, s.outline);
    set(QPalette::Dark, s.onSurfaceVariant, s.outline);
    set(QPalette::Shadow, QColor(0, 0, 0, 64), QColor(0, 0, 0, 64));
    return p;
}

}  // namespace zorvane
