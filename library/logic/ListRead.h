#pragma once
// The one reader of checksum lists: from the list's bytes to its entries,
// for both batch exports and quorvik-list, told by a dialect (ListEntry.h)
// how to select, decode and parse. It returns what it found as a value:
// the entries, a damaged list, or (from the platform's file reading) a
// list that cannot be read with the platform's error. Each caller maps
// that value at its own boundary.
//
// The bytes come in pieces, as they are read, and are decoded at once into
// the one text that the entries' views point into, so that the list is
// never held as bytes, text and entries at the same time: at its peak the
// reader holds the text (twice the list's size for one-byte characters)
// and the entries, or a piece of bytes that cannot yet be decoded.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ListEntry.h"
#include "ListText.h"
#include "PathNames.h"

enum class TListOutcome {
  Read,        // the entries (none when the name selects no list type)
  Unreadable,  // the list cannot be opened or read; SystemError says why
  Damaged,     // not the text it claims to be (ListText.h): no entries
};

// What the reader asks of the platform: the two decodings, whether the
// ANSI code page has characters of more than one byte, and the comparison
// of a list's extension (the 8-bit dialect's).
struct TListPlatform {
  TDecodeWithPlatform Decode;
  bool AnsiSingleByte;
  TTextEquals Equals;
};

// The portable decodings of ListText.h, exact comparison.
inline constexpr TListPlatform kPortableListPlatform{DecodePortably, true, ExactTextEquals};

// A list as read. Its entries are views of Text (the list's text up to a
// NUL that pads its end; none when it cannot be read or is damaged), which
// it shares with every copy of it: the entries live as long as some copy of
// the list does, not on their own.
struct TListRead {
  TListOutcome Outcome = TListOutcome::Read;
  uint32_t SystemError = 0;  // Unreadable: the platform's error code
  int HashType = 0;          // the list type its name selects, 0 for none (in the 8-bit
                             // dialect also for a type that the 8-bit exports do not take)
  std::vector<TFileRec> Entries;
  std::shared_ptr<const std::u16string> Text;
};

// Reads a list whose bytes arrive in pieces, in order.
class TListReader {
 public:
  // SizeHint: the list's size in bytes as far as it is known (0: unknown),
  // so that its text is allocated once.
  TListReader(std::u16string_view ListPath, TListDialect Dialect, const TListPlatform& Platform,
              uint64_t SizeHint);
  void Append(const uint8_t* Bytes, std::size_t Size);
  // After the last piece: the list's entries, or the finding that it is
  // damaged.
  TListRead Finish();

 private:
  void DecodeUpTo(std::size_t End);
  std::size_t SafeEnd() const;

  TListDialect fDialect;
  TListPlatform fPlatform;
  int fHashType;
  uint64_t fSizeHint;
  bool fEncodingKnown = false;
  TListEncoding fEncoding = TListEncoding::Ansi;
  bool fDamaged = false;
  std::vector<uint8_t> fPending;  // bytes read but not yet decoded
  std::u16string fText;
};

// The whole reading of a list held in memory.
TListRead ReadListBytes(const uint8_t* Bytes, std::size_t Size, std::u16string_view ListPath,
                        TListDialect Dialect,
                        const TListPlatform& Platform = kPortableListPlatform);

// A list that cannot be read, with the platform's error.
TListRead UnreadableList(uint32_t SystemError);
