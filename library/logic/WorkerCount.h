#pragma once
// How many worker threads a batch that was asked for Threads uses, and how
// far ahead of the caller they may read. Threads 1 checks one file after
// another on the caller's thread; 0 takes one worker per logical processor,
// at most kMaxAutoWorkers, of which it starts kOneReadWorkers until a file
// takes more than one read; N >= 2 takes N, at most kMaxWorkers; a negative
// value is refused. No batch has more workers than files.
#include <cstddef>
#include <cstdint>

// Threads = 0: eight workers hash eight large files from the page cache
// 7x as fast as one (MD5 and SHA-256, 8 x 128 MiB, under Wine on 15
// logical processors); more add little there, as the copies from the cache
// share the memory, and for many small files they only queue for the
// opens (under Wine every open and close is served by one process: 15
// workers took nearly twice as long as 4 over 10,000 files of 1 to 8 KiB).
inline constexpr int32_t kMaxAutoWorkers = 8;
// Threads = 0 begins with this many workers and starts the others once a
// file takes more than one read. Under Wine a file of one read costs three
// calls to the Wine server, and two of them (the first use of the handle,
// its close) hold a lock of the whole process while they wait for the
// server's answer: more than two workers only queue for that lock, and each
// hand-over of it wakes a sleeping thread (10,000 files of 1 to 8 KiB: 2
// workers about 1.3x as fast as 8). A file of several reads is hashing
// time, which every worker adds to.
inline constexpr int32_t kOneReadWorkers = 2;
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

// How many of Workers a batch asked for Threads starts at once: all of an
// explicit N, at most kOneReadWorkers of Threads = 0 (the others start
// once a file takes more than one read).
inline constexpr int32_t FirstWorkers(int32_t Threads, int32_t Workers) {
  return Threads == 0 && Workers > kOneReadWorkers ? kOneReadWorkers : Workers;
}

// The number of files that may be begun ahead of the caller's, the current
// one included.
inline constexpr int32_t WindowFor(int32_t Workers) { return Workers * kFilesAheadPerWorker; }
