#pragma once
// Paths of the wide exports as the file system gets them: made full from
// the process's current folder (GetFullPathNameW, which also turns '/' into
// '\' and resolves "." and "..") and put in the extended-length form, so
// that no MAX_PATH limit applies. The path as the script gave it stays what
// the log and the callbacks show.
#include <string>
#include <string_view>

// An empty path stays empty (it names no file); a path that cannot be made
// full, or that is longer than any path can be (kLongestPath), is kept as it
// is, so that the open fails on it as it would anyway.
std::u16string FullExtendedPath(std::u16string_view Path);
