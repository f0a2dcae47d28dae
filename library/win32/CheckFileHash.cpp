// CheckFileHash: one file against its expected digest text, with 8-bit text
// in the ANSI code page.
#include <string>

#include "BoundaryFloat.h"
#include "BoundaryText.h"
#include "Exports.h"
#include "FileCheck.h"
#include "HashTypeTable.h"
#include "ModuleState.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "SehGuard.h"

namespace {

int32_t CheckOneFile(const char* FileName, const char* ExpectedHash, TWeightArg Weight,
                     TCallbackPair Callback, int32_t HashType) {
  // Hosts run with floating-point exceptions unmasked; none of the
  // library's arithmetic may raise one into them, whatever the weight.
  TFpuScope Fpu;
  TFileCheck Check(Fpu, Callback, WeightValue(Weight), ModuleState().OverallProgress);
  std::string Name;  // the reports' name, in the ANSI code page
  return Check.Verify(
      AnsiExportsHashType(HashType),
      [&] {
        std::u16string Path = FromAnsiBoundary(FileName);
        Name = ToAnsiBoundary(NameOfPath(Path));
        Check.SetName(Name.c_str());
        return Path;
      },
      [&] { return FromAnsiBoundary(ExpectedHash); });
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall CheckFileHash(const char* FileName, const char* ExpectedHash,
                                               TWeightArg Weight, TCallbackPair Callback,
                                               int32_t HashType) {
  // A handler that continues after a continuable exception from the
  // callback gets the answer of a stopped check.
  return RunAtBoundary(
      [&] { return CheckOneFile(FileName, ExpectedHash, Weight, Callback, HashType); },
      kResultCancelled);
}
