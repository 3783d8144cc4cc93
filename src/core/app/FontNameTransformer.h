// SPDX-License-Identifier: MIT
#pragma once
// The one-way text form the preferences window shows for the task font: the
// font's display name, a space and its point size in the shortest decimal form
// ("DejaVu Sans 12", "DejaVu Sans 12.5"), as printf's "%@ %g" would write it.

#include "core/app/QuoUserDefaults.h"

#include <QString>
#include <optional>

class FontNameTransformer {
public:
    // No font, or a font without a name or with no positive size, gives "".
    static QString transformedValue(const std::optional<QuoUserFont> &font);
    static QString transformedValue(const QString &displayName, double pointSize);
    // The transformation cannot be undone: a name and size do not make a font again.
    static constexpr bool allowsReverseTransformation() { return false; }
};
