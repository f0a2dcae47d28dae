// CheckHashesFromFile: the batch check with 8-bit text in the ANSI code
// page, as the host's scripts have always called it.
#include <cstdint>
#include <string>

#include "BatchCheck.h"
#include "BatchFailure.h"
#include "BoundaryText.h"
#include "Exports.h"
#include "ListReader.h"
#include "LogFile.h"
#include "PathNames.h"
#include "SehGuard.h"

namespace {

// Every text goes through the ANSI code page as the host would pass it:
// paths, expected digests and the names for the callback.
class TAnsiFlavour final : public TBatchFlavour {
 public:
  explicit TAnsiFlavour(std::u16string_view ListPath) : fListPath(ListPath) {}

  std::u16string OpenPath(const std::u16string& FullPath) override {
    return FromAnsiBoundary(ToAnsiBoundary(FullPath).c_str());
  }
  std::u16string Expected(const TFileRec& Entry) override {
    return FromAnsiBoundary(ToAnsiBoundary(Entry.FileHash).c_str());
  }
  // The name without its folder, as the host would see it in the open
  // path's 8-bit text; it lies in the entry's own path, after the join's
  // backslash.
  const void* Name(const TFileRec& Entry) override {
    fName = AnsiNameOfPath(Entry.FilePath);
    return fName.c_str();
  }
  void ReleaseName() override { std::string().swap(fName); }
  TLogEncoding LogEncoding() const override { return TLogEncoding::AnsiCodePage; }
  void SaveLog(TEncodedLog& Log) override { ::SaveLog(Log, fListPath); }

 private:
  std::u16string fListPath;
  std::string fName;
};

void CheckList(const char* ListFileName, const char* BaseFolder, const TCallbackPair& Callback,
               bool WriteLog) {
  const std::u16string ListPath = FromAnsiBoundary(ListFileName);
  TListRead List = ReadListFile(ListPath, ListPath, TListDialect::EightBit);
  // This export has no result: a list that cannot be read or is damaged
  // leaves it as its own structured exception.
  if (List.Outcome == TListOutcome::Unreadable) {
    FailBatch(kFailureListUnreadable, List.SystemError);
  }
  if (List.Outcome == TListOutcome::Damaged) FailBatch(kFailureListDamaged, 0);
  const std::u16string Base = FromAnsiBoundary(BaseFolder);
  // A full path that the ANSI code page cannot hold exactly names no file
  // that the host could name: it is missing without a look, and its
  // look-alike in the code page is never checked in its place.
  // A name longer than any path is missing anyway, and never joined.
  for (TFileRec& Entry : List.Entries) {
    if (LongerThanAnyPath(Entry.FilePath)) continue;
    if (!FitsAnsiCodePage(EntryFullPath(Base, Entry.FilePath))) Entry.Recognised = false;
  }
  TAnsiFlavour Flavour(ListPath);
  RunBatch(List.Entries, List.HashType, Base, Callback, WriteLog, Flavour);
}

}  // namespace

QUORVIK_EXPORT void __stdcall CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                                                  TCallbackPair Callback, uint32_t WriteLog) {
  // Only the lowest byte of the Boolean slot carries the flag.
  const bool KeepLog = (WriteLog & 0xFFu) != 0;
  // A list that cannot be read, a log that cannot be saved, exhausted memory
  // or an exception from the host's callback: the clean-up has run on the
  // way out of CheckList, and the failure reaches the host from here, each
  // kind with its own exception code.
  RunAtBoundary([&] { CheckList(ListFileName, BaseFolder, Callback, KeepLog); });
}
