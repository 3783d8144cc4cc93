// SPDX-License-Identifier: MIT
#pragma once

// Data-parallel loops over index ranges on a pool of worker threads of its own.
//
// The work is split into contiguous chunks; results a caller collects per chunk and merges in
// chunk order are the same whatever the number of threads, so a run on one thread and a run on
// many can be compared byte for byte.

#include <QtGlobal>

#include <functional>

namespace QuoParallel {

// Threads parallel work may use: setThreadCount()'s value, else QUO_THREADS from the
// environment, else QThread::idealThreadCount(). Always >= 1.
int threadCount();

// 0 restores the default. Tests set 1, 2 and N to compare results.
void setThreadCount(int threads);

// How many chunks forChunks() will use for `size` items of at least `minChunk` each:
// 1 when threadCount() is 1 or size < 2 * minChunk.
int chunkCount(qsizetype size, qsizetype minChunk);

// Calls f(chunk, begin, end) for every chunk of [0, size), chunkCount() of them, contiguous and
// in order of chunk index, on up to threadCount() threads (the calling thread takes part), and
// returns when all are done. Safe to call from any thread, including from inside f and from a
// background thread (never deadlocks on a busy pool: the caller runs chunks nobody took).
// An exception thrown by f is passed on to the caller once every chunk has finished.
void forChunks(qsizetype size, qsizetype minChunk,
               const std::function<void(int chunk, qsizetype begin, qsizetype end)> &f);

// The same with the number of chunks given (at least 1): for passes that must cut the work
// the same way twice, or that cut it at places of their own (a chunk per range of lines
// whose bounds the caller found), with chunkCount() read once.
void forChunkCount(int chunks, qsizetype size,
                   const std::function<void(int chunk, qsizetype begin, qsizetype end)> &f);

// Returns once every worker thread of the pool is asleep, waiting for work without using the
// CPU. Workers stay awake briefly after a pass, for the next one, and then sleep: this is how
// tests and benchmarks see a pool at rest.
void waitUntilIdle();

// Runs `work` on a thread of its own, after every work given before it, while the caller goes
// on: for what nobody waits for, as freeing a large structure the caller is done with. Work
// still waiting when the process ends is not run.
void runInBackground(std::function<void()> work);

// Returns once every work given to runInBackground() before the call has run.
void waitForBackground();

} // namespace QuoParallel
