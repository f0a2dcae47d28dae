#pragma once
// The one way in which the batch check ends without a result: a list that
// cannot be opened or read, a log that cannot be created or written. The
// export has no result code for these, so the failure travels as this
// exception to the export's boundary, which catches it once the clean-up has
// run and ends the call there. It never crosses into the host.
#include <cstdint>

enum class TBatchFailure { ListUnreadable, LogCreate, LogWrite };

class EBatchFailure {
 public:
  EBatchFailure(TBatchFailure Kind, uint32_t SystemError)
      : fKind(Kind), fSystemError(SystemError) {}
  TBatchFailure Kind() const { return fKind; }
  uint32_t SystemError() const { return fSystemError; }

 private:
  TBatchFailure fKind;
  uint32_t fSystemError;
};

// Throws EBatchFailure with the thread's last Windows error.
[[noreturn]] void FailBatch(TBatchFailure Kind);
