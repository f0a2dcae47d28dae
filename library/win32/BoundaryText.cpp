#include "BoundaryText.h"

#include <cstring>

#include "WinApi.h"

std::u16string FromBoundary(const char* Text) {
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

std::string ToBoundary(std::u16string_view Text) {
  if (Text.empty()) return {};
  const int Length = static_cast<int>(Text.size());
  const int Needed =
      WideCharToMultiByte(CP_ACP, 0, WidePtr(Text), Length, nullptr, 0, nullptr, nullptr);
  if (Needed <= 0) return {};
  // std::string keeps the terminating NUL the host reads up to.
  std::string Narrow(static_cast<std::size_t>(Needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, WidePtr(Text), Length, Narrow.data(), Needed, nullptr, nullptr);
  return Narrow;
}
