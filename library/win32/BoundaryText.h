#pragma once
// Text at the boundary: NUL-terminated 8-bit strings in the ANSI code page.
// Inside the library all text is UTF-16.
#include <string>
#include <string_view>

// MultiByteToWideChar(CP_ACP, 0, ...); a null pointer reads as empty.
std::u16string FromAnsiBoundary(const char* Text);
// WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, ...): a character that
// the code page cannot hold exactly becomes the code page's default
// character, never a look-alike that it holds (best fit would make "ł" an
// "l" and a full-width backslash a backslash: another name, another file).
std::string ToAnsiBoundary(std::u16string_view Text);
// Whether Text comes back from ToAnsiBoundary unchanged: a round trip rather
// than the conversion's "default character used", which UTF-8 does not
// offer and where a lone surrogate still changes.
bool FitsAnsiCodePage(std::u16string_view Text);

// A wide export's text argument: NUL-terminated UTF-16, taken as it is; a
// null pointer reads as empty.
std::u16string FromWideBoundary(const char16_t* Text);
