#include "BoundaryText.h"

#include <climits>
#include <cstring>
#include <new>

#include "WinApi.h"

std::u16string FromAnsiBoundary(const char* Text) {
  if (Text == nullptr || *Text == '\0') return {};
  const int Length = static_cast<int>(std::strlen(Text));
  const int Needed = MultiByteToWideChar(CP_ACP, 0, Text, Length, nullptr, 0);
  if (Needed <= 0) return {};
  std::u16string Wide(static_cast<std::size_t>(Needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, Text, Length, WidePtr(Wide), Needed);
  return Wide;
}

std::u16string FromWideBoundary(const char16_t* Text) {
  return Text == nullptr ? std::u16string() : std::u16string(Text);
}

std::string ToAnsiBoundary(std::u16string_view Text) {
  if (Text.empty()) return {};
  // The conversion counts in int, and a code unit can take up to three
  // bytes; a text beyond that is refused like memory that cannot be had.
  if (Text.size() > static_cast<std::size_t>(INT_MAX / 4)) throw std::bad_alloc();
  // UTF-8 holds every character and takes no flags.
  const DWORD Flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int Length = static_cast<int>(Text.size());
  const int Needed =
      WideCharToMultiByte(CP_ACP, Flags, WidePtr(Text), Length, nullptr, 0, nullptr, nullptr);
  if (Needed <= 0) return {};
  // std::string keeps the terminating NUL the host reads up to.
  std::string Narrow(static_cast<std::size_t>(Needed), '\0');
  WideCharToMultiByte(CP_ACP, Flags, WidePtr(Text), Length, Narrow.data(), Needed, nullptr,
                      nullptr);
  return Narrow;
}

bool FitsAnsiCodePage(std::u16string_view Text) {
  return FromAnsiBoundary(ToAnsiBoundary(Text).c_str()) == Text;
}
