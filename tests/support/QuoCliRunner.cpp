// SPDX-License-Identifier: MIT
#include "QuoCliRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace QuoTestSupport {

// Runs a program as a child process and gathers its exit state and both output streams. runCliText
// goes through runCli and keeps only the exit code and the decoded texts. The program is the path
// built in as QUO_CLI_PATH unless the options name another.
QString cliPath()
{
    return QStringLiteral(QUO_CLI_PATH);
}

CliResult runCli(const QStringList &args, const CliOptions &options)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : options.unset)
        env.remove(name);
    for (auto it = options.set.cbegin(); it != options.set.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    const QString program = options.program.isEmpty() ? cliPath() : options.program;
    p.start(program, args);
    CliResult r;
    if (!p.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << p.errorString().toStdString();
        // The result still has its defaults here: not finished, exit code -1, no output.
        return r;
    }
    p.write(options.input);
    // Closing the channel gives the child end of file; a program that reads its input to the end
    // would otherwise wait until the time limit.
    p.closeWriteChannel();
    r.finished = p.waitForFinished(options.timeoutMs);
    if (!r.finished) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(u' ').toStdString() << " did not end within "
                      << options.timeoutMs << " ms";
        p.kill();
        // Waits for the killed process to end, so that its exit code and remaining output can be
        // read below.
        p.waitForFinished();
    }
    r.normalExit = r.finished && p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

CliTextRun runCliText(const QStringList &args, const CliOptions &options)
{
    const CliResult r = runCli(args, options);
    return {r.exitCode, r.outText(), r.errText()};
}

} // namespace QuoTestSupport
