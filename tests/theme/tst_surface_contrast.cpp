// What the widget style and the icon engine draw stands out from the surface under it, in the
// light theme and the dark one: the edge of a framed panel and the icon of a disabled filled
// button.
#include "support/test_theme.h"
#include "support/colour_checks.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace zorvane;
using zorvane::testing::contrast;

Q_DECLARE_METATYPE(zorvane::Brightness)
Q_DECLARE_METATYPE(zorvane::ColorRole)

namespace {



// top laid over bottom with top's alpha.
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// The most opaque pixel of an image.
QColor mostOpaque(const QImage& image)
{
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    return best;
}

// Equal but for the rounding of an image that keeps its colours premultiplied.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3
        && qAbs(a.alpha() - b.alpha()) <= 3;
}

}  // namespace

class SurfaceContrastTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zorvane::testing::installTestTheme(); }
    void cleanup() { AdminTheme::instance().setBrightness(Brightness::Light); }

    // A framed panel (QFrame::StyledPanel) is edged in the theme's outline, not in the
    // darkened window colour that is near black on the dark page.
    void aFramedPanelIsEdgedInTheOutline_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void aFramedPanelIsEdgedInTheOutline()
    {
        QFETCH(Brightness, brightness);
        AdminTheme::instance().setBrightness(brightness);
        QFrame panel;
        panel.setFrameShape(QFrame::StyledPanel);
        panel.resize(200, 80);
        const QImage image = panel.grab().toImage();
        const QColor outline = ColorScheme::of(brightness).outline;
        QCOMPARE(image.pixelColor(100, 0).rgb(), outline.rgb());
        QCOMPARE(image.pixelColor(0, 40).rgb(), outline.rgb());
        QCOMPARE(image.pixelColor(100, 79).rgb(), outline.rgb());
    }

    // A disabled filled button is grey with a grey label; the icon on it follows the label
    // instead of keeping a faded copy of the colour it had on the fill.
    void aDisabledIconOnAFillFollowsTheLabel_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<ColorRole>("role");
        for (const auto& [name, brightness] : {std::pair{"light", Brightness::Light}, std::pair{"dark", Brightness::Dark}}) {
            QTest::addRow("%s on primary", name) << brightness << ColorRole::OnPrimary;
            QTest::addRow("%s on error", name) << brightness << ColorRole::OnError;
            QTest::addRow("%s on success", name) << brightness << ColorRole::OnSuccess;
        }
    }
    void aDisabledIconOnAFillFollowsTheLabel()
    {
        QFETCH(Brightness, brightness);
        QFETCH(ColorRole, role);
        QVERIFY(materialIconsAvailable());
        AdminTheme::instance().setBrightness(brightness);
        const QIcon icon = materialIcon(QStringLiteral("save"), role, 24);
        const QColor ink = mostOpaque(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage());
        const QColor label = paletteFor(brightness).color(QPalette::Disabled, QPalette::ButtonText);
        QVERIFY2(near(ink, label), qPrintable(ink.name(QColor::HexArgb) + " " + label.name(QColor::HexArgb)));
        // On the disabled fill it reads as the label does.
        const ColorScheme& s = ColorScheme::of(brightness);
        QColor disabledFill = s.onSurface;
        disabledFill.setAlphaF(0.12f);
        const QColor fill = over(disabledFill, s.surface);
        const double ratio = contrast(over(ink, fill), fill);
        QVERIFY2(ratio >= 2.0, qPrintable(QString::number(ratio)));
        // Enabled, it keeps its role's colour.
        QVERIFY(near(mostOpaque(icon.pixmap(QSize(24, 24)).toImage()), colorOf(role, brightness)));
    }
};

QTEST_MAIN(SurfaceContrastTest)
#include "tst_surface_contrast.moc"
