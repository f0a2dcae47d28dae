#pragma once
// Text at the boundary: NUL-terminated 8-bit strings in the ANSI code page.
// Inside the library all text is UTF-16.
#include <cstddef>
#include <string>
#include <string_view>

// MultiByteToWideChar(CP_ACP, 0, ...); a null pointer reads as empty.
std::u16string FromAnsiBoundary(const char* Text);
// WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, ...): a character that
// the code page cannot hold exactly becomes the code page's default
// character, never a look-alike that it holds (best fit would make "ł" an
// "l" and a full-width backslash a backslash: another name, another file).
std::string ToAnsiBoundary(std::u16string_view Text);
// The code units a text is converted in at most, at once: the conversions
// count in int, and a text of any length is converted piece by piece
// without a second copy of it. Never between the two units of a surrogate
// pair, so the pieces convert as the whole would.
inline constexpr std::size_t kAnsiPiece = 1u << 16;
// ToAnsiBoundary(Text) appended to Bytes, in pieces of Piece code units,
// its room reserved first; false (Bytes then holds a part of it) when the
// code page cannot take the text.
bool AppendAnsiBoundary(std::string& Bytes, std::u16string_view Text,
                        std::size_t Piece = kAnsiPiece);
// The name that a host which gave Path as 8-bit text sees of it:
// ToAnsiBoundary of the part after the last backslash or colon of
// FromAnsiBoundary(ToAnsiBoundary(Path)), made a piece of Path at a time.
std::string AnsiNameOfPath(std::u16string_view Path, std::size_t Piece = kAnsiPiece);
// Whether Text comes back from ToAnsiBoundary unchanged: a round trip rather
// than the conversion's "default character used", which UTF-8 does not
// offer and where a lone surrogate still changes.
bool FitsAnsiCodePage(std::u16string_view Text);

// A wide export's text argument: NUL-terminated UTF-16, taken as it is; a
// null pointer reads as empty.
std::u16string FromWideBoundary(const char16_t* Text);
