// SPDX-License-Identifier: MIT
#include "core/app/QuoStartup.h"

#include <QDir>
#include <QFileInfo>

// Turns the command line and the start-up settings into plain decisions without opening anything:
// parseCommandLine() sorts the words, plan() puts the files in order through normalizedPath(), and
// the remaining functions choose what appears when there is no document. No state is kept between
// calls.
QuoStartup::CommandLine QuoStartup::parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    bool onlyFilesFromHere = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // "-" alone and plain words are file names; "--" ends the options, so
        // a file whose name starts with a dash can still be opened.
        if (onlyFilesFromHere || arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) {
            if (!arg.isEmpty() && arg != QLatin1String("-"))
                result.filePaths << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            onlyFilesFromHere = true;
            continue;
        }
        QString key = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        QString value;
        // Only the two-dash form is split at "=": "--size=12" gives the key "size" and the value
        // "12", while "-size=12" keeps "size=12" as its key and takes the next word as its value.
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? key.indexOf(QLatin1Char('=')) : -1;
        if (equals > 0) {
            value = key.mid(equals + 1);
            key = key.left(equals);
        } else if (i + 1 < arguments.size()) {
            // The next word is the value whatever it looks like, even with a leading dash, so
            // "-offset -5" gives the value "-5".
            value = arguments.at(++i);
        } else {
            result.optionsWithoutValue << arg;
            continue;
        }
        if (key.isEmpty())
            continue;
        // Added in twos, the pair form that QuoUserDefaults::setLaunchArguments() walks through.
        result.launchArguments << QLatin1Char('-') + key << value;
    }
    return result;
}

QString QuoStartup::normalizedPath(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString expanded = path;
    // A shell leaves "~/" alone when quoted; users still mean their home folder.
    if (expanded == QLatin1String("~") || expanded.startsWith(QLatin1String("~/")))
        expanded = QDir::homePath() + expanded.mid(1);
    // Symbolic links are not resolved, so a link and its target count as two files.
    return QDir::cleanPath(QFileInfo(expanded).absoluteFilePath());
}

QuoStartup::Plan QuoStartup::plan(const std::optional<QString> &todoFileArgument, const QStringList &filePaths,
                                  bool openDefaultTodoFileOnStartup, const QString &defaultTodoFilePath)
{
    Plan plan;
    // "a.txt" and "./a.txt" normalize to the same path, so such a file is listed once.
    const auto add = [&plan](const QString &path) {
        const QString normalized = normalizedPath(path);
        if (!normalized.isEmpty() && !plan.filesToOpen.contains(normalized))
            plan.filesToOpen << normalized;
    };
    const bool hasTodoFile = todoFileArgument.has_value() && !todoFileArgument->isEmpty();
    if (hasTodoFile)
        add(*todoFileArgument);
    for (const QString &path : filePaths)
        add(path);
    if (openDefaultTodoFileOnStartup)
        add(defaultTodoFilePath);
    plan.openUntitled = shouldOpenUntitledFile(hasTodoFile || !filePaths.isEmpty(), openDefaultTodoFileOnStartup);
    return plan;
}

bool QuoStartup::shouldOpenUntitledFile(bool fileNamedOnCommandLine, bool openDefaultTodoFileOnStartup)
{
    if (fileNamedOnCommandLine)
        return false;
    return !openDefaultTodoFileOnStartup;
}

QuoStartup::NoWindowAction QuoStartup::afterLastWindowClosed(bool closingLastWindowClosesApplication)
{
    return closingLastWindowClosesApplication ? NoWindowAction::Quit : NoWindowAction::ShowStartWindow;
}
