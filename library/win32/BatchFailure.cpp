/*
 * Throws ELibraryFailure, reading GetLastError at the call when no system error is given.
 */
#include "BatchFailure.h"

#include "WinApi.h"

[[noreturn]] void FailBatch(uint32_t Code) { FailBatch(Code, GetLastError()); }

[[noreturn]] void FailBatch(uint32_t Code, uint32_t SystemError) {
  throw ELibraryFailure(Code, SystemError);
}
