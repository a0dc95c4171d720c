#include "theme/fonts.h"

#include <QDirIterator>
#include <QFontDatabase>

namespace zorvane {

int loadBundledFonts(const QString& assetsPath)
{
    int loaded = 0;
    QDirIterator it(assetsPath + "/fonts", {"*.ttf", "*.otf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFontDatabase::addApplicationFont(it.next()) >= 0)
            ++loaded;
    }
    return loaded;
}

}  // namespace zorvane
