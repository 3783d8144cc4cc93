// SPDX-License-Identifier: MIT
#pragma once
// Runs quo-cli (or another program) as a child process the way the command-line suites do:
// the environment of the test process with the changes asked for, a folder to run in, bytes
// on standard input (then closed), and a time limit that is only a guard against a hang.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace QuoTestSupport {

struct CliOptions {
    QString workingDirectory;
    QMap<QString, QString> set;   // environment variables given to the run
    QStringList unset;            // and the ones taken away (before `set` applies)
    QByteArray input;
    int timeoutMs = 20000;
    QString program;              // quo-cli when empty
};

struct CliResult {
    bool finished = false;        // ended within the time limit (else it was killed)
    bool normalExit = false;      // ended by itself, not by a signal
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// The exit code and both outputs as text, for the suites that compare texts.
struct CliTextRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// A run that does not start or does not end in time is also a test failure (ADD_FAILURE).
CliResult runCli(const QStringList &args, const CliOptions &options);
CliTextRun runCliText(const QStringList &args, const CliOptions &options);

// The path of the quo-cli of this build.
QString cliPath();

} // namespace QuoTestSupport
