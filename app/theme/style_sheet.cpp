// The application style sheet of one (brightness, screen class) pair: the component looks
// of the theme as far as Qt style sheets express them. Check boxes, radio buttons and the
// tooltip delay come from the widget style (admin_style.cpp).
#include "theme/icons.h"
#include "theme/theme.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>


namespace zorvane {

namespace {

// Writes a colour the way a style sheet reads it. A colour with alpha takes the rgba form with
// alpha as a whole number from 0 to 255: onSurface at 0.38 comes out with 97 as its fourth number.
QString css(const QColor& c)
{
    // The hex form carries no alpha, so only a fully opaque colour may take it.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The colour comes in by value, so the shared scheme's own colour is not touched. The alpha runs
// from 0 (clear) to 1 (opaque).
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

// base with overlay laid over it at alpha: the state layers of hovered and pressed fills.
QColor blend(const QColor& base, const QColor& overlay, double alpha)
{
    // Moves each channel from the base towards the overlay by the given share: base 200, overlay 0
    // and alpha 0.08 give 200 - 16 = 184. The difference may be negative, so the same formula
    // darkens and lightens.
    auto mix = [alpha](int a, int b) { return qRound(a + (b - a) * alpha); };
    // The result is opaque, and the alpha of either input is not looked at. Pass opaque colours,
    // as buildStyleSheet does with a fill and the colour of the text on it.
    return QColor(mix(base.red(), overlay.red()), mix(base.green(), overlay.green()), mix(base.blue(), overlay.blue()));
}

// A whole number prints without a fraction (16 gives "16px"), and a fraction prints with a point
// in every locale (0.3 gives "0.3px"), which a style sheet needs.
QString px(double value)
{
    return QString::number(value) + QStringLiteral("px");
}

// Turns pixels at 96 dots per inch into points, 72 to the inch, hence the factor 0.75: a size of
// 14 becomes "10.5pt".
QString pt(double pixels)
{
    return QString::number(pixels * 0.75) + QStringLiteral("pt");
}

// Gives declarations without a selector or braces, each closed by a semicolon, so the template can
// put them anywhere inside a rule and let more declarations follow.
QString fontDeclarations(const TextStyle& s)
{
    // The first call fills the family and the size in one step and leaves the third place for the
    // weight.
    QString out = QStringLiteral("font-family: \"%1\"; font-size: %2; font-weight: %3;")
                      .arg(s.family, pt(s.size))
                      .arg(s.weight);
    // Zero means normal spacing and is left out to keep the sheet short. The table heading, with
    // 0.3, gets " letter-spacing: 0.3px;" at its end.
    if (s.letterSpacing != 0)
        out += QStringLiteral(" letter-spacing: %1;").arg(px(s.letterSpacing));
    return out;
}

// Where the arrow images live: a directory of the user's cache that outlasts the process, so
// only the first start draws and encodes them. Its name carries what the images depend on
// (the icon font file, the Qt version, the drawing below), so a change of any of them draws
// them anew. Without a writable cache, a temporary directory that lives as long as the
// application.
QString glyphDirectory()
{
    // The path is worked out on the first call and kept until the process ends, so all images of
    // one run land in one directory, even if the font file changes meanwhile.
    static const QString path = [] {
        // The "1" stands for the way the images are drawn. Change it whenever the drawing changes,
        // or starts that find the old directory go on using the old images.
        QStringList key{QString::fromLatin1(qVersion()), QStringLiteral("1")};
        const QString font = materialIconsFontFile();
        // Without a font file the key is just the Qt version and the drawing number, and the
        // directory is still made: images already in it can be used.
        if (!font.isEmpty()) {
            const QFileInfo info(font);
            // The canonical path makes links to the same font agree on one directory. Size and
            // change time catch a font replaced under the same path.
            key << info.canonicalFilePath() << QString::number(info.size())
                << QString::number(info.lastModified().toMSecsSinceEpoch());
        }
        // The line break between the parts keeps two different lists from joining into the same
        // text. The hash turns a key with slashes and any length into a short directory name: 16
        // hex digits, the first 8 bytes.
        const QByteArray hash = QCryptographicHash::hash(key.join(QChar('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        // The generic cache location has no part named after the application, so the program's own
        // subdirectory is added below it.
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (!cache.isEmpty()) {
            const QString dir = cache + QStringLiteral("/zorvane/glyphs-") + QString::fromLatin1(hash);
            // mkpath also succeeds when the directory is already there, perhaps read-only, so
            // writing is checked apart from it.
            if (QDir().mkpath(dir) && QFileInfo(dir).isWritable())
                return dir;
        }
        // Static, because a local object would remove the directory as soon as the lambda
        // returned. It is made only if the cache could not be used. If this fails too, the path is
        // empty and glyphFile gives no images.
        static QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/zorvane-glyphs-XXXXXX"));
        return temporary.isValid() ? temporary.path() : QString();
    }();
    return path;
}

// Writes the image whole or not at all, so another instance starting at the same time never
// reads half a file.
bool saveGlyph(const QPixmap& pixmap, const QString& file)
{
    // QSaveFile writes to a temporary file and puts it under the real name only in commit. If
    // opening or encoding fails, commit is not reached and the destructor throws the partial file
    // away.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && pixmap.save(&out, "PNG") && out.commit();
}

// Glyph images for the arrows that style sheets can only take from files, at 1x and 2x. Only
// drawing them needs the icon font, so a start that finds them drawn does not wait for fonts.
QString glyphFile(const QString& name, const QColor& color, int size)
{
    // An empty directory path means there is nowhere to write. The caller then gets an empty name,
    // which imageRule turns into no rule at all.
    const QString dir = glyphDirectory();
    if (dir.isEmpty())
        return {};
    // Name, colour with alpha and size make up the file name, so each combination has its own
    // file. The "#" is cut off: arrow_drop_down in black with alpha 97 at size 24 is
    // "arrow_drop_down-61000000-24.png".
    const QString base = dir + QStringLiteral("/%1-%2-%3").arg(name, color.name(QColor::HexArgb).mid(1)).arg(size);
    const QString file = base + QStringLiteral(".png");
    // The sheet names only the 1x file. Qt finds the image for dense screens by the "@2x" before
    // the extension, so this suffix must stay as it is.
    const QString file2x = base + QStringLiteral("@2x.png");
    // The 2x image is written first, so a present 1x image means both are there.
    if (!QFile::exists(file)) {
        // Asked only when an image has to be drawn, since asking may mean waiting for the fonts.
        // Nothing is stored on failure, so a later call tries again.
        if (!materialIconsAvailable())
            return {};
        // The order of the two calls matters: the 1x file is the mark that the pair is complete.
        // If the 2x image fails, the 1x image is not written, and the next call draws both again.
        if (!saveGlyph(materialPixmap(name, color, size, 2.0), file2x) || !saveGlyph(materialPixmap(name, color, size, 1.0), file))
            return {};
    }
    return file;
}

// Gives a whole declaration or nothing. With no file, the place in the template becomes empty and
// the rest of its rule, such as the width and height of an arrow, still holds.
QString imageRule(const QString& file)
{
    if (file.isEmpty())
        return {};
    // The quotes let the path contain blanks, and they make compactStyleSheet copy it unchanged.
    return QStringLiteral("image: url(\"%1\");").arg(file);
}

}  // namespace

// The application parses its sheet at start, and each space and comment is a token of its own.
QString compactStyleSheet(const QString& sheet)
{
    // One pass over the sheet: comments go, each run of blanks shrinks to one space or none, and
    // quoted text is copied as it is. "a  { b: c; }" becomes "a{b: c;}".
    QString out;
    out.reserve(sheet.size());
    const auto isSpace = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; };
    // Only beside these three can a space go without changing the meaning. Between selectors it
    // means "inside of" ("QComboBox QAbstractItemView"), and before a colon it would split a
    // selector from its state, so other spaces shrink to one but stay.
    const auto tight = [](QChar c) { return c == u'{' || c == u'}' || c == u';'; };
    // A blank is only noted here and written when the next character is known, because that
    // character decides whether it is needed.
    bool pendingSpace = false;
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const QChar c = sheet.at(i);
        if (c == u'/' && i + 1 < sheet.size() && sheet.at(i + 1) == u'*') {
            const qsizetype close = sheet.indexOf(QStringLiteral("*/"), i + 2);
            // Leaves i on the closing slash, and the loop's own step moves past it. A comment that
            // is never closed swallows the rest of the sheet and ends the loop.
            i = close < 0 ? sheet.size() : close + 1;
            // A comment counts as a blank, so the words on its two sides do not grow together.
            pendingSpace = true;
            continue;
        }
        if (isSpace(c)) {
            pendingSpace = true;
            continue;
        }
        // No space is written at the very start or beside a tight character. Blanks at the end of
        // the sheet vanish too, since no character follows to write them.
        if (pendingSpace && !out.isEmpty() && !tight(out.back()) && !tight(c))
            out += u' ';
        pendingSpace = false;
        if (c == u'"' || c == u'\'') {
            // The string ends at the next quote of the same kind, so an apostrophe between double
            // quotes does not end it.
            const qsizetype close = sheet.indexOf(c, i + 1);
            // Without a closing quote the string runs to the end of the sheet, and last is the
            // final valid index.
            const qsizetype last = close < 0 ? sheet.size() - 1 : close;
            out += QStringView(sheet).mid(i, last - i + 1);
            // Leaves i on the closing quote, and the loop's step goes on behind it.
            i = last;
            continue;
        }
        out += c;
    }
    return out;
}

namespace {

// Places such as {primary} are filled by buildStyleSheet. A place is a brace, ASCII letters or
// digits, and a closing brace with no blanks between, so write a blank or line break after a brace
// that opens a rule. A place may stand for a value, for several declarations ({fontMenu},
// {arrowDown}) or for whole rules ({textStyles}). A new name needs a value there, or it stays in
// the sheet as written. Between equally specific rules the later one wins, so the order of the
// states counts.
const char* const kTemplate = R"QSS(
QDialog, QMessageBox { background-color: {dialogBackground}; }
QLabel { background: transparent; }
QToolTip {
  background-color: {inverseSurface}; color: {onInverseSurface}; border: none;
  border-radius: {tooltipRadius}; padding: 4px 8px; {fontBodySmall}
}

/* Text styles and colours picked by properties. */
{textStyles}
*[textColor="muted"] { color: {muted}; }
*[textColor="primary"] { color: {primary}; }
*[textColor="error"] { color: {error}; }
QPushButton[textColor="error"] { border-color: {error}; }
*[textColor="success"] { color: {success}; }
*[textColor="warning"] { color: {warning}; }
*[textColor="onSurface"] { color: {onSurface}; }
*[textColor="onPrimary"] { color: {onPrimary}; }
*[textColor="onInverseSurface"] { color: {onInverseSurface}; }
*[textColor="snackAction"] { color: {snackAction}; }

/* Surfaces. */
*[surface="page"] { background-color: {scaffold}; }
*[surface="card"], *[surface="panel"] {
  background-color: {surface}; border: 1px solid {outlineVariant}; border-radius: {cardRadius};
}
*[surface="panel"]:hover { background-color: {surfaceHover}; }
*[surface="dialog"] { background-color: {surface}; border: none; border-radius: {dialogRadius}; }
*[surface="sheet"] {
  background-color: {surface}; border: none;
  border-top-left-radius: {dialogRadius}; border-top-right-radius: {dialogRadius};
}
*[surface="inverse"] {
  background-color: {inverseSurface}; color: {onInverseSurface}; border: none; border-radius: {inputRadius};
}
*[surface="field"] {
  background-color: {surfaceContainerLow}; border: 1px solid {outline}; border-radius: {inputRadius};
}
*[surface="highest"] { background-color: {surfaceContainerHighest}; border: none; }
*[surface="divider"] { background-color: {outlineVariant}; border: none; min-height: 1px; max-height: 1px; }
*[surface="appBar"] { background-color: {surface}; border: none; border-bottom: 1px solid {outlineVariant}; }
*[tone="success"] { background-color: {successBg}; color: {successFg}; }
*[tone="warning"] { background-color: {warningBg}; color: {warningFg}; }
*[tone="danger"] { background-color: {dangerBg}; color: {dangerFg}; }
*[shape="rounded"] { border-radius: {inputRadius}; }
*[shape="pill"] { border-radius: {pillRadius}; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { background-color: {outlineVariant}; border: none; max-height: 1px; max-width: 10000px; }
QFrame[frameShape="5"] { max-width: 1px; max-height: 10000px; }

/* Inputs. */
QLineEdit, QAbstractSpinBox, QComboBox {
  background-color: {surfaceContainerLow}; color: {onSurface};
  border: 1px solid {outline}; border-radius: {inputRadius};
  padding: {inputPadV} {inputPadH}; min-height: {textLine};
  selection-background-color: {primary}; selection-color: {onPrimary};
  {fontBodyLarge}
}
QPlainTextEdit, QTextEdit {
  background-color: {surfaceContainerLow}; color: {onSurface};
  border: 1px solid {outline}; border-radius: {inputRadius};
  padding: {inputPadV} {inputPadH};
  selection-background-color: {primary}; selection-color: {onPrimary};
  {fontBodyLarge}
}
QLineEdit:focus, QAbstractSpinBox:focus, QComboBox:focus, QComboBox:on, QPlainTextEdit:focus, QTextEdit:focus {
  border: 2px solid {primary}; padding: {inputPadVFocus} {inputPadHFocus};
}
QLineEdit:disabled, QAbstractSpinBox:disabled, QComboBox:disabled, QPlainTextEdit:disabled, QTextEdit:disabled {
  border-color: {outlineVariant}; color: {disabledText};
}
*[error="true"] { border: 1px solid {error}; }
*[error="true"]:focus { border: 2px solid {error}; }
*[floating="true"] { padding-top: {floatPadTop}; padding-bottom: {floatPadBottom}; }
*[floating="true"]:focus { padding-top: {floatPadTopFocus}; padding-bottom: {floatPadBottomFocus}; }
QLineEdit[readOnly="true"] { selection-background-color: transparent; selection-color: {onSurface}; }
QComboBox::drop-down {
  subcontrol-origin: border; subcontrol-position: center right; width: {fieldIconBox}; border: none;
}
QComboBox::down-arrow { {arrowDown} width: 24px; height: 24px; }
QComboBox::down-arrow:disabled { {arrowDownDisabled} }
QComboBox QAbstractItemView {
  background-color: {surface}; color: {onSurface}; border: 1px solid {outlineVariant};
  selection-background-color: {primaryContainer}; selection-color: {onPrimaryContainer}; outline: 0px; padding: 4px;
}
QComboBox QAbstractItemView::item { min-height: {controlHeightLess8}; padding: 0px {inputPadH}; border-radius: 8px; }
QComboBox QAbstractItemView::item:hover { background-color: {onSurfaceHover}; }
QComboBox QAbstractItemView::item:selected { background-color: {primaryContainer}; color: {onPrimaryContainer}; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; width: 20px; subcontrol-origin: border; }
QAbstractSpinBox::up-button { subcontrol-position: top right; }
QAbstractSpinBox::down-button { subcontrol-position: bottom right; }
QAbstractSpinBox::up-arrow { {arrowUpSmall} width: 16px; height: 16px; }
QAbstractSpinBox::down-arrow { {arrowDownSmall} width: 16px; height: 16px; }

/* Buttons: outlined unless told otherwise. */
QPushButton {
  min-height: {buttonMinHeight}; min-width: {buttonMinWidth};
  padding: 0px {buttonPadH}; border-radius: {inputRadius};
  border: 1px solid {outline}; background-color: transparent; color: {onSurface};
  {fontLabelLarge}
}
QPushButton:hover { background-color: {onSurfaceHover}; }
QPushButton:pressed { background-color: {onSurfacePressed}; }
QPushButton:focus { border: 2px solid {primary}; padding: 0px {buttonPadHFocus}; }
QPushButton:disabled { color: {disabledText}; border-color: {disabledFill}; background-color: transparent; }
QPushButton[variant="filled"] { background-color: {primary}; color: {onPrimary}; border-color: {primary}; }
QPushButton[variant="filled"]:hover { background-color: {primaryHover}; border-color: {primaryHover}; }
QPushButton[variant="filled"]:pressed { background-color: {primaryPressed}; border-color: {primaryPressed}; }
QPushButton[variant="filled"]:focus { border: 2px solid {focusRing}; }
QPushButton[variant="tonal"] { background-color: {secondaryContainer}; color: {onSecondaryContainer}; border-color: {secondaryContainer}; }
QPushButton[variant="tonal"]:hover { background-color: {tonalHover}; border-color: {tonalHover}; }
QPushButton[variant="tonal"]:focus { border: 2px solid {primary}; }
QPushButton[variant="danger"] { background-color: {error}; color: {onError}; border-color: {error}; }
QPushButton[variant="danger"]:hover { background-color: {errorHover}; border-color: {errorHover}; }
QPushButton[variant="danger"]:focus { border: 2px solid {focusRing}; }
QPushButton[variant="success"] { background-color: {success}; color: {onSuccess}; border-color: {success}; }
QPushButton[variant="success"]:hover { background-color: {successHover}; border-color: {successHover}; }
QPushButton[variant="success"]:focus { border: 2px solid {focusRing}; }
QPushButton[variant="filled"]:disabled, QPushButton[variant="tonal"]:disabled,
QPushButton[variant="danger"]:disabled, QPushButton[variant="success"]:disabled {
  background-color: {disabledFill}; color: {disabledText}; border-color: transparent;
}
QPushButton[variant="text"] {
  border-color: transparent; color: {primary}; padding: 0px {textButtonPadH}; min-width: {textButtonMinWidth};
}
QPushButton[variant="text"]:hover { background-color: {primaryHoverLayer}; }
QPushButton[variant="text"]:pressed { background-color: {primaryPressedLayer}; }
QPushButton[variant="text"]:focus { border: 2px solid {primary}; padding: 0px {textButtonPadHFocus}; }
QPushButton[variant="text"]:disabled { color: {disabledText}; border-color: transparent; }
QToolButton[variant="icon"], QPushButton[variant="icon"] {
  min-width: {iconButtonSize}; min-height: {iconButtonSize}; max-width: {iconButtonSize}; max-height: {iconButtonSize};
  padding: 0px; border: none; border-radius: {iconButtonRadius}; background-color: transparent; color: {muted};
}
QToolButton[variant="icon"]:hover, QPushButton[variant="icon"]:hover { background-color: {onSurfaceHover}; }
QToolButton[variant="icon"]:pressed, QPushButton[variant="icon"]:pressed { background-color: {onSurfacePressed}; }
QToolButton[variant="icon"]:focus, QPushButton[variant="icon"]:focus { border: 2px solid {primary}; }
QToolButton[variant="fieldIcon"] {
  border: none; background: transparent; padding: 0px; border-radius: {inputRadius}; min-width: {fieldIconBox};
}
QToolButton[variant="fieldIcon"]:hover { background-color: {onSurfaceHover}; }
QToolButton[variant="fieldIcon"]:focus { border: 2px solid {primary}; }
QToolButton[variant="icon"]::menu-indicator, QPushButton::menu-indicator { image: none; width: 0px; }

/* Chips: checkable, stadium-shaped. */
QPushButton[variant="chip"] {
  background-color: {surface}; color: {onSurface}; border: 1px solid {outline}; border-radius: {chipRadius};
  padding: 0px {chipPadH}; min-height: {chipMinHeight}; min-width: 0px; {fontChip}
}
QPushButton[variant="chip"]:hover { background-color: {surfaceHover}; }
QPushButton[variant="chip"]:checked {
  background-color: {primaryContainer}; color: {onPrimaryContainer}; border-color: {primaryContainer};
}
QPushButton[variant="chip"]:focus { border: 2px solid {primary}; padding: 0px {chipPadHFocus}; }
QPushButton[variant="chip"]:disabled { color: {disabledText}; border-color: {disabledFill}; }
/* A tonal tool button (the phone filter toggle): an icon on the tonal fill, stronger when on. */
QToolButton[variant="tonal"] {
  min-width: {iconButtonSize}; min-height: {iconButtonSize}; padding: 0px; border-radius: {iconButtonRadius};
  background-color: {secondaryContainer}; color: {onSecondaryContainer}; border: 1px solid {secondaryContainer};
}
QToolButton[variant="tonal"]:hover { background-color: {tonalHover}; border-color: {tonalHover}; }
QToolButton[variant="tonal"]:checked { background-color: {primaryContainer}; border-color: {primaryContainer}; }
QToolButton[variant="tonal"]:focus { border: 2px solid {primary}; }
/* A tonal tool button that opens its menu at once (popup mode 2, the phone sort chip): a tonal
   chip with the drop-down arrow after its label. */
QToolButton[variant="tonal"][popupMode="2"] {
  background-color: {secondaryContainer}; color: {onSecondaryContainer}; border: 1px solid {secondaryContainer};
  border-radius: {chipRadius}; min-height: {chipMinHeight}; padding: 0px {chipPadH}; {fontChip}
}
QToolButton[variant="tonal"][popupMode="2"]:hover { background-color: {tonalHover}; border-color: {tonalHover}; }
QToolButton[variant="tonal"][popupMode="2"]:focus {
  border: 2px solid {primary}; padding: 0px {chipPadHFocus};
}
QToolButton[variant="tonal"][popupMode="2"]::menu-indicator {
  {arrowDownSmall} subcontrol-origin: border; subcontrol-position: center right; right: {chipArrowInset};
  width: 16px; height: 16px;
}

/* Check boxes and radio buttons: the indicators are drawn by the widget style. */
QCheckBox, QRadioButton { spacing: 8px; background: transparent; {fontBodyMedium} }
QCheckBox:disabled, QRadioButton:disabled { color: {disabledText}; }

/* Tables and lists. */
QAbstractItemView {
  background-color: {surface}; alternate-background-color: {surfaceContainer}; color: {onSurface};
  border: 1px solid {outlineVariant}; gridline-color: {outlineVariant};
  selection-background-color: {primaryContainer}; selection-color: {onPrimaryContainer}; outline: 0px;
  {fontBodyMedium}
}
QTableView::item { padding: 0px {tableCellPad}; border: none; border-bottom: 1px solid {outlineVariant}; }
QTableView::item:selected { background-color: {primaryContainer}; color: {onPrimaryContainer}; }
QHeaderView { background-color: {surfaceContainerHighest}; border: none; }
QHeaderView::section {
  background-color: {surfaceContainerHighest}; color: {muted}; border: none; border-bottom: 1px solid {outlineVariant};
  padding: 0px {tableCellPad}; min-height: {tableHeadingHeight}; {fontHeading}
}
QTableCornerButton::section { background-color: {surfaceContainerHighest}; border: none; }
QListView::item { border-radius: {inputRadius}; padding: 8px {tableMargin}; }
QListView::item:hover { background-color: {onSurfaceHover}; }
QListView::item:selected { background-color: {primaryContainer}; color: {onPrimaryContainer}; }

/* Menus. */
QMenu {
  background-color: {surface}; color: {onSurface}; border: 1px solid {outlineVariant};
  border-radius: {inputRadius}; padding: 4px 0px; {fontMenu}
}
QMenu::item { padding: 0px 16px 0px 12px; min-height: {menuItemHeight}; background: transparent; }
QMenu::item:selected { background-color: {onSurfaceHover}; }
QMenu::item:disabled { color: {disabledText}; }
QMenu::icon { padding-left: 12px; }
QMenu::separator { height: 1px; background-color: {outlineVariant}; margin: 4px 0px; }
QMenuBar { background-color: {surface}; color: {onSurface}; }

/* Tabs. */
QTabWidget::pane { border: none; border-top: 1px solid {outlineVariant}; }
/* The bar shortens a name that does not fit by measuring it in the bar's own font, so the bar
   and its tabs share one font: a selected tab differs by colour and underline, not weight. */
QTabBar { qproperty-drawBase: 0; font-family: "Inter"; font-size: {tabFontSize}; font-weight: 500; }
QTabBar::tab {
  background: transparent; color: {muted}; border: none; border-bottom: 2px solid transparent;
  padding: 10px {tabPadH}; font-family: "Inter"; font-size: {tabFontSize}; font-weight: 500;
}
QTabBar::tab:hover { color: {onSurface}; }
QTabBar::tab:selected { color: {primary}; border-bottom: 2px solid {primary}; }
QTabBar::scroller { width: {tabScrollerWidth}; }
QTabBar::tear { image: none; width: 0px; border: none; }
QTabBar QToolButton { background-color: transparent; border: none; border-radius: {inputRadius}; }
QTabBar QToolButton:hover { background-color: {onSurfaceHover}; }
QTabBar QToolButton:disabled { background-color: transparent; }
QTabBar QToolButton::left-arrow { {chevronLeftImage} }
QTabBar QToolButton::right-arrow { {chevronRightImage} }
QTabBar QToolButton::left-arrow:disabled { {chevronLeftDisabledImage} }
QTabBar QToolButton::right-arrow:disabled { {chevronRightDisabledImage} }

/* Progress, scroll bars, splitters. */
QProgressBar {
  background-color: {surfaceContainerHighest}; border: none; border-radius: 3px;
  min-height: {progressThickness}; max-height: {progressThickness}; text-align: center; color: transparent;
}
QProgressBar::chunk { background-color: {primary}; border-radius: 3px; }
QScrollBar:vertical { background: transparent; width: {scrollBar}; margin: 0px; border: none; }
QScrollBar:horizontal { background: transparent; height: {scrollBar}; margin: 0px; border: none; }
QScrollBar::handle { background-color: {scrollHandle}; border-radius: 3px; }
QScrollBar::handle:hover { background-color: {muted}; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: transparent; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QSplitter::handle { background-color: {outlineVariant}; }

/* Date and time pickers. */
QCalendarWidget { background-color: {surface}; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: {surface}; }
QCalendarWidget QToolButton {
  color: {onSurface}; background: transparent; border: none; border-radius: 8px; padding: 4px 8px; {fontLabelLarge}
}
QCalendarWidget QToolButton:hover { background-color: {onSurfaceHover}; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0px; }
QCalendarWidget QToolButton#qt_calendar_prevmonth { {arrowLeft} }
QCalendarWidget QToolButton#qt_calendar_nextmonth { {arrowRight} }
QCalendarWidget QAbstractItemView {
  border: none; background-color: {surface}; color: {onSurface};
  selection-background-color: {primary}; selection-color: {onPrimary};
}
QCalendarWidget QAbstractItemView:disabled { color: {disabledText}; }
QCalendarWidget QTableView::item { padding: 0px; border: none; border-radius: 8px; }
QCalendarWidget QTableView::item:selected { background-color: {primary}; color: {onPrimary}; }
QCalendarWidget QSpinBox { min-height: 20px; padding: 2px 6px; }
)QSS";

}  // namespace

// Collects a value for each place of the template under its name, puts them in with one pass, and
// compacts the result. Nothing is kept between calls apart from the image files and their
// directory, so each call builds the sheet anew.
QString buildStyleSheet(Brightness brightness, ScreenClass screen)
{
    // The scheme, tones, dimensions and text theme are shared constants. Anything that differs
    // from them below is made as a changed copy.
    const ColorScheme& s = ColorScheme::of(brightness);
    const AppTones& tones = AppTones::of(brightness);
    const Dims& d = Dims::of(screen);
    const TextTheme& text = TextTheme::of(screen);
    const PhoneDependent phone = PhoneDependent::of(screen);
    // The space above and below one line of text in a control, border included. A height of 48
    // with a text line of 24 would give 12. An odd remainder loses its half pixel.
    const int padV = (d.controlHeight - Metrics::textLine) / 2;
    // The label of a field floats to the top edge inside the box; the text moves down.
    const int floatShift = Metrics::floatingLabelShift;

    // The keys are the template's names without braces. Inserting a name twice keeps the later
    // value.
    QHash<QString, QString> v;
    // Three ways to enter a value: color writes it with css, size adds "px", and raw takes text
    // that is already in style sheet form.
    auto color = [&v](const char* name, const QColor& c) { v.insert(QString::fromLatin1(name), css(c)); };
    auto size = [&v](const char* name, double value) { v.insert(QString::fromLatin1(name), px(value)); };
    auto raw = [&v](const char* name, const QString& value) { v.insert(QString::fromLatin1(name), value); };

    color("primary", s.primary);
    color("onPrimary", s.onPrimary);
    color("primaryContainer", s.primaryContainer);
    color("onPrimaryContainer", s.onPrimaryContainer);
    color("secondaryContainer", s.secondaryContainer);
    color("onSecondaryContainer", s.onSecondaryContainer);
    color("error", s.error);
    color("onError", s.onError);
    color("surface", s.surface);
    color("onSurface", s.onSurface);
    // The template's "muted" is the scheme's onSurfaceVariant, used for secondary text and icons.
    color("muted", s.onSurfaceVariant);
    color("outline", s.outline);
    color("outlineVariant", s.outlineVariant);
    color("surfaceContainerHighest", s.surfaceContainerHighest);
    color("surfaceContainer", s.surfaceContainer);
    color("surfaceContainerLow", s.surfaceContainerLow);
    color("inverseSurface", s.inverseSurface);
    color("onInverseSurface", s.onInverseSurface);
    color("scaffold", s.scaffold);
    color("snackAction", s.snackAction);
    color("success", s.success);
    color("onSuccess", s.onSuccess);
    // Warning text on a plain background shares its colour with the text on the warning tone.
    color("warning", tones.warningFg);
    color("successFg", tones.successFg);
    color("successBg", tones.successBg);
    color("warningFg", tones.warningFg);
    color("warningBg", tones.warningBg);
    color("dangerFg", tones.dangerFg);
    color("dangerBg", tones.dangerBg);
    color("dialogBackground", s.surface);
    // Translucent colours let the background show through, so one value serves on every surface.
    color("disabledText", withAlpha(s.onSurface, 0.38));
    color("disabledFill", withAlpha(s.onSurface, 0.12));
    // For controls with no fill of their own, such as outlined buttons and list entries: the thin
    // layer tints whatever lies behind them.
    color("onSurfaceHover", withAlpha(s.onSurface, 0.06));
    color("onSurfacePressed", withAlpha(s.onSurface, 0.12));
    color("primaryHoverLayer", withAlpha(s.primary, 0.08));
    color("primaryPressedLayer", withAlpha(s.primary, 0.12));
    // Controls with a fill need a mixed, opaque colour here. A background in a hover rule replaces
    // the normal one instead of lying on it, so a translucent layer would make the fill disappear.
    color("surfaceHover", blend(s.surface, s.onSurface, 0.04));
    color("primaryHover", blend(s.primary, s.onPrimary, 0.08));
    // Twice the share of the hover colour, so that a press stands out from hovering. A channel of
    // 0 under a text channel of 255 becomes 20 when hovered and 41 when pressed.
    color("primaryPressed", blend(s.primary, s.onPrimary, 0.16));
    color("tonalHover", blend(s.secondaryContainer, s.onSecondaryContainer, 0.08));
    color("errorHover", blend(s.error, s.onError, 0.08));
    color("successHover", blend(s.success, s.onSuccess, 0.08));
    // Rings the filled, danger and success buttons. A ring in the primary colour could not be seen
    // against a primary fill.
    color("focusRing", s.onSurface);
    color("scrollHandle", s.outline);

    size("inputRadius", Metrics::inputRadius);
    size("cardRadius", Metrics::cardRadius);
    size("dialogRadius", Metrics::dialogRadius);
    size("tooltipRadius", Metrics::tooltipRadius);
    size("pillRadius", text.labelMedium.size + 4);  // half the height of a label with 4 above and below
    size("textLine", Metrics::textLine);
    // Padding lies inside the border, so the 1px border is taken off. With padV 12 and a text line
    // of 24 the height is 1 + 11 + 24 + 11 + 1 = 48.
    size("inputPadV", padV - 1);
    size("inputPadH", Metrics::inputInset - 1);
    // A focused field has a 2px border, so its padding is one pixel less than before. Border and
    // padding still add up to the same, and the text does not move when focus comes or goes.
    size("inputPadVFocus", padV - 2);
    size("inputPadHFocus", Metrics::inputInset - 2);
    // What the top gains the bottom loses, so a field with a floating label is as tall as one
    // without. With padV 12 and a shift of 6, the paddings are 17 and 5 instead of 11 and 11. The
    // shift must not exceed padV - 2, or the focused bottom padding turns negative.
    size("floatPadTop", padV - 1 + floatShift);
    size("floatPadBottom", padV - 1 - floatShift);
    size("floatPadTopFocus", padV - 2 + floatShift);
    size("floatPadBottomFocus", padV - 2 - floatShift);
    size("fieldIconBox", Metrics::fieldIconBoxWidth);
    size("controlHeightLess8", d.controlHeight - 8);
    // A minimum height in a style sheet counts the content alone. The button has no vertical
    // padding, so only its two 1px borders are taken off.
    size("buttonMinHeight", d.buttonHeight - 2);
    // The content's share of the smallest width, without the inset on both sides. A minimum of 64
    // with insets of 24 leaves 16, and 16 + 2 * 23 padding + 2 * 1 border is 64 again.
    size("buttonMinWidth", Metrics::buttonMinWidth - 2 * Metrics::buttonInset);
    size("buttonPadH", Metrics::buttonInset - 1);
    size("buttonPadHFocus", Metrics::buttonInset - 2);
    // Text buttons follow the same sums with their own inset. Their border is transparent but
    // still takes up its pixel.
    size("textButtonPadH", Metrics::textButtonInset - 1);
    size("textButtonPadHFocus", Metrics::textButtonInset - 2);
    size("textButtonMinWidth", Metrics::buttonMinWidth - 2 * Metrics::textButtonInset);
    // Half the height rounds the ends into half circles. The height below leaves out the two
    // border pixels: a chip of 32 has a radius of 16 and a content height of 30.
    size("chipRadius", Metrics::chipHeight / 2);
    size("chipMinHeight", Metrics::chipHeight - 2);
    // The last term is the border, 1px normally and 2px with focus, so a chip's label stays in
    // place when it gets focus.
    size("chipPadH", Metrics::chipInset + 8 - 1);
    size("chipPadHFocus", Metrics::chipInset + 8 - 2);
    size("chipArrowInset", Metrics::chipInset + 4);  // a chip's drop-down arrow from its right edge
    size("iconButtonSize", d.iconButtonSize);
    // Half the side of the square button, which makes its background a circle.
    size("iconButtonRadius", d.iconButtonSize / 2);
    // Each cell takes half the gap on either side, so two neighbours together make up the whole
    // gap between their columns.
    size("tableCellPad", phone.tableColumnGap / 2);
    size("tableMargin", Metrics::tableMargin);
    // One pixel less for the line under the heading, which is drawn as the section's bottom
    // border.
    size("tableHeadingHeight", Metrics::tableHeadingHeight - 1);
    size("menuItemHeight", Metrics::menuItemHeight);
    size("progressThickness", Metrics::progressThickness);
    size("scrollBar", Metrics::scrollBarThickness);
    // Entered raw because it is in points like the other fonts: 14 pixels give "10.5pt". The tab
    // bar and its tabs both use this one value.
    raw("tabFontSize", pt(14));
    // Narrower windows pack tabs closer, so more names fit whole before any shortens.
    size("tabPadH", screen == ScreenClass::Desktop || screen == ScreenClass::Large ? 16 : 12);
    size("tabScrollerWidth", 2 * Metrics::fieldIconBoxWidth);

    raw("fontBodyLarge", fontDeclarations(text.bodyLarge));
    raw("fontBodyMedium", fontDeclarations(text.bodyMedium));
    raw("fontBodySmall", fontDeclarations(text.bodySmall));
    raw("fontLabelLarge", fontDeclarations(text.labelLarge));
    raw("fontMenu", fontDeclarations(text.bodyMedium.withWeight(500)));
    raw("fontChip", fontDeclarations(text.labelLarge.withWeight(500)));
    // A copy, so the spacing set on the next line does not reach other labels of this style.
    TextStyle heading = text.labelMedium.withWeight(700);
    heading.letterSpacing = 0.3;
    raw("fontHeading", fontDeclarations(heading));

    QString textStyles;
    // Walks the roles by their numbers, so they must follow one another without gaps from
    // DisplaySmall to LabelSmall. A role added outside these two ends gets no rule.
    for (int i = int(TextRole::DisplaySmall); i <= int(TextRole::LabelSmall); ++i) {
        const auto role = TextRole(i);
        // Each role becomes one rule picked by the textStyle property, and the role's name must
        // match the property's value exactly.
        textStyles += QStringLiteral("*[textStyle=\"%1\"] { %2 }\n").arg(textRoleName(role), fontDeclarations(text.style(role)));
    }
    // The label that floats at the top of an input, and the error line under it.
    textStyles += QStringLiteral("*[textStyle=\"fieldLabel\"] { %1 }\n").arg(fontDeclarations(text.bodySmall.withSize(13).withWeight(600)));
    textStyles += QStringLiteral("*[textStyle=\"fieldError\"] { %1 }\n").arg(fontDeclarations(text.bodySmall.withWeight(500)));
    // Enters whole rules, not a value. Inserted text is not searched for places again, so
    // everything in it must already be filled in.
    raw("textStyles", textStyles);

    // The same colour as "disabledText". It is needed as a colour here because it is drawn into
    // the images, which a style sheet cannot recolour.
    QColor disabledMuted = withAlpha(s.onSurface, 0.38);
    // The sizes follow the width and height the template gives each arrow: 24 for combo boxes, 16
    // for spin boxes and the sort chip.
    raw("arrowDown", imageRule(glyphFile(QStringLiteral("arrow_drop_down"), s.onSurfaceVariant, 24)));
    raw("arrowDownDisabled", imageRule(glyphFile(QStringLiteral("arrow_drop_down"), disabledMuted, 24)));
    raw("arrowUpSmall", imageRule(glyphFile(QStringLiteral("arrow_drop_up"), s.onSurfaceVariant, 16)));
    raw("arrowDownSmall", imageRule(glyphFile(QStringLiteral("arrow_drop_down"), s.onSurfaceVariant, 16)));
    // Both chevrons serve twice: as icons of the calendar's month buttons and as images of the tab
    // bar's scroll buttons.
    const QString left = glyphFile(QStringLiteral("chevron_left"), s.onSurfaceVariant, 24);
    const QString right = glyphFile(QStringLiteral("chevron_right"), s.onSurfaceVariant, 24);
    // The calendar's buttons show an icon, so the file is set through their icon property rather
    // than as an image. With no file nothing is set, and the button keeps the icon it has.
    raw("arrowLeft", left.isEmpty() ? QString() : QStringLiteral("qproperty-icon: url(\"%1\");").arg(left));
    raw("arrowRight", right.isEmpty() ? QString() : QStringLiteral("qproperty-icon: url(\"%1\");").arg(right));
    raw("chevronLeftImage", imageRule(left));
    raw("chevronRightImage", imageRule(right));
    raw("chevronLeftDisabledImage", imageRule(glyphFile(QStringLiteral("chevron_left"), disabledMuted, 24)));
    raw("chevronRightDisabledImage", imageRule(glyphFile(QStringLiteral("chevron_right"), disabledMuted, 24)));

    // The template's {name} places take their values; other braces are the sheet's own.
    const QString source = QString::fromUtf8(kTemplate);
    QString out;
    // A first guess at the filled length that saves repeated growing. A longer result still fits,
    // as the string grows by itself.
    out.reserve(source.size() * 2);
    // Start of the source text not copied yet. It moves only when a place is replaced, so
    // everything skipped in between is copied along later.
    qsizetype at = 0;
    for (qsizetype open = source.indexOf(u'{'); open >= 0; open = source.indexOf(u'{', open + 1)) {
        // Reads the name behind the brace. For "a{x}b", open is 1 and end stops at 3, on the
        // closing brace.
        qsizetype end = open + 1;
        while (end < source.size() && source.at(end).unicode() < 128 && source.at(end).isLetterOrNumber())
            ++end;
        // A brace that opens a rule has a blank or line break behind it, which gives an empty
        // name, and is passed over. The test for the end of the source must come before the look
        // at the character there.
        if (end == open + 1 || end == source.size() || source.at(end) != u'}')
            continue;
        // A name without a value is left in the text, braces included, because at stays where it
        // was.
        const auto found = v.constFind(source.mid(open + 1, end - open - 1));
        if (found == v.constEnd())
            continue;
        // Copies the text before the place, then the value, and goes on behind the closing brace.
        // "a{x}b" with x = 1 gives "a1" here, at becomes 4, and the "b" follows after the loop.
        out += QStringView(source).mid(at, open - at);
        out += *found;
        at = end + 1;
    }
    // The rest behind the last place, or the whole template if nothing was replaced.
    out += QStringView(source).mid(at);
    // Compacting comes last because the inserted values bring blanks and line breaks of their own,
    // and a place filled with nothing leaves a gap: a rule holding only a missing image shrinks to
    // "{}".
    return compactStyleSheet(out);
}

}  // namespace zorvane
