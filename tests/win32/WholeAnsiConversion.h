#pragma once
// The system's conversion of a whole text to the ANSI code page in one
// call, with the flags of the library's boundary: what the library's
// conversions in pieces are compared with.
#include <string>

#include "WinApi.h"

inline std::string WholeAnsiConversion(const std::u16string& Text) {
  const DWORD Flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int Length = static_cast<int>(Text.size());
  const int Needed =
      WideCharToMultiByte(CP_ACP, Flags, WidePtr(Text), Length, nullptr, 0, nullptr, nullptr);
  std::string Bytes(static_cast<std::size_t>(Needed > 0 ? Needed : 0), '\0');
  WideCharToMultiByte(CP_ACP, Flags, WidePtr(Text), Length, Bytes.data(), Needed, nullptr, nullptr);
  return Bytes;
}
