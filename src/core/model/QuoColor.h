// SPDX-License-Identifier: MIT
#pragma once
// A colour as the core sees it: 8-bit red, green, blue and alpha. The core
// holds no GUI types; the editor maps this onto QColor.
//
// Text form (the stored form of colour settings): "#rrggbb" for an opaque
// colour, "#rrggbbaa" otherwise, lower-case hex digits. fromText() also
// accepts upper-case digits and returns nothing for any other text.

#include <QString>
#include <cstdint>
#include <optional>

struct QuoColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    friend bool operator==(const QuoColor &, const QuoColor &) = default;

    QString toText() const;
    static std::optional<QuoColor> fromText(const QString &text);

    // The built-in colours: red (1,0,0), purple (0.5,0,0.5), dark grey (1/3)
    // and light grey (2/3), all opaque.
    static QuoColor redColor() { return {255, 0, 0, 255}; }
    static QuoColor purpleColor() { return {128, 0, 128, 255}; }
    static QuoColor darkGrayColor() { return {85, 85, 85, 255}; }
    static QuoColor lightGrayColor() { return {170, 170, 170, 255}; }

    // Relative luminance of the opaque colour (sRGB, 0 for black to 1 for
    // white), as readability guidelines define it; alpha is ignored.
    double relativeLuminance() const;
    // Contrast ratio of two colours, from 1 (equal luminance) to 21 (black on
    // white); symmetric.
    static double contrastRatio(const QuoColor &a, const QuoColor &b);
    // A background darker than mid-grey, on which dark text does not read.
    bool isDark() const { return relativeLuminance() < 0.18; }
    // This colour, mixed towards black on a light background or towards white
    // on a dark one just far enough to reach `minimumRatio` against
    // `background` (unchanged when it already does; black or white when even
    // they fall short).
    QuoColor readableOn(const QuoColor &background, double minimumRatio) const;
};
