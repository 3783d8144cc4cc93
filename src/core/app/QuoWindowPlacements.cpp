// SPDX-License-Identifier: MIT
#include "core/app/QuoWindowPlacements.h"

#include "core/app/QuoStartup.h"
#include "core/settings/QuoSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Stored as {"order": [paths, oldest first], "placements": {path: base64}}, so
// the oldest entry is the one dropped.
QJsonObject stored(const QuoSettings &settings)
{
    const QString text = settings.stringForKey(QuoWindowPlacements::settingsKey());
    // Missing, empty or unparsable text gives a null document, whose object() is empty, so both
    // callers then see a store without placements instead of an error.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

QString QuoWindowPlacements::settingsKey()
{
    return QStringLiteral("windowPlacements");
}

QByteArray QuoWindowPlacements::placementForPath(const QuoSettings &settings, const QString &path)
{
    const QString key = QuoStartup::normalizedPath(path);
    if (key.isEmpty())
        return {};
    // A missing member or one of another type turns into an empty object or empty string at each
    // step, so an unknown path ends as an empty QByteArray.
    const QJsonValue value = stored(settings).value(QStringLiteral("placements")).toObject().value(key);
    return QByteArray::fromBase64(value.toString().toLatin1());
}

void QuoWindowPlacements::setPlacementForPath(QuoSettings &settings, const QString &path,
                                              const QByteArray &placement)
{
    const QString key = QuoStartup::normalizedPath(path);
    if (key.isEmpty() || placement.isEmpty())
        return;
    // The whole object is read, changed and written back, so members other than the two replaced
    // below survive.
    QJsonObject all = stored(settings);
    QJsonObject placements = all.value(QStringLiteral("placements")).toObject();
    QJsonArray order;
    for (const QJsonValue &entry : all.value(QStringLiteral("order")).toArray()) {
        // Leaving out the key's old position makes the append below its only one: with order [a,
        // b, c], storing b gives [a, c, b]. Paths without a placement are dropped too, so they
        // don't use up the limit.
        if (entry.toString() != key && placements.contains(entry.toString()))
            order.append(entry);
    }
    order.append(key);
    placements.insert(key, QString::fromLatin1(placement.toBase64()));
    // A 51st file pushes out one entry; a longer stored list is cut down to 50 in the same call.
    while (order.size() > maximumCount) {
        placements.remove(order.first().toString());
        order.removeFirst();
    }
    // Entries no order names (an older or damaged store) go too.
    QJsonObject kept;
    for (const QJsonValue &entry : order)
        kept.insert(entry.toString(), placements.value(entry.toString()));
    all.insert(QStringLiteral("order"), order);
    all.insert(QStringLiteral("placements"), kept);
    settings.setObject(
        QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)), settingsKey());
}
