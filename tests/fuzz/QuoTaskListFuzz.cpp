// Fuzz target: the bytes of a task-list file. Bytes that read become tasks whose file contents,
// read and written again, are the same bytes (writing is a fixed point after one round); bytes
// that do not read leave the document as it was.
#include "document/QuoDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    QuoDocument document;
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
    QuoDocument second;
    second.setAutosaveDelay(-1);
    if (!second.readFromData(once, &error)) {
        std::fprintf(stderr, "written bytes do not read back: %s\n", error.toUtf8().constData());
        std::abort();
    }
    const QByteArray twice = second.dataOfType();
    if (twice != once || second.taskList().size() != document.taskList().size()) {
        std::fprintf(stderr, "writing is not stable: %lld bytes then %lld bytes\n", (long long)once.size(),
                     (long long)twice.size());
        std::abort();
    }
    return 0;
}
