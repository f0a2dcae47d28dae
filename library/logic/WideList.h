#pragma once
// The checksum list as the wide batch reads it: the library's own lines and
// the lines that common tools write, so that lists made elsewhere verify as
// they are. Pure logic, UTF-8 decoded by Utf8.h: the DLL and the tools read
// a list alike.
//
// What it reads, for a list of hash type H (digest text length N):
//   HEX *name      the library's own line (also HEX*name), GNU binary mode
//   HEX  name      GNU text mode (also "HEX name", as md5 -r writes it)
//   \HEX  name     GNU with the name escaped: \\ a backslash, \n LF, \r CR
//   TAG (name) = HEX       BSD tagged, TAG the algorithm's (SHA256 for H 4);
//   \TAG (name) = HEX      the same with the name escaped
// HEX is exactly N hexadecimal digits, either letter case. Lines are trimmed
// of code units up to U+0020 at both ends; empty lines and lines whose first
// character is ';', '/' or '#' are skipped. '/' in a name separates folders
// like '\'. Any other line is an entry that is not recognised: its file is
// reported missing, with the line's text as its name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TWideListEntry {
  std::u16string FileHash;  // the digest text as written; empty when not recognised
  std::u16string FilePath;  // below the base folder, '\' between folders; the
                            // line's text when not recognised
  bool Recognised = true;   // false: a line in none of the formats
};

struct TWideList {
  // The list cannot be trusted as a whole: invalid UTF-8, or a NUL that is
  // followed by anything but NULs, blanks and line breaks. No entries then.
  bool Damaged = false;
  std::vector<TWideListEntry> Entries;
};

// The hash type code of a list by its name (the part after the last '\', '/'
// or ':'), ASCII letter case ignored: the extensions .md5, .sha1, .sha256,
// .sha512 and .md5sum, .sha1sum, .sha256sum, .sha512sum, or the whole names
// MD5SUMS, SHA1SUMS, SHA256SUMS, SHA512SUMS. 0 for any other name.
int SelectWideListType(std::u16string_view ListPath);

// One line of a list of HashType, which must be 1, 2, 4 or 8; nullopt for a
// line that is skipped (empty after trimming, or a comment).
std::optional<TWideListEntry> ParseWideListLine(std::u16string_view Line, int HashType);

// The list's text from its bytes: the mark chooses UTF-8 or UTF-16 (either
// order); without one the text is UTF-8 (never the ANSI code page). The
// text ends at a NUL that only pads the end. nullopt when the list is
// damaged.
std::optional<std::u16string> WideListText(const uint8_t* Bytes, std::size_t Size);

// The whole reading: text, lines, entries in list order. HashType 0 (no list
// type) gives no entries, but a damaged list is still found damaged.
TWideList ReadWideList(const uint8_t* Bytes, std::size_t Size, int HashType);
