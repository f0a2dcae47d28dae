#include "FileCheck.h"

#include "FileDigestPass.h"
#include "HashTypes.h"
#include "ResultCodes.h"

// The reports of one pass: the progress report after every read and the
// closing report when the check ends early.
class TFileCheck::TReports final : public TChunkStep {
 public:
  explicit TReports(TFileCheck& Check) : fCheck(Check) {}

  void FileOpened() override { fCheck.fOpened = true; }

  void Start(uint64_t FileSize) override {
    fSize = static_cast<long double>(FileSize);
    fDone = 0;
  }

  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    fDone += BytesRead;
    const int32_t File = fSize == 0 ? 1000 : FileProgressPerMille(fDone, FileSize);
    const int32_t Value = OverallValue(File, fCheck.fWeight, fCheck.fStart);
    if (Report(Value, fSize, File)) return true;
    Close();
    return false;
  }

  // The closing report announces the value the figure takes after this
  // file; its answer changes nothing.
  void Close() { Report(AdvancedOverall(fCheck.fWeight, fCheck.fStart), 0, 1000); }

 private:
  bool Report(int32_t Overall, long double FileSize, int32_t FileProgress) {
    return CallCheckProgress(fCheck.fFpu, fCheck.fCallback, fCheck.fName, Overall, FileSize,
                             FileProgress);
  }

  TFileCheck& fCheck;
  long double fSize = 0;
  uint64_t fDone = 0;
};

namespace {

// The figure after a check that got past the open: advanced by the file's
// share, then back to 0 once a series is complete.
int32_t AdvancedAndReset(long double Weight, int32_t Overall) {
  const int32_t Advanced = AdvancedOverall(Weight, Overall);
  return Advanced >= 1000 ? 0 : Advanced;
}

}  // namespace

TFileCheck::TFileCheck(TFpuScope& Fpu, const TCallbackPair& Callback, long double Weight,
                       int32_t& Series)
    : fFpu(Fpu), fCallback(Callback), fWeight(Weight), fSeries(Series), fStart(Series) {}

// Reset is false on the paths that end before the file is opened: there a
// series may run past 1000 and stay there.
void TFileCheck::Advance(bool Reset) {
  fSeries = Reset ? AdvancedAndReset(fWeight, fSeries) : AdvancedOverall(fWeight, fSeries);
  fAdvanced = true;
}

void TFileCheck::AdvanceAfterFailure() {
  if (!fAdvanced) Advance(fOpened);
}

int32_t TFileCheck::Run(std::u16string_view Path, int32_t HashType, std::u16string& DigestText) {
  TReports Reports(*this);
  if (FindHashType(HashType) == nullptr) {
    Reports.Close();
    Advance(false);
    return kResultBadHashType;
  }
  TPassResult Pass = RunFileDigestPass(Path, HashType, &Reports);
  // A check read to its end makes no closing report, and a stopped one made
  // it in the step that stopped.
  if (Pass.Outcome != TPassOutcome::Done && Pass.Outcome != TPassOutcome::Cancelled) {
    Reports.Close();
  }
  Advance(fOpened);
  if (Pass.Outcome != TPassOutcome::Done) return ResultCodeOf(Pass.Outcome);
  DigestText = std::move(Pass.DigestText);
  return kResultOk;
}
