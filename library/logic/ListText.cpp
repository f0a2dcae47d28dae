/*
 * Turns the raw bytes of a checksum list into lines, and lines into entries of a hash text and a
 * path. ListLinesFromBytes runs the first half: it looks for a byte-order mark, skips it, decodes
 * the rest, refuses text that a NUL would cut short, and splits what is left. ParseListLines is
 * the second half, run by the caller on those lines with the digest text length of the list's hash
 * type. The functions share no state.
 */
#include "ListText.h"

#include <utility>

#include "Utf8.h"

// Each test checks Size before it reads a byte, so an empty or one-byte list falls through to
// ANSI.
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

std::u16string DecodeUtf16(const uint8_t* Bytes, std::size_t Size, bool BigEndian) {
  const std::size_t Units = Size / 2;
  std::u16string Text(Units, u'\0');
  // High is the offset of the more significant byte in each pair. Little endian 41 00 gives High =
  // 1 and so 0x00 << 8 | 0x41, the letter A.
  const unsigned High = BigEndian ? 0 : 1;
  for (std::size_t i = 0; i < Units; ++i) {
    Text[i] = char16_t(Bytes[2 * i + High] << 8 | Bytes[2 * i + (1 - High)]);
  }
  return Text;
}

std::vector<std::u16string> SplitLines(std::u16string_view Text) {
  std::vector<std::u16string> Lines;
  std::size_t At = 0;
  const std::size_t End = Text.size();
  while (At < End && Text[At] != u'\0') {
    std::size_t Stop = At;
    while (Stop < End && Text[Stop] != u'\r' && Text[Stop] != u'\n' && Text[Stop] != u'\0') {
      ++Stop;
    }
    // An empty line between two breaks is kept here as an empty string; ParseListLines drops it
    // later.
    Lines.emplace_back(Text.substr(At, Stop - At));
    At = Stop;
    // CR is tested before LF so that CR LF counts as one break: "a\r\n\r\nb" gives "a", "" and
    // "b". Every pass ends on a break, which is consumed, or on a NUL or the end, which stops the
    // loop.
    if (At < End && Text[At] == u'\r') {
      ++At;
    }
    if (At < End && Text[At] == u'\n') {
      ++At;
    }
  }
  return Lines;
}

std::vector<TFileRec> ParseListLines(const std::vector<std::u16string>& Lines,
                                     std::size_t TextLength) {
  std::vector<TFileRec> Entries;
  for (const std::u16string& Line : Lines) {
    std::size_t First = 0;
    std::size_t Last = Line.size();
    while (First < Last && Line[First] <= u' ') {
      ++First;
    }
    while (Last > First && Line[Last - 1] <= u' ') {
      --Last;
    }
    if (First == Last) {
      continue;
    }
    const std::u16string_view Trimmed(Line.data() + First, Last - First);
    if (Trimmed.front() == u';' || Trimmed.front() == u'/') {
      continue;
    }
    // The hash is cut by length and the path by the star, independently of each other. With
    // TextLength 32, 32 digits followed by " *setup.exe" give those digits and "setup.exe". A
    // shorter line goes into FileHash whole.
    const std::size_t Star = Trimmed.find(u'*');
    TFileRec Entry;
    Entry.FileHash.assign(Trimmed.substr(0, TextLength));
    Entry.FilePath.assign(Star == std::u16string_view::npos ? Trimmed : Trimmed.substr(Star + 1));
    // One element per accepted line, nothing reserved ahead: the array's
    // length is the batch's "Total Files".
    Entries.push_back(std::move(Entry));
  }
  return Entries;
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

bool NulHidesText(std::u16string_view Text) {
  const std::size_t Nul = Text.find(u'\0');
  if (Nul == std::u16string_view::npos) return false;
  for (const char16_t C : Text.substr(Nul)) {
    if (C != u'\0' && C != u' ' && C != u'\t' && C != u'\r' && C != u'\n') return true;
  }
  return false;
}

TListLines ListLinesFromBytes(const uint8_t* Bytes, std::size_t Size, TDecodeWithPlatform Decode) {
  const TDetectedEncoding Detected = DetectListEncoding(Bytes, Size);
  const uint8_t* Body = Bytes + Detected.MarkLength;
  const std::size_t BodySize = Size - Detected.MarkLength;
  std::u16string Text;
  switch (Detected.Encoding) {
    case TListEncoding::Utf16LE:
      Text = DecodeUtf16(Body, BodySize, false);
      break;
    case TListEncoding::Utf16BE:
      Text = DecodeUtf16(Body, BodySize, true);
      break;
    case TListEncoding::Utf8:
    case TListEncoding::Ansi:
      // An empty body never reaches Decode, so an empty result below can only mean bytes that
      // failed to decode. A file holding just a mark is therefore an empty list, not a damaged
      // one.
      if (BodySize > 0) {
        Text = Decode(Detected.Encoding, Body, BodySize);
        // Bytes that decode to nothing were not UTF-8.
        if (Text.empty() && Detected.Encoding == TListEncoding::Utf8) return {{}, true};
      }
      break;
  }
  // This must come before SplitLines, which stops at the first NUL and would drop the rest
  // unnoticed.
  if (NulHidesText(Text)) return {{}, true};
  return {SplitLines(Text), false};
}
