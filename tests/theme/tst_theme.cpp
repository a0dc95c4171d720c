// The theme: screen classes and their sizes, the colour tables, the style sheets built once
// per pair, what a window's width does to the look of real controls, and controls that stay
// readable in the dark: empty check boxes and the icons on filled buttons.
#include "theme/fonts.h"
#include "support/colour_checks.h"
#include "support/test_theme.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace zorvane;
using zorvane::testing::contrast;

// These declarations let the enums be stored in a QVariant, which is how test data columns hold
// them. ScreenClass needs it for a second reason: the width tracker test reads a signal argument
// back with value<ScreenClass>().
Q_DECLARE_METATYPE(zorvane::ScreenClass)
Q_DECLARE_METATYPE(zorvane::Brightness)
Q_DECLARE_METATYPE(zorvane::Tone)
Q_DECLARE_METATYPE(zorvane::ButtonKind)

namespace {

// Every ordered comparison with this value is false, so the rows that use it show which answer is
// left when no threshold test succeeds.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The number of pixels of the colour in an image.
int pixelsOf(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel may be off by at most 7 and the pixel must have an alpha above 200, so
            // small rounding is forgiven while faint antialiased edges are left out. For a wanted
            // red of 15, a pixel with red 22 can still count and one with 23 cannot. The alpha of
            // the wanted colour plays no part.
            if (pixel.alpha() > 200 && qAbs(pixel.red() - color.red()) < 8 && qAbs(pixel.green() - color.green()) < 8
                && qAbs(pixel.blue() - color.blue()) < 8)
                ++count;
        }
    }
    return count;
}

// The pixel of an image that stands out most from a background, as its contrast with it.
double strongestContrast(const QImage& image, const QColor& background)
{
    // An image with no pixels returns this starting value, which fails the 3.0 its caller asks
    // for, so an empty picture cannot pass by accident.
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), background));
    }
    return best;
}

}  // namespace

// The tests share one AdminTheme and one QApplication, so a brightness or width set by one would
// carry over to the next if init() did not put both back. Qt Test fills the rows of a test from
// the slot of the same name ending in _data, and QFETCH finds a column by its name and type, so a
// renamed or retyped column has to change in both slots.
class ThemeTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. The bundled fonts are loaded only when ZORVANE_BIN is set,
    // while the theme is installed either way, so the checks on real glyphs and font families
    // depend on the environment of the run.
    void initTestCase() { zorvane::testing::installTestTheme(); }

    // Qt Test calls this before every test function and again before every data row, so each
    // starts light and at a width of 1280.
    void init()
    {
        AdminTheme::instance().setBrightness(Brightness::Light);
        // 1280 lies between the thresholds 1024 and 1440, so the starting class is Desktop. Tests
        // that compare with ScreenClass::Desktop, or with a window width of 1280, without setting
        // a width themselves rely on this value.
        AdminTheme::instance().setWindowWidth(1280);
    }

    void screenClassForWidth_data()
    {
        // The rows stand on both sides of each threshold: 600, 1024 and 1440 are the first widths
        // of their class, and the width just below still belongs to the class before.
        QTest::addColumn<double>("width");
        QTest::addColumn<ScreenClass>("screen");
        QTest::newRow("0") << 0.0 << ScreenClass::Phone;
        QTest::newRow("599") << 599.0 << ScreenClass::Phone;
        // A width is compared as it is, not rounded: 599.9 would become 600, and so a tablet, if
        // it were rounded first.
        QTest::newRow("599.9") << 599.9 << ScreenClass::Phone;
        QTest::newRow("600") << 600.0 << ScreenClass::Tablet;
        QTest::newRow("1023") << 1023.0 << ScreenClass::Tablet;
        QTest::newRow("1024") << 1024.0 << ScreenClass::Desktop;
        QTest::newRow("1439") << 1439.0 << ScreenClass::Desktop;
        QTest::newRow("1440") << 1440.0 << ScreenClass::Large;
        QTest::newRow("5000") << 5000.0 << ScreenClass::Large;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << ScreenClass::Large;
        // Less-than tests that fall through to Large give this answer, because each of them is
        // false for NaN. Turned round into greater-or-equal tests that fall through to Phone, they
        // would treat every ordinary width alike and fail only this row.
        QTest::newRow("not a number") << kNaN << ScreenClass::Large;
    }
    void screenClassForWidth()
    {
        QFETCH(double, width);
        QFETCH(ScreenClass, screen);
        // The namespace has to be written out: inside the class the bare name finds this slot,
        // which takes no argument, and hides the function under test.
        QCOMPARE(zorvane::screenClassForWidth(width), screen);
    }

    void layoutSwitches_data()
    {
        // These two switches have thresholds of their own, 640 and 900, apart from those of the
        // screen classes. A width of 639 is already a Tablet by class and still counts as a phone
        // for the layout.
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("wide");
        QTest::newRow("599") << 599.0 << true << false;
        QTest::newRow("639") << 639.0 << true << false;
        QTest::newRow("640") << 640.0 << false << false;
        QTest::newRow("899") << 899.0 << false << false;
        QTest::newRow("900") << 900.0 << false << true;
        // Neither switch has a comparison to go by here, so the expected pair matches "not below
        // 640" and "not below 900". Writing the second as "at least 900" would turn wide to false
        // for this row alone.
        QTest::newRow("not a number") << kNaN << false << true;
    }
    void layoutSwitches()
    {
        QFETCH(double, width);
        QFETCH(bool, phone);
        QFETCH(bool, wide);
        QCOMPARE(isPhoneWidth(width), phone);
        QCOMPARE(isWideWidth(width), wide);
    }

    void dims_data()
    {
        QTest::addColumn<ScreenClass>("screen");
        QTest::addColumn<QList<int>>("values");  // control, button, icon button, row gap, section padding
        // Only the phone differs in these three values; tablet, desktop and large share one set.
        // The sizes in the column before also change between tablet and desktop.
        QTest::addColumn<QList<int>>("phoneDependent");  // dialog inset, column gap, row height
        QTest::newRow("phone") << ScreenClass::Phone << QList<int>{48, 42, 44, 12, 12} << QList<int>{12, 20, 48};
        QTest::newRow("tablet") << ScreenClass::Tablet << QList<int>{44, 40, 42, 12, 16} << QList<int>{24, 24, 44};
        QTest::newRow("desktop") << ScreenClass::Desktop << QList<int>{42, 38, 40, 16, 16} << QList<int>{24, 24, 44};
        QTest::newRow("large") << ScreenClass::Large << QList<int>{42, 38, 40, 16, 16} << QList<int>{24, 24, 44};
    }
    void dims()
    {
        QFETCH(ScreenClass, screen);
        QFETCH(QList<int>, values);
        QFETCH(QList<int>, phoneDependent);
        const Dims& d = Dims::of(screen);
        // The extra parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments. Only the position tells one size from another, so this order must
        // stay the same as that of the data rows.
        QCOMPARE((QList<int>{d.controlHeight, d.buttonHeight, d.iconButtonSize, d.rowGap, d.sectionPadding}), values);
        const PhoneDependent p = PhoneDependent::of(screen);
        QCOMPARE((QList<int>{p.dialogInset, p.tableColumnGap, p.tableMinRowHeight}), phoneDependent);
    }

    void desktopAndLargeLookAlike()
    {
        // Addresses are compared, not fields: both classes must be given the very same object, and
        // a second table with equal values would fail. It also means that a size changed for the
        // desktop changes for large windows too.
        QCOMPARE(&Dims::of(ScreenClass::Desktop), &Dims::of(ScreenClass::Large));
        QCOMPARE(&TextTheme::of(ScreenClass::Desktop), &TextTheme::of(ScreenClass::Large));
        // The sheets are compared by their text, since each call may return a string of its own.
        QCOMPARE(buildStyleSheet(Brightness::Light, ScreenClass::Desktop),
                 buildStyleSheet(Brightness::Light, ScreenClass::Large));
        // Without this check a sheet that ignored the screen class altogether would satisfy the
        // comparison above.
        QVERIFY(buildStyleSheet(Brightness::Light, ScreenClass::Tablet) != buildStyleSheet(Brightness::Light, ScreenClass::Phone));
    }

    void tones_data()
    {
        // The expected colours are written as QColor::name() gives them, in lower case and as
        // #rrggbb, so an upper-case digit in a row would fail the comparison. The alpha is not
        // part of that name.
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QString>("fg");
        QTest::addColumn<QString>("bg");
        QTest::newRow("light success") << Brightness::Light << Tone::Success << "#0f7a4a" << "#e3f6ec";
        QTest::newRow("light warning") << Brightness::Light << Tone::Warning << "#8a5a00" << "#fdf1d6";
        QTest::newRow("light danger") << Brightness::Light << Tone::Danger << "#b42318" << "#fde8e6";
        QTest::newRow("dark success") << Brightness::Dark << Tone::Success << "#6ee7b7" << "#0f2e26";
        QTest::newRow("dark warning") << Brightness::Dark << Tone::Warning << "#fcd34d" << "#33280f";
        QTest::newRow("dark danger") << Brightness::Dark << Tone::Danger << "#fca5a5" << "#3a1717";
    }
    void tones()
    {
        QFETCH(Brightness, brightness);
        QFETCH(Tone, tone);
        QFETCH(QString, fg);
        QFETCH(QString, bg);
        // toneFg() and toneBg() are not told a brightness and answer for the one the theme has at
        // the moment, so it must be set before they are asked. The light rows would pass without
        // this line because of init(); the dark ones would not.
        AdminTheme::instance().setBrightness(brightness);
        QCOMPARE(ToneColors::toneFg(tone).name(), fg);
        QCOMPARE(ToneColors::toneBg(tone).name(), bg);
        QCOMPARE(ToneColors::warning(), ToneColors::toneFg(Tone::Warning));
        // The danger tone is the theme's error colour and error container.
        QCOMPARE(AdminTheme::instance().colors().error, ToneColors::toneFg(Tone::Danger));
        // The container takes the tone's background, and what is written on it takes the tone's
        // foreground. That foreground is therefore both error and onErrorContainer, and changing
        // the danger tone moves all three colours together.
        QCOMPARE(AdminTheme::instance().colors().errorContainer, ToneColors::toneBg(Tone::Danger));
        QCOMPARE(AdminTheme::instance().colors().onErrorContainer, ToneColors::toneFg(Tone::Danger));
    }

    void chartStartsWithPrimary_data()
    {
        // AppTones::of() and ColorScheme::of() are given the brightness directly, so this test
        // leaves the theme's own brightness alone.
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QStringList>("chart");
        QTest::newRow("light") << Brightness::Light
                               << QStringList{"#4f46e5", "#0e9f6e", "#d97706", "#0284c7", "#e11d48", "#7c3aed"};
        QTest::newRow("dark") << Brightness::Dark
                              << QStringList{"#818cf8", "#34d399", "#fbbf24", "#38bdf8", "#fb7185", "#a78bfa"};
    }
    void chartStartsWithPrimary()
    {
        QFETCH(Brightness, brightness);
        QFETCH(QStringList, chart);
        QStringList names;
        for (const QColor& c : AppTones::of(brightness).chart)
            names << c.name();
        // Comparing whole lists fixes the number of chart colours at six and their order as well
        // as their values, so a colour added at the end fails too.
        QCOMPARE(names, chart);
        // Here the colours themselves are compared, which takes in the alpha that the names above
        // leave out.
        QCOMPARE(AppTones::of(brightness).chart[0], ColorScheme::of(brightness).primary);
    }

    void statusColours_data()
    {
        // The column names matter twice here: they head the data, and the test body passes them as
        // strings to QTEST.
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QString>("success");
        QTest::addColumn<QString>("onSuccess");
        QTest::addColumn<QString>("danger");
        QTest::addColumn<QString>("muted");
        QTest::newRow("light") << Brightness::Light << "#0f7a4a" << "#ffffff" << "#b42318" << "#475569";
        QTest::newRow("dark") << Brightness::Dark << "#6ee7b7" << "#052e1f" << "#fca5a5" << "#9fb0c9";
    }
    void statusColours()
    {
        QFETCH(Brightness, brightness);
        AdminTheme::instance().setBrightness(brightness);
        // QTEST fetches the expected value from the column named in its second argument, so these
        // columns need no QFETCH. A misspelt name is found only when the test runs, not when it is
        // built.
        QTEST(PalStatus::success().name(), "success");
        QTEST(PalStatus::onSuccess().name(), "onSuccess");
        QTEST(PalStatus::danger().name(), "danger");
        QTEST(PalTheme::muted().name(), "muted");
    }

    void colourRoles_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QStringList>("roles");  // primary, onPrimary, surface, onSurface, outline, outlineVariant,
                                                 // surfaceContainerLow, inverseSurface, scaffold, snack action, onError
        QTest::newRow("light") << Brightness::Light
                               << QStringList{"#4f46e5", "#ffffff", "#ffffff", "#0f172a", "#d3d9e6", "#e5e9f2",
                                              "#f8fafc", "#111827", "#f4f6fb", "#a5b4fc", "#ffffff"};
        QTest::newRow("dark") << Brightness::Dark
                              << QStringList{"#818cf8", "#0b1020", "#111827", "#e6ebf5", "#2b3954", "#1f2a44",
                                             "#151e30", "#e6ebf5", "#0a0f1c", "#4f46e5", "#3a1717"};
    }
    void colourRoles()
    {
        QFETCH(Brightness, brightness);
        QFETCH(QStringList, roles);
        const ColorScheme& s = ColorScheme::of(brightness);
        // The values stand in the order listed beside the roles column. A role added or moved has
        // to change in that list, in both rows and here, or later positions are compared with the
        // wrong colour.
        const QStringList actual{s.primary.name(), s.onPrimary.name(), s.surface.name(), s.onSurface.name(),
                                 s.outline.name(), s.outlineVariant.name(), s.surfaceContainerLow.name(),
                                 s.inverseSurface.name(), s.scaffold.name(), s.snackAction.name(), s.onError.name()};
        QCOMPARE(actual, roles);
        // The palette is built for the row's brightness instead of being read from the
        // application, so it can be checked without switching the theme.
        const QPalette palette = paletteFor(brightness);
        QCOMPARE(palette.color(QPalette::Window), s.scaffold);
        QCOMPARE(palette.color(QPalette::Text), s.onSurface);
        // The tooltip stands on the inverse surface, so it is dark in the light theme and light in
        // the dark one: #111827 and #e6ebf5 in the rows above.
        QCOMPARE(palette.color(QPalette::ToolTipBase), s.inverseSurface);
    }

    void textSizesFollowTheClass_data()
    {
        QTest::addColumn<ScreenClass>("screen");
        // One column is enough for two styles: titleMedium and bodyLarge are expected to have the
        // same size in every class, and both step down together from tablet to desktop.
        QTest::addColumn<double>("titleBody");
        QTest::newRow("phone") << ScreenClass::Phone << 15.0;
        QTest::newRow("tablet") << ScreenClass::Tablet << 15.0;
        QTest::newRow("desktop") << ScreenClass::Desktop << 14.5;
        QTest::newRow("large") << ScreenClass::Large << 14.5;
    }
    void textSizesFollowTheClass()
    {
        QFETCH(ScreenClass, screen);
        QFETCH(double, titleBody);
        const TextTheme& t = TextTheme::of(screen);
        QCOMPARE(t.titleMedium.size, titleBody);
        QCOMPARE(t.bodyLarge.size, titleBody);
        // The line height is a multiple of the text size, and the product is what must stay at 24
        // pixels: a factor of 1.6 at size 15 and about 1.655 at 14.5. QCOMPARE allows for the
        // rounding of doubles, so the second factor need not be exact.
        QCOMPARE(t.bodyLarge.lineHeight * t.bodyLarge.size, 24.0);
        // From here on nothing depends on the row, which shows that families, weight and letter
        // spacing are the same in all four classes.
        QCOMPARE(t.headlineMedium.family, QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(t.bodyMedium.family, QStringLiteral("Inter"));
        QCOMPARE(t.displaySmall.weight, 800);
        QCOMPARE(t.labelSmall.letterSpacing, 0.2);
    }

    void labelTakesItsTextStyle()
    {
        QLabel label("Students");
        setTextStyle(&label, TextRole::HeadlineMedium);
        // A widget that is never shown is not polished by itself, and what a style sheet sets
        // reaches a widget when it is polished. The explicit call makes the font ready to be read.
        label.ensurePolished();
        QCOMPARE(label.font().family(), QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(label.font().weight(), QFont::ExtraBold);
        // QLabel::font() tells what was asked for, whereas QFontInfo tells what the font system
        // found, so the size is checked on the font that is really drawn with.
        QCOMPARE(QFontInfo(label.font()).pixelSize(), 24);
        // The wanted spacing is -0.3. The nearest step is -19/64, or about -0.297, which is 0.003
        // away and well within the margin, while a lost spacing of 0 would miss it by 0.3.
        QVERIFY(qAbs(label.font().letterSpacing() + 0.3) < 0.01);  // kept in 1/64 pixel steps

        // The label is already polished now, so the new role has to change its font at once,
        // without a second ensurePolished().
        setTextStyle(&label, TextRole::BodySmall);
        QCOMPARE(label.font().family(), QStringLiteral("Inter"));
        QCOMPARE(QFontInfo(label.font()).pixelSize(), 12);
    }

    // The sheet the application parses at start carries no comments and no spaces that mean
    // nothing; quoted text (file paths with spaces, property values) is kept as written.
    void compactSheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("compact");
        // A run of spaces shrinks to one and disappears beside a brace or after a semicolon, while
        // the single space after a colon or comma stays: "1px  solid blue" becomes "1px solid
        // blue", and "QDialog, QMenu {" becomes "QDialog, QMenu{".
        QTest::newRow("rules") << "QLabel {\n  color: red;\n  border: 1px  solid blue;\n}\n\nQDialog, QMenu { margin: 0; }\n"
                               << "QLabel{color: red;border: 1px solid blue;}QDialog, QMenu{margin: 0;}";
        // Comments go wherever they stand, before a rule, inside it or after the last one, and
        // take the spaces around them along.
        QTest::newRow("comments") << "/* title */ QLabel { /* inside */ color: red; }\n/* end */"
                                  << "QLabel{color: red;}";
        // The space between the two class names means "inside of", so one must remain. Joined
        // together they would be a single unknown class name and the rule would match nothing.
        QTest::newRow("descendants and states") << "QCalendarWidget   QTableView::item:selected {x: 1}"
                                                << "QCalendarWidget QTableView::item:selected{x: 1}";
        // Inside quotes the double space and even the text that looks like a comment are part of a
        // value or a path. Shortening them would make the selector miss its widgets or the
        // picture's file go unfound.
        QTest::newRow("quoted text") << "*[textColor=\"a  b\"] { image: url(\"/home/a  b/x /* y */.png\"); }"
                                     << "*[textColor=\"a  b\"]{image: url(\"/home/a  b/x /* y */.png\");}";
        // A quote that is never closed runs to the end of the sheet. The text up to there must
        // come out whole, and the search for the closing quote must end with the input.
        QTest::newRow("unclosed quote") << "QLabel { image: url('/a b" << "QLabel{image: url('/a b";
    }
    void compactSheets()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, compact);
        QCOMPARE(compactStyleSheet(sheet), compact);
    }

    void theBuiltSheetIsCompact()
    {
        const QString sheet = buildStyleSheet(Brightness::Light, ScreenClass::Desktop);
        QVERIFY(!sheet.contains(QStringLiteral("/*")));
        QVERIFY(!sheet.contains(QChar(u'\n')));
        // An empty sheet would pass the two checks above. This one needs a real rule in it, and
        // with no space before its brace, as compacting leaves it.
        QVERIFY(sheet.contains(QStringLiteral("QToolTip{")));
    }

    void styleSheetsAreBuiltOncePerPair()
    {
        AdminTheme& theme = AdminTheme::instance();
        // Tests that ran earlier may have built some of the sheets, so the count at this point is
        // not known and the next steps are measured against it.
        const int before = theme.builtStyleSheets();
        // The address is kept, not a copy of the text, so the later comparisons show that the same
        // stored string is handed out again.
        const QString* first = &theme.styleSheetFor(Brightness::Dark, ScreenClass::Phone);
        const int afterFirst = theme.builtStyleSheets();
        // Either the dark phone sheet was there already and the count stays, or it is built now
        // and the count rises by exactly one.
        QVERIFY(afterFirst == before || afterFirst == before + 1);
        QCOMPARE(&theme.styleSheetFor(Brightness::Dark, ScreenClass::Phone), first);
        QCOMPARE(theme.builtStyleSheets(), afterFirst);
        for (auto b : {Brightness::Light, Brightness::Dark}) {
            for (auto s : {ScreenClass::Phone, ScreenClass::Tablet, ScreenClass::Desktop, ScreenClass::Large})
                theme.styleSheetFor(b, s);
        }
        // Two brightnesses times four screen classes make 8. Desktop and large count as separate
        // pairs even though the text of their sheets is equal.
        QCOMPARE(theme.builtStyleSheets(), 8);
        theme.styleSheetFor(Brightness::Light, ScreenClass::Tablet);
        QCOMPARE(theme.builtStyleSheets(), 8);
        // The first string must still be where it was after the other pairs were added. Callers
        // may hold the reference, so a store that moves its entries as it grows would break them.
        QCOMPARE(&theme.styleSheetFor(Brightness::Dark, ScreenClass::Phone), first);
    }

    // The arrows that the sheets take from files: the icon font's glyphs in the sheet's colours,
    // at 1x and 2x, kept in the user's cache so a later start finds them drawn.
    void arrowImagesAreTheGlyphs()
    {
        QVERIFY(materialIconsAvailable());
        // Finds only paths in double quotes, which is how the sheets must write them for this test
        // to see them.
        static const QRegularExpression url(QStringLiteral("url\\(\"([^\"]+)\"\\)"));
        // A file name carries all that is needed to draw its picture again: the glyph, eight hex
        // digits of colour and the size. A path ending in /apps-ff0f7a4a-18.png would be read as
        // glyph apps, colour #ff0f7a4a and size 18.
        static const QRegularExpression parts(QStringLiteral("/([a-z_]+)-([0-9a-f]{8})-([0-9]+)\\.png$"));
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        for (auto b : {Brightness::Light, Brightness::Dark}) {
            const QString& sheet = AdminTheme::instance().styleSheetFor(b, ScreenClass::Desktop);
            // A set, because several rules of a sheet may use the same picture and each file
            // should count once.
            QSet<QString> files;
            for (auto it = url.globalMatch(sheet); it.hasNext();)
                files.insert(it.next().captured(1));
            // down, disabled down, small up and down, left, right, disabled left and right
            QCOMPARE(files.size(), 8);
            for (const QString& file : files) {
                QVERIFY2(file.startsWith(cache + "/zorvane/"), qPrintable(file));
                const auto m = parts.match(file);
                QVERIFY2(m.hasMatch(), qPrintable(file));
                // With eight digits Qt reads the alpha first, as #AARRGGBB, so the name must hold
                // the colour in that order.
                const QColor color = QColor::fromString(QStringLiteral("#") + m.captured(2));
                const int size = m.captured(3).toInt();
                for (const qreal scale : {1.0, 2.0}) {
                    const QString path = scale == 1.0 ? file : file.chopped(4) + "@2x.png";
                    const QImage stored(path);
                    QVERIFY2(!stored.isNull(), qPrintable(path));
                    const QImage drawn = materialPixmap(m.captured(1), color, size, scale).toImage();
                    // Two QImages of different formats are never equal, and a loaded PNG need not
                    // have the format of a drawn pixmap, so both are brought to one format before
                    // their pixels are compared.
                    QCOMPARE(stored.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32));
                }
            }
        }
    }

    void switchingBrightnessAppliesOnce()
    {
        AdminTheme& theme = AdminTheme::instance();
        // The spy is created after init() has reset the theme, so only the switches made below are
        // counted.
        QSignalSpy changed(&theme, &AdminTheme::changed);
        // The number of applications grows over the whole run, so only the difference from here on
        // means anything.
        const int applied = theme.applications();
        theme.setBrightness(Brightness::Dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.applications(), applied + 1);
        QCOMPARE(qApp->palette().color(QPalette::Window).name(), QStringLiteral("#0a0f1c"));
        // The desktop sheet is the right one because init() left the width at 1280; changing the
        // brightness must not change the screen class.
        QCOMPARE(qApp->styleSheet(), theme.styleSheetFor(Brightness::Dark, ScreenClass::Desktop));
        // Setting the brightness that is already in force must do nothing, neither signal nor
        // apply, since putting a style sheet on the application restyles all of its widgets.
        theme.setBrightness(Brightness::Dark);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.applications(), applied + 1);
    }

    // Held back for the program's first frame, the style sheet stays off the application
    // whatever changes meanwhile; released, the sheet of the pair then in force goes on, once.
    void aHeldStyleSheetGoesOnWhenReleased()
    {
        AdminTheme& theme = AdminTheme::instance();
        theme.setBrightness(Brightness::Light);
        const QString before = qApp->styleSheet();
        // A failing QCOMPARE or QVERIFY returns from the test at once, so the clean-up is left to
        // a guard that runs on every way out. The release comes first: as long as the sheet is
        // held, no later test would get its styles.
        const auto restore = qScopeGuard([&] {
            theme.releaseStyleSheet();
            theme.setBrightness(Brightness::Light);
            qApp->setStyleSheet(before);
        });
        // Clearing the sheet first makes a wrongly applied one visible: anything found on the
        // application during the hold must have been put there by the theme.
        qApp->setStyleSheet(QString());
        theme.holdStyleSheet();
        QVERIFY(theme.styleSheetHeld());
        // Both ways by which the theme would normally reach the application, a fresh install and a
        // change of brightness, are tried during the hold.
        theme.install();
        theme.setBrightness(Brightness::Dark);
        QCOMPARE(qApp->styleSheet(), QString());
        // Only the style sheet waits. The palette follows the change at once, so what is drawn
        // before the release already has the dark colours.
        QCOMPARE(qApp->palette().color(QPalette::Window).name(), QStringLiteral("#0a0f1c"));

        theme.releaseStyleSheet();
        QVERIFY(!theme.styleSheetHeld());
        QCOMPARE(qApp->styleSheet(), theme.styleSheetFor(Brightness::Dark, theme.screenClass()));
        // With nothing held any more, a second release must not apply anything. The sheet is
        // cleared again so that one put on by mistake would show.
        qApp->setStyleSheet(QString());
        theme.releaseStyleSheet();
        QCOMPARE(qApp->styleSheet(), QString());
        // After the release a change of brightness reaches the application directly again, so the
        // hold leaves no lasting effect.
        theme.setBrightness(Brightness::Light);
        QCOMPARE(qApp->styleSheet(), theme.styleSheetFor(Brightness::Light, theme.screenClass()));
    }

    // The tracker reports only threshold crossings and re-applies the look only then.
    void widthTrackerSignalsOnlyCrossings()
    {
        QWidget window;
        // The size is given before the tracker is created, so the tracker takes 1300 as a real
        // width at once and starts as Desktop.
        window.resize(1300, 700);
        WindowWidthTracker tracker(&window);
        QCOMPARE(WindowWidthTracker::instance(), &tracker);
        QCOMPARE(tracker.screenClass(), ScreenClass::Desktop);
        QCOMPARE(AdminTheme::instance().screenClass(), ScreenClass::Desktop);
        window.show();
        // Waiting until the window is shown keeps its first resize events out of the counts, as
        // the spies are created only afterwards. It also lets the checks below follow a resize
        // without a wait: a visible widget receives its resize event within the call to resize().
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy classes(&tracker, &WindowWidthTracker::screenClassChanged);
        QSignalSpy phones(&tracker, &WindowWidthTracker::phoneChanged);
        QSignalSpy wides(&tracker, &WindowWidthTracker::wideChanged);
        QSignalSpy themeChanges(&AdminTheme::instance(), &AdminTheme::changed);
        const int applied = AdminTheme::instance().applications();

        // Four resizes, all from 1024 up to 1439, so neither a signal nor a new application of the
        // look is due.
        const QList<int> widths{1290, 1100, 1050, 1030};  // all desktop
        for (int w : widths)
            window.resize(w, 700);
        QCOMPARE(classes.count(), 0);
        QCOMPARE(AdminTheme::instance().applications(), applied);

        // Of these three widths only the first crosses a class threshold, 1024. The other two stay
        // Tablet, and at 901 the window is still wide, so one signal and one application are
        // expected in all.
        window.resize(1023, 700);  // tablet
        window.resize(1000, 700);
        window.resize(901, 700);
        QCOMPARE(classes.count(), 1);
        QCOMPARE(classes.last().at(0).value<ScreenClass>(), ScreenClass::Tablet);
        QCOMPARE(themeChanges.count(), 1);
        QCOMPARE(AdminTheme::instance().applications(), applied + 1);
        QCOMPARE(wides.count(), 0);

        // 899 passes the wide threshold of 900 within the Tablet class: wideChanged is sent, but
        // the look depends on the class and is not applied again.
        window.resize(899, 700);
        QCOMPARE(wides.count(), 1);
        QCOMPARE(wides.last().at(0).toBool(), false);
        QCOMPARE(AdminTheme::instance().applications(), applied + 1);

        // 640 is the last width that is not a phone, so only the next step, to 639, may send
        // phoneChanged.
        window.resize(640, 700);
        QCOMPARE(phones.count(), 0);
        window.resize(639, 700);
        QCOMPARE(phones.count(), 1);
        QCOMPARE(phones.last().at(0).toBool(), true);
        QCOMPARE(classes.count(), 1);
        // The theme follows the phone threshold as well, so at this width isPhone() is true while
        // the screen class is still Tablet.
        QVERIFY(AdminTheme::instance().isPhone());

        // 599 crosses the class threshold of 600, which comes after the phone threshold. The look
        // has now been applied twice since the count was taken, first at 1023 and now here.
        window.resize(599, 700);
        QCOMPARE(classes.count(), 2);
        QCOMPARE(AdminTheme::instance().screenClass(), ScreenClass::Phone);
        QCOMPARE(AdminTheme::instance().applications(), applied + 2);
    }

    // A window built before anyone sized it has Qt's default width (640, a tablet): the look
    // waits for the width it is given instead of switching to tablet and back.
    void anUnsizedWindowKeepsTheLookUntilItsFirstResize()
    {
        AdminTheme& theme = AdminTheme::instance();
        const int applied = theme.applications();
        QWidget window;
        WindowWidthTracker tracker(&window);
        QSignalSpy classes(&tracker, &WindowWidthTracker::screenClassChanged);
        QCOMPARE(theme.applications(), applied);
        // This is the width that init() set; a window nobody has sized must not replace it.
        QCOMPARE(theme.windowWidth(), 1280.0);
        QCOMPARE(tracker.screenClass(), ScreenClass::Desktop);
        // -1 stands for "no width given yet", so a caller that reads width() has to be ready for a
        // negative number.
        QCOMPARE(tracker.width(), -1);

        // The first real width is taken over by theme and tracker alike, but 1100 is Desktop like
        // the 1280 before it, so there is nothing to apply or to signal.
        window.resize(1100, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(theme.windowWidth(), 1100.0);
        QCOMPARE(tracker.width(), 1100);
        QCOMPARE(theme.applications(), applied);
        QCOMPARE(classes.count(), 0);

        // Going from 1100 to 500 passes the thresholds of two classes in one step, yet the look is
        // applied and signalled once, straight for Phone.
        window.resize(500, 700);
        QCOMPARE(theme.screenClass(), ScreenClass::Phone);
        QCOMPARE(theme.applications(), applied + 1);
        QCOMPARE(classes.count(), 1);
    }

    // Crossing 1024 makes text fields 44 → 42 and buttons 40 → 38; 1300 → 1500 changes nothing.
    void controlsFollowTheWidth_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The heights are the control and button heights of dims_data(), now measured on real
        // widgets: 44 and 40 on a tablet, 42 and 38 from desktop up, 48 and 42 on a phone. A
        // change to those sizes has to be made in both tables.
        QTest::addColumn<QList<int>>("before");  // field height, button height
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("tablet to desktop") << 1000 << 1100 << QList<int>{44, 40} << QList<int>{42, 38};
        QTest::newRow("desktop to large") << 1300 << 1500 << QList<int>{42, 38} << QList<int>{42, 38};
        QTest::newRow("tablet to phone") << 700 << 500 << QList<int>{44, 40} << QList<int>{48, 42};
    }
    void controlsFollowTheWidth()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit;
        auto* button = new QPushButton("Save");
        auto* filled = new QPushButton("Add student");
        setButtonKind(filled, ButtonKind::Filled);
        auto* row = new QHBoxLayout;
        row->addWidget(button);
        row->addWidget(filled);
        column->addWidget(field);
        column->addLayout(row);
        // The stretch takes the spare height of the 600 pixel window, so the controls are measured
        // at their own height.
        column->addStretch(1);
        // Sized before the tracker is created; otherwise the tracker would wait for a first resize
        // and the starting look would still be that of init().
        window.resize(from, 600);
        WindowWidthTracker tracker(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The new heights take effect when the layout has been worked out again in the event loop,
        // so the test tries repeatedly instead of looking once.
        QTRY_COMPARE((QList<int>{field->height(), button->height()}), before);
        // No waiting is needed for the filled button: it shares a row with the other, whose height
        // has already settled.
        QCOMPARE(filled->height(), before[1]);
        window.resize(to, 600);
        QTRY_COMPARE((QList<int>{field->height(), button->height()}), after);
        QCOMPARE(filled->height(), after[1]);
        // A short label such as "Save" must not make a button narrower than the minimum, in
        // whichever class the window ends.
        QVERIFY(button->width() >= Metrics::buttonMinWidth);
    }

    // Tabs whose names do not fit the window shorten with an ellipsis, all inside the bar and
    // without scroll buttons, and a shortened tab tells its whole name in its tooltip.
    void tabsThatDoNotFitShortenAndTellTheirNames_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("desktop: all whole") << 1280 << false;
        QTest::newRow("600: all whole") << 600 << false;
        QTest::newRow("phone: shortened") << 420 << true;
    }
    void tabsThatDoNotFitShortenAndTellTheirNames()
    {
        QFETCH(int, width);
        QFETCH(bool, shortened);
        const QStringList names{"Student Information", "Academic Information", "Parent Informations", "Contacts"};
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* tabs = new QTabWidget;
        tabs->setDocumentMode(true);
        // Without this the bar may stretch its tabs to fill the width; here each tab should take
        // the room its name needs.
        tabs->tabBar()->setExpanding(false);
        for (const QString& name : names)
            tabs->addTab(new QWidget, name);
        tabs->setTabToolTip(3, "Phone numbers");
        column->addWidget(tabs);
        window.resize(width, 600);
        WindowWidthTracker tracker(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTabBar* bar = tabs->tabBar();
        // QTabBar keeps its scroll buttons as child tool buttons. They may exist, but none may be
        // visible, because tabs are meant to shrink instead of moving out of sight.
        for (QToolButton* scroll : bar->findChildren<QToolButton*>())
            QVERIFY(!scroll->isVisible());
        bool anyShortened = false;
        for (int i = 0; i < bar->count(); ++i) {
            // Every tab has to lie wholly inside the bar. Hidden scroll buttons alone would not
            // show that, since a tab cut off at the edge looks the same to the check above.
            QVERIFY2(bar->rect().contains(bar->tabRect(i)), qPrintable(names[i]));
            anyShortened = anyShortened || tabNameShortened(bar, i);
        }
        QCOMPARE(anyShortened, shortened);

        for (int i = 0; i < bar->count(); ++i) {
            QToolTip::hideText();
            const QPoint at = bar->tabRect(i).center();
            // The event that a resting pointer would cause is sent by hand, with the position both
            // in the bar and on the screen, so the test needs neither a real pointer nor the
            // tooltip delay.
            QHelpEvent help(QEvent::ToolTip, at, bar->mapToGlobal(at));
            QApplication::sendEvent(bar, &help);
            // No visible tip is treated as an empty text, which is also what is expected of a tab
            // whose name is shown whole and which has no tooltip of its own.
            const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
            if (i == 3)
                QCOMPARE(shown, QStringLiteral("Phone numbers"));  // a tab's own tooltip wins
            else
                QCOMPARE(shown, tabNameShortened(bar, i) ? names[i] : QString());
        }
        QToolTip::hideText();
    }

    // Checks both halves of a button's look: the property that marks its variant and, for the
    // danger button, the colour that is really painted.
    void dangerAndSuccessButtons()
    {
        QPushButton remove("Delete");
        QPushButton confirm("Confirm");
        PalStatus::applyDangerStyle(&remove);
        PalStatus::applySuccessStyle(&confirm);
        QCOMPARE(remove.property("variant").toString(), QStringLiteral("danger"));
        QCOMPARE(confirm.property("variant").toString(), QStringLiteral("success"));
        remove.resize(120, 40);
        const QImage image = remove.grab().toImage();
        // The button has 120 x 40 = 4800 pixels. A one-pixel outline in the danger colour would
        // give only about 300 of them, so more than 1000 means that the button is filled with it.
        QVERIFY(pixelsOf(image, PalStatus::danger()) > 1000);
    }

    // An outlined button whose label is in the error colour draws its outline in it too.
    void outlinedButtonInTheErrorColour()
    {
        QPushButton remove("Delete");
        setTextColor(&remove, ColorRole::Error);
        remove.resize(120, 40);
        const QImage image = remove.grab().toImage();
        const QImage topEdge = image.copy(20, 0, 80, 2);  // away from the rounded corners and the label
        // The strip is 80 x 2 = 160 pixels. A line one pixel thick along it gives 80 matches, so
        // asking for more than 60 leaves some room but still needs a nearly unbroken line.
        QVERIFY(pixelsOf(topEdge, colorOf(ColorRole::Error)) > 60);
    }

    void iconsArePaintedInTheirColour()
    {
        QVERIFY(materialIconsAvailable());
        const QColor green = PalStatus::success();
        const QPixmap pixmap = materialIcon("check_circle", green, 24).pixmap(QSize(24, 24));
        QCOMPARE(pixmap.size(), QSize(24, 24));
        const QImage image = pixmap.toImage();
        // A filled circle: most of the box is green, the glyph name was not written out.
        QVERIFY2(pixelsOf(image, green) > 24 * 24 / 3, "the ligature should draw one filled glyph");

        // A role-coloured icon follows the brightness.
        const QIcon muted = materialIcon("check_circle", ColorRole::Muted, 24);
        // The same QIcon is kept across the switch. Its colour must therefore be looked up when it
        // is drawn, and a pixmap drawn earlier for the other brightness must not be used again.
        AdminTheme::instance().setBrightness(Brightness::Dark);
        QVERIFY(pixelsOf(muted.pixmap(24, 24).toImage(), ColorScheme::of(Brightness::Dark).onSurfaceVariant) > 100);
        AdminTheme::instance().setBrightness(Brightness::Light);
        // Switching back repeats the check in the other direction, now that pictures for both
        // brightnesses have been asked for.
        QVERIFY(pixelsOf(muted.pixmap(24, 24).toImage(), ColorScheme::of(Brightness::Light).onSurfaceVariant) > 100);

        // Drawn sharp at twice the pixels.
        const QPixmap sharp = materialPixmap("cloud_off", green, 30, 2.0);
        // 30 at a scale of 2 makes 60 real pixels, and the ratio of 2 stored in the pixmap makes
        // it take up 30 again when it is laid out.
        QCOMPARE(sharp.size(), QSize(60, 60));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }

    // An empty check box on a card of the dark theme: its border must stand out from the
    // surface as much as the guidelines ask of a control's edge (3:1), at rest and under the
    // pointer, in forms and in table rows alike.
    void emptyCheckBoxesShowOnTheDarkSurface_data()
    {
        // The primitive travels as an int and is cast back when it is drawn, since
        // QStyle::PrimitiveElement is not declared as a metatype here.
        QTest::addColumn<int>("element");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("form box") << int(QStyle::PE_IndicatorCheckBox) << false;
        QTest::newRow("form box under the pointer") << int(QStyle::PE_IndicatorCheckBox) << true;
        QTest::newRow("table row box") << int(QStyle::PE_IndicatorItemViewItemCheck) << false;
    }
    void emptyCheckBoxesShowOnTheDarkSurface()
    {
        QFETCH(int, element);
        QFETCH(bool, hovered);
        AdminTheme::instance().setBrightness(Brightness::Dark);
        const QColor surface = colorOf(ColorRole::Surface);
        // The image is exactly as large as the indicator, so every pixel that is examined belongs
        // to the box or to the surface showing through it.
        QImage image(Metrics::indicatorSize, Metrics::indicatorSize, QImage::Format_ARGB32);
        image.fill(surface);
        QStyleOptionButton option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled | QStyle::State_Off;
        if (hovered)
            option.state |= QStyle::State_MouseOver;
        {
            // The inner block ends the painter before the pixels are read, so the drawing is
            // finished by then.
            QPainter painter(&image);
            QApplication::style()->drawPrimitive(QStyle::PrimitiveElement(element), &option, &painter);
        }
        // The strongest pixel decides. Softened corner pixels, weaker than the line itself,
        // therefore do not fail the test, but it does not show that the border is closed all
        // round.
        const double ratio = strongestContrast(image, surface);
        QVERIFY2(ratio >= 3.0, qPrintable(QString("the border stands out %1:1").arg(ratio, 0, 'f', 2)));
    }

    // A focused check box or radio button wears its focus ring whole: the button clips what it
    // paints to its own rect, so a ring standing outside the indicator would lose its outer
    // edge where the indicator meets the button's edge. The ring is what focus adds to the
    // picture; it must reach as far beyond the box on every side as it does toward the label.
    void focusRingsAreDrawnWhole_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("radio");
        const std::pair<const char*, Brightness> brightnesses[] = {{"light", Brightness::Light}, {"dark", Brightness::Dark}};
        for (const auto& [brightnessName, brightness] : brightnesses) {
            // One width from the Large class and one from Tablet. With two brightnesses and two
            // kinds of button that makes eight rows.
            for (const int width : {1440, 600}) {
                QTest::addRow("check box %s %d", brightnessName, width) << brightness << width << false;
                QTest::addRow("radio button %s %d", brightnessName, width) << brightness << width << true;
            }
        }
    }
    void focusRingsAreDrawnWhole()
    {
        QFETCH(Brightness, brightness);
        QFETCH(int, width);
        QFETCH(bool, radio);
        AdminTheme::instance().setBrightness(brightness);
        // The width is given to the theme directly, without a tracker, so the window itself can
        // stay as small as its layout makes it.
        AdminTheme::instance().setWindowWidth(width);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The cast gives both branches of the conditional a common type; pointers to two unrelated
        // button classes would not compile. The layout then hands the button to the window, which
        // deletes it.
        QAbstractButton* button = radio ? static_cast<QAbstractButton*>(new QRadioButton(QStringLiteral("Monthly")))
                                        : new QCheckBox(QStringLiteral("Active"));
        auto* other = new QLineEdit;
        layout->addWidget(other);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The field takes the focus first, so that the first picture shows the button without its
        // ring. A widget has the focus only in an active window, hence the wait for activation
        // above.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The button on the surface it stands on (its own background is see-through).
        const QColor background = colorOf(ColorRole::Surface);
        auto shot = [&] {
            QImage image(button->size(), QImage::Format_ARGB32);
            image.fill(background);
            QPainter painter(&image);
            painter.drawImage(0, 0, button->grab().toImage());
            return image;
        };
        const QImage plain = shot();
        // The focus is given as the Tab key gives it, the case in which a keyboard user needs the
        // ring.
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        const QImage focused = shot();

        // The box: what differs from the background at the left end, short of the label.
        const int side = Metrics::indicatorSize + 6;
        // Joins all marked pixels into the smallest rectangle around them. An empty QRect joined
        // with another gives the other, so the first hit sets the start, and no hit leaves the
        // result empty.
        auto extent = [&](auto&& marked) {
            QRect found;
            for (int y = 0; y < plain.height(); ++y) {
                for (int x = 0; x < side; ++x) {
                    if (marked(x, y))
                        found |= QRect(x, y, 1, 1);
                }
            }
            return found;
        };
        auto differs = [](const QColor& a, const QColor& b) {
            // The differences of the three channels are added up, so slight shading does not
            // count: 8 in each gives 24 and is ignored, 9 in each gives 27 and is marked.
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 24;
        };
        const QRect box = extent([&](int x, int y) { return differs(plain.pixelColor(x, y), background); });
        // Compared with the plain picture instead of the background, so the box, which is in both,
        // drops out and only what the focus changed is left.
        const QRect ring = extent([&](int x, int y) { return differs(focused.pixelColor(x, y), plain.pixelColor(x, y)); });
        QVERIFY2(!box.isEmpty() && !ring.isEmpty(), "no box or no ring found");
        // Each value is how far the ring stands outside the box on that side. With a box from 3 to
        // 20 and a ring from 1 to 22, left and right are both 2; a ring cut off at 3 would give 0
        // on the left.
        const int left = box.left() - ring.left();
        const int top = box.top() - ring.top();
        const int right = ring.right() - box.right();
        const int bottom = ring.bottom() - box.bottom();
        // The side toward the label is the measure for the others because the button's edge cannot
        // clip the ring there. As all four must be equal, requiring left to be above 0 covers the
        // rest.
        QVERIFY2(left > 0 && left == right && top == right && bottom == right,
                 qPrintable(QString("the ring reaches %1 left, %2 up, %3 right, %4 down of the box in a %5x%6 button")
                                .arg(left).arg(top).arg(right).arg(bottom).arg(plain.width()).arg(plain.height())));
    }

    // An icon beside a button's label reads on the button's fill, in either brightness.
    void buttonIconsReadOnTheirFill_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<ButtonKind>("kind");
        const std::pair<const char*, Brightness> brightnesses[] = {{"light", Brightness::Light}, {"dark", Brightness::Dark}};
        // The four kinds whose icons are held to this contrast; a new kind with a fill of its own
        // needs an entry here to be covered.
        const std::pair<const char*, ButtonKind> kinds[] = {{"filled", ButtonKind::Filled},
                                                            {"tonal", ButtonKind::Tonal},
                                                            {"danger", ButtonKind::Danger},
                                                            {"success", ButtonKind::Success}};
        for (const auto& [brightnessName, brightness] : brightnesses) {
            for (const auto& [kindName, kind] : kinds)
                QTest::addRow("%s %s", kindName, brightnessName) << brightness << kind;
        }
    }
    void buttonIconsReadOnTheirFill()
    {
        QFETCH(Brightness, brightness);
        QFETCH(ButtonKind, kind);
        QVERIFY(materialIconsAvailable());
        AdminTheme::instance().setBrightness(brightness);
        QPushButton button;
        setButtonKind(&button, kind);
        // A filled circle, so the middle of the button is the icon's own colour.
        button.setIcon(materialIcon(QStringLiteral("circle"), buttonIconRole(kind), 18));
        button.setIconSize(QSize(18, 18));
        // At this size the 18 pixel icon, with no label beside it, is centred from 31 to 48
        // across. The sample at 8 therefore takes the fill, and the one in the middle at 40 takes
        // the icon.
        button.resize(80, 40);
        const QImage image = button.grab().toImage();
        const QColor fill = image.pixelColor(8, image.height() / 2);
        const QColor icon = image.pixelColor(image.width() / 2, image.height() / 2);
        const double ratio = contrast(icon, fill);
        QVERIFY2(ratio >= 3.0, qPrintable(QString("%1 on %2 stands out %3:1").arg(icon.name(), fill.name()).arg(ratio, 0, 'f', 2)));
    }

    void styleSuffixesPaintTheFontsGlyph_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("glyph");
        QTest::newRow("outlined") << "check_circle_outlined" << "check_circle";
        QTest::newRow("rounded") << "chevron_right_rounded" << "chevron_right";
        QTest::newRow("sharp") << "apps_sharp" << "apps";
        // Only the suffixes that name a style are cut off. "_outline" is not one of them, since
        // the font has a glyph of that very name, and cutting it would paint a different picture.
        QTest::newRow("the font's own name") << "person_outline" << "person_outline";
        QTest::newRow("plain") << "dashboard" << "dashboard";
        // Cutting here would leave an empty name, so a name that is nothing but the suffix stays
        // as it is.
        QTest::newRow("suffix alone") << "_outlined" << "_outlined";
    }
    void styleSuffixesPaintTheFontsGlyph()
    {
        QFETCH(QString, name);
        QFETCH(QString, glyph);
        QCOMPARE(materialGlyph(name), glyph);
        // Painting is checked only for this glyph, because it is a filled shape that covers much
        // of its box. A thin one such as a chevron would not reach the pixel count even when drawn
        // correctly.
        if (name.startsWith("check_circle")) {
            // One filled glyph, not the name written out.
            const QColor green = PalStatus::success();
            // The limit is 24 x 24 / 3 = 192 of 576 pixels.
            QVERIFY(pixelsOf(materialPixmap(name, green, 24).toImage(), green) > 24 * 24 / 3);
        }
    }
};

// With support/test_main.h force-included, this defines no main() but registers the class under
// "tst_theme", taken from the file's name, as a test that needs a widget application. The
// generated .moc is included after it because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(ThemeTest)
#include "tst_theme.moc"
