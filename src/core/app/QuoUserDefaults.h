// SPDX-License-Identifier: MIT
#pragma once
// The application-wide settings store: one shared instance per process, reached through
// standard() by the programs' start-up code and the preferences window only; every other
// object gets it passed in as the QuoSettings it uses.
//
// A key is looked up in three layers, in this order:
//  1. launch arguments ("-key value" pairs given to setLaunchArguments), for this run only;
//  2. stored values, kept in an INI file ($XDG_CONFIG_HOME/quo/quo.conf, ~/.config when the
//     variable is unset) and shared by the editor and quo-cli;
//  3. registered defaults (QuoDefaultsTable), registered anew at every start, never stored.
// A key in none of the layers reads as off / 0 / empty text / invalid QVariant.
//
// Stored values are kept as text: booleans "true"/"false", integers in decimal, colours in
// QuoColor's text form, filter predicates in their canonical text form. Keys of the defaults
// table are typed: a stored (or launch) value that does not decode as the key's type (a damaged
// file, a colour or predicate that does not parse) reads as the registered default and is
// reported once on standard error; reading never fails or throws.
//
// Writes change the in-memory store at once and emit valueChanged(key). They reach the disk at
// sync(), which also runs shortly after a change when an event loop runs, when the application
// quits and when the store is destroyed. The file is replaced atomically (QSaveFile, every write
// checked); keys changed by another process since the file was read are kept unless this
// process changed them too. A damaged settings file (not UTF-8, NUL bytes, lines that are no
// INI lines, or empty) is copied to "quo.conf.damaged-<timestamp>" (unless a copy of the same bytes
// is there already), reported once on standard
// error, and whatever lines can still be read are kept.
//
// Main thread only.

#include "core/model/QuoColor.h"
#include "core/settings/QuoSettings.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QTimer;

class QuoUserDefaults : public QuoSettings {
    Q_OBJECT
public:
    static QuoUserDefaults &standard();

    // Points the shared store at the settings file below `configHome` (used instead of
    // $XDG_CONFIG_HOME), forgets launch arguments, pending writes and earlier reports, reads
    // the file and registers the defaults. For tests.
    static void resetForTesting(const QString &configHome);

    // "-key value" pairs; any other argument is skipped. Replaces earlier launch arguments.
    void setLaunchArguments(const QStringList &args);
    // Registers the defaults table as the lowest layer. Done on construction too.
    void registerDefaults();

    QVariant objectForKey(const QString &key) const override;
    bool boolForKey(const QString &key) const override;
    qint64 integerForKey(const QString &key) const override;
    QString stringForKey(const QString &key) const override;
    // Nothing when no layer holds a colour for the key.
    std::optional<QuoColor> colorForKey(const QString &key) const override;

    void setBool(bool value, const QString &key) override;
    void setInteger(qint64 value, const QString &key) override;
    // Stores bool, integer and text values (others by their text form); an invalid QVariant
    // removes the stored value.
    void setObject(const QVariant &value, const QString &key) override;
    void setColor(const QuoColor &color, const QString &key) override;
    void removeObjectForKey(const QString &key) override;

    // Removes the stored values of every key of the defaults table except "filterPredicate1"
    // to "filterPredicate9" and "activeFilterPredicate", so they read as their defaults again.
    // The user font is untouched.
    void resetUserDefaults();

    std::optional<QuoUserFont> userFont() const override;
    void setUserFont(const QuoUserFont &font) override;

    // True when `key` holds a stored value (launch arguments and defaults do not count).
    bool hasStoredValue(const QString &key) const;

    // Writes pending changes to the settings file. On failure returns false, sets *error to a
    // message a person can act on, and keeps the changes pending for the next attempt.
    bool sync(QString *error = nullptr) override;

    // Forgets the changes not yet written: for a program that reported a failed sync() and
    // ends, so that the exit does not try (and report) the same save again.
    void discardPendingChanges();

    QString settingsFilePath() const { return m_path; }

    // Where reports about damaged settings and failed saves go (standard error by default).
    void setWarningSink(std::function<void(const QString &)> sink);
    // Sends a message to that sink.
    void reportProblem(const QString &message) const override { warn(message); }

    ~QuoUserDefaults() override;

private:
    explicit QuoUserDefaults(const QString &configHome);

    enum class FileRead {
        Missing,
        Read,
        NotASettingsFile,   // a folder, pipe, device or socket, or a file over 16 MB
        Unreadable          // a regular file that could not be read (permissions, I/O)
    };
    // Reads the settings file: only a regular file of at most 16 MB is read (a named pipe
    // or /dev/zero in its place would hang or fill memory). Else *why says why.
    static FileRead readSettingsFile(const QString &path, QByteArray *bytes, QString *why);

    void load();
    void parseFile(const QByteArray &bytes, QMap<QString, QString> *values, bool *damaged) const;
    void handleDamagedFile(const QByteArray &bytes);
    QByteArray serialize(const QMap<QString, QString> &values) const;
    void storeText(const QString &key, const std::optional<QString> &text);
    void scheduleSync();
    // The raw text of the first layer that holds the key and whose text decodes for its type.
    std::optional<QString> lookupText(const QString &key) const;
    QVariant decodeDefault(const QString &key) const;
    void warn(const QString &message) const;

    QString m_path;
    QMap<QString, QString> m_launch;
    QMap<QString, QString> m_stored;
    QMap<QString, std::optional<QString>> m_pending;   // nothing = removed
    QVariantMap m_defaults;
    mutable QSet<QString> m_reported;
    bool m_damageReported = false;
    bool m_unusableReported = false;   // a file that cannot be read at all was reported
    std::optional<size_t> m_damageFingerprint;   // of the damaged file last copied
    QTimer *m_syncTimer = nullptr;
    bool m_quitHooked = false;
    std::function<void(const QString &)> m_sink;
};
