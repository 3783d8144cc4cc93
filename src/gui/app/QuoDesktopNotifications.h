// SPDX-License-Identifier: MIT
#pragma once
// Sends desktop notifications through org.freedesktop.Notifications on a D-Bus connection
// (the session bus by default) and passes on the service's ActionInvoked and
// NotificationClosed signals. Every call is asynchronous, so a slow or hanging service never
// holds up the editor. Without a bus, or without a notification service on it, nothing is
// shown and nothing fails: the callback gets 0.

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QuoDesktopNotifications : public QObject {
    Q_OBJECT
public:
    static QString serviceName() { return QStringLiteral("org.freedesktop.Notifications"); }
    static QString objectPath() { return QStringLiteral("/org/freedesktop/Notifications"); }

    explicit QuoDesktopNotifications(QObject *parent = nullptr);
    explicit QuoDesktopNotifications(const QDBusConnection &bus, QObject *parent = nullptr);

    struct Notification {
        QString summary;
        // Plain text; bodyFor() gives the form the service reads (escaped for markup).
        std::function<QString(bool markup)> bodyFor;
        // Pairs of action key and label; "default" is the click on the notification itself.
        QStringList actions;
        quint32 replacesId = 0;
    };
    // `done` gets the service's id for the notification, or 0 when none was shown.
    void notify(const Notification &notification, std::function<void(quint32)> done = {});

signals:
    void actionInvoked(quint32 id, const QString &actionKey);
    void notificationClosed(quint32 id);

private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void send(const Notification &notification, std::function<void(quint32)> done);

    QDBusConnection m_bus;
    std::optional<bool> m_bodyMarkup;   // known once the service told its capabilities
};
