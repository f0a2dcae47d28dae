#pragma once
// The extended-length form of a full path, in which the file system takes
// the path as it stands and no MAX_PATH limit applies: "C:\x" becomes
// "\\?\C:\x", "\\server\share\x" becomes "\\?\UNC\server\share\x". The
// path must already be full and normalised (GetFullPathNameW): in this form
// nothing resolves "." or ".." or turns '/' into '\' any more.
#include <cstddef>
#include <string>
#include <string_view>

// The longest path the file system takes, in UTF-16 code units, its
// extended-length prefix included: a longer name names no file.
inline constexpr std::size_t kLongestPath = 32767;

// Paths already in the extended form ("\\?\", "\??\") and device paths
// ("\\.\") are kept as they are, and so is anything that is neither a drive
// path nor a UNC path.
std::u16string ExtendedLengthForm(std::u16string_view FullPath);
