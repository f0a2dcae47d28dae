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
  LARGE_INTEGER Zero{}, Here{}, End{};
  if (!SetFilePointerEx(File, Zero, &Here, FILE_CURRENT)) return 0;
  if (!SetFilePointerEx(File, Zero, &End, FILE_END)) return 0;
  SetFilePointerEx(File, Here, nullptr, FILE_BEGIN);
  return static_cast<uint64_t>(End.QuadPart);
}
