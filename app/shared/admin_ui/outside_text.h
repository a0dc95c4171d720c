#pragma once
// The kit's way of showing outside text lives with the theme, so that the style's own tips use
// it too.
#include "theme/outside_text.h"
