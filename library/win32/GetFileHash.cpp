// GetFileHash: one file's digest text, with the file name as 8-bit text in
// the ANSI code page; the text handed out stays the library's (ModuleState).
#include "BoundaryText.h"
#include "Exports.h"
#include "FileDigestPass.h"
#include "HashTypes.h"
#include "ModuleState.h"
#include "ResultCodes.h"
#include "SehGuard.h"

QUORVIK_EXPORT int32_t __stdcall GetFileHash(const char* FileName, const char** Hash,
                                             int32_t HashType) {
  *Hash = kNoDigest;
  if (FindHashType(AnsiExportsHashType(HashType)) == nullptr) return kResultBadHashType;
  // What can still fail here is an allocation. That has no result code: it
  // reaches the host as a structured exception once the pass has released
  // everything, and Hash keeps the empty text.
  return RunAtBoundary(
      [&]() -> int32_t {
        const TPassResult Pass = RunFileDigestPass(FromAnsiBoundary(FileName), HashType, nullptr);
        if (Pass.Outcome != TPassOutcome::Done) return ResultCodeOf(Pass.Outcome);
        // The text stays the library's; it is replaced only by the next success.
        *Hash = HandOutDigest(Pass.DigestText);
        return kResultOk;
      },
      kResultCannotOpen);
}
