// GetFileHashW: GetFileHash with a UTF-16 name, and an optional progress
// callback of the check progress shape that can stop it.
#include <string>

#include "Exports.h"
#include "FileCheck.h"
#include "ModuleState.h"
#include "ResultCodes.h"
#include "SehGuard.h"
#include "WideFileName.h"

namespace {

// The whole series is this one file: the overall figure of a report is the
// file's progress, and nothing is kept once the call returns.
constexpr long double kWholeSeries = 100;

int32_t HashOneFileW(const char16_t* FileName, const char** Hash, int32_t HashType,
                     const TCallbackPair& Callback) {
  TFpuScope Fpu;
  int32_t Series = 0;
  TFileCheck Check(Fpu, Callback, kWholeSeries, Series);
  const TWideFileName File(FileName);
  Check.SetName(File.Name.Get());
  std::u16string DigestText;
  const int32_t Result = Check.Run(File.Path, HashType, DigestText);
  if (Result != kResultOk) return Result;
  *Hash = HandOutDigest(DigestText);
  return kResultOk;
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall GetFileHashW(const char16_t* FileName, const char** Hash,
                                              int32_t HashType, TCallbackPair Callback) {
  *Hash = kNoDigest;
  // Exhausted memory or an exception from the callback has no result code:
  // it reaches the host as a structured exception, Hash keeping the empty
  // text. A handler that continues after the callback's exception gets a
  // stop.
  return RunAtBoundary([&] { return HashOneFileW(FileName, Hash, HashType, Callback); },
                       kResultCancelled);
}
