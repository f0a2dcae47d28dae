// The existence test behind result -3.
#include <string>

#include "FileDigestPass.h"
#include "FileOpen.h"

namespace {

// A reparse point is followed: a linked folder never counts, a linked file
// counts when its target opens for reading, or is merely locked by someone.
bool ReparsePointIsFile(const std::u16string& Name, DWORD Attributes) {
  if (Attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  HANDLE Probe = CreateFileW(WidePtr(Name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Probe != INVALID_HANDLE_VALUE) {
    CloseHandle(Probe);
    return true;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// When the attributes cannot be read for another reason than absence (access
// denied, a sharing violation), the folder listing still knows the entry.
bool ListedAsFile(const std::u16string& Name) {
  WIN32_FIND_DATAW Entry;
  HANDLE Search = FindFirstFileW(WidePtr(Name), &Entry);
  if (Search == INVALID_HANDLE_VALUE) return false;
  FindClose(Search);
  return (Entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool FileExists(std::u16string_view FileName) {
  const std::u16string Name(FileName);
  if (Name.empty()) return false;
  const DWORD Attributes = GetFileAttributesW(WidePtr(Name));
  if (Attributes != INVALID_FILE_ATTRIBUTES) {
    if (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) return ReparsePointIsFile(Name, Attributes);
    return (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return false;
    default:
      return ListedAsFile(Name);
  }
}
