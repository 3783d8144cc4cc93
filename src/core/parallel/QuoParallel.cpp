// SPDX-License-Identifier: MIT
#include "core/parallel/QuoParallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threadOverride{0};

int defaultThreadCount()
{
    static const int threads = [] {
        if (const char *env = std::getenv("QUO_THREADS"); env && *env) {
            char *end = nullptr;
            const long value = std::strtol(env, &end, 10);
            if (end && *end == '\0' && value >= 1)
                return int(std::min<long>(value, 1024));
        }
        return std::max(1, QThread::idealThreadCount());
    }();
    return threads;
}

// One forChunks() call: chunks are handed out by an atomic counter, so any thread (a worker or
// the caller) that picks the job up takes the next chunk nobody has taken yet.
struct Job {
    const std::function<void(int, qsizetype, qsizetype)> *f = nullptr;
    qsizetype size = 0;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    qsizetype begin(int chunk) const { return size * chunk / chunks; }

    // Runs chunks until none is left; the thread that finishes the last one wakes the caller.
    void work()
    {
        for (;;) {
            const int chunk = next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks)
                return;
            try {
                (*f)(chunk, begin(chunk), begin(chunk + 1));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

// Worker threads that live for the whole process. A job is offered to the workers by putting
// it in the queue as many times as helpers it could use; a worker that finds the job already
// drained simply drops it. The caller always works on its own job too, so nothing waits on a
// worker that is busy elsewhere (nested calls, calls from several threads at once).
class Pool {
public:
    static Pool &instance()
    {
        // Never destroyed: workers may still be parked at exit, and joining them from a
        // static destructor would race with other static destructors.
        static Pool *pool = new Pool;
        return *pool;
    }

    void offer(const std::shared_ptr<Job> &job, int helpers)
    {
        {
            std::lock_guard lock(m_mutex);
            ensureWorkers(helpers);
            for (int i = 0; i < helpers; ++i)
                m_queue.push_back(job);
        }
        if (helpers == 1)
            m_wake.notify_one();
        else
            m_wake.notify_all();
    }

private:
    void ensureWorkers(int wanted)
    {
        while (int(m_workers.size()) < wanted) {
            m_workers.emplace_back([this] { run(); });
            m_workers.back().detach();
        }
    }

    void run()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            job->work();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    std::vector<std::thread> m_workers;
};

} // namespace

namespace QuoParallel {

int threadCount()
{
    const int override = g_threadOverride.load(std::memory_order_relaxed);
    return override >= 1 ? override : defaultThreadCount();
}

void setThreadCount(int threads)
{
    g_threadOverride.store(std::max(0, threads), std::memory_order_relaxed);
}

int chunkCount(qsizetype size, qsizetype minChunk)
{
    const int threads = threadCount();
    minChunk = std::max<qsizetype>(1, minChunk);
    if (threads <= 1 || size < 2 * minChunk)
        return size > 0 ? 1 : 0;
    // A few chunks per thread even out chunks that take longer than others.
    const qsizetype bySize = size / minChunk;
    const qsizetype wanted = qsizetype(threads) * 4;
    return int(std::max<qsizetype>(2, std::min(bySize, wanted)));
}

void forChunks(qsizetype size, qsizetype minChunk,
               const std::function<void(int chunk, qsizetype begin, qsizetype end)> &f)
{
    if (const int chunks = chunkCount(size, minChunk); chunks > 0)
        forChunkCount(chunks, size, f);
}

void forChunkCount(int chunks, qsizetype size,
                   const std::function<void(int chunk, qsizetype begin, qsizetype end)> &f)
{
    if (chunks <= 0)
        return;
    if (chunks == 1) {
        f(0, 0, size);
        return;
    }

    auto job = std::make_shared<Job>();
    job->f = &f;
    job->size = size;
    job->chunks = chunks;
    Pool::instance().offer(job, std::min(threadCount(), chunks) - 1);
    job->work();
    {
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == chunks; });
    }
    if (job->error)
        std::rethrow_exception(job->error);
}

} // namespace QuoParallel
