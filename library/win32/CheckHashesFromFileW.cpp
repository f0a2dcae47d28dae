// CheckHashesFromFileW: the batch check with UTF-16 text throughout, lists
// in the formats of the common tools, and a result that tells "nothing was
// checked" apart from "intact".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BatchCheck.h"
#include "BoundaryText.h"
#include "Exports.h"
#include "FailureCodes.h"
#include "FullExtendedPath.h"
#include "HostString.h"
#include "ListReader.h"
#include "LogFile.h"
#include "ResultCodes.h"
#include "SehGuard.h"
#include "WideList.h"

namespace {

// No text goes through the ANSI code page: the file system gets the
// extended-length form of each path, the callback the entry's path as the
// list gives it, the log is UTF-8.
class TWideFlavour final : public TBatchFlavour {
 public:
  explicit TWideFlavour(std::u16string_view LongListPath) : fLongListPath(LongListPath) {}

  std::u16string OpenPath(const std::u16string& FullPath) override {
    return FullExtendedPath(FullPath);
  }
  std::u16string Expected(const TBatchEntry& Entry) override { return Entry.FileHash; }
  const void* Name(const TBatchEntry& Entry, const std::u16string&) override {
    fName.emplace(Entry.FilePath);
    return fName->Get();
  }
  void SaveLog(const TLogLines& Log) override {
    ::SaveLog(Log, fLongListPath, TLogEncoding::Utf8WithMark);
  }

 private:
  std::u16string fLongListPath;
  std::optional<THostString> fName;
};

std::vector<TBatchEntry> BatchEntries(TWideList& List) {
  std::vector<TBatchEntry> Entries;
  Entries.reserve(List.Entries.size());
  for (TWideListEntry& Entry : List.Entries) {
    Entries.push_back({std::move(Entry.FilePath), std::move(Entry.FileHash), Entry.Recognised});
  }
  return Entries;
}

bool IsListFailure(uint32_t Code) { return Code == kFailureListUnreadable; }

bool IsLogFailure(uint32_t Code) { return Code == kFailureLogCreate || Code == kFailureLogWrite; }

int32_t CheckListW(const char16_t* ListFileName, const char16_t* BaseFolder,
                   const TCallbackPair& Callback, bool WriteLog) {
  const std::u16string ListPath = FromWideBoundary(ListFileName);
  const std::u16string LongListPath = FullExtendedPath(ListPath);
  std::vector<uint8_t> Bytes;
  try {
    Bytes = ReadListFile(LongListPath);
  } catch (const ELibraryFailure& Failure) {
    if (!IsListFailure(Failure.Code())) throw;
    return kBatchListUnreadable;
  }
  const int HashType = SelectWideListType(ListPath);
  TWideList List = ReadWideList(Bytes.data(), Bytes.size(), HashType);
  if (List.Damaged) return kBatchListUnreadable;
  std::vector<uint8_t>().swap(Bytes);
  const std::vector<TBatchEntry> Entries = BatchEntries(List);

  TWideFlavour Flavour(LongListPath);
  TBatchResult Result;
  try {
    Result = RunBatch(Entries, HashType, FromWideBoundary(BaseFolder), Callback, WriteLog, Flavour);
  } catch (const ELibraryFailure& Failure) {
    if (!IsLogFailure(Failure.Code())) throw;
    // Every report was made; the earlier log is as it was.
    return kBatchLogNotWritten;
  }
  if (Result.Stopped) return kBatchStopped;
  if (Entries.empty()) return kBatchNoEntries;
  return Result.NotIntact;
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileW(const char16_t* ListFileName,
                                                      const char16_t* BaseFolder,
                                                      TCallbackPair Callback, uint32_t WriteLog) {
  const bool KeepLog = (WriteLog & 0xFFu) != 0;
  // Exhausted memory, an internal failure or an exception from the host's
  // callback still leave as structured exceptions, after the clean-up. A
  // handler that continues after the callback's exception gets a stop.
  return RunAtBoundary([&] { return CheckListW(ListFileName, BaseFolder, Callback, KeepLog); },
                       kBatchStopped);
}
