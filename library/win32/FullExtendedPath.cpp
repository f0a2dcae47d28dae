#include "FullExtendedPath.h"

#include "ExtendedLengthForm.h"
#include "WinApi.h"

std::u16string FullExtendedPath(std::u16string_view Path) {
  if (Path.empty()) return {};
  // Never handed to the system: under Wine, GetFullPathNameW of a name of
  // hundreds of megabytes (a list's line) writes through a null pointer when
  // its own copy of the name cannot be allocated, which a large-address-aware
  // host lets the library's allocations come close to.
  if (Path.size() > kLongestPath) return std::u16string(Path);
  const std::u16string Given(Path);  // the API wants a terminated text
  // The answer without a buffer is the size the full path needs, its NUL
  // included; the current folder may change between two calls on another
  // thread, so a second answer that is still too large asks again.
  std::u16string Full;
  DWORD Needed = GetFullPathNameW(WidePtr(Given), 0, nullptr, nullptr);
  for (int Attempt = 0; Needed != 0 && Attempt < 3; ++Attempt) {
    Full.assign(Needed, u'\0');
    const DWORD Length = GetFullPathNameW(WidePtr(Given), Needed, WidePtr(Full), nullptr);
    if (Length == 0) break;
    if (Length < Needed) {
      Full.resize(Length);
      return ExtendedLengthForm(Full);
    }
    Needed = Length;
  }
  return Given;
}
