// SPDX-License-Identifier: MIT
// A child process for the kill test: records `count` versions of the list given, then starts
// one more and stops inside its transaction, saying "writing" on standard output, until it is
// killed.

#include "core/history/QuoHistoryStore.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString list = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    QuoHistoryStore store(list);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "version " + QByteArray::number(i) + " +home\n";
        if (!store.record(bytes, QuoHistorySource::Quo))
            return 3;
    }
    QuoHistoryStore::setWriteHookForTesting([] {
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    // A large version, so that the interrupted transaction has written pages of its own.
    QByteArray large;
    for (int i = 0; i < 200000; ++i)
        large += "line " + QByteArray::number(i * 7919) + " of a version that is never committed\n";
    store.record(large, QuoHistorySource::Quo);
    return 4;
}
