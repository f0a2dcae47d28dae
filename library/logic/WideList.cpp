#include "WideList.h"

#include <algorithm>

#include "HashTypeTable.h"
#include "ListText.h"
#include "PathNames.h"
#include "Utf8.h"

namespace {

char16_t LowerAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C; }

char16_t UpperAscii(char16_t C) { return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C; }

// The names an algorithm has in the common tools' lists all come from its
// own lowercase name ("sha256"): the BSD tag "SHA256", the GNU list name
// "SHA256SUMS" and the GNU extension ".sha256sum".
std::u16string BsdTagOf(const THashTypeRow& Row) {
  std::u16string Tag;
  for (char C : Row.Name) Tag.push_back(UpperAscii(char16_t(C)));
  return Tag;
}

std::u16string GnuExtensionOf(const THashTypeRow& Row) {
  std::u16string Extension(u".");
  for (char C : Row.Name) Extension.push_back(char16_t(C));
  return Extension + u"sum";
}

bool SameIgnoringAsciiCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    if (LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  }
  return true;
}

bool EndsWithIgnoringAsciiCase(std::u16string_view Text, std::u16string_view End) {
  return Text.size() >= End.size() &&
         SameIgnoringAsciiCase(Text.substr(Text.size() - End.size()), End);
}

bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

bool AllHex(std::u16string_view Text) {
  for (char16_t C : Text) {
    if (!IsHexDigit(C)) return false;
  }
  return true;
}

// GNU's escaping of names that hold a backslash or a line break. nullopt
// for any other escape, as the tools that write it would never make one.
std::optional<std::u16string> Unescape(std::u16string_view Name) {
  std::u16string Plain;
  Plain.reserve(Name.size());
  for (std::size_t I = 0; I < Name.size(); ++I) {
    if (Name[I] != u'\\') {
      Plain.push_back(Name[I]);
      continue;
    }
    if (++I == Name.size()) return std::nullopt;
    switch (Name[I]) {
      case u'\\':
        Plain.push_back(u'\\');
        break;
      case u'n':
        Plain.push_back(u'\n');
        break;
      case u'r':
        Plain.push_back(u'\r');
        break;
      default:
        return std::nullopt;
    }
  }
  return Plain;
}

struct THashAndName {
  std::u16string_view Hash;
  std::u16string_view Name;
};

// "TAG (name) = HEX": the name runs to the last ") = ", so that a name may
// hold one itself.
std::optional<THashAndName> SplitBsd(std::u16string_view Text, std::u16string_view Tag,
                                     std::size_t HexLength) {
  constexpr std::u16string_view Open = u" (";
  constexpr std::u16string_view Close = u") = ";
  if (Text.size() < Tag.size() + Open.size() + Close.size() + HexLength) return std::nullopt;
  if (Text.substr(0, Tag.size()) != Tag || Text.substr(Tag.size(), Open.size()) != Open) {
    return std::nullopt;
  }
  const std::size_t NameAt = Tag.size() + Open.size();
  const std::size_t HashAt = Text.size() - HexLength;
  if (Text.substr(HashAt - Close.size(), Close.size()) != Close) return std::nullopt;
  const std::u16string_view Hash = Text.substr(HashAt);
  if (!AllHex(Hash)) return std::nullopt;
  return THashAndName{Hash, Text.substr(NameAt, HashAt - Close.size() - NameAt)};
}

// "HEX *name", "HEX  name", "HEX name" and the library's compact "HEX*name".
std::optional<THashAndName> SplitGnu(std::u16string_view Text, std::size_t HexLength) {
  if (Text.size() <= HexLength || !AllHex(Text.substr(0, HexLength))) return std::nullopt;
  std::size_t At = HexLength;
  if (Text[At] == u' ' || Text[At] == u'\t') {
    ++At;
    // The mode mark: ' ' for text, '*' for binary; both read the same bytes.
    if (At < Text.size() && (Text[At] == u' ' || Text[At] == u'*')) ++At;
  } else if (Text[At] == u'*') {
    ++At;
  } else {
    return std::nullopt;
  }
  return THashAndName{Text.substr(0, HexLength), Text.substr(At)};
}

TWideListEntry NotRecognised(std::u16string_view Line) {
  TWideListEntry Entry;
  Entry.FilePath.assign(Line);
  Entry.Recognised = false;
  return Entry;
}

}  // namespace

int SelectWideListType(std::u16string_view ListPath) {
  const std::size_t Last = ListPath.find_last_of(u"\\/:");
  const std::u16string_view Name =
      Last == std::u16string_view::npos ? ListPath : ListPath.substr(Last + 1);
  if (const int Code = SelectListType(Name)) return Code;
  for (const THashTypeRow& Row : kHashTypeRows) {
    if (SameIgnoringAsciiCase(Name, BsdTagOf(Row) + u"SUMS") ||
        EndsWithIgnoringAsciiCase(Name, GnuExtensionOf(Row))) {
      return Row.Code;
    }
  }
  return 0;
}

std::optional<TWideListEntry> ParseWideListLine(std::u16string_view Line, int HashType) {
  std::size_t First = 0;
  std::size_t End = Line.size();
  while (First < End && Line[First] <= u' ') ++First;
  while (End > First && Line[End - 1] <= u' ') --End;
  const std::u16string_view Text = Line.substr(First, End - First);
  if (Text.empty() || Text.front() == u';' || Text.front() == u'/' || Text.front() == u'#') {
    return std::nullopt;
  }

  const THashTypeRow& Row = *FindHashTypeRow(HashType);
  const std::size_t HexLength = static_cast<std::size_t>(Row.TextLength);
  const bool Escaped = Text.front() == u'\\';
  const std::u16string_view Body = Escaped ? Text.substr(1) : Text;
  std::optional<THashAndName> Parts = SplitBsd(Body, BsdTagOf(Row), HexLength);
  if (!Parts) Parts = SplitGnu(Body, HexLength);
  if (!Parts || Parts->Name.empty()) return NotRecognised(Text);

  std::optional<std::u16string> Name =
      Escaped ? Unescape(Parts->Name) : std::optional<std::u16string>(Parts->Name);
  if (!Name || Name->empty()) return NotRecognised(Text);
  for (char16_t& C : *Name) {
    if (C == u'/') C = u'\\';
  }
  TWideListEntry Entry;
  Entry.FileHash.assign(Parts->Hash);
  Entry.FilePath = std::move(*Name);
  return Entry;
}

std::optional<std::u16string> WideListText(const uint8_t* Bytes, std::size_t Size) {
  const TDetectedEncoding Detected = DetectListEncoding(Bytes, Size);
  const uint8_t* Body = Bytes + Detected.MarkLength;
  const std::size_t BodySize = Size - Detected.MarkLength;
  std::u16string Text;
  if (Detected.Encoding == TListEncoding::Utf16LE || Detected.Encoding == TListEncoding::Utf16BE) {
    Text = DecodeUtf16(Body, BodySize, Detected.Encoding == TListEncoding::Utf16BE);
  } else if (BodySize > 0) {
    // With or without its mark, the text is UTF-8: this reader never guesses
    // a code page, so invalid UTF-8 is a damaged list, not other letters.
    Text = DecodeStrictUtf8(Body, BodySize);
    if (Text.empty()) return std::nullopt;
  }
  // A NUL may pad the end (some tools fill a file up); one with text after
  // it would hide every entry that follows.
  if (NulHidesText(Text)) return std::nullopt;
  Text.resize(std::min(Text.find(u'\0'), Text.size()));
  return Text;
}

TWideList ReadWideList(const uint8_t* Bytes, std::size_t Size, int HashType) {
  TWideList List;
  const std::optional<std::u16string> Text = WideListText(Bytes, Size);
  if (!Text) {
    List.Damaged = true;
    return List;
  }
  if (FindHashTypeRow(HashType) == nullptr) return List;
  for (const std::u16string& Line : SplitLines(*Text)) {
    if (std::optional<TWideListEntry> Entry = ParseWideListLine(Line, HashType)) {
      List.Entries.push_back(std::move(*Entry));
    }
  }
  return List;
}
