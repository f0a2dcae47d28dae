#include "BatchFailure.h"

#include "WinApi.h"

[[noreturn]] void FailBatch(uint32_t Code) { throw ELibraryFailure(Code, GetLastError()); }
