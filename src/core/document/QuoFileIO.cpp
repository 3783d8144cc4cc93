#include "document/QuoFileIO.h"

// Placeholder bodies; replaced by the real implementation in the next commit.
QuoFileResult QuoFileIO::readFile(const QString &, QByteArray *bytes, qint64)
{
    if (bytes)
        bytes->clear();
    return QuoFileResult::failure(QStringLiteral("Reading files is not available yet."));
}
QuoFileResult QuoFileIO::writeFileAtomically(const QString &, const QByteArray &)
{
    return QuoFileResult::failure(QStringLiteral("Saving files is not available yet."));
}
QuoFileResult QuoFileIO::appendToFile(const QString &, const QByteArray &)
{
    return QuoFileResult::failure(QStringLiteral("Appending to files is not available yet."));
}
std::optional<char> QuoFileIO::lastByteOfFile(const QString &) { return std::nullopt; }
QString QuoFileIO::resolvedTargetPath(const QString &path) { return path; }
bool QuoFileIO::isTemporaryFileNameFor(const QString &, const QString &) { return false; }
