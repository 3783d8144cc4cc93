// SPDX-License-Identifier: MIT
#include "core/document/QuoTestPause.h"

#include <QByteArray>

#include <mutex>
#include <set>
#include <string>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace QuoTestPause {

namespace {

// Stops a thread at a named point, by calling the handler if one is set, otherwise by blocking on
// a named pipe. The mutex guards the handler and the passed names, but is not held while waiting.
std::mutex mutex;
std::function<void(const char *)> handler;
std::set<std::string> passed;

} // namespace

void at(const char *point)
{
    std::function<void(const char *)> h;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The handler runs from a copy, outside the lock, so it may itself call setHandler()
        // without a deadlock.
        h = handler;
    }
    if (h) {
        h(point);
        return;
    }
    const std::string name = std::string("QUO_TEST_PAUSE_") + point;
    const char *fifo = std::getenv(name.c_str());
    if (!fifo || !*fifo)
        return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The name is recorded before the pipe is opened, so a failed open is not tried again.
        if (!passed.insert(name).second)
            return;
    }
    int fd;
    do
        fd = ::open(fifo, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        break;
    }
    ::close(fd);
}

void setHandler(std::function<void(const char *)> h)
{
    std::lock_guard<std::mutex> guard(mutex);
    handler = std::move(h);
}

} // namespace QuoTestPause
