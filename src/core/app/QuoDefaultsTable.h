// SPDX-License-Identifier: MIT
#pragma once
// The defaults table: every settings key the system registers, its value type, its default
// and whether resetting the preferences returns it to that default. Built once per run.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class QuoSettingType { Boolean, Integer, Text, Filter, Color };

struct QuoDefaultEntry {
    QString key;
    QuoSettingType type;
    // bool for Boolean, qint64 for Integer, QString for Text, for Filter (canonical text of the
    // predicate) and for Color (QuoColor text form).
    QVariant value;
    bool resettable;
};

class QuoDefaultsTable {
public:
    // The 48 entries in table order.
    static const QList<QuoDefaultEntry> &entries();
    // The entry of `key`, or nullptr for a key outside the table.
    static const QuoDefaultEntry *entry(const QString &key);
    // The keys that resetting the preferences returns to their defaults.
    static const QStringList &resetKeys();
    // The default status bar format.
    static QString defaultStatusBarFormat();
};
