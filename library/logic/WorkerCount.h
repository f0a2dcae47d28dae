#pragma once
// How many worker threads a batch that was asked for Threads uses, and how
// far ahead of the caller they may read. Threads 1 checks one file after
// another on the caller's thread; 0 takes one worker per logical processor,
// at most kMaxAutoWorkers; N >= 2 takes N, at most kMaxWorkers; a negative
// value is refused. No batch has more workers than files.
#include <cstddef>
#include <cstdint>

// Threads = 0: past 16 workers, files in the page cache come no faster
// (the copies from the cache and the opens are shared by all of them),
// while each worker still costs a thread and a read buffer in the setup.
inline constexpr int32_t kMaxAutoWorkers = 16;
// Any Threads: a bound on what a script's figure can make the setup hold.
inline constexpr int32_t kMaxWorkers = 64;
// Files a worker may have begun or finished ahead of the one whose reports
// the caller is making: enough that the workers do not wait while the
// caller's callbacks run for the small files of a list, few enough that a
// stop abandons little work.
inline constexpr int32_t kFilesAheadPerWorker = 8;

inline constexpr bool ThreadsAccepted(int32_t Threads) { return Threads >= 0; }

// The workers for an accepted Threads: 1 or fewer means none (one file after
// another on the caller's thread).
int32_t WorkerCount(int32_t Threads, uint32_t LogicalProcessors, std::size_t Files);

// The number of files that may be begun ahead of the caller's, the current
// one included.
inline constexpr int32_t WindowFor(int32_t Workers) { return Workers * kFilesAheadPerWorker; }
