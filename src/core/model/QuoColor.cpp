#include "model/QuoColor.h"

namespace {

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
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (int i = 0; i < (t.size() - 1) / 2; ++i) {
        const int hi = hexValue(t[1 + 2 * i]);
        const int lo = hexValue(t[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        parts[i] = std::uint8_t(hi * 16 + lo);
    }
    return QuoColor{parts[0], parts[1], parts[2], parts[3]};
}
