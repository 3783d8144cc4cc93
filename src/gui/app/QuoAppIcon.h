// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QIcon>

// The application icon (a rounded blue square with a ticked list) and a magnifier for the
// search field. The application icon comes from the icon theme under the desktop id
// (org.quo_editor.Quo) where it is installed; the same mark is drawn in code as the fallback,
// so the program needs no image files.
class QuoAppIcon {
public:
    static QIcon applicationIcon();
    static QIcon builtInApplicationIcon();
    static QIcon searchIcon(const QColor &color);
};
