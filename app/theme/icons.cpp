/*
 * Turns icon names into painted glyphs of an icon font, either as a QIcon that paints on demand or
 * as a finished pixmap. Both ways end in paintGlyph(), which first makes sure the font is there;
 * that check waits for the font loading thread and, if the family is still not registered, tries
 * the font file from the known asset folders once. An icon keeps either a fixed colour or a colour
 * role, and a role is resolved at each painting. Without the font nothing is drawn and pixmaps
 * stay transparent.
 */
#include "theme/icons.h"

#include "theme/fonts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace zorvane {

namespace {

// Serves both to look the family up among the registered fonts and to select it for painting, so
// it must equal the family name stored in the font file.
const QString kFamily = QStringLiteral("Material Icons");
const QString kFontFile = QStringLiteral("/fonts/material-icons/MaterialIcons-Regular.ttf");

bool familyRegistered()
{
    return QFontDatabase::families().contains(kFamily);
}

// Draws the glyph of a ligature name centred in rect. Qt shapes the text with the font's
// ligatures, so the name becomes one glyph.
void paintGlyph(QPainter* painter, const QRect& rect, const QString& name, const QColor& color)
{
    // Without the font the ligature name would appear as ordinary letters in some other font, so
    // nothing is drawn.
    if (!materialIconsAvailable() || rect.isEmpty())
        return;
    QFont font(kFamily);
    // The smaller side sets the glyph size: a rect of 24 by 32 gives a 24 pixel glyph, centred in
    // the height.
    font.setPixelSize(qMin(rect.width(), rect.height()));
    // Keeps Qt from taking characters from another font when this one lacks them.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter, materialGlyph(name));
    painter->restore();
}

// Holds the name and colour rather than an image, so the glyph is drawn afresh at the size asked
// for and stays sharp.
class MaterialIconEngine : public QIconEngine {
public:
    MaterialIconEngine(QString name, std::optional<QColor> color, ColorRole role, int size)
        : name_(std::move(name)), color_(std::move(color)), role_(role), size_(size)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        paintGlyph(painter, rect, name_, colorFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const QSize device = size * scale;
        QPixmap pixmap(device);
        // A new pixmap has undefined contents, so it is cleared before the glyph is laid on it.
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            paintGlyph(&painter, QRect(QPoint(0, 0), device), name_, colorFor(mode));
        }
        // Set after painting, because the glyph was laid out in device pixels; with the ratio set
        // earlier, the painter would scale the rect a second time. The inner block has ended the
        // painter by then.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // A glyph can be drawn at whatever size is asked for, so the request is granted as it stands.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(size_, size_)}; }

    QIconEngine* clone() const override { return new MaterialIconEngine(name_, color_, role_, size_); }

    QString key() const override { return QStringLiteral("zorvane.material"); }

    QString iconName() override { return name_; }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // A disabled filled button loses its fill, so what stood on the fill takes the
        // disabled text colour, as the label does.
        const bool onFill = role_ == ColorRole::OnPrimary || role_ == ColorRole::OnError || role_ == ColorRole::OnSuccess;
        // A fixed colour wins over the role. With a role, OnPrimary on a disabled icon turns into
        // OnSurface, while Muted stays Muted.
        QColor c = color_ ? *color_ : colorOf(mode == QIcon::Disabled && onFill ? ColorRole::OnSurface : role_);
        // Scales the colour's own opacity instead of replacing it: an alpha of 0.5 becomes 0.19.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38f);
        return c;
    }

    QString name_;
    // Empty when the icon follows role_.
    std::optional<QColor> color_;
    ColorRole role_;
    int size_;
};

}  // namespace

QString materialIconFamily()
{
    return kFamily;
}

QString materialGlyph(const QString& name)
{
    static const QLatin1String suffixes[] = {QLatin1String("_outlined"), QLatin1String("_rounded"), QLatin1String("_sharp")};
    for (const QLatin1String& suffix : suffixes) {
        // The length check keeps a name that is nothing but a suffix from becoming empty. At most
        // one suffix is taken off.
        if (name.size() > suffix.size() && name.endsWith(suffix))
            return name.chopped(suffix.size());
    }
    return name;
}

namespace {

QStringList iconFontRoots()
{
    // In order of preference: the assets path last given to the font loader, then the folder
    // beside the program. The first is empty until a load has been started.
    return {bundledAssetsPath(), QCoreApplication::applicationDirPath() + "/data/assets"};
}

}  // namespace

QString materialIconsFontFile()
{
    for (const QString& root : iconFontRoots()) {
        // An empty root is skipped, since the path would otherwise start at the root of the file
        // system.
        if (!root.isEmpty() && QFile::exists(root + kFontFile))
            return root + kFontFile;
    }
    return {};
}

bool materialIconsAvailable()
{
    // Must come first: while the loading thread is still registering fonts, the family could seem
    // to be absent and the single try below would be spent for nothing.
    waitForBundledFonts();
    static bool available = false;
    static bool triedAssets = false;
    // Only success is remembered. After a failure the registered families are asked again at the
    // next call, so a font added later is noticed, but the files are not tried twice.
    if (available)
        return true;
    available = familyRegistered();
    if (!available && !triedAssets) {
        triedAssets = true;
        for (const QString& root : iconFontRoots()) {
            if (!root.isEmpty() && QFile::exists(root + kFontFile) && QFontDatabase::addApplicationFont(root + kFontFile) >= 0)
                break;
        }
        // Asked again rather than inferred from the load, because a file can load and still not
        // provide this family.
        available = familyRegistered();
    }
    return available;
}

QIcon materialIcon(const QString& name, const QColor& color, int size)
{
    // The QIcon takes ownership of the engine. The role passed here has no effect, as the fixed
    // colour comes first.
    return QIcon(new MaterialIconEngine(name, color, ColorRole::OnSurface, size));
}

QIcon materialIcon(const QString& name, ColorRole role, int size)
{
    return QIcon(new MaterialIconEngine(name, std::nullopt, role, size));
}

QPixmap materialPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    // Rounds to whole device pixels: size 24 at a ratio of 1.25 gives 30, and 17 at 1.5 gives
    // 25.5, hence 26. Unlike an icon with a role, the finished pixmap does not follow a later
    // change of theme.
    const int device = qRound(size * devicePixelRatio);
    QPixmap pixmap(device, device);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        paintGlyph(&painter, QRect(0, 0, device, device), name, color);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace zorvane
