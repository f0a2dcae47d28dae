/*
 * Settles the wanted count first, then lowers it to the fixed limit and the file count.
 */
#include "WorkerCount.h"

#include <algorithm>

int32_t WorkerCount(int32_t Threads, uint32_t LogicalProcessors, std::size_t Files) {
  if (Threads == 1 || Files < 2) return 1;
  int64_t Wanted = Threads;
  if (Threads == 0) {
    // A processor count of 0 still gives one worker.
    Wanted = std::min<int64_t>(std::max<uint32_t>(LogicalProcessors, 1), kMaxAutoWorkers);
  }
  Wanted = std::min<int64_t>(Wanted, kMaxWorkers);
  return static_cast<int32_t>(std::min<int64_t>(Wanted, static_cast<int64_t>(Files)));
}
