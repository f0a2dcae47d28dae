#pragma once
// Opening a file to hash it: read access, sharing with readers only, so no
// writer can change the file while it is read, and a file already open for
// writing elsewhere cannot be opened at all.
#include <cstdint>
#include <string_view>

#include "WinApi.h"

// INVALID_HANDLE_VALUE when the file cannot be opened.
HANDLE OpenForDigest(std::u16string_view FileName);

// The size of the open file in bytes (0 when it cannot be queried); the
// file position is left where it is.
uint64_t OpenFileSize(HANDLE File);
