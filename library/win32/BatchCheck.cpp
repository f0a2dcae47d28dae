// CheckHashesFromFile: every file of a checksum list checked below a base
// folder, each one's progress and outcome reported to the host's list
// progress callback, and on request the verification log beside the list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BoundaryText.h"
#include "DigestText.h"
#include "Exports.h"
#include "FileDigestPass.h"
#include "HashTypes.h"
#include "HostCallback.h"
#include "ListReader.h"
#include "ListText.h"
#include "LogFile.h"
#include "LogLines.h"
#include "ModuleState.h"
#include "PathNames.h"
#include "Progress.h"
#include "ResultCodes.h"
#include "SehGuard.h"

namespace {

// The host's callback as one call sees it.
class TListReporter {
 public:
  TListReporter(const TCallbackPair& Callback, TFpuScope& Fpu, int32_t TotalFiles)
      : fCallback(Callback), fFpu(Fpu), fTotalFiles(TotalFiles) {}

  bool Report(const std::string& Name, int32_t FileProgress, long double FileSize,
              int32_t FilesDone, int32_t Status) {
    return CallListProgress(fFpu, fCallback, Name.c_str(), FileProgress, FileSize, fTotalFiles,
                            FilesDone, Status);
  }

 private:
  TCallbackPair fCallback;
  TFpuScope& fFpu;
  int32_t fTotalFiles;
};

// One entry's file as the per-file check and the reports name it.
struct TListedFile {
  std::u16string Path;  // the full path, back from its boundary form
  std::string Name;     // without its folder, as boundary text
};

// The batch's work after each read: keep the module state's progress and
// size of the file and report them.
class TListChunkStep final : public TChunkStep {
 public:
  TListChunkStep(TListReporter& Reporter, const std::string& Name, int32_t FilesDone)
      : fReporter(Reporter), fName(Name), fFilesDone(FilesDone) {}

  void Start(uint64_t FileSize) override {
    ModuleState().CurrentFileSize = static_cast<long double>(FileSize);
    fCount = 0;
  }

  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    TModuleState& State = ModuleState();
    fCount += BytesRead;
    State.CurrentFileProgress = FileProgressPerMille(fCount, FileSize);
    return fReporter.Report(fName, State.CurrentFileProgress, State.CurrentFileSize, fFilesDone,
                            kStatusChecking);
  }

 private:
  TListReporter& fReporter;
  const std::string& fName;
  int32_t fFilesDone;
  uint64_t fCount = 0;
};

// The per-file check: kResultOk, kResultCancelled, kResultMismatch,
// kResultMissing or kResultCannotOpen.
int32_t CheckListedFile(const TListedFile& File, const std::string& Expected, int HashType,
                        int32_t Index, TListReporter& Reporter) {
  TModuleState& State = ModuleState();
  State.CurrentFileProgress = 0;
  State.CurrentFileSize = 0;
  TListChunkStep Step(Reporter, File.Name, Index);
  TPassResult Pass = RunFileDigestPass(File.Path, HashType, &Step);
  if (Pass.Outcome == TPassOutcome::Missing) {
    // The missing-file report's answer decides between missing and a stop.
    const bool GoOn = Reporter.Report(File.Name, 0, 0, Index, kStatusChecking);
    return GoOn ? kResultMissing : kResultCancelled;
  }
  if (Pass.Outcome != TPassOutcome::Done) return ResultCodeOf(Pass.Outcome);
  State.LastCalculatedHash = std::move(Pass.DigestText);
  const std::u16string ExpectedText = FromBoundary(Expected.c_str());
  return SameDigestText(ExpectedText, State.LastCalculatedHash) ? kResultOk : kResultMismatch;
}

// The entries of a list whose type was selected; the lines are released once
// parsed.
std::vector<TFileRec> ListEntries(std::vector<std::u16string>& Lines, int HashType) {
  std::vector<TFileRec> Entries;
  if (HashType != 0) {
    Entries = ParseListLines(Lines, static_cast<std::size_t>(FindHashType(HashType)->TextLength));
  }
  std::vector<std::u16string>().swap(Lines);
  return Entries;
}

void CheckList(const char* ListFileName, const char* BaseFolder, const TCallbackPair& Callback,
               bool WriteLog) {
  TFpuScope Fpu;
  const std::u16string ListPath = FromBoundary(ListFileName);
  std::vector<std::u16string> Lines = ReadListLines(ListPath);
  std::optional<TLogLines> Log;
  if (WriteLog) {
    Log.emplace(LocalStamp);
  }
  const int HashType = ListTypeOf(ListPath);
  const std::vector<TFileRec> Entries = ListEntries(Lines, HashType);
  const int32_t TotalFiles = static_cast<int32_t>(Entries.size());
  const std::u16string Base = FromBoundary(BaseFolder);
  TListReporter Reporter(Callback, Fpu, TotalFiles);
  TModuleState& State = ModuleState();

  int32_t FilesProcessed = 0;
  for (int32_t Index = 0; Index < TotalFiles; ++Index) {
    const TFileRec& Entry = Entries[static_cast<std::size_t>(Index)];
    const std::u16string FullPath = EntryFullPath(Base, Entry.FilePath);
    TListedFile File;
    File.Path = FromBoundary(ToBoundary(FullPath).c_str());
    File.Name = ToBoundary(NameOfPath(File.Path));
    const int32_t Result =
        CheckListedFile(File, ToBoundary(Entry.FileHash), HashType, Index, Reporter);
    if (Result == kResultCancelled) {
      Reporter.Report(File.Name, State.CurrentFileProgress, State.CurrentFileSize, Index, Result);
      if (!Log) {
        return;
      }
      Log->AddInterruption();
      break;
    }
    // The answer to an outcome report changes nothing.
    Reporter.Report(File.Name, State.CurrentFileProgress, State.CurrentFileSize, Index + 1, Result);
    FilesProcessed = Index + 1;
    if (Log) {
      Log->AddFileLine(Result, FullPath, Entry.FileHash, State.LastCalculatedHash);
    }
  }
  if (Log) {
    Log->AddSummary(TotalFiles, FilesProcessed);
    SaveLog(*Log, ListPath);
  }
}

}  // namespace

QUORVIK_EXPORT void __stdcall CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                                                  void* CallbackCode, void* CallbackContext,
                                                  uint32_t WriteLog) {
  // Only the lowest byte of the Boolean slot carries the flag.
  const bool KeepLog = (WriteLog & 0xFFu) != 0;
  // A list that cannot be read, a log that cannot be saved, exhausted memory
  // or an exception from the host's callback: the clean-up has run on the
  // way out of CheckList, and the failure reaches the host from here, each
  // kind with its own exception code.
  RunAtBoundary([&] {
    CheckList(ListFileName, BaseFolder, TCallbackPair{CallbackCode, CallbackContext}, KeepLog);
  });
}
