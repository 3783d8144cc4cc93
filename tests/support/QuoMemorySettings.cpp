// SPDX-License-Identifier: MIT
#include "QuoMemorySettings.h"

#include "core/app/QuoDefaultsTable.h"

// Keeps written values in a map laid over the registered defaults. The bool, integer, string and
// color getters read through objectForKey, and the setters all end in store, which logs the key
// and emits valueChanged. sync saves nothing: it counts its calls and fails as often as it was
// told to.
QuoMemorySettings::QuoMemorySettings(QObject *parent) : QuoSettings(parent) {}

QVariant QuoMemorySettings::objectForKey(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return *it;
    const QuoDefaultEntry *entry = QuoDefaultsTable::entry(key);
    // A key that is in neither place gives an invalid QVariant, which the typed getters turn into
    // false, 0, an empty string or no color.
    return entry ? entry->value : QVariant();
}

bool QuoMemorySettings::boolForKey(const QString &key) const
{
    return objectForKey(key).toBool();
}

qint64 QuoMemorySettings::integerForKey(const QString &key) const
{
    return objectForKey(key).toLongLong();
}

QString QuoMemorySettings::stringForKey(const QString &key) const
{
    return objectForKey(key).toString();
}

std::optional<QuoColor> QuoMemorySettings::colorForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (!value.isValid())
        return std::nullopt;
    return QuoColor::fromText(value.toString());
}

void QuoMemorySettings::setBool(bool value, const QString &key)
{
    store(key, value);
}

void QuoMemorySettings::setInteger(qint64 value, const QString &key)
{
    store(key, value);
}

void QuoMemorySettings::setObject(const QVariant &value, const QString &key)
{
    store(key, value);
}

void QuoMemorySettings::setColor(const QuoColor &color, const QString &key)
{
    store(key, color.toText());
}

void QuoMemorySettings::removeObjectForKey(const QString &key)
{
    store(key, QVariant());
}

std::optional<QuoUserFont> QuoMemorySettings::userFont() const
{
    // Reads the map directly, so a registered default never counts as a font the user chose. A
    // family without a stored size gives size 0.
    const QString family = m_values.value(QStringLiteral("userFontFamily")).toString();
    if (family.isEmpty())
        return std::nullopt;
    return QuoUserFont{family, m_values.value(QStringLiteral("userFontPointSize")).toDouble()};
}

void QuoMemorySettings::setUserFont(const QuoUserFont &font)
{
    // These are two writes with two signals: a slot called by the first sees the new family with
    // the old size.
    store(QStringLiteral("userFontFamily"), font.family);
    store(QStringLiteral("userFontPointSize"), font.pointSize);
}

void QuoMemorySettings::store(const QString &key, const QVariant &value)
{
    // An invalid value removes the key, so its default shows again. The map changes before the
    // signal, so a slot that reads the key gets the new state; the signal also comes when the
    // value is the same as before.
    if (value.isValid())
        m_values.insert(key, value);
    else
        m_values.remove(key);
    m_written.append(key);
    emit valueChanged(key);
}

bool QuoMemorySettings::sync(QString *error)
{
    ++m_syncs;
    if (m_failingSyncs > 0) {
        // After failNextSyncs(2) two calls return false and the third succeeds; the failed ones
        // are counted too.
        --m_failingSyncs;
        if (error)
            *error = QStringLiteral("the settings could not be saved (a test failure)");
        return false;
    }
    return true;
}

void QuoMemorySettings::reportProblem(const QString &message) const
{
    m_problems.append(message);
}
