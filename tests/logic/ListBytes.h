#pragma once
// A checksum list's bytes made from its text, for the tests of the list
// reader in either dialect, and what the reader made of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ListRead.h"
#include "Utf8.h"

// Beside TFileRec, where the standard algorithms and the printer look.
inline bool operator==(const TFileRec& A, const TFileRec& B) {
  return A.FileHash == B.FileHash && A.FilePath == B.FilePath && A.Recognised == B.Recognised;
}

inline void PrintTo(const TFileRec& Entry, std::ostream* Out) {
  *Out << "{" << testing::PrintToString(std::u16string(Entry.FileHash)) << ", "
       << testing::PrintToString(std::u16string(Entry.FilePath))
       << (Entry.Recognised ? "" : ", not recognised") << "}";
}

namespace list_bytes {

using TBytes = std::vector<uint8_t>;

inline TBytes operator+(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

inline TBytes WithMark(std::initializer_list<uint8_t> Mark, const TBytes& Body) {
  return TBytes(Mark) + Body;
}

// Code units below 256 as single bytes, a list's ANSI form.
inline TBytes AsAnsi(std::u16string_view Text) {
  TBytes Bytes;
  for (char16_t C : Text) Bytes.push_back(uint8_t(C));
  return Bytes;
}

inline TBytes AsUtf8(std::u16string_view Text) {
  const std::string Bytes = EncodeUtf8(Text);
  return TBytes(Bytes.begin(), Bytes.end());
}

inline TBytes AsUtf16(std::u16string_view Text, bool BigEndian) {
  TBytes Bytes;
  for (char16_t C : Text) {
    const uint8_t Low = uint8_t(C), High = uint8_t(C >> 8);
    Bytes.push_back(BigEndian ? High : Low);
    Bytes.push_back(BigEndian ? Low : High);
  }
  return Bytes;
}

inline TListRead ReadAs(const TBytes& Bytes, std::u16string_view ListName, TListDialect Dialect) {
  return ReadListBytes(Bytes.data(), Bytes.size(), ListName, Dialect);
}

// The lines of the text the reader kept (none when it kept none).
inline std::vector<std::u16string> LinesOf(const TListRead& List) {
  std::vector<std::u16string> Lines;
  if (List.Text) {
    for (std::u16string_view Line : SplitLines(*List.Text)) Lines.emplace_back(Line);
  }
  return Lines;
}

}  // namespace list_bytes
