#pragma once
// The one way in which the batch check ends without a result: a list that
// cannot be opened or read or is damaged, a log that cannot be created or
// written. The
// failure travels as ELibraryFailure, with its code and the thread's last
// Windows error, to the export's boundary, which raises it for the host once
// the clean-up has run.
#include <cstdint>

#include "FailureCodes.h"

// Code: kFailureListUnreadable, kFailureLogCreate or kFailureLogWrite, with
// the thread's last Windows error.
[[noreturn]] void FailBatch(uint32_t Code);
// Code with a Windows error of the caller's: kFailureListDamaged, which has
// none (0).
[[noreturn]] void FailBatch(uint32_t Code, uint32_t SystemError);
