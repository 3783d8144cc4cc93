// SPDX-License-Identifier: MIT
#pragma once
// The settings a core object reads and writes, as an interface: the document, the filter
// presets, the status bar text and the commands get the store they use passed in. The
// programs pass the process-wide store (QuoUserDefaults::standard(), chosen at start-up
// only); tests may pass an in-memory one.
//
// Reading never fails: a key that holds nothing (or nothing of its type) reads as its
// registered default, else off / 0 / empty text / invalid QVariant. Writes take effect at once
// and emit valueChanged(key); sync() makes them durable where the store has a disk.

#include "core/model/QuoColor.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <optional>

// The user font of the task table (face name and point size); kept under its own keys
// ("userFontFamily", "userFontPointSize"), outside the defaults table and untouched by reset.
struct QuoUserFont {
    QString family;
    double pointSize = 0;
    friend bool operator==(const QuoUserFont &, const QuoUserFont &) = default;
};

class QuoSettings : public QObject {
    Q_OBJECT
public:
    explicit QuoSettings(QObject *parent = nullptr);
    ~QuoSettings() override;

    // Tells this store from every other one, also from one created later at the same address.
    quint64 identity() const { return m_identity; }
    // Moves on at every change of what the store reads (each valueChanged, and a store loaded
    // or merged with the disk), so a reader may keep what it derived from the values until it
    // moves.
    quint64 revision() const { return m_revision.load(std::memory_order_acquire); }

    virtual QVariant objectForKey(const QString &key) const = 0;
    virtual bool boolForKey(const QString &key) const = 0;
    virtual qint64 integerForKey(const QString &key) const = 0;
    virtual QString stringForKey(const QString &key) const = 0;
    // Nothing when no colour is held or registered for the key.
    virtual std::optional<QuoColor> colorForKey(const QString &key) const = 0;

    virtual void setBool(bool value, const QString &key) = 0;
    virtual void setInteger(qint64 value, const QString &key) = 0;
    // Stores bool, integer and text values (others by their text form); an invalid QVariant
    // removes the stored value.
    virtual void setObject(const QVariant &value, const QString &key) = 0;
    virtual void setColor(const QuoColor &color, const QString &key) = 0;
    virtual void removeObjectForKey(const QString &key) = 0;

    // Nothing when no font (no face name) is stored.
    virtual std::optional<QuoUserFont> userFont() const = 0;
    virtual void setUserFont(const QuoUserFont &font) = 0;

    // Makes the changes so far durable. On failure returns false, sets *error to a message a
    // person can act on, and keeps the changes pending for the next attempt.
    virtual bool sync(QString *error = nullptr) = 0;
    // Passes a message about the settings (a failed save, a damaged value) to the person.
    virtual void reportProblem(const QString &message) const = 0;

protected:
    // For a change of the values that emits no valueChanged.
    void noteValuesChanged() { m_revision.fetch_add(1, std::memory_order_acq_rel); }

signals:
    // Emitted after the stored value of `key` changed (set, removed or reset).
    void valueChanged(const QString &key);

private:
    quint64 m_identity = 0;
    std::atomic<quint64> m_revision{0};
};
