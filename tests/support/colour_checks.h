#pragma once
// Colour measures for tests of what is drawn: the contrast of two colours and the colour of a
// glyph.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace zorvane::testing {

// The contrast ratio of two opaque colours as the accessibility guidelines define it: 1 for
// the same colour, 21 for black on white.
inline double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a glyph's most opaque pixel: its own colour, free of the smoothing at its
// edges (opaque).
inline QColor strongestPixel(const QImage& image)
{
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    best.setAlpha(255);
    return best;
}

}  // namespace zorvane::testing
