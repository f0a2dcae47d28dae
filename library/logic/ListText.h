#pragma once
// The steps from a checksum list's bytes to its lines that both dialects
// share (the byte-order mark, UTF-16, the damage, the line breaks), and the
// 8-bit export's own line. Without any OS call: the two decodings that need
// the platform (strict UTF-8 and the ANSI code page) are the caller's,
// handed in as a function.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ListEntry.h"

enum class TListEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TDetectedEncoding {
  TListEncoding Encoding;
  std::size_t MarkLength;  // bytes of the byte-order mark (0 for ANSI)
};

// EF BB BF, then FF FE, then FE FF; anything else is the ANSI code page.
TDetectedEncoding DetectListEncoding(const uint8_t* Bytes, std::size_t Size);

// UTF-16 code units kept unchanged; a last odd byte is dropped.
std::u16string DecodeUtf16(const uint8_t* Bytes, std::size_t Size, bool BigEndian);
// The same, appended to Text.
void AppendUtf16Units(const uint8_t* Bytes, std::size_t Size, bool BigEndian, std::u16string& Text);

// Calls Each(Line) for every line of Text in order: lines end at CR, LF or
// CR LF; a NUL ends the text; a break at the very end adds no empty line.
template <class TEach>
void ForEachLine(std::u16string_view Text, TEach&& Each) {
  std::size_t At = 0;
  const std::size_t End = Text.size();
  while (At < End && Text[At] != u'\0') {
    std::size_t Stop = At;
    while (Stop < End && Text[Stop] != u'\r' && Text[Stop] != u'\n' && Text[Stop] != u'\0') {
      ++Stop;
    }
    Each(Text.substr(At, Stop - At));
    At = Stop;
    if (At < End && Text[At] == u'\r') ++At;
    if (At < End && Text[At] == u'\n') ++At;
  }
}

// The lines of ForEachLine, as views of Text.
std::vector<std::u16string_view> SplitLines(std::u16string_view Text);

// Line with the code units up to U+0020 removed at both ends.
std::u16string_view TrimListLine(std::u16string_view Line);

// One line of the 8-bit export's list: trimmed (code units <= U+0020 at
// both ends); nullopt when that leaves nothing or a comment (first
// character ';' or '/'); otherwise FileHash its first TextLength code
// units, FilePath what follows its first '*' (all of it when there is
// none). The entry's views point into Line.
std::optional<TFileRec> ParseListLine(std::u16string_view Line, std::size_t TextLength);

// Appends Bytes decoded with the platform to Text: strict UTF-8 (false when
// it is not valid UTF-8 throughout) or the ANSI code page (always true).
using TDecodeWithPlatform = bool (*)(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size,
                                     std::u16string& Text);

// The decodings where no platform conversion exists (the native build, the
// tools on Linux, the tests): strict UTF-8 as Utf8.h decodes it, and, for
// the ANSI code page, ISO 8859-1, which maps each byte to the code unit of
// its value (the same as code page 1252 except for 80 to 9F).
std::u16string DecodeLatin1(const uint8_t* Bytes, std::size_t Size);
bool DecodePortably(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size,
                    std::u16string& Text);

// Whether a NUL in Text has more after it than what pads the end of a list:
// NULs, blanks, tabs and line breaks. The lines end at the first NUL, so
// whatever else follows it would be lost without a word.
bool NulHidesText(std::u16string_view Text);
