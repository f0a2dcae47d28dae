#pragma once
// Algorithm identifiers answered by GetId. They are the components' own
// numbering and are not the hash type codes of the library's boundary.

namespace HashIds {
inline constexpr int HASH_MD5 = 16;
inline constexpr int HASH_SHA1 = 2;
inline constexpr int HASH_SHA256 = 28;
inline constexpr int HASH_SHA384 = 29;
inline constexpr int HASH_SHA512 = 30;
}  // namespace HashIds
