#pragma once
// The lines of a checksum list as the wide batch and quorvik-list read
// them: the library's own lines and the lines that common tools write, so
// that lists made elsewhere verify as they are.
//
// What it reads, for a list of hash type H (digest text length N):
//   HEX *name      the library's own line (also HEX*name), GNU binary mode
//   HEX  name      GNU text mode (also "HEX name", as md5 -r writes it)
//   \HEX  name     GNU with the name escaped: \\ a backslash, \n LF, \r CR
//   TAG (name) = HEX       BSD tagged, TAG the algorithm's (SHA256 for H 4);
//   \TAG (name) = HEX      the same with the name escaped
//   TAG(name)= HEX         as openssl dgst writes it, TAG the same or, for
//                          the SHA-2 family, its newer form (SHA2-256)
// HEX is exactly N hexadecimal digits, either letter case. Lines are trimmed
// of code units up to U+0020 at both ends; empty lines and lines whose first
// character is ';', '/' or '#' are skipped. '/' in a name separates folders
// like '\'. Any other line is an entry that is not recognised: its file is
// reported missing, with the line's text as its name.
//
// A clear-signed list (the framing of an OpenPGP signed message around the
// lines) is read without its armour: the lines from "-----BEGIN PGP SIGNED
// MESSAGE-----" with its "Hash:" headers up to the blank line, and the
// block from "-----BEGIN PGP SIGNATURE-----" to "-----END PGP
// SIGNATURE-----". Only that exact framing: the first line the BEGIN line,
// the signature block present and closed, nothing but blank lines after it;
// otherwise its lines are lines like any other, and so not recognised. The
// signature is not verified.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "ListEntry.h"

// One line of a list of HashType, which must have a row in HashTypeTable.h;
// nullopt for a line that is skipped (empty after trimming, or a comment).
// An escaped name is unescaped in place and '/' becomes '\\' there, so the
// entry's views point into Line.
std::optional<TFileRec> ParseWideListLine(std::span<char16_t> Line, int HashType);

// Tells, line by line, which lines of a list's text are its clear-signed
// armour: none unless the text has the exact framing.
class TClearSignedArmour {
 public:
  explicit TClearSignedArmour(std::u16string_view Text);
  // Each line of the text in order (ForEachLine's): whether it is armour.
  bool IsArmour(std::u16string_view Line);

 private:
  enum class TPart { None, MessageHeaders, Body, Signature, After };
  TPart fPart = TPart::None;
  bool fSeenBegin = false;
};
