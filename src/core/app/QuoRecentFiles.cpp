// SPDX-License-Identifier: MIT
#include "core/app/QuoRecentFiles.h"

#include "core/app/QuoStartup.h"
#include "core/app/QuoUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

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

QStringList QuoRecentFiles::storedList()
{
    // Kept as a JSON array of texts: the settings store holds text values, and
    // paths may contain any character.
    const QString text = QuoUserDefaults::standard().stringForKey(settingsKey());
    QStringList list;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue &entry : json.array()) {
        if (entry.isString() && !entry.toString().isEmpty())
            list << entry.toString();
    }
    return list;
}

namespace {
void store(const QStringList &list)
{
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
    QuoUserDefaults::standard().setObject(QString::fromUtf8(json), QuoRecentFiles::settingsKey());
}
} // namespace

void QuoRecentFiles::addToStoredList(const QString &path)
{
    store(withPathAdded(storedList(), path));
}

void QuoRecentFiles::removeFromStoredList(const QString &path)
{
    store(withPathRemoved(storedList(), path));
}

void QuoRecentFiles::clearStoredList()
{
    QuoUserDefaults::standard().removeObjectForKey(settingsKey());
}
