// CheckFileHashW: CheckFileHash with UTF-16 text, the same series figure,
// and the expected digest text taken without the blanks around it.
#include <optional>
#include <string>
#include <string_view>

#include "BoundaryFloat.h"
#include "BoundaryText.h"
#include "DigestText.h"
#include "Exports.h"
#include "FileCheck.h"
#include "ModuleState.h"
#include "ResultCodes.h"
#include "SehGuard.h"
#include "WideFileName.h"

namespace {

int32_t CheckOneFileW(const char16_t* FileName, const char16_t* ExpectedHash, TWeightArg Weight,
                      TCallbackPair Callback, int32_t HashType) {
  // Constructed first, so that WeightValue already runs under the library's control word.
  TFpuScope Fpu;
  TFileCheck Check(Fpu, Callback, WeightValue(Weight), ModuleState().OverallProgress);
  // Declared out here to outlive the first lambda's call, which fills it and hands on a view of
  // its Path and a name taken from it.
  std::optional<TWideFileName> File;
  // The second lambda makes its string while FromWideBoundary's temporary still exists; a null
  // ExpectedHash arrives there as empty text.
  return Check.Verify(
      HashType,
      [&] {
        File.emplace(FileName);
        Check.SetName(File->Name.Get());
        return std::u16string_view(File->Path);
      },
      [&] { return std::u16string(TrimPastedDigest(FromWideBoundary(ExpectedHash))); });
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall CheckFileHashW(const char16_t* FileName,
                                                const char16_t* ExpectedHash, TWeightArg Weight,
                                                TCallbackPair Callback, int32_t HashType) {
  return RunAtBoundary(
      [&] { return CheckOneFileW(FileName, ExpectedHash, Weight, Callback, HashType); },
      kResultCancelled);
}
