#include "theme/fonts.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QSet>
#include <QThread>

#include <memory>

#if __has_include(<fontconfig/fontconfig.h>)
#include <fontconfig/fontconfig.h>
#define ZORVANE_FONTCONFIG 1
#endif

namespace zorvane {

namespace {
QString& assetsPathStore()
{
    static QString path;
    return path;
}

// The loading thread and the count of the last load (main thread only).
struct Loading {
    std::unique_ptr<QThread> thread;
    int count = 0;
};

Loading& loading()
{
    static Loading state;
    return state;
}

#ifdef ZORVANE_FONTCONFIG
// Hands the directory to fontconfig, which Qt's font database reads on Linux. Fontconfig keeps
// what it learns of the files in its cache in the user's cache directory, so only the first
// start opens and measures them; registering each file with Qt does that at every start. Qt
// lists the directory's fonts with the system's when it first builds its font database, which
// must not have happened yet: answers whether Qt lists every family of the directory.
bool addThroughFontconfig(const QString& dir)
{
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(QFile::encodeName(dir).constData())))
        return false;
    QSet<QString> families;
    if (FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                families.insert(QString::fromUtf8(reinterpret_cast<const char*>(family)));
        }
    }
    if (families.isEmpty())
        return false;
    const QStringList listed = QFontDatabase::families();
    for (const QString& family : families) {
        if (!listed.contains(family))
            return false;
    }
    return true;
}
#endif

// Registers the fonts under <assets>/fonts; answers how many files were loaded.
int loadFonts(const QString& assetsPath)
{
    const QString dir = assetsPath + "/fonts";
    QStringList files;
    // Suffixes compared by hand: name filters are compiled into regular expressions first.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) ||
            file.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive))
            files << file;
    }
    if (files.isEmpty())
        return 0;
#ifdef ZORVANE_FONTCONFIG
    if (addThroughFontconfig(dir))
        return int(files.size());
#endif
    int loaded = 0;
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(file) >= 0)
            ++loaded;
    }
    return loaded;
}
}  // namespace

int loadBundledFonts(const QString& assetsPath)
{
    waitForBundledFonts();
    assetsPathStore() = assetsPath;
    loading().count = loadFonts(assetsPath);
    return loading().count;
}

void startLoadingBundledFonts(const QString& assetsPath)
{
    waitForBundledFonts();
    assetsPathStore() = assetsPath;
    Loading& state = loading();
    state.thread.reset(QThread::create([assetsPath, count = &state.count] { *count = loadFonts(assetsPath); }));
    state.thread->start();
}

int waitForBundledFonts()
{
    Loading& state = loading();
    if (state.thread) {
        state.thread->wait();
        state.thread.reset();
    }
    return state.count;
}

QString bundledAssetsPath()
{
    return assetsPathStore();
}

}  // namespace zorvane
