/*
 * Chooses a prefix for a full path from its first characters alone, without asking the system
 * whether the path exists.
 */
#include "ExtendedLengthForm.h"

namespace {

bool IsDriveLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

bool StartsWith(std::u16string_view Text, std::u16string_view Start) {
  return Text.substr(0, Start.size()) == Start;
}

}  // namespace

std::u16string ExtendedLengthForm(std::u16string_view FullPath) {
  // Tested before the UNC case, because "\\?\" and "\\.\" also begin with two backslashes and
  // would otherwise get a second prefix.
  if (StartsWith(FullPath, u"\\\\?\\") || StartsWith(FullPath, u"\\??\\") ||
      StartsWith(FullPath, u"\\\\.\\")) {
    return std::u16string(FullPath);
  }
  if (FullPath.size() >= 3 && IsDriveLetter(FullPath[0]) && FullPath[1] == u':' &&
      FullPath[2] == u'\\') {
    return u"\\\\?\\" + std::u16string(FullPath);
  }
  if (StartsWith(FullPath, u"\\\\") && FullPath.size() > 2) {
    return u"\\\\?\\UNC\\" + std::u16string(FullPath.substr(2));
  }
  return std::u16string(FullPath);
}
