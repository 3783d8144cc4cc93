// SPDX-License-Identifier: MIT
#include "gui/app/QuoDesktopNotifications.h"

#include "gui/app/QuoSingleInstance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

// Turns one notify() call into up to two D-Bus calls and hands the outcome to the caller's
// callback. The first question to the service is what it can display; the answer stays in
// m_bodyMarkup, and send() builds the body in the matching form. In the other direction, the
// service's signals enter through the two private slots and leave as Qt signals with 32-bit ids.
constexpr int kCallTimeoutMs = 5000;

QString interfaceName()
{
    return QuoDesktopNotifications::serviceName();
}

} // namespace

QuoDesktopNotifications::QuoDesktopNotifications(QObject *parent)
    : QuoDesktopNotifications(QDBusConnection::sessionBus(), parent)
{
}

QuoDesktopNotifications::QuoDesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // SLOT() names the slots as text, so renaming one or changing its parameter types still
    // compiles but breaks the connection at run time. Nothing here filters by id, so receivers
    // must look up which ids are theirs.
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(serviceName(), objectPath(), interfaceName(), QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void QuoDesktopNotifications::notify(const Notification &notification, std::function<void(quint32)> done)
{
    // On this path the callback runs before notify() returns; otherwise it runs later, from the
    // event loop.
    if (!m_bus.isConnected()) {
        if (done)
            done(0);
        return;
    }
    // Tests whether an answer is known, not whether it is yes: a stored false also skips the
    // question.
    if (m_bodyMarkup) {
        send(notification, std::move(done));
        return;
    }
    // The body's form depends on whether the service reads markup: ask once.
    const QDBusMessage ask = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                                            QStringLiteral("GetCapabilities"));
    // Calls made before the first reply each ask for themselves. The watcher is a child of this
    // object, so destroying the object also drops the callback.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notification, done = std::move(done)](QDBusPendingCallWatcher *call) mutable {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                // m_bodyMarkup stays empty after an error, so the next notify() asks again.
                if (reply.isError()) {
                    // No notification service: nothing to show, nothing to report.
                    if (done)
                        done(0);
                    return;
                }
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                send(notification, std::move(done));
            });
}

void QuoDesktopNotifications::send(const Notification &notification, std::function<void(quint32)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName(),
                                                       QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QuoSingleInstance::serviceName());
    // The urgency hint has to travel as a D-Bus byte, hence uchar.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    const QString body = notification.bodyFor ? notification.bodyFor(m_bodyMarkup.value_or(false)) : QString();
    // Order and types must match the signature of Notify, hence the uint and int casts; -1 leaves
    // the display time to the service.
    call << QStringLiteral("Quo") << uint(notification.replacesId) << QuoSingleInstance::serviceName()
         << notification.summary << body << notification.actions << hints << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher *pending) {
                pending->deleteLater();
                const QDBusPendingReply<uint> reply = *pending;
                if (done)
                    done(reply.isError() ? 0 : quint32(reply.value()));
            });
}

void QuoDesktopNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    emit actionInvoked(quint32(id), actionKey);
}

void QuoDesktopNotifications::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    emit notificationClosed(quint32(id));
}
