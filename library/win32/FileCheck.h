#pragma once
// One file checked with CheckFileHash's reports: a progress report to the
// check progress callback after every read, a closing report when the
// check ends without reading the file to its end, and the share of the file
// added to a series figure. CheckFileHash and CheckFileHashW give it the
// module state's series figure; GetFileHashW gives it a figure of its own
// with the weight 100, so that the overall progress it reports is just the
// file's. A null code pointer in the callback pair means no reports.
#include <cstdint>
#include <string>
#include <string_view>

#include "DigestText.h"
#include "HostCallback.h"
#include "Progress.h"
#include "ResultCodes.h"

class TFileCheck {
 public:
  // Series is the figure the check advances; it must outlive the check.
  TFileCheck(TFpuScope& Fpu, const TCallbackPair& Callback, long double Weight, int32_t& Series);
  TFileCheck(const TFileCheck&) = delete;
  TFileCheck& operator=(const TFileCheck&) = delete;

  // The Name argument of every report, valid until the check ends; set it
  // before Run, and before a failure can make a closing report.
  void SetName(const void* Name) { fName = Name; }

  // Runs the check of the file at Path: kResultBadHashType, kResultMissing,
  // kResultCannotOpen or kResultCancelled after the closing report, or
  // kResultOk when the file was read to its end, DigestText then holding its
  // digest text. The series figure has been advanced on every path.
  int32_t Run(std::u16string_view Path, int32_t HashType, std::u16string& DigestText);

  // CheckFileHash's check, for the 8-bit and the wide export alike: Run on
  // the path that Path() answers (it converts the export's text and sets
  // the name), then the digest text compared with Expected(), taken once
  // the file is read: kResultOk or kResultMismatch, or Run's other results.
  // What fails without a result code, in the conversions or the pass
  // (exhausted memory, an exception from the callback), still counts the
  // file's share, once, and goes on to the export's boundary.
  template <typename TPath, typename TExpected>
  int32_t Verify(int32_t HashType, TPath&& Path, TExpected&& Expected) {
    try {
      std::u16string DigestText;
      const int32_t Result = Run(Path(), HashType, DigestText);
      if (Result != kResultOk) return Result;
      return SameDigestText(Expected(), DigestText) ? kResultOk : kResultMismatch;
    } catch (...) {
      AdvanceAfterFailure();
      throw;
    }
  }

 private:
  class TReports;
  void Advance(bool Reset);
  // When something failed without a result code: the file's share still
  // counts, once; from the open on the figure is reset at 1000 as on every
  // other path that got so far.
  void AdvanceAfterFailure();

  TFpuScope& fFpu;
  const TCallbackPair fCallback;
  const long double fWeight;
  int32_t& fSeries;
  const int32_t fStart;  // the figure when the check began
  const void* fName = nullptr;
  bool fOpened = false;
  bool fAdvanced = false;
};
