// The checksum list from its bytes to its entries, under libFuzzer with the
// address and undefined-behaviour sanitizers. An input is the list's name up
// to the first line feed (one byte per code unit), then the list's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DigestText.h"
#include "HashTypeTable.h"
#include "ListRead.h"
#include "ListText.h"
#include "LogLines.h"
#include "PathNames.h"
#include "WideList.h"

namespace {

[[noreturn]] void Broken(const char* What) {
  std::fprintf(stderr, "invariant broken: %s\n", What);
  std::abort();
}

void Check(bool Holds, const char* What) {
  if (!Holds) {
    Broken(What);
  }
}

bool IsBreak(char16_t C) { return C == u'\r' || C == u'\n'; }

// The decoded text, as the list path sees it before splitting.
std::u16string DecodedText(const uint8_t* Bytes, std::size_t Size, TDetectedEncoding Detected) {
  const uint8_t* Body = Bytes + Detected.MarkLength;
  const std::size_t BodySize = Size - Detected.MarkLength;
  switch (Detected.Encoding) {
    case TListEncoding::Utf16LE:
      return DecodeUtf16(Body, BodySize, false);
    case TListEncoding::Utf16BE:
      return DecodeUtf16(Body, BodySize, true);
    default: {
      std::u16string Text;
      if (!DecodePortably(Detected.Encoding, Body, BodySize, Text)) return {};
      return Text;
    }
  }
}

void CheckDetection(const uint8_t* Bytes, std::size_t Size, TDetectedEncoding Detected) {
  static const uint8_t Utf8Mark[] = {0xEF, 0xBB, 0xBF};
  static const uint8_t LeMark[] = {0xFF, 0xFE};
  static const uint8_t BeMark[] = {0xFE, 0xFF};
  const auto Begins = [&](const uint8_t* Mark, std::size_t Length) {
    return Size >= Length && std::equal(Mark, Mark + Length, Bytes);
  };
  switch (Detected.Encoding) {
    case TListEncoding::Utf8:
      Check(Detected.MarkLength == 3 && Begins(Utf8Mark, 3), "UTF-8 without its mark");
      break;
    case TListEncoding::Utf16LE:
      Check(Detected.MarkLength == 2 && Begins(LeMark, 2), "UTF-16 LE without its mark");
      break;
    case TListEncoding::Utf16BE:
      Check(Detected.MarkLength == 2 && Begins(BeMark, 2), "UTF-16 BE without its mark");
      break;
    case TListEncoding::Ansi:
      Check(Detected.MarkLength == 0, "ANSI with a mark length");
      Check(!Begins(Utf8Mark, 3) && !Begins(LeMark, 2) && !Begins(BeMark, 2), "a mark missed");
      break;
  }
}

// The lines, put back together with one break each, are the text up to its
// first NUL: nothing lost, nothing invented, no break inside a line.
void CheckLines(std::u16string_view Text, const std::vector<std::u16string_view>& Lines) {
  const std::size_t End = std::min(Text.find(u'\0'), Text.size());
  std::size_t At = 0;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const std::u16string_view Line = Lines[i];
    for (char16_t C : Line) {
      Check(!IsBreak(C) && C != u'\0', "a break or NUL inside a line");
    }
    Check(At < End, "a line after the end of the text");
    Check(Text.substr(At, Line.size()) == Line, "a line that is not the text");
    At += Line.size();
    if (At == End) {
      Check(i + 1 == Lines.size(), "lines after the end of the text");
      break;
    }
    Check(IsBreak(Text[At]), "a line that ends without a break");
    if (Text[At] == u'\r') {
      ++At;
    }
    if (At < End && Text[At] == u'\n') {
      ++At;
    }
  }
  Check(At == End, "text left after the last line");
}

// A list is damaged exactly when its UTF-8 is invalid or a NUL hides text;
// a damaged list has no lines.
void CheckDamage(std::size_t Size, TDetectedEncoding Detected, std::u16string_view Text,
                 const TListRead& Read) {
  const bool InvalidUtf8 =
      Detected.Encoding == TListEncoding::Utf8 && Size > Detected.MarkLength && Text.empty();
  const bool Damaged = Read.Outcome == TListOutcome::Damaged;
  Check(Damaged == (InvalidUtf8 || NulHidesText(Text)),
        "damage not found, or found where there is none");
  Check(!Damaged || (Read.Entries.empty() && !Read.Text), "lines of a damaged list");
}

// The reader fed in pieces of every size up to a few bytes reads what it
// reads of the whole: no piece cuts a mark, a character or a unit.
void CheckPieces(const uint8_t* List, std::size_t Size, std::u16string_view Name,
                 TListDialect Dialect, const TListRead& Whole) {
  for (std::size_t Piece = 1; Piece <= 4; ++Piece) {
    TListReader Reader(Name, Dialect, kPortableListPlatform, 0);
    for (std::size_t At = 0; At < Size; At += Piece) {
      Reader.Append(List + At, std::min(Piece, Size - At));
    }
    const TListRead InPieces = Reader.Finish();
    Check(InPieces.Outcome == Whole.Outcome, "pieces found other damage than the whole");
    Check(bool(InPieces.Text) == bool(Whole.Text) && (!Whole.Text || *InPieces.Text == *Whole.Text),
          "pieces read another text than the whole");
    Check(InPieces.Entries.size() == Whole.Entries.size(), "pieces read other entries");
    for (std::size_t I = 0; I < Whole.Entries.size(); ++I) {
      Check(InPieces.Entries[I].FileHash == Whole.Entries[I].FileHash &&
                InPieces.Entries[I].FilePath == Whole.Entries[I].FilePath &&
                InPieces.Entries[I].Recognised == Whole.Entries[I].Recognised,
            "pieces read another entry");
    }
  }
}

std::u16string_view Trimmed(std::u16string_view Line) {
  while (!Line.empty() && Line.front() <= u' ') {
    Line.remove_prefix(1);
  }
  while (!Line.empty() && Line.back() <= u' ') {
    Line.remove_suffix(1);
  }
  return Line;
}

// Every entry comes, in order, from a line that is neither blank nor a
// comment, and every such line gives one entry.
void CheckEntries(const std::vector<std::u16string_view>& Lines,
                  const std::vector<TFileRec>& Entries, std::size_t TextLength) {
  std::size_t Next = 0;
  for (const std::u16string_view Line : Lines) {
    const std::u16string_view T = Trimmed(Line);
    if (T.empty() || T.front() == u';' || T.front() == u'/') {
      continue;
    }
    Check(Next < Entries.size(), "an entry line without an entry");
    const TFileRec& Entry = Entries[Next++];
    Check(Entry.FileHash.size() <= TextLength, "FileHash longer than the digest text");
    Check(Entry.FileHash.size() == std::min(TextLength, T.size()), "FileHash cut short");
    Check(T.substr(0, Entry.FileHash.size()) == Entry.FileHash, "FileHash not the line's start");
    Check(Entry.FilePath.size() <= T.size() &&
              T.substr(T.size() - Entry.FilePath.size()) == Entry.FilePath,
          "FilePath not a suffix of the trimmed line");
    const std::size_t Star = T.find(u'*');
    if (Star == std::u16string_view::npos) {
      Check(Entry.FilePath.size() == T.size(), "FilePath not the whole line without an asterisk");
    } else {
      Check(Entry.FilePath.size() == T.size() - Star - 1, "FilePath not after the first asterisk");
    }
  }
  Check(Next == Entries.size(), "entries from comment or blank lines");
}

void CheckNames(std::u16string_view Name, int Code) {
  const THashTypeRow* Row = FindHashTypeRow(Code);
  Check(Code == 0 || Row != nullptr, "a list type that is no hash type");
  const std::u16string_view Folder = FolderOfPath(Name);
  const std::u16string_view File = NameOfPath(Name);
  // The log's folder also ends at a forward slash, the name does not: the
  // folder reaches at least to the start of the name.
  Check(Name.substr(0, Folder.size()) == Folder &&
            Name.substr(Folder.size()).find_first_of(u"\\/:") == std::u16string_view::npos,
        "the folder does not end at the last separator");
  Check(File.size() <= Name.size() && Name.substr(Name.size() - File.size()) == File &&
            Folder.size() + File.size() >= Name.size(),
        "the name is not the end of the path");
  Check(File.find_first_of(u"\\:") == std::u16string_view::npos, "a separator in the name");
  Check(LogPathFor(Name) == std::u16string(Folder) + u"Hashes.log", "log not beside the list");
  Check(SelectListType(File, TListDialect::EightBit) == Code, "the folder changed the list type");
  if (Row != nullptr) {
    const std::u16string_view Extension = Row->ListExtension;
    Check(File.size() >= Extension.size(), "a list type from a short name");
    const std::u16string_view Tail = File.substr(File.size() - Extension.size());
    Check(SameDigestText(Tail, Extension), "a list type from another extension");
  }
}

void CheckLog(std::u16string_view Base, const std::vector<TFileRec>& Entries) {
  TLogLines Log([] { return ComposeStamp({2024, 12, 19, 5, 13, 7, 0}, u"19.12.2024", {}); });
  static const int Results[] = {0, -2, -3, -5};
  std::size_t Count = 0;
  for (const TFileRec& Entry : Entries) {
    if (Count == 64) {
      break;
    }
    const std::u16string Full = EntryFullPath(Base, Entry.FilePath);
    Check(Full.size() >= Entry.FilePath.size() &&
              Full.substr(Full.size() - Entry.FilePath.size()) == Entry.FilePath &&
              Full.size() - Entry.FilePath.size() >= 1 &&
              Full[Full.size() - Entry.FilePath.size() - 1] == u'\\',
          "full path not base, backslash, entry");
    Log.AddFileLine(Results[Count % 4], Full, Entry.FileHash, Entry.FileHash);
    ++Count;
  }
  Log.AddSummary(int32_t(Entries.size()), int32_t(Count));
  std::size_t Size = 0;
  for (const std::u16string& Line : Log.Lines()) {
    Size += Line.size() + 2;
  }
  Check(Log.Lines().size() == Count + 1, "a log line lost");
  Check(Log.Text().size() == Size, "log text not its lines with CR LF");
}

// The wide batch's reader: a recognised entry has a digest of the list's
// length in hexadecimal digits and a name without '/'; an entry that is not
// recognised keeps its line's text; a damaged list has no entries.
void CheckWideList(const uint8_t* List, std::size_t Size, std::u16string_view Name) {
  const TListRead Wide = ReadListBytes(List, Size, Name, TListDialect::Wide);
  CheckPieces(List, Size, Name, TListDialect::Wide, Wide);
  const std::size_t TextLength = std::size_t(FindHashTypeRow(Wide.HashType)->TextLength);
  Check(Wide.Outcome != TListOutcome::Damaged || Wide.Entries.empty(),
        "entries from a damaged list");
  for (const TFileRec& Entry : Wide.Entries) {
    Check(!Entry.FilePath.empty(), "a wide entry without a name");
    if (!Entry.Recognised) {
      Check(Entry.FileHash.empty(), "a digest for a line not recognised");
      continue;
    }
    Check(Entry.FileHash.size() == TextLength, "a wide digest of another length");
    Check(Entry.FilePath.find(u'/') == std::u16string::npos, "a '/' left in a wide name");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const uint8_t* NameEnd = static_cast<const uint8_t*>(std::memchr(Data, '\n', Size));
  const std::size_t NameSize = NameEnd == nullptr ? Size : std::size_t(NameEnd - Data);
  const std::u16string Name = DecodeLatin1(Data, NameSize);
  const std::size_t ListOffset = NameEnd == nullptr ? Size : NameSize + 1;
  const uint8_t* List = Data + ListOffset;
  const std::size_t ListSize = Size - ListOffset;

  const TDetectedEncoding Detected = DetectListEncoding(List, ListSize);
  CheckDetection(List, ListSize, Detected);
  const TListRead Read = ReadListBytes(List, ListSize, Name, TListDialect::EightBit);
  CheckPieces(List, ListSize, Name, TListDialect::EightBit, Read);
  const std::u16string Text = DecodedText(List, ListSize, Detected);
  CheckDamage(ListSize, Detected, Text, Read);
  const std::vector<std::u16string_view> Lines =
      Read.Text ? SplitLines(*Read.Text) : std::vector<std::u16string_view>();
  if (Read.Outcome != TListOutcome::Damaged) CheckLines(Text, Lines);

  const int Code = SelectListType(Name, TListDialect::EightBit);
  CheckNames(Name, Code);
  // The 8-bit batch reads only the list types that its exports take.
  Check(Read.HashType == AnsiExportsHashType(Code), "the reader selected another list type");
  // Without a list type the batch parses nothing; the parser is still run,
  // with a length taken from the name, so that every input exercises it.
  const THashTypeRow* Row = FindHashTypeRow(Code);
  const std::size_t TextLength = Row != nullptr ? std::size_t(Row->TextLength) : Name.size() % 160;
  std::vector<TFileRec> Entries;
  for (const std::u16string_view Line : Lines) {
    if (const std::optional<TFileRec> Entry = ParseListLine(Line, TextLength)) {
      Entries.push_back(*Entry);
    }
  }
  CheckEntries(Lines, Entries, TextLength);
  Check(Read.HashType == 0 ? Read.Entries.empty() : Read.Entries.size() == Entries.size(),
        "the reader's entries are not its lines'");
  CheckLog(FolderOfPath(Name), Entries);
  // Without a list type the wide reader reads nothing either; a name of a
  // type then stands in, so that every input exercises the parser.
  if (SelectListType(Name, TListDialect::Wide) != 0) {
    CheckWideList(List, ListSize, Name);
  } else {
    const THashTypeRow& Stand = kHashTypeRows[Name.size() % std::size(kHashTypeRows)];
    CheckWideList(List, ListSize, u"list" + std::u16string(Stand.ListExtension));
  }
  return 0;
}
