#include "BoundaryText.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "PathNames.h"
#include "Utf8.h"  // IsHighSurrogate, IsLowSurrogate
#include "WinApi.h"

std::u16string FromAnsiBoundary(const char* Text) {
  if (Text == nullptr || *Text == '\0') return {};
  const int Length = static_cast<int>(std::strlen(Text));
  const int Needed = MultiByteToWideChar(CP_ACP, 0, Text, Length, nullptr, 0);
  if (Needed <= 0) return {};
  std::u16string Wide(static_cast<std::size_t>(Needed), u'\0');
  MultiByteToWideChar(CP_ACP, 0, Text, Length, WidePtr(Wide), Needed);
  return Wide;
}

std::u16string FromWideBoundary(const char16_t* Text) {
  return Text == nullptr ? std::u16string() : std::u16string(Text);
}

namespace {

// The length of the piece of at most Piece units that starts Text, one
// unit shorter or longer where it would part a surrogate pair.
std::size_t PieceLength(std::u16string_view Text, std::size_t Piece) {
  std::size_t Length = std::min(Text.size(), std::max<std::size_t>(Piece, 1));
  if (Length < Text.size() && IsHighSurrogate(Text[Length - 1]) && IsLowSurrogate(Text[Length])) {
    Length += Length > 1 ? -1 : 1;
  }
  return Length;
}

// Calls Convert with each piece of Text in order; false as soon as one
// answers false.
template <class TConvert>
bool ForEachPiece(std::u16string_view Text, std::size_t Piece, TConvert&& Convert) {
  while (!Text.empty()) {
    const std::size_t Length = PieceLength(Text, Piece);
    if (!Convert(Text.substr(0, Length))) return false;
    Text.remove_prefix(Length);
  }
  return true;
}

// UTF-8 holds every character and takes no flags.
DWORD AnsiFlags() { return GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS; }

// The bytes of one piece (at most kAnsiPiece units, or one pair) in the
// ANSI code page: their number, 0 when it cannot be converted. With Out,
// written there.
int AnsiBytesOf(std::u16string_view Piece, DWORD Flags, char* Out, int Room) {
  return WideCharToMultiByte(CP_ACP, Flags, WidePtr(Piece), static_cast<int>(Piece.size()), Out,
                             Room, nullptr, nullptr);
}

}  // namespace

bool AppendAnsiBoundary(std::string& Bytes, std::u16string_view Text, std::size_t Piece) {
  const DWORD Flags = AnsiFlags();
  std::size_t Total = 0;
  const bool Convertible = ForEachPiece(Text, Piece, [&](std::u16string_view Part) {
    const int Needed = AnsiBytesOf(Part, Flags, nullptr, 0);
    Total += static_cast<std::size_t>(std::max(Needed, 0));
    return Needed > 0;
  });
  if (!Convertible) return false;
  const std::size_t Start = Bytes.size();
  std::size_t At = Start;
  Bytes.resize(Start + Total);
  const bool Converted = ForEachPiece(Text, Piece, [&](std::u16string_view Part) {
    const std::size_t Room = std::min<std::size_t>(Bytes.size() - At, INT_MAX);
    const int Written = AnsiBytesOf(Part, Flags, Bytes.data() + At, static_cast<int>(Room));
    At += static_cast<std::size_t>(std::max(Written, 0));
    return Written > 0;
  });
  Bytes.resize(At);
  return Converted;
}

std::string ToAnsiBoundary(std::u16string_view Text) {
  // std::string keeps the terminating NUL the host reads up to.
  std::string Narrow;
  if (!AppendAnsiBoundary(Narrow, Text)) return {};
  return Narrow;
}

std::string AnsiNameOfPath(std::u16string_view Path, std::size_t Piece) {
  // The pieces of the path convert as the whole would, and so do their
  // bytes back: the name is what follows the last separator of the last
  // piece's round trip that has one. A path that cannot be converted leaves
  // no name, and the host's text ends at a NUL, as the whole path's round
  // trip would. Visit(Index, Tail, Restarts) sees each piece's share of the
  // name.
  bool Converted = true;
  const auto Walk = [&](auto&& Visit) {
    std::size_t Index = 0;
    ForEachPiece(Path, Piece, [&](std::u16string_view Part) {
      const std::string Bytes = ToAnsiBoundary(Part);
      Converted = !Bytes.empty();
      if (!Converted) return false;
      const std::u16string Back = FromAnsiBoundary(Bytes.c_str());
      const std::u16string_view Tail = NameOfPath(Back);
      Visit(Index++, Tail, Tail.size() < Back.size());
      return Bytes.find('\0') == std::string::npos;
    });
  };
  // A name of many pieces is measured first, so that it is made once, in
  // room taken once, from the piece in which it starts.
  std::string Name;
  std::size_t From = 0;
  if (Path.size() > Piece) {
    std::size_t Size = 0;
    Walk([&](std::size_t Index, std::u16string_view Tail, bool Restarts) {
      const std::size_t Length = ToAnsiBoundary(Tail).size();
      if (Restarts) From = Index;
      Size = Restarts ? Length : Size + Length;
    });
    if (!Converted) return {};
    Name.reserve(Size);
  }
  Walk([&](std::size_t Index, std::u16string_view Tail, bool Restarts) {
    if (Index < From) return;
    if (Restarts) Name.clear();
    AppendAnsiBoundary(Name, Tail);
  });
  if (!Converted) return {};
  return Name;
}

bool FitsAnsiCodePage(std::u16string_view Text) {
  return FromAnsiBoundary(ToAnsiBoundary(Text).c_str()) == Text;
}
