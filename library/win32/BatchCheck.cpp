// The per-file check and the loop over the entries, shared by both batch
// exports.
#include "BatchCheck.h"

#include <optional>
#include <utility>

#include "DigestText.h"
#include "FileDigestPass.h"
#include "LogFile.h"
#include "PathNames.h"
#include "Progress.h"
#include "ResultCodes.h"

namespace {

// What one batch knows of the file it is checking, and the digest text of
// the last file it finished. Kept per call: a batch started from a callback
// has its own.
struct TBatchFigures {
  int32_t FileProgress = 0;  // per mille of the file being checked
  long double FileSize = 0;  // bytes
  std::u16string LastCalculatedHash;
};

// The host's callback as one call sees it.
class TListReporter {
 public:
  TListReporter(const TCallbackPair& Callback, TFpuScope& Fpu, int32_t TotalFiles)
      : fCallback(Callback), fFpu(Fpu), fTotalFiles(TotalFiles) {}

  bool Report(const void* Name, int32_t FileProgress, long double FileSize, int32_t FilesDone,
              int32_t Status) {
    return CallListProgress(fFpu, fCallback, Name, FileProgress, FileSize, fTotalFiles, FilesDone,
                            Status);
  }

 private:
  TCallbackPair fCallback;
  TFpuScope& fFpu;
  int32_t fTotalFiles;
};

// The batch's work after each read: keep the file's progress and size and
// report them.
class TListChunkStep final : public TChunkStep {
 public:
  TListChunkStep(TListReporter& Reporter, TBatchFigures& Figures, const void* Name,
                 int32_t FilesDone)
      : fReporter(Reporter), fFigures(Figures), fName(Name), fFilesDone(FilesDone) {}

  void Start(uint64_t FileSize) override {
    fFigures.FileSize = static_cast<long double>(FileSize);
    fCount = 0;
  }

  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    fCount += BytesRead;
    fFigures.FileProgress = FileProgressPerMille(fCount, FileSize);
    return fReporter.Report(fName, fFigures.FileProgress, fFigures.FileSize, fFilesDone,
                            kStatusChecking);
  }

 private:
  TListReporter& fReporter;
  TBatchFigures& fFigures;
  const void* fName;
  int32_t fFilesDone;
  uint64_t fCount = 0;
};

// Each pass run here and now, all through the batch's one working buffer.
class TPassHere final : public TPassSource {
 public:
  TPassResult Pass(int32_t, const std::u16string& OpenPath, int HashType,
                   TChunkStep& Step) override {
    return RunFileDigestPass(OpenPath, HashType, &Step, &fBuffer);
  }

 private:
  TReadBuffer fBuffer;
};

// The per-file check: kResultOk, kResultCancelled, kResultMismatch,
// kResultMissing or kResultCannotOpen. An entry that is not to be looked for
// is missing without an open.
int32_t CheckListedFile(const TFileRec& Entry, std::u16string_view BaseFolder, const void* Name,
                        int HashType, int32_t Index, TListReporter& Reporter,
                        TBatchFigures& Figures, TBatchFlavour& Flavour, TPassSource& Source) {
  Figures.FileProgress = 0;
  Figures.FileSize = 0;
  TPassResult Pass{TPassOutcome::Missing, {}};
  if (const std::optional<std::u16string> FullPath = PathToLookFor(Entry, BaseFolder)) {
    TListChunkStep Step(Reporter, Figures, Name, Index);
    Pass = Source.Pass(Index, Flavour.OpenPath(*FullPath), HashType, Step);
  }
  if (Pass.Outcome == TPassOutcome::Missing) {
    // The missing-file report's answer decides between missing and a stop.
    const bool GoOn = Reporter.Report(Name, 0, 0, Index, kStatusChecking);
    return GoOn ? kResultMissing : kResultCancelled;
  }
  if (Pass.Outcome != TPassOutcome::Done) return ResultCodeOf(Pass.Outcome);
  Figures.LastCalculatedHash = std::move(Pass.DigestText);
  return SameDigestText(Flavour.Expected(Entry), Figures.LastCalculatedHash) ? kResultOk
                                                                             : kResultMismatch;
}

}  // namespace

std::optional<std::u16string> PathToLookFor(const TFileRec& Entry, std::u16string_view BaseFolder) {
  if (!Entry.Recognised || LongerThanAnyPath(Entry.FilePath)) return std::nullopt;
  std::u16string FullPath = EntryFullPath(BaseFolder, Entry.FilePath);
  // An entry that turns the path into another kind (after an empty base
  // folder, "\?\D:\x" becomes "\\?\D:\x") names nothing below the base
  // folder.
  if (!JoinKeepsBaseForm(BaseFolder, FullPath)) return std::nullopt;
  return FullPath;
}

TBatchResult RunBatch(const std::vector<TFileRec>& Entries, int HashType,
                      std::u16string_view BaseFolder, const TCallbackPair& Callback, bool WriteLog,
                      TBatchFlavour& Flavour, TPassSource* Source) {
  TFpuScope Fpu;
  std::optional<TEncodedLog> LogBytes;
  std::optional<TLogLines> Log;
  if (WriteLog) {
    Log.emplace(TLocalStamps(), &LogBytes.emplace(Flavour.LogEncoding()));
  }
  const int32_t TotalFiles = static_cast<int32_t>(Entries.size());
  TListReporter Reporter(Callback, Fpu, TotalFiles);
  TBatchFigures Figures;
  std::optional<TPassHere> Here;
  if (Source == nullptr) Source = &Here.emplace();
  TBatchResult Result;

  int32_t FilesProcessed = 0;
  for (int32_t Index = 0; Index < TotalFiles; ++Index) {
    const TFileRec& Entry = Entries[static_cast<std::size_t>(Index)];
    // A script's nil callback is never called: no name is made for it.
    const void* Name = Callback.Code != nullptr ? Flavour.Name(Entry) : nullptr;
    const int32_t Status = CheckListedFile(Entry, BaseFolder, Name, HashType, Index, Reporter,
                                           Figures, Flavour, *Source);
    if (Status == kResultCancelled) {
      // Work ahead ends before the host hears of the stop.
      Source->Stop();
      Reporter.Report(Name, Figures.FileProgress, Figures.FileSize, Index, Status);
      Result.Stopped = true;
      if (!Log) {
        return Result;
      }
      Log->AddInterruption();
      break;
    }
    // The answer to an outcome report changes nothing.
    Reporter.Report(Name, Figures.FileProgress, Figures.FileSize, Index + 1, Status);
    // A long name and its log line are not held at once.
    Flavour.ReleaseName();
    FilesProcessed = Index + 1;
    if (Status != kResultOk) ++Result.NotIntact;
    if (Log) {
      Log->AddFileLine(Status, EntryFullPathParts(BaseFolder, Entry.FilePath), Entry.FileHash,
                       Figures.LastCalculatedHash);
    }
  }
  if (Log) {
    Log->AddSummary(TotalFiles, FilesProcessed);
    Flavour.SaveLog(*LogBytes);
  }
  return Result;
}
