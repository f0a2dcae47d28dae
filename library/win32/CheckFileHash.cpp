#include <cstring>
#include <string>

#include "BoundaryText.h"
#include "DigestText.h"
#include "Exports.h"
#include "FileDigestPass.h"
#include "HashTypes.h"
#include "HostCallback.h"
#include "ModuleState.h"
#include "PathNames.h"
#include "Progress.h"
#include "ResultCodes.h"
#include "SehGuard.h"

namespace {

// One check's reporting: the progress report after every read, the closing
// report when the check ends early.
class TCheckReports final : public TChunkStep {
 public:
  TCheckReports(TFpuScope& Fpu, const TCallbackPair& Callback, const std::string& Name,
                long double Weight, int32_t Overall)
      : fFpu(Fpu), fCallback(Callback), fName(Name), fWeight(Weight), fOverall(Overall) {}

  void Start(uint64_t FileSize) override {
    fOpened = true;
    fSize = static_cast<long double>(FileSize);
    fDone = 0;
  }

  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    fDone += BytesRead;
    const int32_t File = fSize == 0 ? 1000 : FileProgressPerMille(fDone, FileSize);
    const int32_t Value = OverallValue(File, fWeight, fOverall);
    if (Report(Value, fSize, File)) return true;
    Close();
    return false;
  }

  // The closing report announces the value P takes after this file; its
  // answer changes nothing.
  void Close() { Report(AdvancedOverall(fWeight, fOverall), 0, 1000); }

  // True once the file was opened: from then on every ending resets P.
  bool Opened() const { return fOpened; }

 private:
  bool Report(int32_t Overall, long double FileSize, int32_t FileProgress) {
    return CallCheckProgress(fFpu, fCallback, fName.c_str(), Overall, FileSize, FileProgress);
  }

  TFpuScope& fFpu;
  const TCallbackPair fCallback;
  const std::string& fName;
  const long double fWeight;
  const int32_t fOverall;
  bool fOpened = false;
  long double fSize = 0;
  uint64_t fDone = 0;
};

// P after a check that got past the open: advanced by the file's share,
// then back to 0 once a series is complete.
int32_t AdvancedAndReset(long double Weight, int32_t Overall) {
  const int32_t Advanced = AdvancedOverall(Weight, Overall);
  return Advanced >= 1000 ? 0 : Advanced;
}

int32_t CheckOneFile(const char* FileName, const char* ExpectedHash, TExtendedArg Weight,
                     void* CallbackCode, void* CallbackContext, int32_t HashType) {
  // Hosts run with floating-point exceptions unmasked; none of the
  // library's arithmetic may raise one into them, whatever the weight.
  TFpuScope Fpu;
  long double WeightValue = 0;
  std::memcpy(&WeightValue, Weight.Bytes, 10);

  int32_t& P = ModuleState().OverallProgress;
  bool Advanced = false;
  // Reset is false on the paths that end before the file is opened: there a
  // series may run past 1000 and stay there.
  auto Advance = [&](bool Reset) {
    P = Reset ? AdvancedAndReset(WeightValue, P) : AdvancedOverall(WeightValue, P);
    Advanced = true;
  };

  const TCallbackPair Callback{CallbackCode, CallbackContext};
  std::string Name;
  TCheckReports Reports(Fpu, Callback, Name, WeightValue, P);
  // What can still fail is an allocation or the host's callback, which may
  // raise. Neither has a result code: the share still counts, and the
  // failure goes on to the export's boundary once everything is released.
  try {
    const std::u16string Path = FromBoundary(FileName);
    Name = ToBoundary(NameOfPath(Path));
    if (FindHashType(HashType) == nullptr) {
      Reports.Close();
      Advance(false);
      return kResultBadHashType;
    }
    const TPassResult Pass = RunFileDigestPass(Path, HashType, &Reports);
    // A check read to its end makes no closing report, and a stopped one
    // made it in the step that stopped.
    if (Pass.Outcome != TPassOutcome::Done && Pass.Outcome != TPassOutcome::Cancelled) {
      Reports.Close();
    }
    Advance(Reports.Opened());
    if (Pass.Outcome != TPassOutcome::Done) return ResultCodeOf(Pass.Outcome);
    return SameDigestText(FromBoundary(ExpectedHash), Pass.DigestText) ? kResultOk
                                                                       : kResultMismatch;
  } catch (...) {
    // A check that got past the open ends the series as usual; one that
    // failed before it (a closing report that raised) adds its share only.
    if (!Advanced) Advance(Reports.Opened());
    throw;
  }
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall CheckFileHash(const char* FileName, const char* ExpectedHash,
                                               TExtendedArg Weight, void* CallbackCode,
                                               void* CallbackContext, int32_t HashType) {
  // A handler that continues after a continuable exception from the
  // callback gets the answer of a stopped check.
  return RunAtBoundary(
      [&] {
        return CheckOneFile(FileName, ExpectedHash, Weight, CallbackCode, CallbackContext,
                            HashType);
      },
      kResultCancelled);
}
