// SPDX-License-Identifier: MIT
#include "core/model/QuoColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives 0 to 15, or -1 for anything but an ASCII hex digit; fromText() tells bad text by that
// negative value.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString QuoColor::toText() const
{
    auto hex2 = [](std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')); };
    QString text = QLatin1Char('#') + hex2(red) + hex2(green) + hex2(blue);
    if (alpha != 255)
        text += hex2(alpha);
    return text;
}

std::optional<QuoColor> QuoColor::fromText(const QString &text)
{
    const QString t = text.trimmed();
    if ((t.size() != 7 && t.size() != 9) || t.front() != QLatin1Char('#'))
        return std::nullopt;
    // The preset alpha of 255 stays when the text has only six digits, which makes "#rrggbb"
    // opaque.
    std::uint8_t parts[4] = {0, 0, 0, 255};
    // Seven characters give three pairs and nine give four; pair i starts at index 1 + 2 * i,
    // after the '#'.
    for (int i = 0; i < (t.size() - 1) / 2; ++i) {
        const int hi = hexValue(t[1 + 2 * i]);
        const int lo = hexValue(t[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        parts[i] = std::uint8_t(hi * 16 + lo);
    }
    return QuoColor{parts[0], parts[1], parts[2], parts[3]};
}

namespace {

// Undoes the sRGB transfer curve, which is linear near black and a power curve above: 128 gives
// about 0.216, not 0.5.
double linearChannel(std::uint8_t value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, double t)
{
    // The difference is taken as int, so it may be negative: 200 towards 0 with t = 0.25 gives
    // 150. A t from 0 to 1 keeps the result within a byte.
    return std::uint8_t(std::lround(from + (to - from) * t));
}

} // namespace

double QuoColor::relativeLuminance() const
{
    return 0.2126 * linearChannel(red) + 0.7152 * linearChannel(green)
        + 0.0722 * linearChannel(blue);
}

double QuoColor::contrastRatio(const QuoColor &a, const QuoColor &b)
{
    const double la = a.relativeLuminance();
    const double lb = b.relativeLuminance();
    // The 0.05 also keeps the divisor above zero: white against black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QuoColor QuoColor::readableOn(const QuoColor &background, double minimumRatio) const
{
    if (contrastRatio(*this, background) >= minimumRatio)
        return *this;
    const std::uint8_t target = background.isDark() ? 255 : 0;
    auto mixed = [&](double t) {
        return QuoColor{mixChannel(red, target, t), mixChannel(green, target, t),
                        mixChannel(blue, target, t), alpha};
    };
    // The ratio grows steadily with the share of black or white: find the
    // smallest share that reaches it.
    double low = 0, high = 1;
    // `high` moves only to shares that reach the ratio and otherwise stays 1, plain black or
    // white. Sixteen halvings narrow the share to 1/65536, finer than an 8-bit step.
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (contrastRatio(mixed(mid), background) >= minimumRatio ? high : low) = mid;
    }
    return mixed(high);
}
