/*
 * Turns bytes into UTF-16, either as strict UTF-8 or one unit per byte. The strict decoder takes
 * length and smallest value from the lead byte, gathers six bits from each following byte, then
 * checks the result; any failure discards the whole text.
 */
#include "PortableDecode.h"

std::u16string DecodeStrictUtf8(const uint8_t* Bytes, std::size_t Size) {
  std::u16string Text;
  Text.reserve(Size);  // never more units than bytes
  std::size_t At = 0;
  while (At < Size) {
    const uint8_t Lead = Bytes[At];
    uint32_t Code;
    std::size_t Length;
    uint32_t Least;  // the smallest code point that needs this length
    if (Lead < 0x80) {
      Text.push_back(Lead);
      ++At;
      continue;
    } else if (Lead >= 0xC2 && Lead <= 0xDF) {
      Code = Lead & 0x1F;
      Length = 2;
      Least = 0x80;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
      Code = Lead & 0x0F;
      Length = 3;
      Least = 0x800;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
      Code = Lead & 0x07;
      Length = 4;
      Least = 0x10000;
    } else {
      return {};
    }
    // Checked before the following bytes are read, so a cut-off sequence never reads past Size.
    if (Size - At < Length) {
      return {};
    }
    for (std::size_t i = 1; i < Length; ++i) {
      const uint8_t Next = Bytes[At + i];
      if ((Next & 0xC0) != 0x80) {
        return {};
      }
      Code = Code << 6 | (Next & 0x3F);
    }
    // Least catches overlong forms: E0 80 80 gathers to 0, below 0x800.
    if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
      return {};
    }
    if (Code >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      Code -= 0x10000;
      Text.push_back(char16_t(0xD800 | Code >> 10));
      Text.push_back(char16_t(0xDC00 | (Code & 0x3FF)));
    } else {
      Text.push_back(char16_t(Code));
    }
    At += Length;
  }
  return Text;
}

std::u16string DecodeLatin1(const uint8_t* Bytes, std::size_t Size) {
  return std::u16string(Bytes, Bytes + Size);
}

std::u16string DecodePortably(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size) {
  if (Encoding == TListEncoding::Utf8) {
    return DecodeStrictUtf8(Bytes, Size);
  }
  return DecodeLatin1(Bytes, Size);
}
