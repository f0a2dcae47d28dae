#pragma once
// The wide batch check behind CheckHashesFromFileW and
// CheckHashesFromFileExW.
#include <cstdint>

#include "Exports.h"  // TCallbackPair

// The number of listed files that are not intact, or kBatchStopped,
// kBatchListUnreadable, kBatchNoEntries, kBatchLogNotWritten. Threads (0 or
// more, WorkerCount.h) only decides how the files are read: the reports,
// the log and the result are the same for every value.
int32_t CheckListW(const char16_t* ListFileName, const char16_t* BaseFolder,
                   const TCallbackPair& Callback, bool WriteLog, int32_t Threads);
