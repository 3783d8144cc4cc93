// SPDX-License-Identifier: MIT
#include "core/app/QuoRecentFiles.h"

#include "core/app/QuoStartup.h"
#include "core/settings/QuoSettings.h"

#include <QJsonArray>
#include <QJsonDocument>

// Keeps a list of file paths, newest first, as JSON text under one settings key. The two functions
// that take a list return a changed copy and leave the settings alone; adding to or removing from
// the stored list reads it whole, passes it through them and writes it back.
QString QuoRecentFiles::settingsKey()
{
    return QStringLiteral("recentDocumentPaths");
}

QStringList QuoRecentFiles::withPathAdded(const QStringList &list, const QString &path)
{
    const QString normalized = QuoStartup::normalizedPath(path);
    if (normalized.isEmpty())
        return list;
    QStringList result = withPathRemoved(list, normalized);
    // An earlier mention of the path is gone by now, so it moves to the front instead of appearing
    // twice. With 10 entries in the list, a new path makes 11 and the last one is dropped.
    result.prepend(normalized);
    while (result.size() > maximumCount)
        result.removeLast();
    return result;
}

QStringList QuoRecentFiles::withPathRemoved(const QStringList &list, const QString &path)
{
    const QString normalized = QuoStartup::normalizedPath(path);
    QStringList result;
    for (const QString &entry : list) {
        if (!entry.isEmpty() && QuoStartup::normalizedPath(entry) != normalized)
            result << entry;
    }
    return result;
}

QStringList QuoRecentFiles::storedList(const QuoSettings &settings)
{
    // Kept as a JSON array of texts: the settings store holds text values, and
    // paths may contain any character.
    const QString text = settings.stringForKey(settingsKey());
    QStringList list;
    // Missing text, broken JSON and JSON that is not an array all give an empty array here, hence
    // an empty list.
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &entry : json.array()) {
        if (entry.isString() && !entry.toString().isEmpty())
            list << entry.toString();
    }
    return list;
}

namespace {
void store(QuoSettings &settings, const QStringList &list)
{
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    settings.setObject(QString::fromUtf8(json), QuoRecentFiles::settingsKey());
}
} // namespace

void QuoRecentFiles::addToStoredList(QuoSettings &settings, const QString &path)
{
    store(settings, withPathAdded(storedList(settings), path));
}

void QuoRecentFiles::removeFromStoredList(QuoSettings &settings, const QString &path)
{
    store(settings, withPathRemoved(storedList(settings), path));
}

void QuoRecentFiles::clearStoredList(QuoSettings &settings)
{
    settings.removeObjectForKey(settingsKey());
}
