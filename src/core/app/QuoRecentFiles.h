// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

class QuoSettings;

// The list of recently opened files, most recent first, kept in the settings
// store under the key "recentDocumentPaths" as a JSON array of texts. The key
// is outside the defaults table, so a reset of the settings keeps it.
class QuoRecentFiles {
public:
    static constexpr qsizetype maximumCount = 10;
    static QString settingsKey();

    // `list` with `path` moved (or added) to the front; at most maximumCount
    // entries. Paths are compared after normalising (absolute, cleaned).
    static QStringList withPathAdded(const QStringList &list, const QString &path);
    static QStringList withPathRemoved(const QStringList &list, const QString &path);

    // Read and write the list stored in `settings`.
    static QStringList storedList(const QuoSettings &settings);
    static void addToStoredList(QuoSettings &settings, const QString &path);
    static void removeFromStoredList(QuoSettings &settings, const QString &path);
    static void clearStoredList(QuoSettings &settings);
};
