#pragma once
// The digest text: each digest byte as two uppercase hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::u16string RenderDigestText(const uint8_t* Digest, std::size_t Size);

// Compares two texts code unit by code unit, lengths included, with only the
// ASCII letters A to Z folded to a to z. Nothing is trimmed.
bool SameDigestText(std::u16string_view A, std::u16string_view B);

// An expected digest text without the blanks, tabs and line breaks around
// it, which a digest pasted from a web page or a file carries.
std::u16string_view TrimPastedDigest(std::u16string_view Text);
