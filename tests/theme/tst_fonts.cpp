// The shipped fonts: every family of the assets directory is listed and drawn with, whether
// the font database was built before they were loaded or not (the second run of this program,
// with ZORVANE_FONT_DATABASE_FIRST set).
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace zorvane;

class FontsTest : public QObject {
    Q_OBJECT

    static QString assets() { return qEnvironmentVariable("ZORVANE_BIN") + QStringLiteral("/data/assets"); }

    static int fontFiles()
    {
        int files = 0;
        QDirIterator it(assets() + QStringLiteral("/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
        }
        return files;
    }

    static void expectShippedFamilies()
    {
        const QStringList families = QFontDatabase::families();
        for (const char* family : {"Inter", "Plus Jakarta Sans", "Material Icons"})
            QVERIFY2(families.contains(QString::fromLatin1(family)), family);
        QFont heading(QStringLiteral("Plus Jakarta Sans"));
        heading.setPixelSize(24);
        heading.setWeight(QFont::ExtraBold);
        const QFontInfo info(heading);
        QCOMPARE(info.family(), QStringLiteral("Plus Jakarta Sans"));
        QCOMPARE(info.weight(), int(QFont::ExtraBold));
        QCOMPARE(info.pixelSize(), 24);
    }

    // Set for the second run of this program: the database is built before the fonts load.
    static bool databaseFirst() { return qEnvironmentVariableIsSet("ZORVANE_FONT_DATABASE_FIRST"); }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("ZORVANE_BIN"))
            QSKIP("The build's data directory is not known (ZORVANE_BIN).");
        QVERIFY(fontFiles() > 0);
        if (databaseFirst())
            QVERIFY(!QFontDatabase::families().isEmpty());
    }

    // As the program starts: on a thread of its own, while the rest is built. Whatever needs
    // the icon font waits for the loading.
    void loadsEveryShippedFamilyOnAThread()
    {
        startLoadingBundledFonts(assets());
        QCOMPARE(bundledAssetsPath(), assets());
        QVERIFY(materialIconsAvailable());
        QCOMPARE(waitForBundledFonts(), fontFiles());
        expectShippedFamilies();
#if __has_include(<fontconfig/fontconfig.h>)
        // Loaded before anything asked for a font, they come through fontconfig's cache
        // without one registration per file; loaded later, through one registration per file.
        QCOMPARE(!QFontDatabase::applicationFontFamilies(0).isEmpty(), databaseFirst());
#endif
    }

    void loadsAgainInPlace()
    {
        QCOMPARE(loadBundledFonts(assets()), fontFiles());
        QCOMPARE(waitForBundledFonts(), fontFiles());
        expectShippedFamilies();
    }

    // A directory with no fonts loads nothing.
    void anEmptyDirectory()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QCOMPARE(loadBundledFonts(empty.path()), 0);
        QCOMPARE(bundledAssetsPath(), empty.path());
    }
};

QTEST_MAIN(FontsTest)
#include "tst_fonts.moc"
