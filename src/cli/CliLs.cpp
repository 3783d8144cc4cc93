// SPDX-License-Identifier: MIT
// quo-cli ls, lsp, lsa, lsprj and lsc: the tasks (plain, coloured, or as JSON Lines) and the
// projects and contexts in use.

#include "cli/CliCommands.h"
#include "cli/CliView.h"
#include "cli/CliSupport.h"

#include "core/listviews/QuoTaskSorting.h"
#include "core/listviews/QuoTasklistMetadata.h"
#include "core/parallel/QuoParallel.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// The listings' terms as todo.sh reads them: every task shown contains each TERM and none of
// the -TERMs, ignoring case and diacritics as the search field does. Null for no terms.
QuoPredicatePtr termsPredicate(const QStringList &terms)
{
    QList<QuoPredicatePtr> parts;
    for (const QString &term : terms) {
        const bool exclude = term.size() > 1 && term.startsWith(u'-');
        const QString text = exclude ? term.mid(1) : term;
        if (text.isEmpty())
            continue;
        QuoPredicatePtr contains = QuoPredicate::comparison(
            QStringLiteral("rawText"), QuoPredicateOperator::Contains, QuoPredicateConstant::text(text),
            QuoPredicate::CaseInsensitive | QuoPredicate::DiacriticInsensitive);
        parts.append(exclude ? QuoPredicate::notPredicate(contains) : contains);
    }
    return parts.isEmpty() ? nullptr : QuoPredicate::allOf(parts);
}

void write(const QuoCliContext &context, const QByteArray &bytes)
{
    QuoCli::writeOut(context, bytes.constData(), bytes.size());
}

// Prints the shown tasks, the tasks at `rows` of `tasks` (as read: the list's, then from
// position listTotal on the archive's). The footer counts the shown tasks against all of them,
// per file.
int printListing(const QuoCliContext &context, const QList<QuoTaskPtr> &tasks, const std::vector<quint32> &rows,
                 qsizetype listTotal, std::optional<qsizetype> archiveTotal)
{
    const QuoCli::TaskRows shown{tasks.constData(), rows.data(), qsizetype(rows.size())};
    const auto inArchive = [listTotal](quint32 position) { return position >= quint32(listTotal); };
    if (context.flags.contains(QStringLiteral("--json"))) {
        // The tasks a window at a time, the chunks of a window encoded side by side into
        // buffers of their own and written in order: the bytes of one thread, memory bounded.
        const bool v0 = context.jsonVersion == u"v0";
        constexpr qsizetype window = qsizetype(1) << 16;
        std::vector<QByteArray> buffers;
        for (qsizetype start = 0; start < shown.count; start += window) {
            const qsizetype n = std::min(window, shown.count - start);
            const int chunks = std::max(1, QuoParallel::chunkCount(n, 2048));
            if (buffers.size() < size_t(chunks))
                buffers.resize(size_t(chunks));
            QuoParallel::forChunkCount(chunks, n, [&](int chunk, qsizetype begin, qsizetype end) {
                QByteArray &out = buffers[size_t(chunk)];
                out.resize(0);   // keeps its capacity
                for (qsizetype i = start + begin; i < start + end; ++i) {
                    const QuoTask &t = shown.at(i);
                    if (v0)
                        QuoCli::appendJsonLineV0(out, t);
                    else
                        QuoCli::appendJsonLine(out, t, inArchive(shown.positionAt(i)));
                }
            });
            for (int chunk = 0; chunk < chunks; ++chunk)
                write(context, buffers[size_t(chunk)]);
        }
        return QuoCliOk;
    }
    // The tasks are numbered in the order read, so the largest number shown is that of the
    // last position shown.
    quint64 largest = 0;
    if (!rows.empty())
        largest = tasks.at(*std::max_element(rows.begin(), rows.end()))->taskId() + 1;
    QuoCli::printTasks(context, shown, largest);
    if (context.footer) {
        qsizetype fromArchive = 0;
        for (const quint32 position : rows)
            fromArchive += inArchive(position) ? 1 : 0;
        const qsizetype fromList = shown.count - fromArchive;
        QString footer = QLatin1String("--\n") + QuoCliText::tr("TODO: %1 of %2 tasks shown").arg(fromList).arg(listTotal) + u'\n';
        if (archiveTotal) {
            footer += QuoCliText::tr("DONE: %1 of %2 tasks shown").arg(fromArchive).arg(*archiveTotal) + u'\n';
            footer += QuoCliText::tr("total %1 of %2 tasks shown").arg(shown.count).arg(listTotal + *archiveTotal) + u'\n';
        }
        write(context, footer.toUtf8());
    }
    return QuoCliOk;
}

int checkView(const QuoCliContext &context)
{
    QString error;
    if (!quoCliCheckViewOptions(context.values, &error))
        return QuoCli::usage(context, context.commandName + QStringLiteral(": ") + error);
    return QuoCliOk;
}

// The projects or the contexts of every task, as the completion list offers them.
int printWords(QuoCliContext &context, bool projects)
{
    if (!context.arguments.isEmpty())
        return QuoCli::usage(context, QuoCliText::tr("%1 takes no arguments").arg(context.commandName));
    QList<QuoTaskPtr> &tasks = *new QList<QuoTaskPtr>;   // left for the exit, as ls does
    if (!QuoCli::readTasksForListing(context, &tasks))
        return QuoCliFileError;
    QuoTasklistMetadata metadata;
    metadata.updateMetadataFromTaskArray(tasks);
    const QStringList &words = projects ? metadata.projectsArray() : metadata.contextsArray();
    QByteArray out;
    for (const QString &w : words)
        out += w.toUtf8() + '\n';
    write(context, out);
    return QuoCliOk;
}

} // namespace

int quoCliLs(QuoCliContext &context)
{
    if (const int rc = checkView(context); rc != QuoCliOk)
        return rc;
    // ls only reads, and the process ends right after it: the tasks are left for the exit to
    // reclaim, since freeing a million of them one by one takes longer than printing them.
    QList<QuoTaskPtr> &read = *new QList<QuoTaskPtr>;
    if (!QuoCli::readTasksForListing(context, &read))
        return QuoCliFileError;
    const std::vector<quint32> rows = quoCliShownRows(*context.settings, read, context.values, termsPredicate(context.arguments));
    return printListing(context, read, rows, read.size(), std::nullopt);
}

int quoCliLsp(QuoCliContext &context)
{
    if (const int rc = checkView(context); rc != QuoCliOk)
        return rc;
    QStringList terms = context.arguments;
    char16_t first = u'A', last = u'Z';
    static const QRegularExpression range(QStringLiteral("^([A-Za-z])(?:-([A-Za-z]))?$"));
    if (!terms.isEmpty()) {
        const QRegularExpressionMatch m = range.match(terms.first());
        if (m.hasMatch()) {
            first = m.captured(1).at(0).toUpper().unicode();
            last = m.hasCaptured(2) ? m.captured(2).at(0).toUpper().unicode() : first;
            if (last < first)
                std::swap(first, last);
            terms.removeFirst();
        }
    }
    QList<QuoTaskPtr> &read = *new QList<QuoTaskPtr>;
    if (!QuoCli::readTasksForListing(context, &read))
        return QuoCliFileError;
    std::vector<quint32> rows = quoCliShownRows(*context.settings, read, context.values, termsPredicate(terms),
                                                context.values.contains(QStringLiteral("--sort"))
                                                    ? std::nullopt
                                                    : std::optional<QuoSortType>(QuoSortType::Priority));
    std::erase_if(rows, [&read, first, last](quint32 position) {
        const QuoTask &t = *read.at(position);
        return !t.isPrioritized() || t.priority() < first || t.priority() > last;
    });
    return printListing(context, read, rows, read.size(), std::nullopt);
}

int quoCliLsa(QuoCliContext &context)
{
    if (const int rc = checkView(context); rc != QuoCliOk)
        return rc;
    QList<QuoTaskPtr> &all = *new QList<QuoTaskPtr>;
    if (!QuoCli::readTasksForListing(context, &all))
        return QuoCliFileError;
    const qsizetype listTotal = all.size();
    QList<QuoTaskPtr> archived;
    if (!QuoCli::readTasksForListing(context, context.archivePath, context.archivePath, &archived, quint64(listTotal), true))
        return QuoCliFileError;
    all += archived;
    const std::vector<quint32> rows = quoCliShownRows(*context.settings, all, context.values, termsPredicate(context.arguments));
    return printListing(context, all, rows, listTotal, archived.size());
}

int quoCliLsprj(QuoCliContext &context) { return printWords(context, true); }
int quoCliLsc(QuoCliContext &context) { return printWords(context, false); }
