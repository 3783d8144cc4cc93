#pragma once

#include <QColor>
#include <QIcon>

// Icons drawn in code, so the program needs no image files: the application
// icon (a rounded blue square with a check mark) and a magnifier for the
// search field.
class QuoAppIcon {
public:
    static QIcon applicationIcon();
    static QIcon searchIcon(const QColor &color);
};
