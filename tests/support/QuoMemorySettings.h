// SPDX-License-Identifier: MIT
#pragma once
// Settings held in memory only, for tests that hand a core object its own store: the
// registered defaults of QuoDefaultsTable below whatever the test sets, no file, no other
// process. sync() succeeds unless failNextSyncs() says otherwise; reported problems are kept.

#include "core/settings/QuoSettings.h"

#include <QMap>
#include <QStringList>

class QuoMemorySettings : public QuoSettings {
    Q_OBJECT
public:
    explicit QuoMemorySettings(QObject *parent = nullptr);

    QVariant objectForKey(const QString &key) const override;
    bool boolForKey(const QString &key) const override;
    qint64 integerForKey(const QString &key) const override;
    QString stringForKey(const QString &key) const override;
    std::optional<QuoColor> colorForKey(const QString &key) const override;

    void setBool(bool value, const QString &key) override;
    void setInteger(qint64 value, const QString &key) override;
    void setObject(const QVariant &value, const QString &key) override;
    void setColor(const QuoColor &color, const QString &key) override;
    void removeObjectForKey(const QString &key) override;
    std::optional<QuoUserFont> userFont() const override;
    void setUserFont(const QuoUserFont &font) override;

    bool sync(QString *error = nullptr) override;
    void reportProblem(const QString &message) const override;

    // The next `count` calls of sync() fail with a message.
    void failNextSyncs(int count) { m_failingSyncs = count; }
    int syncCount() const { return m_syncs; }
    // The keys set or removed since the store was made, in order, one entry per write.
    const QStringList &writtenKeys() const { return m_written; }
    const QStringList &problems() const { return m_problems; }

private:
    void store(const QString &key, const QVariant &value);

    QMap<QString, QVariant> m_values;
    QStringList m_written;
    mutable QStringList m_problems;
    int m_failingSyncs = 0;
    int m_syncs = 0;
};
