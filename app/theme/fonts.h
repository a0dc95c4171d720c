#pragma once
#include <QString>

namespace zorvane {

// Registers every font shipped under <assets>/fonts with the application.
// Answers how many font files were loaded.
int loadBundledFonts(const QString& assetsPath);

// The assets path last given to loadBundledFonts ("" before).
QString bundledAssetsPath();

}  // namespace zorvane
