#pragma once
// Widget tests draw with the shipped fonts (when the build's data directory is known) and the
// application's theme, as the program does.

#include "theme/fonts.h"
#include "theme/theme.h"

#include <QString>

namespace zorvane::testing {

inline void installTestTheme()
{
    const QString bin = qEnvironmentVariable("ZORVANE_BIN");
    if (!bin.isEmpty())
        loadBundledFonts(bin + "/data/assets");
    AdminTheme::instance().install();
}

}  // namespace zorvane::testing
