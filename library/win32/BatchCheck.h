#pragma once
// The batch check that CheckHashesFromFile and CheckHashesFromFileW share:
// every entry checked below the base folder in list order, the three
// reports to the host's list progress callback, and the verification log.
// Everything a batch keeps while it runs (the file's progress and size, the
// last calculated hash, the log) belongs to its own call, so that a batch
// started from inside a callback leaves the outer batch's reports and log
// exactly as they would have been without it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileDigestPass.h"
#include "HostCallback.h"
#include "ListEntry.h"
#include "LogFile.h"
#include "LogLines.h"

// What the two exports do differently.
class TBatchFlavour {
 public:
  // The path the digest pass opens for an entry whose full path, as the log
  // shows it, is FullPath. Workers that read ahead call it on their own
  // threads, so it keeps no state.
  virtual std::u16string OpenPath(const std::u16string& FullPath) = 0;
  // The expected digest text as it is compared.
  virtual std::u16string Expected(const TFileRec& Entry) = 0;
  // The Name argument of every report about Entry, valid until the next
  // call or ReleaseName.
  virtual const void* Name(const TFileRec& Entry) = 0;
  virtual void ReleaseName() = 0;
  virtual TLogEncoding LogEncoding() const = 0;
  // Writes the log once, at the end; fails through FailBatch.
  virtual void SaveLog(TEncodedLog& Log) = 0;

 protected:
  ~TBatchFlavour() = default;
};

// The full path below BaseFolder at which the batch looks for Entry's file,
// or none when it does not look for it at all: such an entry is missing
// unopened. A name longer than any path gets none without being joined.
std::optional<std::u16string> PathToLookFor(const TFileRec& Entry, std::u16string_view BaseFolder);

// Where the batch gets the digest pass of each file that it looks at: Pass
// runs it, or takes it from a worker that read ahead (ReadAhead.h), and
// either way hands Step every event of the pass in order, on the caller's
// thread, before it answers. Index is the entry's place in the list, and
// the batch asks for rising indices only; OpenPath is what the flavour gave
// for the entry.
class TPassSource {
 public:
  virtual TPassResult Pass(int32_t Index, const std::u16string& OpenPath, int HashType,
                           TChunkStep& Step) = 0;
  // The batch stops: no further pass will be asked for.
  virtual void Stop() {}

 protected:
  ~TPassSource() = default;
};

struct TBatchResult {
  bool Stopped = false;   // the callback answered stop to a progress or a missing-file report
  int32_t NotIntact = 0;  // entries that ended with -2, -3 or -5
};

// Runs the batch over Entries (of a list of HashType, 1, 2, 4 or 8; any
// value when there are no entries). With WriteLog the log is started before
// the first entry and saved at the end, also after a stop. Without a Source
// every pass runs here, one after another, through one working buffer.
TBatchResult RunBatch(const std::vector<TFileRec>& Entries, int HashType,
                      std::u16string_view BaseFolder, const TCallbackPair& Callback, bool WriteLog,
                      TBatchFlavour& Flavour, TPassSource* Source = nullptr);
