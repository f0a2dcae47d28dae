#include "WideList.h"

#include "HashTypeTable.h"
#include "ListText.h"
#include "PathNames.h"

namespace {

bool IsHexDigit(char16_t C) {
  return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}

bool AllHex(std::u16string_view Text) {
  for (char16_t C : Text) {
    if (!IsHexDigit(C)) return false;
  }
  return true;
}

// GNU's escaping of names that hold a backslash or a line break, undone in
// the Length units at Name: the plain name's length, or nullopt for any
// other escape, as the tools that write it would never make one.
std::optional<std::size_t> UnescapeInPlace(char16_t* Name, std::size_t Length) {
  std::size_t Out = 0;
  for (std::size_t I = 0; I < Length; ++I) {
    if (Name[I] != u'\\') {
      Name[Out++] = Name[I];
      continue;
    }
    if (++I == Length) return std::nullopt;
    switch (Name[I]) {
      case u'\\':
        Name[Out++] = u'\\';
        break;
      case u'n':
        Name[Out++] = u'\n';
        break;
      case u'r':
        Name[Out++] = u'\r';
        break;
      default:
        return std::nullopt;
    }
  }
  return Out;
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

// "TAG(name)= HEX", as openssl dgst writes it: the name runs to the last
// ")= ".
std::optional<THashAndName> SplitOpenSsl(std::u16string_view Text, std::u16string_view Tag,
                                         std::size_t HexLength) {
  constexpr std::u16string_view Close = u")= ";
  if (Text.size() < Tag.size() + 1 + Close.size() + HexLength) return std::nullopt;
  if (Text.substr(0, Tag.size()) != Tag || Text[Tag.size()] != u'(') return std::nullopt;
  const std::size_t NameAt = Tag.size() + 1;
  const std::size_t HashAt = Text.size() - HexLength;
  if (Text.substr(HashAt - Close.size(), Close.size()) != Close) return std::nullopt;
  const std::u16string_view Hash = Text.substr(HashAt);
  if (!AllHex(Hash)) return std::nullopt;
  return THashAndName{Hash, Text.substr(NameAt, HashAt - Close.size() - NameAt)};
}

// The SHA-2 family's newer names in openssl dgst's lines: "SHA2-256" for
// "SHA256"; empty for the others.
std::u16string Sha2TagOf(const THashTypeRow& Row) {
  const std::u16string Tag = ListTagOf(Row);
  if (Tag.size() <= 4 || Tag.substr(0, 3) != u"SHA" || Tag == u"SHA1") return {};
  return u"SHA2-" + Tag.substr(3);
}

std::optional<THashAndName> SplitAnyFormat(std::u16string_view Body, bool Escaped,
                                           const THashTypeRow& Row) {
  const std::size_t HexLength = static_cast<std::size_t>(Row.TextLength);
  const std::u16string Tag = ListTagOf(Row);
  std::optional<THashAndName> Parts = SplitBsd(Body, Tag, HexLength);
  if (!Parts) Parts = SplitGnu(Body, HexLength);
  // openssl writes no escaped names.
  if (!Parts && !Escaped) Parts = SplitOpenSsl(Body, Tag, HexLength);
  if (!Parts && !Escaped) {
    const std::u16string Sha2Tag = Sha2TagOf(Row);
    if (!Sha2Tag.empty()) Parts = SplitOpenSsl(Body, Sha2Tag, HexLength);
  }
  return Parts;
}

TFileRec NotRecognised(std::u16string_view Line) { return {{}, Line, false}; }

bool IsBase64Line(std::u16string_view Line) {
  for (char16_t C : Line) {
    const bool Letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
    if (!Letter && !(C >= u'0' && C <= u'9') && C != u'+' && C != u'/' && C != u'=') return false;
  }
  return true;
}

// "Key: value", as armour headers are written.
bool IsArmourHeader(std::u16string_view Line) {
  const std::size_t Colon = Line.find(u": ");
  if (Colon == 0 || Colon == std::u16string_view::npos) return false;
  for (char16_t C : Line.substr(0, Colon)) {
    const bool Letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
    if (!Letter && !(C >= u'0' && C <= u'9') && C != u'-') return false;
  }
  return true;
}

constexpr std::u16string_view kBeginMessage = u"-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::u16string_view kBeginSignature = u"-----BEGIN PGP SIGNATURE-----";
constexpr std::u16string_view kEndSignature = u"-----END PGP SIGNATURE-----";

// Whether Text has the exact framing of a clear-signed message: its first
// line that is not blank the BEGIN line, then "Hash:" headers up to a blank
// line, the message, the signature block (its headers up to a blank line,
// then lines of base64) closed by its END line, and nothing after it but
// blank lines.
bool HasClearSignedFraming(std::u16string_view Text) {
  enum class TAt { Start, MessageHeaders, Body, SignatureHeaders, SignatureData, After, Broken };
  TAt At = TAt::Start;
  ForEachLine(Text, [&](std::u16string_view Whole) {
    const std::u16string_view Line = TrimListLine(Whole);
    switch (At) {
      case TAt::Start:
        if (!Line.empty()) At = Line == kBeginMessage ? TAt::MessageHeaders : TAt::Broken;
        break;
      case TAt::MessageHeaders:
        if (Line.empty()) {
          At = TAt::Body;
        } else if (Line.substr(0, 6) != u"Hash: ") {
          At = TAt::Broken;
        }
        break;
      case TAt::Body:
        if (Line == kBeginSignature) At = TAt::SignatureHeaders;
        break;
      case TAt::SignatureHeaders:
        if (Line.empty()) {
          At = TAt::SignatureData;
        } else if (!IsArmourHeader(Line)) {
          At = IsBase64Line(Line) ? TAt::SignatureData : TAt::Broken;
        }
        break;
      case TAt::SignatureData:
        if (Line == kEndSignature) {
          At = TAt::After;
        } else if (!IsBase64Line(Line)) {
          At = TAt::Broken;
        }
        break;
      case TAt::After:
        if (!Line.empty()) At = TAt::Broken;
        break;
      case TAt::Broken:
        break;
    }
  });
  return At == TAt::After;
}

}  // namespace

std::optional<TFileRec> ParseWideListLine(std::span<char16_t> Line, int HashType) {
  const std::u16string_view Whole(Line.data(), Line.size());
  const std::u16string_view Text = TrimListLine(Whole);
  if (Text.empty() || Text.front() == u';' || Text.front() == u'/' || Text.front() == u'#') {
    return std::nullopt;
  }

  const bool Escaped = Text.front() == u'\\';
  const std::optional<THashAndName> Parts =
      SplitAnyFormat(Escaped ? Text.substr(1) : Text, Escaped, *FindHashTypeRow(HashType));
  if (!Parts || Parts->Name.empty()) return NotRecognised(Text);

  // The name is rewritten where it stands: unescaping only shortens it.
  char16_t* const Name = Line.data() + (Parts->Name.data() - Whole.data());
  std::size_t Length = Parts->Name.size();
  if (Escaped) {
    const std::optional<std::size_t> Plain = UnescapeInPlace(Name, Length);
    if (!Plain || *Plain == 0) return NotRecognised(Text);
    Length = *Plain;
  }
  for (std::size_t I = 0; I < Length; ++I) {
    if (Name[I] == u'/') Name[I] = u'\\';
  }
  return TFileRec{Parts->Hash, std::u16string_view(Name, Length)};
}

TClearSignedArmour::TClearSignedArmour(std::u16string_view Text)
    : fPart(HasClearSignedFraming(Text) ? TPart::MessageHeaders : TPart::None) {}

bool TClearSignedArmour::IsArmour(std::u16string_view Whole) {
  const std::u16string_view Line = TrimListLine(Whole);
  switch (fPart) {
    case TPart::None:
      return false;
    case TPart::MessageHeaders:
      // The blank lines before the BEGIN line are skipped as blank lines.
      if (Line.empty()) {
        if (fSeenBegin) fPart = TPart::Body;
        return fSeenBegin;
      }
      fSeenBegin = true;
      return true;
    case TPart::Body:
      if (Line != kBeginSignature) return false;
      fPart = TPart::Signature;
      return true;
    case TPart::Signature:
      if (Line == kEndSignature) fPart = TPart::After;
      return true;
    case TPart::After:
      return true;
  }
  return false;
}
