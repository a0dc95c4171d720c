#include "theme/fonts.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace zorvane {

namespace {
QString& assetsPathStore()
{
    static QString path;
    return path;
}
}  // namespace

int loadBundledFonts(const QString& assetsPath)
{
    assetsPathStore() = assetsPath;
    int loaded = 0;
    QDirIterator it(assetsPath + "/fonts", {"*.ttf", "*.otf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFontDatabase::addApplicationFont(it.next()) >= 0)
            ++loaded;
    }
    return loaded;
}

QString bundledAssetsPath()
{
    return assetsPathStore();
}

}  // namespace zorvane
