#pragma once
// Portable stand-ins for the two decodings the platform makes for a list:
// strict UTF-8, which gives an empty text for any invalid sequence, as the
// platform's conversion does when asked to fail on invalid characters; and a
// single-byte code page that maps each byte to the code unit of its value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ListText.h"

// Empty when Bytes is not valid UTF-8 throughout (overlong forms, surrogate
// code points, values above U+10FFFF, cut-off sequences, stray continuation
// bytes); otherwise the UTF-16 text, with surrogate pairs above U+FFFF.
std::u16string DecodeStrictUtf8(const uint8_t* Bytes, std::size_t Size);
std::u16string DecodeLatin1(const uint8_t* Bytes, std::size_t Size);
// Either of the two, as ListLinesFromBytes hands out the work.
std::u16string DecodePortably(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size);
