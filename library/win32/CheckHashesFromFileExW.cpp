// CheckHashesFromFileExW: CheckHashesFromFileW with worker threads that
// open, read and hash the listed files ahead of the setup's thread, which
// alone makes the reports, in list order, as CheckHashesFromFileW makes
// them.
#include <cstdint>

#include "Exports.h"
#include "ResultCodes.h"
#include "SehGuard.h"
#include "WideBatch.h"
#include "WorkerCount.h"

QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileExW(const char16_t* ListFileName,
                                                        const char16_t* BaseFolder,
                                                        TCallbackPair Callback, uint32_t WriteLog,
                                                        int32_t Threads) {
  const bool KeepLog = (WriteLog & 0xFFu) != 0;
  // Refused before the list is looked at: no report, no log.
  if (!ThreadsAccepted(Threads)) return kBatchBadThreads;
  // As CheckHashesFromFileW: what has no result code leaves as a structured
  // exception once every worker has ended and every file is closed.
  return RunAtBoundary(
      [&] { return CheckListW(ListFileName, BaseFolder, Callback, KeepLog, Threads); },
      kBatchStopped);
}
