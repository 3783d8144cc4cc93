// SPDX-License-Identifier: MIT
#include "core/parallel/QuoParallel.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// How long a thread waits busily for what it is waiting for (the next pass for a worker, the
// last chunk for a caller) before it goes to sleep in the kernel. Passes come back to back
// (a search keystroke runs a dozen): a worker that is still awake takes the next one without
// a wake-up, which under load can cost more than the pass. Bounded, so an idle pool sleeps.
// Long enough for the serial step between two passes, short enough that spinning workers take
// little from other work on a loaded machine.
constexpr auto kSpinTime = std::chrono::microseconds(30);

// Sleeping workers each waker wakes: the caller pays for two wake-ups, each worker woken for
// two more, so 14 helpers are all awake after three rounds.
constexpr int kFanout = 2;

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#else
    std::this_thread::yield();
#endif
}

// Calls done() until it is true or kSpinTime has passed; returns its last answer.
template <typename Done>
bool spinUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (done())
                return true;
            cpuRelax();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
    }
}

// One forChunks() call: chunks are handed out by an atomic counter, so any thread (a worker or
// the caller) that picks the job up takes the next chunk nobody has taken yet, and a worker
// that comes late simply takes fewer.
struct Job {
    const std::function<void(int, qsizetype, qsizetype)> *f = nullptr;
    qsizetype size = 0;
    int chunks = 0;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    // Helper places still open in the pool's offers (written under the pool's mutex).
    std::atomic<int> places{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    qsizetype begin(int chunk) const { return size * chunk / chunks; }
    bool drained() const { return next.load(std::memory_order_relaxed) >= chunks; }
    bool complete() const { return done.load(std::memory_order_acquire) == chunks; }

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
                finished.notify_one();
            }
        }
    }

    // Returns once every chunk has finished: waits busily for a short while (the last chunks
    // are usually about to finish), then sleeps until the last one wakes it.
    void wait()
    {
        if (spinUntil([this] { return complete(); }))
            return;
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return complete(); });
    }
};

// Worker threads that live for the whole process. A job is offered with the number of helpers
// it could use; workers take those places. After a job a worker stays awake for kSpinTime,
// watching for the next offer, and then sleeps on a condition variable. An offer wakes only as
// many sleeping workers as it has places nobody awake is about to take, and each worker woken
// wakes up to two more, so the caller pays for two wake-ups, not one per helper.
// The caller always works on its own job too, so nothing waits on a worker that is busy
// elsewhere (nested calls, calls from several threads at once) or slow to wake.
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
        int wakes = 0;
        {
            std::lock_guard lock(m_mutex);
            ensureWorkers(helpers);
            job->places.store(helpers, std::memory_order_relaxed);
            m_offers.push_back(job);
            m_open.fetch_add(helpers, std::memory_order_relaxed);
            wakes = issueWakesLocked(kFanout);
        }
        for (int i = 0; i < wakes; ++i)
            m_wake.notify_one();
    }

    // Takes back the places of a finished job nobody came for.
    void withdraw(const std::shared_ptr<Job> &job)
    {
        if (job->places.load(std::memory_order_relaxed) == 0)
            return;
        std::lock_guard lock(m_mutex);
        const auto it = std::find(m_offers.begin(), m_offers.end(), job);
        if (it != m_offers.end()) {
            m_open.fetch_sub(job->places.load(std::memory_order_relaxed), std::memory_order_relaxed);
            job->places.store(0, std::memory_order_relaxed);
            m_offers.erase(it);
        }
    }

    void waitUntilAsleep()
    {
        std::unique_lock lock(m_mutex);
        m_allAsleep.wait(lock, [this] { return m_sleeping == int(m_workers.size()) && m_wakeTokens == 0; });
    }

private:
    void ensureWorkers(int wanted)
    {
        while (int(m_workers.size()) < wanted) {
            m_workers.emplace_back([this] { run(); });
            m_workers.back().detach();
        }
    }

    // Wakes (at most `most`) sleeping workers for the open places no awake worker is about to
    // take; returns how many notify_one() calls the caller makes once it has unlocked.
    int issueWakesLocked(int most)
    {
        const int open = m_open.load(std::memory_order_relaxed);
        const int covered = m_spinning.load(std::memory_order_relaxed) + m_wakeTokens;
        const int wakes = std::clamp(std::min(open - covered, m_sleeping - m_wakeTokens), 0, most);
        m_wakeTokens += wakes;
        return wakes;
    }

    // The next job with an open place, the drained ones dropped on the way.
    std::shared_ptr<Job> takeLocked()
    {
        while (!m_offers.empty()) {
            const std::shared_ptr<Job> job = m_offers.front();
            const int places = job->places.load(std::memory_order_relaxed);
            if (job->drained() || places <= 0) {
                m_open.fetch_sub(places, std::memory_order_relaxed);
                job->places.store(0, std::memory_order_relaxed);
                m_offers.pop_front();
                continue;
            }
            job->places.store(places - 1, std::memory_order_relaxed);
            m_open.fetch_sub(1, std::memory_order_relaxed);
            if (places == 1)
                m_offers.pop_front();
            return job;
        }
        return nullptr;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (std::shared_ptr<Job> job = takeLocked()) {
                const int wakes = issueWakesLocked(kFanout);
                lock.unlock();
                for (int i = 0; i < wakes; ++i)
                    m_wake.notify_one();
                job->work();
                job.reset();
                // Stay awake a little for the next pass.
                m_spinning.fetch_add(1, std::memory_order_relaxed);
                spinUntil([this] { return m_open.load(std::memory_order_relaxed) > 0; });
                m_spinning.fetch_sub(1, std::memory_order_relaxed);
                lock.lock();
                continue;
            }
            ++m_sleeping;
            if (m_sleeping == int(m_workers.size()) && m_wakeTokens == 0)
                m_allAsleep.notify_all();
            m_wake.wait(lock, [this] { return m_wakeTokens > 0; });
            --m_wakeTokens;
            --m_sleeping;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_allAsleep;
    std::deque<std::shared_ptr<Job>> m_offers;
    std::vector<std::thread> m_workers;
    // Open helper places of all offers (changed under m_mutex, read without it by workers
    // watching for work) and workers watching right now.
    std::atomic<int> m_open{0};
    std::atomic<int> m_spinning{0};
    int m_sleeping = 0;   // workers in m_wake.wait() (a woken one until it runs again)
    int m_wakeTokens = 0; // wake-ups issued and not yet taken by a sleeping worker
};

// The thread of runInBackground(): one, started on first use, never joined (as the pool's).
class Background {
public:
    static Background &instance()
    {
        static Background *background = new Background;
        return *background;
    }

    void run(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        if (!m_started) {
            std::thread([this] { loop(); }).detach();
            m_started = true;
        }
        m_queue.push_back(std::move(work));
        ++m_given;
        m_wake.notify_one();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        const quint64 given = m_given;
        m_ran.wait(lock, [this, given] { return m_done >= given; });
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            std::function<void()> work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                // Nobody to hand it to: the work is what failed, not the caller.
            }
            work = nullptr;   // what it holds is freed before it counts as run
            lock.lock();
            ++m_done;
            m_ran.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ran;
    std::deque<std::function<void()>> m_queue;
    quint64 m_given = 0;
    quint64 m_done = 0;
    bool m_started = false;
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
    const int helpers = std::min(threadCount(), chunks) - 1;
    if (helpers <= 0) {
        // One chunk, or one thread: in order on the calling thread, the first exception
        // passed on once every chunk has run, as on many threads.
        std::exception_ptr error;
        for (int chunk = 0; chunk < chunks; ++chunk) {
            try {
                f(chunk, size * chunk / chunks, size * (chunk + 1) / chunks);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }

    auto job = std::make_shared<Job>();
    job->f = &f;
    job->size = size;
    job->chunks = chunks;
    Pool &pool = Pool::instance();
    pool.offer(job, helpers);
    job->work();
    job->wait();
    pool.withdraw(job);
    if (job->error)
        std::rethrow_exception(job->error);
}

void waitUntilIdle()
{
    Pool::instance().waitUntilAsleep();
}

void runInBackground(std::function<void()> work)
{
    Background::instance().run(std::move(work));
}

void waitForBackground()
{
    Background::instance().wait();
}

} // namespace QuoParallel
