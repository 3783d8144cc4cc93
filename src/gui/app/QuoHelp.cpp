// SPDX-License-Identifier: MIT
#include "gui/app/QuoHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef QUO_SOURCE_DOCS_DIR
// Searches a fixed list of places for the guide and builds the help addresses from the first
// readable file; without one, homePageUrl() and guideUrl() both give the tips page.
#define QUO_SOURCE_DOCS_DIR ""
#endif

QString QuoHelp::guidePath()
{
    const QString binDir = QCoreApplication::applicationDirPath();
    // The order is the priority: an installed copy wins over one beside the binary.
    const QStringList candidates = {
        binDir + QStringLiteral("/../share/quo/guide.html"),
        binDir + QStringLiteral("/docs/guide.html"),
        binDir + QStringLiteral("/guide.html"),
        QStringLiteral(QUO_SOURCE_DOCS_DIR "/guide.html"),
    };
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return QString();
}

QUrl QuoHelp::homePageUrl()
{
    const QString path = guidePath();
    return path.isEmpty() ? tipsUrl() : QUrl::fromLocalFile(path);
}

QUrl QuoHelp::guideUrl()
{
    QUrl url = homePageUrl();
    // The anchor belongs to the guide, so the web fallback is left without it.
    if (url.isLocalFile())
        url.setFragment(QStringLiteral("using"));
    return url;
}

QUrl QuoHelp::tipsUrl()
{
    return QUrl(QStringLiteral("https://github.com/todotxt/todo.txt"));
}
