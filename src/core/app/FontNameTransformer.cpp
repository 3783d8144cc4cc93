// SPDX-License-Identifier: MIT
#include "core/app/FontNameTransformer.h"

#include <cmath>

QString FontNameTransformer::transformedValue(const std::optional<QuoUserFont> &font)
{
    if (!font)
        return QString();
    return transformedValue(font->family, font->pointSize);
}

QString FontNameTransformer::transformedValue(const QString &displayName, double pointSize)
{
    if (displayName.isEmpty() || !std::isfinite(pointSize) || pointSize <= 0)
        return QString();
    // QString::asprintf formats numbers without the locale, so the size always
    // reads with a full stop, as %g does in the C locale.
    return displayName + QLatin1Char(' ') + QString::asprintf("%g", pointSize);
}
