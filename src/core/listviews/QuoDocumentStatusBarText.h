// SPDX-License-Identifier: MIT
#pragma once
// Fills a status bar format: every tag in braces, such as "{Shown Tasks}", compared without
// regard to case, is replaced by its value. Text outside tags and unknown tags stay as typed.
// A short-lived object made for one rebuild; it reads the settings it is given at each call.

#include "core/listviews/QuoSortType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QuoSettings;
class QuoTasklistMetadata;

// The values of one window that the tags stand for.
struct QuoStatusBarValues {
    const QuoTasklistMetadata *allTasks = nullptr;     // all tasks of the document
    const QuoTasklistMetadata *shownTasks = nullptr;   // the tasks the window shows
    quint64 filterPreset = 0;
    QuoSortType sortType = QuoSortType::File;
    qint64 selected = 0;
};

class QuoDocumentStatusBarText {
public:
    // The metadata objects the values point to and the settings (read for the yes/no tags)
    // must outlive the object; they are read at statusBarText().
    QuoDocumentStatusBarText(const QuoStatusBarValues &values, const QString &format, const QuoSettings &settings);

    // Each of the 26 tags with its value: a number, or a text for the sort name and yes/no.
    QList<std::pair<QString, QVariant>> documentMetadata() const;
    // The localized "Yes" or "No" for the setting.
    QString hideFutureTasks() const;
    QString hideHiddenTasks() const;
    QString statusBarText() const;

    static const QStringList &availableTags();
    static QString defaultFormat();
    // "File" .. "Alphabetical"; a value that names no type orders like "File" and is named so.
    static QString sortName(QuoSortType sortType);
    // How the Preferences list shows a tag of availableTags(): the tag and,
    // in a translation, its meaning (the tag itself in English).
    static QString tagDisplayName(const QString &tag);

    const QString &format() const { return m_format; }
    void setFormat(const QString &format) { m_format = format; }

private:
    QuoStatusBarValues m_values;
    const QuoSettings &m_settings;
    QString m_format;
};
