// CheckHashesFromFileW: the batch check with UTF-16 text throughout, lists
// in the formats of the common tools, and a result that tells "nothing was
// checked" apart from "intact".
#include <cstdint>

#include "Exports.h"
#include "ResultCodes.h"
#include "SehGuard.h"
#include "WideBatch.h"

QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileW(const char16_t* ListFileName,
                                                      const char16_t* BaseFolder,
                                                      TCallbackPair Callback, uint32_t WriteLog) {
  const bool KeepLog = (WriteLog & 0xFFu) != 0;
  // Exhausted memory, an internal failure or an exception from the host's
  // callback still leave as structured exceptions, after the clean-up. A
  // handler that continues after the callback's exception gets a stop.
  return RunAtBoundary([&] { return CheckListW(ListFileName, BaseFolder, Callback, KeepLog, 1); },
                       kBatchStopped);
}
