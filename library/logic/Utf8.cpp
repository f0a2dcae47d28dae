#include "Utf8.h"

namespace {

bool IsContinuation(uint8_t Byte) { return (Byte & 0xC0) == 0x80; }

// Surrogate values are not refused here: 0xD800 takes the three-byte branch and becomes ED A0 80.
void AppendCodePoint(std::string& Text, uint32_t Code) {
  if (Code < 0x80) {
    Text += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Text += static_cast<char>(0xC0 | Code >> 6);
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Text += static_cast<char>(0xE0 | Code >> 12);
    Text += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Text += static_cast<char>(0xF0 | Code >> 18);
    Text += static_cast<char>(0x80 | (Code >> 12 & 0x3F));
    Text += static_cast<char>(0x80 | (Code >> 6 & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// The value of the sequence of Length bytes at Text[At], already checked.
uint32_t CodePointAt(std::string_view Text, std::size_t At, std::size_t Length) {
  const uint8_t Lead = static_cast<uint8_t>(Text[At]);
  // The mask strips the length bits from the lead byte. For E2 82 AC it is 0x0F, and Code goes
  // from 0x2 to 0x82 to 0x20AC.
  uint32_t Code = Length == 1 ? Lead : Lead & (0x7F >> Length);
  for (std::size_t I = 1; I < Length; ++I) {
    Code = Code << 6 | (static_cast<uint8_t>(Text[At + I]) & 0x3F);
  }
  return Code;
}

void AppendUtf16(std::u16string& Text, uint32_t Code) {
  if (Code >= 0x10000) {
    // What remains fits in 20 bits, ten for each half: U+1F600 leaves 0xF600, which gives D83D and
    // DE00.
    Code -= 0x10000;
    Text.push_back(static_cast<char16_t>(0xD800 | Code >> 10));
    Text.push_back(static_cast<char16_t>(0xDC00 | (Code & 0x3FF)));
  } else {
    Text.push_back(static_cast<char16_t>(Code));
  }
}

// ED A0..BF 80..BF: the form of U+D800..DFFF that strict UTF-8 refuses.
bool IsEncodedSurrogate(std::string_view Text, std::size_t At) {
  return Text.size() - At >= 3 && static_cast<uint8_t>(Text[At]) == 0xED &&
         (static_cast<uint8_t>(Text[At + 1]) & 0xE0) == 0xA0 &&
         IsContinuation(static_cast<uint8_t>(Text[At + 2]));
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view Text, std::size_t At) {
  const auto Byte = [&](std::size_t I) { return static_cast<uint8_t>(Text[I]); };
  // At must lie below Text.size(), because the lead byte is read before any size test.
  const uint8_t Lead = Byte(At);
  if (Lead < 0x80) return 1;
  std::size_t Length;
  // The second byte's range rules out the overlong forms, the surrogates
  // (ED A0..BF) and the values above U+10FFFF (F4 90..BF) at once.
  uint8_t Low = 0x80, High = 0xBF;
  // C0 and C1 could only start overlong forms of values below 0x80, so they fall through to 0.
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3;
    if (Lead == 0xE0) Low = 0xA0;
    if (Lead == 0xED) High = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4;
    if (Lead == 0xF0) Low = 0x90;
    if (Lead == 0xF4) High = 0x8F;
  } else {
    return 0;
  }
  // Has to come before the reads of the following bytes, which a cut-off sequence does not have.
  if (Text.size() - At < Length) return 0;
  if (Byte(At + 1) < Low || Byte(At + 1) > High) return 0;
  for (std::size_t I = 2; I < Length; ++I) {
    if (!IsContinuation(Byte(At + I))) return 0;
  }
  return Length;
}

std::u16string DecodeStrictUtf8(std::string_view Text) {
  std::u16string Result;
  Result.reserve(Text.size());  // never more units than bytes
  if (!AppendStrictUtf8(reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), Result)) {
    return {};
  }
  return Result;
}

bool AppendStrictUtf8(const uint8_t* Bytes, std::size_t Size, std::u16string& Text) {
  const std::string_view Input(reinterpret_cast<const char*>(Bytes), Size);
  for (std::size_t At = 0; At < Input.size();) {
    const std::size_t Length = Utf8SequenceLength(Input, At);
    if (Length == 0) return false;
    AppendUtf16(Text, CodePointAt(Input, At, Length));
    At += Length;
  }
  return true;
}

std::u16string DecodeUtf8Leniently(std::string_view Text) {
  std::u16string Result;
  Result.reserve(Text.size());
  for (std::size_t At = 0; At < Text.size();) {
    const std::size_t Length = Utf8SequenceLength(Text, At);
    if (Length != 0) {
      AppendUtf16(Result, CodePointAt(Text, At, Length));
      At += Length;
    } else if (IsEncodedSurrogate(Text, At)) {
      Result.push_back(static_cast<char16_t>(CodePointAt(Text, At, 3)));
      At += 3;
    } else {
      Result.push_back(u'\uFFFD');
      // Moving on by one byte lets a valid sequence right after a bad byte still be found; a
      // cut-off E2 82 at the end gives two U+FFFD.
      ++At;
    }
  }
  return Result;
}

std::u16string DecodeStrictUtf8(const uint8_t* Bytes, std::size_t Size) {
  return DecodeStrictUtf8(std::string_view(reinterpret_cast<const char*>(Bytes), Size));
}

namespace {

// Calls Visit with every code point of Text: a surrogate pair as one, a
// surrogate without its partner as its own value.
template <class TVisit>
void ForEachCodePoint(std::u16string_view Text, TVisit&& Visit) {
  for (std::size_t I = 0; I < Text.size(); ++I) {
    uint32_t Code = Text[I];
    if (IsHighSurrogate(Text[I]) && I + 1 < Text.size() && IsLowSurrogate(Text[I + 1])) {
      Code = 0x10000 + ((Code - 0xD800) << 10 | (Text[I + 1] - 0xDC00));
      ++I;
    }
    Visit(Code);
  }
}

}  // namespace

std::size_t Utf8Length(std::u16string_view Text) {
  std::size_t Length = 0;
  ForEachCodePoint(Text, [&](uint32_t Code) {
    Length += Code < 0x80 ? 1 : Code < 0x800 ? 2 : Code < 0x10000 ? 3 : 4;
  });
  return Length;
}

void AppendUtf8(std::string& Bytes, std::u16string_view Text) {
  Bytes.reserve(Bytes.size() + Utf8Length(Text));
  ForEachCodePoint(Text, [&](uint32_t Code) { AppendCodePoint(Bytes, Code); });
}

std::string EncodeUtf8(std::u16string_view Text) {
  std::string Result;
  AppendUtf8(Result, Text);
  return Result;
}
