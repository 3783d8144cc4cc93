// SPDX-License-Identifier: MIT
#include "gui/app/QuoSingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

namespace {

// Keeps one editor per session by trying to claim a D-Bus name and, when another process holds it,
// sending that process the request instead. The holder receives calls through the adaptor, which
// turns them into signals of the QuoSingleInstance that owns it. A later start packs its files as
// URIs into a blocking call, and the reply decides whether it may exit. Failures on the way end in
// Alone, so the caller still gets a usable editor.
const char kApplicationInterface[] = "org.freedesktop.Application";

// org.freedesktop.Application, as desktops call it to launch or open files.
class QuoApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit QuoApplicationAdaptor(QuoSingleInstance *owner)
        : QDBusAbstractAdaptor(owner), m_owner(owner)
    {
    }

public slots:
    void Activate(const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        emit m_owner->activateRequested();
    }
    void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        Q_UNUSED(platformData);
        QStringList paths;
        for (const QString &uri : uris) {
            const QUrl url(uri);
            if (url.isLocalFile())
                paths << url.toLocalFile();
            else if (url.scheme().isEmpty() && !uri.isEmpty())
                paths << uri;   // a plain path, as some callers send
        }
        if (!paths.isEmpty())
            emit m_owner->openRequested(paths);
        else
            emit m_owner->activateRequested();
    }
    void ActivateAction(const QString &name, const QVariantList &parameters,
                        const QVariantMap &platformData)
    {
        Q_UNUSED(name);
        Q_UNUSED(parameters);
        Q_UNUSED(platformData);
        emit m_owner->activateRequested();
    }

private:
    QuoSingleInstance *m_owner;
};

// Gathers the launch tokens from this process's environment for the call to the running editor. An
// unset or empty variable adds no key, so the map may be empty.
QVariantMap platformData()
{
    QVariantMap data;
    const QString startupId = qEnvironmentVariable("DESKTOP_STARTUP_ID");
    if (!startupId.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), startupId);
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

} // namespace

QString QuoSingleInstance::serviceName()
{
    return QStringLiteral("org.quo_editor.Quo");
}

QString QuoSingleInstance::objectPath()
{
    return QStringLiteral("/org/quo_editor/Quo");
}

QuoSingleInstance::QuoSingleInstance(QObject *parent) : QObject(parent) {}

QuoSingleInstance::Outcome QuoSingleInstance::start(const QStringList &filePaths, bool mayHandOver)
{
    if (!mayHandOver)
        return Outcome::Alone;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return Outcome::Alone;

    // The object is in place before the name is taken, so a start that finds
    // the name can always call it.
    new QuoApplicationAdaptor(this);
    // Registration with default options exports the object's adaptors, so the adaptor above has to
    // be attached first.
    if (!bus.registerObject(objectPath(), this))
        return Outcome::Alone;
    // Without queueing, a taken name is reported at once instead of leaving this process waiting
    // to inherit it; refusing replacement keeps the name with its first owner.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        serviceName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Outcome::Primary;
    bus.unregisterObject(objectPath());

    QDBusMessage call;
    if (filePaths.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(),
                                              QLatin1String(kApplicationInterface), QStringLiteral("Activate"));
        call << platformData();
    } else {
        QStringList uris;
        for (const QString &path : filePaths)
            uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
        call = QDBusMessage::createMethodCall(serviceName(), objectPath(),
                                              QLatin1String(kApplicationInterface), QStringLiteral("Open"));
        call << uris << platformData();
    }
    // The running editor opens the files before it answers; one that hangs
    // is given a while, then this start runs on its own.
    const QDBusMessage answer = bus.call(call, QDBus::Block, 20000);
    // An error or a timeout is not a reply message, so the caller keeps its files to open itself.
    return answer.type() == QDBusMessage::ReplyMessage ? Outcome::HandedOver : Outcome::Alone;
}

#include "QuoSingleInstance.moc"
