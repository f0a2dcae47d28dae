#include "ListRead.h"

#include <span>
#include <utility>

#include "HashTypeTable.h"
#include "Utf8.h"
#include "WideList.h"

namespace {

bool IsUtf16(TListEncoding Encoding) {
  return Encoding == TListEncoding::Utf16LE || Encoding == TListEncoding::Utf16BE;
}

// Lines that may give an entry: not blank, not a comment. An upper bound of
// the entries, so that their array is allocated once.
std::size_t CountCandidates(std::u16string_view Text, TListDialect Dialect) {
  std::size_t Count = 0;
  ForEachLine(Text, [&](std::u16string_view Line) {
    const std::u16string_view Trimmed = TrimListLine(Line);
    if (Trimmed.empty() || Trimmed.front() == u';' || Trimmed.front() == u'/') return;
    if (Dialect == TListDialect::Wide && Trimmed.front() == u'#') return;
    ++Count;
  });
  return Count;
}

}  // namespace

TListReader::TListReader(std::u16string_view ListPath, TListDialect Dialect,
                         const TListPlatform& Platform, uint64_t SizeHint)
    : fDialect(Dialect),
      fPlatform(Platform),
      fHashType(Dialect == TListDialect::EightBit
                    ? AnsiExportsHashType(SelectListType(ListPath, Dialect, Platform.Equals))
                    : SelectListType(ListPath, Dialect, Platform.Equals)),
      fSizeHint(SizeHint) {}

void TListReader::Append(const uint8_t* Bytes, std::size_t Size) {
  if (fDamaged) return;
  fPending.insert(fPending.end(), Bytes, Bytes + Size);
  if (!fEncodingKnown) {
    // The longest mark has three bytes.
    if (fPending.size() < 3) return;
    const TDetectedEncoding Detected = DetectListEncoding(fPending.data(), fPending.size());
    fEncodingKnown = true;
    fEncoding = Detected.Encoding;
    fPending.erase(fPending.begin(), fPending.begin() + std::ptrdiff_t(Detected.MarkLength));
    // Never more code units than bytes, half as many in UTF-16: the text is
    // allocated once, for the list as large as it was said to be.
    if (fSizeHint > Detected.MarkLength) {
      const uint64_t Units = (fSizeHint - Detected.MarkLength) / (IsUtf16(fEncoding) ? 2 : 1);
      if (Units < fText.max_size()) fText.reserve(static_cast<std::size_t>(Units));
    }
  }
  DecodeUpTo(SafeEnd());
}

// How much of the pending bytes decodes alike now and together with what
// follows: never a character cut in two.
std::size_t TListReader::SafeEnd() const {
  const std::size_t Size = fPending.size();
  if (IsUtf16(fEncoding)) return Size & ~std::size_t(1);
  const bool Utf8 = fEncoding == TListEncoding::Utf8 || fDialect == TListDialect::Wide;
  if (Utf8) {
    // Up to the last byte that is no continuation byte: an ASCII byte ends
    // its character, a lead byte may wait for more.
    std::size_t End = Size;
    while (End > 0 && (fPending[End - 1] & 0xC0) == 0x80) --End;
    if (End == 0) return Size;  // continuation bytes alone are damage anyway
    return fPending[End - 1] < 0x80 ? End : End - 1;
  }
  if (fPlatform.AnsiSingleByte) return Size;
  // In the code pages with characters of two bytes, no byte below 0x40 is
  // the first or the second byte of one.
  std::size_t End = Size;
  while (End > 0 && fPending[End - 1] >= 0x40) --End;
  return End;
}

void TListReader::DecodeUpTo(std::size_t End) {
  if (End == 0) return;
  const uint8_t* Bytes = fPending.data();
  bool Valid = true;
  if (IsUtf16(fEncoding)) {
    AppendUtf16Units(Bytes, End, fEncoding == TListEncoding::Utf16BE, fText);
  } else if (fDialect == TListDialect::Wide) {
    // With or without its mark, the text is UTF-8: this dialect never
    // guesses a code page, so invalid UTF-8 is a damaged list, not other
    // letters.
    Valid = AppendStrictUtf8(Bytes, End, fText);
  } else {
    Valid = fPlatform.Decode(fEncoding, Bytes, End, fText);
  }
  if (!Valid) {
    fDamaged = true;
    std::u16string().swap(fText);
    std::vector<uint8_t>().swap(fPending);
    return;
  }
  fPending.erase(fPending.begin(), fPending.begin() + std::ptrdiff_t(End));
}

TListRead TListReader::Finish() {
  if (!fEncodingKnown && !fDamaged) {
    fEncodingKnown = true;
    const TDetectedEncoding Detected = DetectListEncoding(fPending.data(), fPending.size());
    fEncoding = Detected.Encoding;
    fPending.erase(fPending.begin(), fPending.begin() + std::ptrdiff_t(Detected.MarkLength));
  }
  if (!fDamaged) {
    // A last odd byte of UTF-16 is dropped.
    DecodeUpTo(IsUtf16(fEncoding) ? fPending.size() & ~std::size_t(1) : fPending.size());
    std::vector<uint8_t>().swap(fPending);
  }
  TListRead List;
  List.HashType = fHashType;
  // A NUL may pad the end (some tools fill a file up); one with text after
  // it would hide every entry that follows.
  if (fDamaged || NulHidesText(fText)) {
    List.Outcome = TListOutcome::Damaged;
    return List;
  }
  const std::size_t Nul = fText.find(u'\0');
  if (Nul != std::u16string::npos) fText.resize(Nul);
  auto Text = std::make_shared<std::u16string>(std::move(fText));
  List.Text = Text;
  const THashTypeRow* Row = FindHashTypeRow(fHashType);
  if (Row == nullptr) return List;  // no list type: the lines are not looked at

  List.Entries.reserve(CountCandidates(*Text, fDialect));
  char16_t* const Writable = Text->data();
  const std::u16string_view All(*Text);
  if (fDialect == TListDialect::EightBit) {
    const std::size_t TextLength = static_cast<std::size_t>(Row->TextLength);
    ForEachLine(All, [&](std::u16string_view Line) {
      if (std::optional<TFileRec> Entry = ParseListLine(Line, TextLength)) {
        List.Entries.push_back(*Entry);
      }
    });
  } else {
    TClearSignedArmour Armour(All);
    ForEachLine(All, [&](std::u16string_view Line) {
      if (Armour.IsArmour(Line)) return;
      const std::span<char16_t> Own(Writable + (Line.data() - All.data()), Line.size());
      if (std::optional<TFileRec> Entry = ParseWideListLine(Own, fHashType)) {
        List.Entries.push_back(*Entry);
      }
    });
  }
  return List;
}

TListRead ReadListBytes(const uint8_t* Bytes, std::size_t Size, std::u16string_view ListPath,
                        TListDialect Dialect, const TListPlatform& Platform) {
  TListReader Reader(ListPath, Dialect, Platform, Size);
  Reader.Append(Bytes, Size);
  return Reader.Finish();
}

TListRead UnreadableList(uint32_t SystemError) {
  TListRead List;
  List.Outcome = TListOutcome::Unreadable;
  List.SystemError = SystemError;
  return List;
}
