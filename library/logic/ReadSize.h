#pragma once
// How much of a file one read asks for: 128 KiB. The file digest pass reads
// in this size, and the chunk step's reports (and so the host's progress
// figures) come once per read, so it is part of what the host sees.
#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kReadSize = 131072;

// Where a read's buffer starts: on a 64-byte boundary. The system copies a
// read from the page cache several times faster into a buffer on a 32-byte
// boundary than into one 8 or 16 bytes off it (256 MiB under Wine: 36-45 ms
// against 180-380 ms; under Linux 32 ms against 172 ms), and a heap promises
// 8 or 16 only.
inline constexpr std::size_t kReadAlignment = 64;
