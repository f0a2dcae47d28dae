#pragma once
// A checksum list's entry, and the two ways in which a list is read: what
// its name selects, how text without a byte-order mark is decoded, and what
// a line says.
#include <string_view>

enum class TListDialect {
  // CheckHashesFromFile's, as scripts have always relied on: the extensions
  // .md5, .sha1, .sha256 and .sha512 compared in the user's locale; text
  // without a mark in the ANSI code page; a line's first N characters are
  // the digest text and what follows its first '*' is the name (ListText.h).
  EightBit,
  // CheckHashesFromFileW's and quorvik-list's: besides those extensions the
  // names of the common tools' lists; text without a mark is UTF-8; the
  // library's lines and those the common tools write (WideList.h).
  Wide,
};

// One entry, in views of the text of the list that holds it (ListRead.h).
struct TFileRec {
  std::u16string_view FileHash = {};  // the expected digest text as listed; empty
                                      // for a line that is not recognised
  std::u16string_view FilePath = {};  // below the base folder; for a line that is
                                      // not recognised, the line's text
  bool Recognised = true;             // false: missing without being looked for
};
