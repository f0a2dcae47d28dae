#include "DeviceNames.h"

#include <string>

namespace {

char16_t Upper(char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - u'a' + u'A') : C; }

}  // namespace

bool IsReservedDeviceName(std::u16string_view Component) {
  // What stands before the extension, without the blanks that Windows drops
  // there.
  std::u16string_view Stem = Component.substr(0, Component.find(u'.'));
  while (!Stem.empty() && Stem.back() == u' ') Stem.remove_suffix(1);
  std::u16string Name;
  for (const char16_t C : Stem) Name += Upper(C);

  static constexpr std::u16string_view Plain[] = {u"CON", u"PRN",    u"AUX",
                                                  u"NUL", u"CONIN$", u"CONOUT$"};
  for (const std::u16string_view Device : Plain) {
    if (Name == Device) return true;
  }
  // COM0 to COM9 and LPT0 to LPT9, and since Windows 10 also with the
  // superscript digits one, two and three (COM\u00B9, LPT\u00B3).
  if (Name.size() != 4 || (Name.compare(0, 3, u"COM") != 0 && Name.compare(0, 3, u"LPT") != 0)) {
    return false;
  }
  const char16_t Digit = Name[3];
  return (Digit >= u'0' && Digit <= u'9') || Digit == u'\u00B9' || Digit == u'\u00B2' ||
         Digit == u'\u00B3';
}

bool EndsInReservedDeviceName(std::u16string_view Path) {
  while (!Path.empty() && Path.back() == u':') Path.remove_suffix(1);
  // The colon counts as a separator, so "C:nul" yields "nul"; a path ending in a backslash yields
  // an empty element, hence false.
  const std::size_t Last = Path.find_last_of(u"\\/:");
  return IsReservedDeviceName(Last == std::u16string_view::npos ? Path : Path.substr(Last + 1));
}
