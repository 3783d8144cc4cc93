// SPDX-License-Identifier: MIT
// quo-cli history: the kept versions of the task list, the difference of one to the file as it
// is, and restoring one. Like every command it first reads the file under its lock, so a file
// that another program changed is kept as a version before anything else happens.

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"

#include "core/document/QuoDocument.h"
#include "core/document/QuoFileFingerprint.h"
#include "core/document/QuoFileIO.h"
#include "core/history/QuoHistory.h"
#include "core/history/QuoLineDiff.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

int list(const QuoCliContext &context, QuoHistoryStore &store)
{
    const bool json = context.flags.contains(QStringLiteral("--json"));
    for (const QuoHistoryVersion &v : store.versions()) {
        if (json) {
            const QJsonObject o{{QStringLiteral("number"), v.number},
                                {QStringLiteral("time"), v.time.toString(Qt::ISODateWithMs)},
                                {QStringLiteral("source"), v.source == QuoHistorySource::Quo ? QStringLiteral("quo")
                                                                                               : QStringLiteral("outside")},
                                {QStringLiteral("added"), v.addedLines},
                                {QStringLiteral("removed"), v.removedLines},
                                {QStringLiteral("size"), v.size}};
            write(context.out, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)) + u'\n');
        } else {
            write(context.out, QStringLiteral("%1  %2  %3  %4\n")
                                   .arg(v.number, 4)
                                   .arg(v.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                        QuoHistory::sourceText(v.source).leftJustified(16),
                                        QuoHistory::changesText(v)));
        }
    }
    return QuoCliOk;
}

std::optional<qint64> versionNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

int quoCliHistory(QuoCliContext &context)
{
    const QStringList &args = context.arguments;
    const QString action = args.value(0);
    if (!(args.isEmpty() || (args.size() == 2 && (action == u"show" || action == u"restore"))))
        return QuoCli::usage(context, QuoCliText::tr("history takes nothing, show N or restore N"));
    std::optional<qint64> number;
    if (!args.isEmpty()) {
        number = versionNumber(args[1]);
        if (!number)
            return QuoCli::usage(context, QuoCliText::tr("history %1: %2 is no version number").arg(action, args[1]));
    }

    QuoDocument document(*context.settings);
    if (const int rc = QuoCli::openDocument(context, document, true); rc != QuoCliOk)
        return rc;
    QuoHistoryStore *store = document.history();
    if (!store)
        return QuoCli::fail(context, QuoCliText::tr("no history is kept"));
    if (!number)
        return list(context, *store);

    const std::optional<QByteArray> version = store->bytesOf(*number);
    const QString problem = store->takeProblem();
    if (!problem.isEmpty())
        QuoCli::failPlain(context, problem);
    if (!version)
        return QuoCli::fail(context, QuoCliText::tr("there is no version %1 in its history").arg(*number));
    QByteArray current;
    const bool exists = QFileInfo::exists(context.filePath);
    if (exists) {
        const QuoFileResult read = QuoFileIO::readFile(context.filePath, &current, QuoDocument::maximumFileSize());
        if (!read.ok)
            return QuoCli::fileError(context, read.message);
    }

    if (action == u"show") {
        // What restoring the version would change: the file as it is, then the version.
        write(context.out, QuoLineDiff::unified(current, *version, QuoCliText::tr("current"),
                                                QuoCliText::tr("version %1").arg(*number)));
        return QuoCliOk;
    }

    if (exists && current == *version)
        return QuoCli::nothingToChange(context);
    // Byte for byte, written as every save is (atomically); a file that another program
    // changes after this command read it is not overwritten.
    const QuoFileResult written = exists ? QuoFileIO::writeFileAtomicallyIfUnchanged(
                                               context.filePath, *version, QuoFileFingerprint::ofBytes(context.filePath, current))
                                         : QuoFileIO::writeFileAtomically(context.filePath, *version);
    if (!written.ok) {
        QString reason = written.message;
        if (written.changedOnDisk)
            reason += u' ' + QuoCliText::tr("Nothing was restored.");
        return QuoCli::fileError(context, reason);
    }
    if (written.replacedFileChanged) {
        // What another program wrote into the file while it was replaced is kept as a version.
        store->record(written.replacedBytes, QuoHistorySource::Outside);
        QuoCli::failPlain(context, QuoCliText::tr("another program wrote into the file while it was restored; what it "
                                                  "wrote is kept in the history"));
    }
    store->record(*version, QuoHistorySource::Quo);
    const QString after = store->takeProblem();
    if (!after.isEmpty())
        QuoCli::failPlain(context, after);
    write(context.out, QuoCliText::tr("restored version %1\n").arg(*number));
    return QuoCliOk;
}
