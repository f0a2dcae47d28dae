/*
 * Turns digests, relative paths and check results into the text of hash lists, check reports and
 * progress lines, working on strings alone and keeping no state between calls. ListNameOf splits a
 * path at '/' and has ProblemWith judge each part, so a name comes out either whole or refused
 * with a reason. ListLine and GnuListLine both take that backslash name. ListBytes needs the
 * complete text at once, because one non-ASCII byte anywhere decides what goes in front. CheckLine
 * and ProgressLine pass names through PrintedName, so a line break in a name cannot split their
 * output.
 */
#include "ListMaker.h"

#include <algorithm>
#include <cstdio>

#include "DeviceNames.h"
#include "PathNames.h"
#include "Utf8.h"

namespace {

// Folds A to Z only, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through unchanged.
char LowerAscii(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

std::string Lowered(std::string_view Text) {
  std::string Result(Text);
  std::transform(Result.begin(), Result.end(), Result.begin(), LowerAscii);
  return Result;
}

// Columns a text takes on a terminal, counting one per character.
std::size_t Columns(std::string_view Text) {
  std::size_t Count = 0;
  for (const char C : Text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once,
    // so C3 A9 adds 1.
    if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) ++Count;
  }
  return Count;
}

// The last Keep characters of Text (whole UTF-8 sequences).
std::string_view LastColumns(std::string_view Text, std::size_t Keep) {
  std::size_t At = Text.size();
  std::size_t Kept = 0;
  while (At > 0 && Kept < Keep) {
    // One step back may land inside a character, so the inner loop goes on to its lead byte. For
    // the bytes 61 C3 A9 62 and Keep 2, At goes 4, 3, then over 2 to 1.
    --At;
    while (At > 0 && (static_cast<unsigned char>(Text[At]) & 0xC0) == 0x80) --At;
    ++Kept;
  }
  return Text.substr(At);
}

// Returns the first reason found, or an empty string for a usable part. The empty part is refused
// first, which the call of back() further down relies on.
std::string ProblemWith(std::string_view Component, bool Last) {
  if (Component.empty() || Component == "." || Component == "..") {
    return "has an empty, \".\" or \"..\" part";
  }
  for (std::size_t I = 0; I < Component.size();) {
    const char C = Component[I];
    const auto U = static_cast<unsigned char>(C);
    if (U < 0x20 || U == 0x7F) return "holds a control character";
    if (C == '\\') return "holds a backslash, which separates folders in a list";
    // Windows allows none of these in a name; the library also splits names
    // at a colon.
    if (std::string_view("<>:\"|?*").find(C) != std::string_view::npos) {
      std::string Problem = "holds \"";
      Problem += C;
      Problem += "\", which Windows does not allow in names";
      return Problem;
    }
    const std::size_t Length = Utf8SequenceLength(Component, I);
    if (Length == 0) return "is not valid UTF-8";
    I += Length;
  }
  if (IsReservedDeviceName(DecodeUtf8Leniently(Component)))
    return "is a device's name on Windows, where it holds no file";
  // Windows drops a trailing blank or full stop from a name, and the library
  // trims blanks at the end of a line.
  const char End = Component.back();
  if (End == ' ' || End == '.') {
    return Last ? "ends with a blank or a full stop, which Windows drops"
                : "has a folder that ends with a blank or a full stop, which Windows drops";
  }
  return {};
}

// The cast keeps bytes from 0x80 up above ASCII where char is signed; without it 0xFF would become
// -1 and tie with the backslash.
int OrderKey(char C) { return C == '\\' ? -1 : static_cast<unsigned char>(C); }

}  // namespace

const THashTypeRow* AlgorithmByName(std::string_view Name) {
  std::string Key = Lowered(Name);
  // Every hyphen goes, wherever it stands, so "SHA-256" is looked up as "sha256".
  Key.erase(std::remove(Key.begin(), Key.end(), '-'), Key.end());
  for (const THashTypeRow& Row : kHashTypeRows) {
    if (Key == Row.Name) return &Row;
  }
  return nullptr;
}

const THashTypeRow* AlgorithmByListName(std::string_view ListName) {
  const std::size_t Slash = ListName.find_last_of('/');
  const std::string_view File =
      Slash == std::string_view::npos ? ListName : ListName.substr(Slash + 1);
  // Byte by byte is enough: the extensions are ASCII, and no other byte can
  // turn into one of their characters.
  std::u16string Wide;
  // Going through unsigned char keeps the byte C3 at 0x00C3; a signed char would be extended to
  // 0xFFC3.
  for (const char C : File) Wide += static_cast<char16_t>(static_cast<unsigned char>(C));
  return FindHashTypeRow(SelectListType(Wide, TListDialect::EightBit));
}

TListName ListNameOf(std::string_view RelativePath) {
  TListName Result;
  if (RelativePath.empty()) {
    Result.Problem = "is empty";
    return Result;
  }
  if (RelativePath.front() == '/') {
    Result.Problem = "is not relative";
    return Result;
  }
  std::size_t Start = 0;
  while (true) {
    const std::size_t Slash = RelativePath.find('/', Start);
    const bool Last = Slash == std::string_view::npos;
    const std::string_view Component =
        RelativePath.substr(Start, Last ? std::string_view::npos : Slash - Start);
    // A doubled or trailing '/' yields an empty part and is refused here: "sub/" fails on its
    // second part.
    if (std::string Problem = ProblemWith(Component, Last); !Problem.empty()) {
      Result.Problem = std::move(Problem);
      // Drops the folders already joined, so Text is never a partial name when Problem is set.
      Result.Text.clear();
      return Result;
    }
    if (!Result.Text.empty()) Result.Text += '\\';
    Result.Text += Component;
    if (Last) break;
    Start = Slash + 1;
  }
  return Result;
}

bool ListOrderLess(std::string_view A, std::string_view B) {
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(),
                                      [](char X, char Y) { return OrderKey(X) < OrderKey(Y); });
}

std::optional<std::pair<std::string, std::string>> FindCaseClash(
    const std::vector<std::string>& SortedNames) {
  // Names that differ only in letter case need not be neighbours in byte
  // order ("B" and "a" lie between "A" and "b"), so sort the folded forms.
  std::vector<std::pair<std::string, std::size_t>> Folded;
  Folded.reserve(SortedNames.size());
  for (std::size_t I = 0; I < SortedNames.size(); ++I) {
    Folded.emplace_back(Lowered(SortedNames[I]), I);
  }
  // Equal folded names become neighbours, with the index breaking ties. "B", "a", "b" sort as
  // (a,1), (b,0), (b,2), and the result is "B" and "b", in the order of the input.
  std::sort(Folded.begin(), Folded.end());
  for (std::size_t I = 1; I < Folded.size(); ++I) {
    if (Folded[I].first == Folded[I - 1].first) {
      const std::size_t X = std::min(Folded[I].second, Folded[I - 1].second);
      const std::size_t Y = std::max(Folded[I].second, Folded[I - 1].second);
      return std::make_pair(SortedNames[X], SortedNames[Y]);
    }
  }
  return std::nullopt;
}

std::string ListLine(std::string_view DigestText, std::string_view Name) {
  std::string Line;
  Line.reserve(DigestText.size() + Name.size() + 4);
  Line += DigestText;
  Line += " *";
  Line += Name;
  Line += "\r\n";
  return Line;
}

std::string CommentLine(std::string_view Text) {
  std::string Line = "; ";
  Line += Text;
  Line += "\r\n";
  return Line;
}

std::string ListBytes(std::string_view Lines) {
  const bool Ascii = std::all_of(Lines.begin(), Lines.end(),
                                 [](char C) { return static_cast<unsigned char>(C) < 0x80; });
  // Empty text counts as ASCII too and gets no mark.
  if (Ascii) return std::string(Lines);
  std::string Bytes = "\xEF\xBB\xBF";
  Bytes += Lines;
  return Bytes;
}

std::string GnuListLine(std::string_view DigestText, std::string_view Name) {
  std::string Line = Lowered(DigestText);
  Line += "  ";
  Line += Name;
  // Lowering keeps the length, so the digest's size still marks where the name part begins.
  std::replace(Line.begin() + static_cast<std::ptrdiff_t>(DigestText.size()), Line.end(), '\\',
               '/');
  Line += '\n';
  return Line;
}

std::string GnuCommentLine(std::string_view Text) {
  std::string Line = "# ";
  Line += Text;
  Line += '\n';
  return Line;
}

bool NamesADevice(std::u16string_view FilePath) {
  std::size_t Start = 0;
  for (;;) {
    const std::size_t End = FilePath.find_first_of(u"\\/", Start);
    // For the last part End is npos, and substr cuts the oversized count at the end of the text.
    if (IsReservedDeviceName(FilePath.substr(Start, End - Start))) return true;
    if (End == std::u16string_view::npos) return false;
    Start = End + 1;
  }
}

std::string PrintedName(std::string_view Name) {
  if (Name.find_first_of("\n\r") == std::string_view::npos) return std::string(Name);
  // The leading backslash tells the reader that the rest is escaped; a name without a line break
  // keeps its single backslashes.
  std::string Printed = "\\";
  for (const char C : Name) {
    if (C == '\\') {
      Printed += "\\\\";
    } else if (C == '\n') {
      Printed += "\\n";
    } else if (C == '\r') {
      Printed += "\\r";
    } else {
      Printed += C;
    }
  }
  return Printed;
}

std::string CheckLine(std::string_view Name, TCheckOutcome Outcome) {
  // Indexed by the enumerator's value, so the words must follow the order of TCheckOutcome, and a
  // new outcome needs its word here.
  static constexpr const char* Words[] = {"OK", "FAILED", "MISSING", "UNREADABLE"};
  std::string Line = PrintedName(Name);
  Line += ": ";
  Line += Words[static_cast<int>(Outcome)];
  Line += '\n';
  return Line;
}

void TCheckCounts::Add(TCheckOutcome Outcome) {
  switch (Outcome) {
    case TCheckOutcome::Ok:
      ++Ok;
      break;
    case TCheckOutcome::Failed:
      ++Failed;
      break;
    case TCheckOutcome::Missing:
      ++Missing;
      break;
    case TCheckOutcome::Unreadable:
      ++Unreadable;
      break;
  }
}

std::string CheckSummary(const TCheckCounts& Counts) {
  if (Counts.Files() == 0) return "the list names no file";
  // With 64-bit counts of up to 20 digits each, the longest text takes 144 bytes including the
  // final zero.
  char Text[160];
  std::snprintf(Text, sizeof(Text), "%zu %s: %zu OK, %zu FAILED, %zu MISSING, %zu UNREADABLE",
                Counts.Files(), Counts.Files() == 1 ? "file" : "files", Counts.Ok, Counts.Failed,
                Counts.Missing, Counts.Unreadable);
  return Text;
}

int CheckExitStatus(const TCheckCounts& Counts) {
  return Counts.Files() > 0 && Counts.Ok == Counts.Files() ? 0 : 1;
}

std::string ProgressLine(uint64_t BytesDone, uint64_t BytesTotal, std::size_t FilesDone,
                         std::size_t FilesTotal, std::string_view CurrentName, std::size_t Width) {
  // Rounds down, so 299 of 300 bytes show 99. BytesDone is capped at the total, and a total of 0
  // counts as finished.
  const unsigned Percent =
      BytesTotal == 0
          ? 100u
          : static_cast<unsigned>(std::min<uint64_t>(BytesDone, BytesTotal) * 100 / BytesTotal);
  char Figures[64];
  std::snprintf(Figures, sizeof(Figures), " %3u%%  %zu/%zu  ", Percent, FilesDone, FilesTotal);

  constexpr std::size_t BarCells = 24;
  std::string Line;
  if (Width >= BarCells + 2 + Columns(Figures)) {
    // 50 percent fills 12 cells and 99 percent 23, so the last cell fills only at 100.
    const std::size_t Filled = Percent * BarCells / 100;
    Line.reserve(Width);
    Line += '[';
    Line.append(Filled, '#');
    Line.append(BarCells - Filled, '.');
    Line += ']';
  }
  Line += Figures;
  // Leaving here when the figures alone are too wide keeps the unsigned subtraction below from
  // wrapping.
  if (Columns(Line) > Width) return std::string(LastColumns(Line, Width));

  const std::size_t Room = Width - Columns(Line);
  const std::string Name = PrintedName(CurrentName);
  // A name too long for Room keeps its end: with Room 10, "sub\file.txt" becomes "...ile.txt".
  // With 3 columns or fewer it is left out.
  if (Columns(Name) <= Room) {
    Line += Name;
  } else if (Room > 3) {
    Line += "...";
    Line += LastColumns(Name, Room - 3);
  }
  return Line;
}
