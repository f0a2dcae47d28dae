// The wide batch check shared by CheckHashesFromFileW and
// CheckHashesFromFileExW: the list read and parsed, the batch run one file
// after another or with workers reading ahead, and the result.
#include "WideBatch.h"

#include <optional>
#include <string>
#include <vector>

#include "BatchCheck.h"
#include "BoundaryText.h"
#include "FailureCodes.h"
#include "FullExtendedPath.h"
#include "HostString.h"
#include "ListReader.h"
#include "LogFile.h"
#include "ReadAhead.h"
#include "ResultCodes.h"
#include "WorkerCount.h"

namespace {

// No text goes through the ANSI code page: the file system gets the
// extended-length form of each path, the callback the entry's path as the
// list gives it, the log is UTF-8.
class TWideFlavour final : public TBatchFlavour {
 public:
  explicit TWideFlavour(std::u16string_view LongListPath) : fLongListPath(LongListPath) {}

  std::u16string OpenPath(const std::u16string& FullPath) override { return OpenPathOf(FullPath); }
  static std::u16string OpenPathOf(const std::u16string& FullPath) {
    return FullExtendedPath(FullPath);
  }
  std::u16string Expected(const TFileRec& Entry) override { return std::u16string(Entry.FileHash); }
  const void* Name(const TFileRec& Entry) override {
    fName.emplace(Entry.FilePath);
    return fName->Get();
  }
  void ReleaseName() override { fName.reset(); }
  TLogEncoding LogEncoding() const override { return TLogEncoding::Utf8WithMark; }
  void SaveLog(TEncodedLog& Log) override { ::SaveLog(Log, fLongListPath); }

 private:
  std::u16string fLongListPath;
  std::optional<THostString> fName;
};

bool IsLogFailure(uint32_t Code) { return Code == kFailureLogCreate || Code == kFailureLogWrite; }

}  // namespace

int32_t CheckListW(const char16_t* ListFileName, const char16_t* BaseFolder,
                   const TCallbackPair& Callback, bool WriteLog, int32_t Threads) {
  const std::u16string ListPath = FromWideBoundary(ListFileName);
  const std::u16string LongListPath = FullExtendedPath(ListPath);
  const TListRead List = ReadListFile(LongListPath, ListPath, TListDialect::Wide);
  // A list that cannot be read and a damaged one: nothing was checked.
  if (List.Outcome != TListOutcome::Read) return kBatchListUnreadable;
  const std::vector<TFileRec>& Entries = List.Entries;
  const int HashType = List.HashType;

  TWideFlavour Flavour(LongListPath);
  const std::u16string Base = FromWideBoundary(BaseFolder);
  const int32_t Workers = WorkerCount(Threads, LogicalProcessors(), Entries.size());
  TBatchResult Result;
  try {
    if (Workers <= 1) {
      Result = RunBatch(Entries, HashType, Base, Callback, WriteLog, Flavour);
    } else {
      // Ends after the batch, on every way out of it (a stop, a failure, an
      // exception from the callback): every worker stopped and joined, its
      // file closed, before anything leaves this block.
      TReadAhead Ahead(Entries, Base, HashType, TWideFlavour::OpenPathOf, Workers,
                       StartWorkerThread, FirstWorkers(Threads, Workers));
      Result = RunBatch(Entries, HashType, Base, Callback, WriteLog, Flavour,
                        Ahead.Workers() > 0 ? &Ahead : nullptr);
    }
  } catch (const ELibraryFailure& Failure) {
    if (!IsLogFailure(Failure.Code())) throw;
    // Every report was made; the earlier log is as it was.
    return kBatchLogNotWritten;
  }
  if (Result.Stopped) return kBatchStopped;
  if (Entries.empty()) return kBatchNoEntries;
  return Result.NotIntact;
}
