#pragma once
// Text at the boundary: NUL-terminated 8-bit strings in the ANSI code page.
// Inside the library all text is UTF-16.
#include <string>
#include <string_view>

// MultiByteToWideChar(CP_ACP, 0, ...); a null pointer reads as empty.
std::u16string FromBoundary(const char* Text);
// WideCharToMultiByte(CP_ACP, 0, ..., nullptr, nullptr): characters without
// a mapping become the code page's default character.
std::string ToBoundary(std::u16string_view Text);

// A wide export's text argument: NUL-terminated UTF-16, taken as it is; a
// null pointer reads as empty.
std::u16string FromWideBoundary(const char16_t* Text);
