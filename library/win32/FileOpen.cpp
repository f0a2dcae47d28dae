#include "FileOpen.h"

#include <string>

HANDLE OpenForDigest(std::u16string_view FileName) {
  // The API wants a terminated name; the view may not be one.
  const std::u16string Name(FileName);
  if (Name.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(WidePtr(Name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

uint64_t OpenFileSize(HANDLE File) {
  // One query, and the file position is never touched.
  LARGE_INTEGER Size{};
  if (!GetFileSizeEx(File, &Size)) return 0;
  return static_cast<uint64_t>(Size.QuadPart);
}
