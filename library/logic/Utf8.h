#pragma once
// UTF-8, as strictly as the platform reads a list that carries the UTF-8
// mark: no overlong forms, no surrogate code points, nothing above U+10FFFF,
// no cut-off sequence and no stray continuation byte. The DLL decodes with
// the platform; the native build and the tools decode with this.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The two halves of a surrogate pair.
inline constexpr bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char16_t C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Bytes of the well-formed sequence that starts at Text[At], or 0 when the
// sequence there is not well formed.
std::size_t Utf8SequenceLength(std::string_view Text, std::size_t At);

// The UTF-16 text of Bytes, with surrogate pairs above U+FFFF; empty when
// Bytes is not well-formed UTF-8 throughout, as the platform's conversion
// gives when asked to fail on invalid characters.
std::u16string DecodeStrictUtf8(const uint8_t* Bytes, std::size_t Size);
std::u16string DecodeStrictUtf8(std::string_view Text);
// The same, appended to Text; false (Text then holds a part of it) when
// Bytes is not well formed throughout.
bool AppendStrictUtf8(const uint8_t* Bytes, std::size_t Size, std::u16string& Text);

// As DecodeStrictUtf8, but for text that must be shown or used whatever it
// holds: the three bytes that EncodeUtf8 writes for a lone surrogate give
// that surrogate back, and any other ill-formed byte gives U+FFFD.
std::u16string DecodeUtf8Leniently(std::string_view Text);

// The UTF-8 form of a UTF-16 text. A surrogate without its partner (Windows
// names may hold one) is written as the three bytes of its own value, which
// no strict reader accepts: such a name is kept apart, not silently changed.
std::string EncodeUtf8(std::u16string_view Text);
// The number of bytes of EncodeUtf8(Text).
std::size_t Utf8Length(std::u16string_view Text);
// EncodeUtf8(Text) appended to Bytes, its room reserved first.
void AppendUtf8(std::string& Bytes, std::u16string_view Text);
