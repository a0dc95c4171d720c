#pragma once
#include <QString>

namespace zorvane {

// Registers every font shipped under <assets>/fonts with the application.
// Answers how many font files were loaded.
int loadBundledFonts(const QString& assetsPath);

// The same on a thread of its own, so that the program can go on building while the fonts
// load. Nothing may draw or measure text until waitForBundledFonts() has returned; whatever
// needs a font first waits for it (materialIconsAvailable does).
void startLoadingBundledFonts(const QString& assetsPath);
// Waits for the loading started last and answers the count of the last load (0 before any).
int waitForBundledFonts();

// The assets path last given to loadBundledFonts ("" before).
QString bundledAssetsPath();

}  // namespace zorvane
