// SPDX-License-Identifier: MIT
#pragma once
// Where the window of each file was last, so a file opens where the person
// left it. The placement is the GUI's own opaque form of a window's geometry
// (QWidget::saveGeometry()); the GUI also decides whether it still fits the
// screens. Kept in the settings store under "windowPlacements" as a JSON
// object from normalised path to base64 text, at most maximumCount files (the
// most recently stored win). Outside the defaults table, so a reset of the
// settings keeps it, as it keeps the recent files.

#include <QByteArray>
#include <QString>

class QuoSettings;

class QuoWindowPlacements {
public:
    static constexpr qsizetype maximumCount = 50;
    static QString settingsKey();

    // The placement of `path`'s window stored in `settings`, empty when none is stored.
    static QByteArray placementForPath(const QuoSettings &settings, const QString &path);
    // Stores `placement` for `path` (an empty path or placement stores nothing).
    static void setPlacementForPath(QuoSettings &settings, const QString &path, const QByteArray &placement);
};
