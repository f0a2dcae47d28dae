#pragma once
// The batch check that CheckHashesFromFile and CheckHashesFromFileW share:
// every entry checked below the base folder in list order, the three
// reports to the host's list progress callback, and the verification log.
// Everything a batch keeps while it runs (the file's progress and size, the
// last calculated hash, the log) belongs to its own call, so that a batch
// started from inside a callback leaves the outer batch's reports and log
// exactly as they would have been without it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "HostCallback.h"
#include "LogLines.h"

// One entry as the core checks it.
struct TBatchEntry {
  std::u16string FilePath;  // below the base folder
  std::u16string FileHash;  // the expected digest text as listed
  bool Recognised = true;   // false: the file is reported missing unlooked at
};

// What the two exports do differently.
class TBatchFlavour {
 public:
  // The path the digest pass opens for an entry whose full path, as the log
  // shows it, is FullPath.
  virtual std::u16string OpenPath(const std::u16string& FullPath) = 0;
  // The expected digest text as it is compared.
  virtual std::u16string Expected(const TBatchEntry& Entry) = 0;
  // The Name argument of every report about Entry, valid until the next
  // call; OpenPath is what OpenPath gave for it.
  virtual const void* Name(const TBatchEntry& Entry, const std::u16string& OpenPath) = 0;
  // Writes the log once, at the end; fails through FailBatch.
  virtual void SaveLog(const TLogLines& Log) = 0;

 protected:
  ~TBatchFlavour() = default;
};

struct TBatchResult {
  bool Stopped = false;   // the callback answered stop to a progress or a missing-file report
  int32_t NotIntact = 0;  // entries that ended with -2, -3 or -5
};

// Runs the batch over Entries (of a list of HashType, 1, 2, 4 or 8; any
// value when there are no entries). With WriteLog the log is started before
// the first entry and saved at the end, also after a stop.
TBatchResult RunBatch(const std::vector<TBatchEntry>& Entries, int HashType,
                      std::u16string_view BaseFolder, const TCallbackPair& Callback, bool WriteLog,
                      TBatchFlavour& Flavour);
