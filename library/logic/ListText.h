#pragma once
// A checksum list from its bytes to its entries, without any OS call. The
// two decodings that need the platform (strict UTF-8 and the ANSI code page)
// are the caller's, handed in as a function.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TListEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TDetectedEncoding {
  TListEncoding Encoding;
  std::size_t MarkLength;  // bytes of the byte-order mark (0 for ANSI)
};

// EF BB BF, then FF FE, then FE FF; anything else is the ANSI code page.
TDetectedEncoding DetectListEncoding(const uint8_t* Bytes, std::size_t Size);

// UTF-16 code units kept unchanged; a last odd byte is dropped.
std::u16string DecodeUtf16(const uint8_t* Bytes, std::size_t Size, bool BigEndian);

// Lines end at CR, LF or CR LF; a NUL ends the text; a break at the very end
// adds no empty line.
std::vector<std::u16string> SplitLines(std::u16string_view Text);

struct TFileRec {
  std::u16string FileHash;
  std::u16string FilePath;
};

// Trims each line (code units <= U+0020 at both ends), skips empty lines and
// comments (first character ';' or '/'), and makes one entry per other line:
// FileHash its first TextLength code units, FilePath what follows its first
// '*' (all of it when there is none). Entries grow one push_back at a time.
std::vector<TFileRec> ParseListLines(const std::vector<std::u16string>& Lines,
                                     std::size_t TextLength);

// Decodes bytes with the platform: strict UTF-8 (empty text when invalid;
// valid bytes never give an empty text) or the ANSI code page.
using TDecodeWithPlatform = std::u16string (*)(TListEncoding Encoding, const uint8_t* Bytes,
                                               std::size_t Size);

// The decodings where no platform conversion exists (the native build, the
// tools on Linux, the tests): strict UTF-8 as Utf8.h decodes it, and, for
// the ANSI code page, ISO 8859-1, which maps each byte to the code unit of
// its value (the same as code page 1252 except for 80 to 9F).
std::u16string DecodeLatin1(const uint8_t* Bytes, std::size_t Size);
std::u16string DecodePortably(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size);

// Whether a NUL in Text has more after it than what pads the end of a list:
// NULs, blanks, tabs and line breaks. The lines end at the first NUL, so
// whatever else follows it would be lost without a word.
bool NulHidesText(std::u16string_view Text);

// A list's lines, or the finding that its bytes are damaged: not valid UTF-8
// after a UTF-8 mark, or a NUL that hides text. A damaged list has no lines:
// checking what could be read of it would report the rest as if it were not
// there.
struct TListLines {
  std::vector<std::u16string> Lines;
  bool Damaged = false;
};

// The whole path from the list's bytes to its lines: mark, decoding, the
// damage, splitting.
TListLines ListLinesFromBytes(const uint8_t* Bytes, std::size_t Size, TDecodeWithPlatform Decode);
