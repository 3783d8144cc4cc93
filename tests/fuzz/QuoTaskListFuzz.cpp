// SPDX-License-Identifier: MIT
// Fuzz target: the bytes of a task-list file. Bytes that read become tasks that survive a save
// and a read unchanged, and from then on reading and writing gives the same bytes again; bytes
// that do not read leave the document as it was.
// The one change a first round may make by design: a piece that holds only CR characters is a
// task whose text is empty, written as an empty line, and empty lines are dropped when read.
#include "core/app/QuoUserDefaults.h"
#include "core/document/QuoDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList nonEmptyLines(const QuoDocument &document)
{
    QStringList out;
    for (const QuoTaskPtr &task : document.taskList()) {
        if (!task->rawText().isEmpty())
            out << task->rawText();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Settings of the fuzz runs stay out of the user's configuration.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("XDG_CONFIG_HOME", QDir::tempPath().toUtf8() + "/quo-fuzz-config");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QuoDocument document(QuoUserDefaults::standard());
    document.setAutosaveDelay(-1);
    QString error;
    if (!document.readFromData(bytes, &error)) {
        if (error.isEmpty() || !document.taskList().isEmpty() || !document.dataOfType().isEmpty()) {
            std::fprintf(stderr, "a failed read must explain itself and change nothing\n");
            std::abort();
        }
        return 0;
    }
    const QByteArray once = document.dataOfType();
    QuoDocument second(QuoUserDefaults::standard());
    second.setAutosaveDelay(-1);
    if (!second.readFromData(once, &error)) {
        std::fprintf(stderr, "written bytes do not read back: %s\n", error.toUtf8().constData());
        std::abort();
    }
    if (nonEmptyLines(second) != nonEmptyLines(document)) {
        std::fprintf(stderr, "a task changed or was lost by a save and a read\n");
        std::abort();
    }
    const QByteArray twice = second.dataOfType();
    QuoDocument third(QuoUserDefaults::standard());
    third.setAutosaveDelay(-1);
    if (!third.readFromData(twice, &error) || third.dataOfType() != twice) {
        std::fprintf(stderr, "writing is not stable: %lld bytes, then %lld bytes\n", (long long)twice.size(),
                     (long long)third.dataOfType().size());
        std::abort();
    }
    return 0;
}
