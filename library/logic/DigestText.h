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
