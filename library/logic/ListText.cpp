/*
 * Holds the separate steps that take a list from bytes to text and from a line to its entry; none
 * keeps state between calls. DetectListEncoding only reports the mark's length, so the caller has
 * to skip those bytes before decoding. AppendUtf16Units and DecodePortably add to the text they
 * are given, which lets a list be decoded in pieces.
 */
#include "ListText.h"

#include "Utf8.h"

TDetectedEncoding DetectListEncoding(const uint8_t* Bytes, std::size_t Size) {
  if (Size >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) {
    return {TListEncoding::Utf8, 3};
  }
  // FF FE 00 00 would be a UTF-32 mark elsewhere; here it is UTF-16 LE whose
  // first code unit is NUL, so the list simply has no lines.
  if (Size >= 2 && Bytes[0] == 0xFF && Bytes[1] == 0xFE) {
    return {TListEncoding::Utf16LE, 2};
  }
  if (Size >= 2 && Bytes[0] == 0xFE && Bytes[1] == 0xFF) {
    return {TListEncoding::Utf16BE, 2};
  }
  return {TListEncoding::Ansi, 0};
}

void AppendUtf16Units(const uint8_t* Bytes, std::size_t Size, bool BigEndian,
                      std::u16string& Text) {
  const std::size_t Units = Size / 2;
  const std::size_t At = Text.size();
  Text.resize(At + Units);
  // Place of the high byte in each pair: in little-endian order it is 1, so the bytes 41 00 become
  // 0x0041.
  const unsigned High = BigEndian ? 0 : 1;
  for (std::size_t i = 0; i < Units; ++i) {
    Text[At + i] = char16_t(Bytes[2 * i + High] << 8 | Bytes[2 * i + (1 - High)]);
  }
}

std::u16string DecodeUtf16(const uint8_t* Bytes, std::size_t Size, bool BigEndian) {
  std::u16string Text;
  AppendUtf16Units(Bytes, Size, BigEndian, Text);
  return Text;
}

std::vector<std::u16string_view> SplitLines(std::u16string_view Text) {
  std::vector<std::u16string_view> Lines;
  ForEachLine(Text, [&](std::u16string_view Line) { Lines.push_back(Line); });
  return Lines;
}

std::u16string_view TrimListLine(std::u16string_view Line) {
  std::size_t First = 0;
  std::size_t Last = Line.size();
  while (First < Last && Line[First] <= u' ') ++First;
  while (Last > First && Line[Last - 1] <= u' ') --Last;
  return Line.substr(First, Last - First);
}

std::optional<TFileRec> ParseListLine(std::u16string_view Line, std::size_t TextLength) {
  const std::u16string_view Trimmed = TrimListLine(Line);
  if (Trimmed.empty() || Trimmed.front() == u';' || Trimmed.front() == u'/') return std::nullopt;
  // With a TextLength of 32, a line of 32 digits, a blank and "*a.txt" gives those digits and
  // "a.txt". Without a star the path is the whole trimmed line, digits included. A line shorter
  // than TextLength is no error: substr stops at its end.
  const std::size_t Star = Trimmed.find(u'*');
  return TFileRec{Trimmed.substr(0, TextLength),
                  Star == std::u16string_view::npos ? Trimmed : Trimmed.substr(Star + 1)};
}

std::u16string DecodeLatin1(const uint8_t* Bytes, std::size_t Size) {
  return std::u16string(Bytes, Bytes + Size);
}

bool DecodePortably(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size,
                    std::u16string& Text) {
  if (Encoding == TListEncoding::Utf8) return AppendStrictUtf8(Bytes, Size, Text);
  Text.append(Bytes, Bytes + Size);
  return true;
}

bool NulHidesText(std::u16string_view Text) {
  const std::size_t Nul = Text.find(u'\0');
  if (Nul == std::u16string_view::npos) return false;
  // The search starts at the NUL itself: "a", NUL, CR LF gives false, "a", NUL, "b" gives true.
  for (const char16_t C : Text.substr(Nul)) {
    if (C != u'\0' && C != u' ' && C != u'\t' && C != u'\r' && C != u'\n') return true;
  }
  return false;
}
