// SPDX-License-Identifier: MIT
#include "TestSupport.h"

#include <QDir>
#include <QFile>

namespace QuoTestSupport {

// Finds test data and reads or writes whole files as bytes.
QString dataPath(const QString &relative)
{
    return QDir(QStringLiteral(QUO_TEST_DATA_DIR)).filePath(relative);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The flush makes buffered bytes reach the file before success is reported.
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace QuoTestSupport
