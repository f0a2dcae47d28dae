#pragma once
// How much of a file one read asks for: 128 KiB. The file digest pass reads
// in this size, and the chunk step's reports (and so the host's progress
// figures) come once per read, so it is part of what the host sees.
#include <cstdint>

inline constexpr uint32_t kReadSize = 131072;
