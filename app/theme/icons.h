#pragma once
// Icons painted from the Material icon font: a glyph is named by its ligature
// ("check_circle", "cloud_off", "more_vert"), and painted at any size and pixel ratio.

#include "theme/theme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zorvane {

// The family of the icon font.
QString materialIconFamily();
// Whether the icon font is registered; tries the bundled assets once when it is not.
bool materialIconsAvailable();
// The bundled file of the icon font, or empty when there is none.
QString materialIconsFontFile();

// The ligature painted for an icon name. The font holds one style only: the style suffixes
// "_outlined", "_rounded" and "_sharp" ("dashboard_outlined", "apps_rounded") name that
// style's glyph; names of the font itself ("person_outline") stay as they are.
QString materialGlyph(const QString& name);

// An icon in a fixed colour; size is the size it is asked for by default.
QIcon materialIcon(const QString& name, const QColor& color, int size = 24);
// An icon whose colour is the role's in the theme in force when it is painted, so it
// follows a switch between light and dark.
QIcon materialIcon(const QString& name, ColorRole role, int size = 24);

// One glyph painted into a pixmap of size × size logical pixels.
QPixmap materialPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);

}  // namespace zorvane
