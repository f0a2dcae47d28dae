// CheckFileHashW: CheckFileHash with UTF-16 text, the same series figure,
// and the expected digest text taken without the blanks around it.
#include <cstring>
#include <string>

#include "BoundaryText.h"
#include "DigestText.h"
#include "Exports.h"
#include "FileCheck.h"
#include "HostString.h"
#include "LongPath.h"
#include "ModuleState.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "SehGuard.h"

namespace {

int32_t CheckOneFileW(const char16_t* FileName, const char16_t* ExpectedHash, TExtendedArg Weight,
                      void* CallbackCode, void* CallbackContext, int32_t HashType) {
  TFpuScope Fpu;
  long double WeightValue = 0;
  std::memcpy(&WeightValue, Weight.Bytes, 10);
  TFileCheck Check(Fpu, TCallbackPair{CallbackCode, CallbackContext}, WeightValue,
                   ModuleState().OverallProgress);
  try {
    const std::u16string Given = FromWideBoundary(FileName);
    const THostString Name(NameOfPath(Given));
    Check.SetName(Name.Get());
    std::u16string DigestText;
    const int32_t Result = Check.Run(LongPathForm(Given), HashType, DigestText);
    if (Result != kResultOk) return Result;
    const std::u16string Expected = FromWideBoundary(ExpectedHash);
    return SameDigestText(TrimPastedDigest(Expected), DigestText) ? kResultOk : kResultMismatch;
  } catch (...) {
    Check.AdvanceAfterFailure();
    throw;
  }
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall CheckFileHashW(const char16_t* FileName,
                                                const char16_t* ExpectedHash, TExtendedArg Weight,
                                                void* CallbackCode, void* CallbackContext,
                                                int32_t HashType) {
  return RunAtBoundary(
      [&] {
        return CheckOneFileW(FileName, ExpectedHash, Weight, CallbackCode, CallbackContext,
                             HashType);
      },
      kResultCancelled);
}
