/*
 * Follows a checksum list from raw bytes to entries: the mark selects the encoding, the decoded
 * text is split into lines, and each line that is not blank or a comment yields a digest text and
 * a path. Some tests call a single step, others run the whole chain through LinesOf and EntriesOf.
 * The example lines and their two expected tables are shared by several tests, so a change to a
 * line usually needs both tables changed as well. Damaged lists take a separate helper, because
 * LinesOf reports damage as a failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "HashTypes.h"
#include "ListText.h"
#include "PathNames.h"
#include "Utf8.h"

// Beside TFileRec, where the standard algorithms and the printer look.
static bool operator==(const TFileRec& A, const TFileRec& B) {
  // Compares exactly, so the letter case of the digest has to survive parsing.
  return A.FileHash == B.FileHash && A.FilePath == B.FilePath;
}

// Without this overload a failed comparison would print the record's raw bytes.
static void PrintTo(const TFileRec& Entry, std::ostream* Out) {
  *Out << "{" << testing::PrintToString(Entry.FileHash) << ", "
       << testing::PrintToString(Entry.FilePath) << "}";
}

namespace {

using TBytes = std::vector<uint8_t>;

// Thirteen lines with every kind the parser tells apart: comments after ';'
// and '/', an empty and a blank line, blanks around an entry, a blank after
// the asterisk, no asterisk, a number sign (no comment), the asterisk last,
// first and twice. Read as .md5 and as .sha1, so that the digest's length
// cuts the line in two places.
const std::vector<std::u16string> ExampleLines = {
    u"; made on the build machine",
    u"",
    u"   \t",
    u"D41D8CD98F00B204E9800998ECF8427E *empty.dat",
    u"   900150983cd24fb0d6963f7d28e17f72 *docs\\abc.txt   ",
    u"// old entries",
    u"/d41d8cd98f00b204e9800998ecf8427e *x",
    u"0CC175B9C0F1B6A831C399E269772661 * spaced.txt",
    u"0CC175B9C0F1B6A831C399E269772661  a.txt",
    u"# note",
    u"abc*",
    u"*b.bin",
    u"900150983CD24FB0D6963F7D28E17F72*a*b",
};

// The digest is the first 32 characters of the trimmed line, or the whole line if it is shorter.
// The path is what follows the first asterisk, or the whole line if there is none. Of the thirteen
// lines, the three comments and the two blank ones give no entry.
const std::vector<TFileRec> ExampleAsMd5 = {
    {u"D41D8CD98F00B204E9800998ECF8427E", u"empty.dat"},
    {u"900150983cd24fb0d6963f7d28e17f72", u"docs\\abc.txt"},
    {u"0CC175B9C0F1B6A831C399E269772661", u" spaced.txt"},
    {u"0CC175B9C0F1B6A831C399E269772661", u"0CC175B9C0F1B6A831C399E269772661  a.txt"},
    {u"# note", u"# note"},
    {u"abc*", u""},
    {u"*b.bin", u"b.bin"},
    {u"900150983CD24FB0D6963F7D28E17F72", u"a*b"},
};

// The same lines cut at 40 characters: the 32 digits of the first entry are followed by the eight
// characters " *empty.". The paths equal those of the other table, because the asterisk alone
// decides where a path begins.
const std::vector<TFileRec> ExampleAsSha1 = {
    {u"D41D8CD98F00B204E9800998ECF8427E *empty.", u"empty.dat"},
    {u"900150983cd24fb0d6963f7d28e17f72 *docs\\a", u"docs\\abc.txt"},
    {u"0CC175B9C0F1B6A831C399E269772661 * space", u" spaced.txt"},
    {u"0CC175B9C0F1B6A831C399E269772661  a.txt", u"0CC175B9C0F1B6A831C399E269772661  a.txt"},
    {u"# note", u"# note"},
    {u"abc*", u""},
    {u"*b.bin", u"b.bin"},
    {u"900150983CD24FB0D6963F7D28E17F72*a*b", u"a*b"},
};

// Puts Break between the lines and, with FinalBreak, after the last one too: "a" and "b" give
// "a\nb" or "a\nb\n".
std::u16string Join(const std::vector<std::u16string>& Lines, std::u16string_view Break,
                    bool FinalBreak) {
  std::u16string Text;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    Text += Lines[i];
    if (i + 1 < Lines.size() || FinalBreak) {
      Text += Break;
    }
  }
  return Text;
}

// A is a copy, so appending to it leaves the caller's operands unchanged.
TBytes operator+(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TBytes Concat(std::initializer_list<uint8_t> Mark, const TBytes& Body) {
  TBytes Bytes(Mark);
  Bytes.insert(Bytes.end(), Body.begin(), Body.end());
  return Bytes;
}

// Code units below 256 as single bytes, the list's ANSI form.
TBytes AsAnsi(std::u16string_view Text) {
  TBytes Bytes;
  for (char16_t C : Text) {
    // The cast drops the high byte, so this helper suits only texts below U+0100: U+00DC becomes
    // DC.
    Bytes.push_back(uint8_t(C));
  }
  return Bytes;
}

TBytes AsUtf8(std::u16string_view Text) {
  const std::string Bytes = EncodeUtf8(Text);
  return TBytes(Bytes.begin(), Bytes.end());
}

// Writes no mark; callers put one in front with Concat. The letter "a" gives 61 00, or 00 61 with
// BigEndian.
TBytes AsUtf16(std::u16string_view Text, bool BigEndian) {
  TBytes Bytes;
  for (char16_t C : Text) {
    const uint8_t Low = uint8_t(C), High = uint8_t(C >> 8);
    Bytes.push_back(BigEndian ? High : Low);
    Bytes.push_back(BigEndian ? Low : High);
  }
  return Bytes;
}

// For lists expected to be intact. Damage is recorded as a failure, but the test goes on with the
// lines it got.
std::vector<std::u16string> LinesOf(const TBytes& Bytes) {
  const TListLines Read = ListLinesFromBytes(Bytes.data(), Bytes.size(), DecodePortably);
  EXPECT_FALSE(Read.Damaged);
  return Read.Lines;
}

bool DamagedList(const TBytes& Bytes) {
  const TListLines Read = ListLinesFromBytes(Bytes.data(), Bytes.size(), DecodePortably);
  // A damaged list must not hand out the lines before the fault, or a caller could take part of a
  // list for all of it.
  EXPECT_TRUE(!Read.Damaged || Read.Lines.empty()) << "lines of a damaged list";
  return Read.Damaged;
}

// The list's entries as the batch check gets them: the type from the name,
// then the digest text length of that type.
std::vector<TFileRec> EntriesOf(const TBytes& Bytes, std::u16string_view ListName) {
  // A name whose ending stands for no hash type finds no entry here, and the list then counts as
  // empty without being decoded.
  const THashType* Type = FindHashType(SelectListType(ListName));
  if (Type == nullptr) {
    return {};
  }
  return ParseListLines(LinesOf(Bytes), std::size_t(Type->TextLength));
}

}  // namespace

TEST(ListText, WorkedExampleAsMd5AndAsSha1) {
  const TBytes Bytes = AsAnsi(Join(ExampleLines, u"\r\n", true));
  EXPECT_EQ(LinesOf(Bytes), ExampleLines);
  EXPECT_EQ(EntriesOf(Bytes, u"C:\\lists\\files.md5"), ExampleAsMd5);
  EXPECT_EQ(EntriesOf(Bytes, u"C:\\lists\\files.sha1"), ExampleAsSha1);
  // The same bytes give nothing under this name: the lines could be parsed, but there is no digest
  // length to cut them by.
  EXPECT_TRUE(EntriesOf(Bytes, u"C:\\lists\\files.txt").empty());
}

TEST(ListText, EveryLineBreakStyleGivesTheSameEntries) {
  for (const char16_t* Break : {u"\r\n", u"\n", u"\r"}) {
    for (bool FinalBreak : {false, true}) {
      SCOPED_TRACE(testing::Message() << "break " << testing::PrintToString(std::u16string(Break))
                                      << (FinalBreak ? ", final break" : ", no final break"));
      const TBytes Bytes = AsAnsi(Join(ExampleLines, Break, FinalBreak));
      // Holds with and without the final break, since a break ends a line and does not open an
      // empty one after it.
      EXPECT_EQ(LinesOf(Bytes), ExampleLines);
      EXPECT_EQ(EntriesOf(Bytes, u"files.md5"), ExampleAsMd5);
    }
  }
}

TEST(ListText, SplitsAtCrLfCrLfAndStopsAtNul) {
  struct TCase {
    std::u16string Text;
    std::vector<std::u16string> Lines;
  };
  // A break closes a line, so "a\r\n" is one line and "\r\n" one empty line. CR LF counts as one
  // break but LF CR as two, hence the empty line in "a\n\rb". The first NUL ends the text, even
  // between CR and LF. Texts with a NUL inside are built with an explicit length, because the
  // constructor would otherwise stop at it.
  const TCase Cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\n", {u"a"}},
      {u"\r\n", {u""}},
      {u"\n\n", {u"", u""}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"a\r\rb", {u"a", u"", u"b"}},
      {u"a\n\nb", {u"a", u"", u"b"}},
      {u"a\r\n\r\nb\r", {u"a", u"", u"b"}},
      {u" a \t", {u" a \t"}},
      {std::u16string(u"a\0b\nc", 5), {u"a"}},
      {std::u16string(u"a\r\n\0b", 5), {u"a"}},
      {std::u16string(u"a\r\0\nb", 5), {u"a"}},
      {std::u16string(u"\0a", 2), {}},
      {std::u16string(4, u'\0'), {}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Text));
    EXPECT_EQ(SplitLines(Case.Text), Case.Lines);
  }
}

TEST(ListText, DetectsTheMarkInOrderAndTakesShortFilesAsAnsi) {
  struct TCase {
    TBytes Bytes;
    TListEncoding Encoding;
    std::size_t MarkLength;
  };
  // A mark counts only when complete: EF BB alone is ANSI text. FF FE 00 00 is taken as UTF-16
  // with a mark of two bytes, which leaves the zeros as a NUL in the text.
  const TCase Cases[] = {
      {{}, TListEncoding::Ansi, 0},
      {{0xEF, 0xBB, 0xBF}, TListEncoding::Utf8, 3},
      {{0xEF, 0xBB, 0xBF, 0xFF, 0xFE}, TListEncoding::Utf8, 3},
      {{0xFF, 0xFE}, TListEncoding::Utf16LE, 2},
      {{0xFF, 0xFE, 0x00, 0x00}, TListEncoding::Utf16LE, 2},
      {{0xFE, 0xFF, 0x00, 0x61}, TListEncoding::Utf16BE, 2},
      {{0xEF, 0xBB}, TListEncoding::Ansi, 0},
      {{0xEF}, TListEncoding::Ansi, 0},
      {{0xFF}, TListEncoding::Ansi, 0},
      {{0xFE}, TListEncoding::Ansi, 0},
      {{0xEF, 0xBB, 0xBE}, TListEncoding::Ansi, 0},
      {{0xFE, 0xFE}, TListEncoding::Ansi, 0},
      {{0xBB, 0xEF, 0xBF}, TListEncoding::Ansi, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
    const TDetectedEncoding Detected = DetectListEncoding(Case.Bytes.data(), Case.Bytes.size());
    EXPECT_EQ(Detected.Encoding, Case.Encoding);
    EXPECT_EQ(Detected.MarkLength, Case.MarkLength);
  }
}

TEST(ListText, EveryEncodingGivesTheSameEntries) {
  // The added entry has letters that differ between the encodings: U+00DC is the byte DC in ANSI
  // but C3 9C in UTF-8. Both accented letters lie below U+0100, as AsAnsi requires.
  const std::u16string Text = Join(ExampleLines, u"\r\n", false) + u"\r\n" +
                              u"92EB5FFEE6AE2FEC3AD71C777531578F *\u00DCber\\caf\u00E9.txt";
  std::vector<TFileRec> Expected = ExampleAsMd5;
  Expected.push_back({u"92EB5FFEE6AE2FEC3AD71C777531578F", u"\u00DCber\\caf\u00E9.txt"});

  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  // The ANSI case expects DecodePortably to turn these bytes into the code units of the same
  // number. In the last case the line break stands before the odd byte 0x58, so a decoder that
  // kept it would produce a further entry.
  const TCase Cases[] = {
      {"ANSI", AsAnsi(Text)},
      {"UTF-8 with mark", Concat({0xEF, 0xBB, 0xBF}, AsUtf8(Text))},
      {"UTF-16 LE with mark", Concat({0xFF, 0xFE}, AsUtf16(Text, false))},
      {"UTF-16 BE with mark", Concat({0xFE, 0xFF}, AsUtf16(Text, true))},
      {"UTF-16 LE with mark and an odd byte",
       Concat({0xFF, 0xFE}, AsUtf16(Text + u"\r\n", false) + TBytes{0x58})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(EntriesOf(Case.Bytes, u"files.md5"), Expected);
  }
}

TEST(ListText, OddInputsReadAsFewOrNoLines) {
  struct TCase {
    const char* Name;
    TBytes Bytes;
    std::vector<std::u16string> Lines;
  };
  const TBytes Entry = AsAnsi(u"D41D8CD98F00B204E9800998ECF8427E *a\r\n");
  // A NUL does no harm when nothing but NULs, blanks and breaks follow it. The length 41 covers
  // the 35 characters of the entry and the six after it, including the final NUL. Without a mark,
  // C3 9C stays two characters and is not joined into U+00DC.
  const TCase Cases[] = {
      {"empty file", {}, {}},
      {"UTF-8 mark only", {0xEF, 0xBB, 0xBF}, {}},
      {"UTF-16 LE mark only", {0xFF, 0xFE}, {}},
      {"UTF-16 BE mark only", {0xFE, 0xFF}, {}},
      {"UTF-16 LE mark and a lone byte", {0xFF, 0xFE, 0x61}, {}},
      {"FF FE 00 00 and nothing but NUL after it", {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00}, {}},
      {"odd byte dropped, LE", {0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x63}, {u"ab"}},
      {"odd byte dropped, BE", {0xFE, 0xFF, 0x00, 0x61, 0x00, 0x62, 0x00}, {u"ab"}},
      {"valid UTF-8 after the mark",
       Concat({0xEF, 0xBB, 0xBF}, Entry),
       {u"D41D8CD98F00B204E9800998ECF8427E *a"}},
      {"NULs, blanks and breaks only pad the end",
       AsAnsi(std::u16string(u"D41D8CD98F00B204E9800998ECF8427E *a\0 \t\r\n\0", 41)),
       {u"D41D8CD98F00B204E9800998ECF8427E *a"}},
      {"a short file without mark", {0xEF, 0xBB}, {u"\u00EF\u00BB"}},
      {"UTF-8 without a mark reads as ANSI", {0xC3, 0x9C}, {u"\u00C3\u009C"}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(LinesOf(Case.Bytes), Case.Lines);
  }
}

// Lists that cannot be read as the text they claim to be are damaged as a
// whole, wherever the fault lies: reading them up to it would drop the rest
// without a word.
TEST(ListText, DamagedListsAreFoundDamaged) {
  const TBytes Entry = AsAnsi(u"D41D8CD98F00B204E9800998ECF8427E *a\r\n");
  TBytes AtTheEnd = Concat({0xEF, 0xBB, 0xBF}, Entry);
  // FF occurs nowhere in UTF-8, so the fault comes after a complete, readable entry, and the whole
  // list must still be refused.
  AtTheEnd.push_back(0xFF);
  // The cut-off case ends in E2 82, two bytes of a sequence of three. UTF-16 without a mark is
  // read as ANSI, where the zero high bytes are NULs with text after them, which is also what
  // damages the last three cases.
  const struct {
    const char* Name;
    TBytes Bytes;
  } Cases[] = {
      {"invalid UTF-8: overlong NUL", Concat({0xEF, 0xBB, 0xBF}, Concat({0xC0, 0x80}, Entry))},
      {"invalid UTF-8: cut off at the end", Concat({0xEF, 0xBB, 0xBF}, AsAnsi(u"a\xE2\x82"))},
      {"invalid UTF-8 at the very end of a valid list", AtTheEnd},
      {"UTF-16 without a mark: ANSI text with a NUL after every letter",
       AsUtf16(u"D41D8CD98F00B204E9800998ECF8427E *a\r\n", false)},
      {"FF FE 00 00 with text after the NUL", {0xFF, 0xFE, 0x00, 0x00, 0x61, 0x00}},
      {"a NUL between two entries", Entry + TBytes{0x00} + Entry},
      {"a NUL code unit between two UTF-16 entries",
       Concat({0xFF, 0xFE}, AsUtf16(std::u16string(u"a\r\n\0b", 5), false))},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_TRUE(DamagedList(Case.Bytes));
  }
}

TEST(ListText, DecodesUtf16UnitsUnchangedInEitherOrder) {
  // Little-endian this reads as 1234 and D800, big-endian as 3412 and 00D8; the fifth byte has no
  // partner and is dropped. D800 is half of a surrogate pair and must come through as it is,
  // neither replaced nor refused.
  const uint8_t Bytes[] = {0x34, 0x12, 0x00, 0xD8, 0xFF};
  EXPECT_EQ(DecodeUtf16(Bytes, 5, false), std::u16string(u"\u1234\xD800", 2));
  EXPECT_EQ(DecodeUtf16(Bytes, 5, true), std::u16string(u"\u3412\x00D8", 2));
  EXPECT_EQ(DecodeUtf16(Bytes, 1, false), u"");
}

TEST(ListText, TrimsOnlyCodeUnitsUpToBlankAndKnowsTwoCommentMarks) {
  // With Entry false the line must yield nothing, and the two texts are not looked at.
  struct TCase {
    std::u16string Line;
    bool Entry;
    std::u16string FileHash;
    std::u16string FilePath;
  };
  // Trimming takes code units up to 0x20 from both ends, so the no-break space U+00A0 and the wide
  // space U+3000 stay. A comment mark is looked for after trimming, which makes " \t;x" a comment.
  // In "ab\tc * d\t" the last tab goes, while the inner one and the blank after the asterisk
  // remain. The last case has 64 digits: the digest is cut to 32, but the path is still found
  // behind the asterisk.
  const TCase Cases[] = {
      {u" \t;x", false, u"", u""},
      {u"\x1F/x", false, u"", u""},
      {u"\x01\x02\x1F \t", false, u"", u""},
      {std::u16string(u"\0a\0", 3), true, u"a", u"a"},
      {u"#x", true, u"#x", u"#x"},
      {u"\\x", true, u"\\x", u"\\x"},
      {u"\x7F", true, u"\x7F", u"\x7F"},
      {u"\u00A0a\u00A0", true, u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
      {u"\u3000a", true, u"\u3000a", u"\u3000a"},
      {u"ab\tc * d\t", true, u"ab\tc * d", u" d"},
      {u"*", true, u"*", u""},
      {u"**", true, u"**", u"*"},
      {u"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF *sha256.bin", true,
       u"0123456789ABCDEF0123456789ABCDEF", u"sha256.bin"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Line));
    // A NUL never reaches the parser from the splitter, but it is a code
    // unit below the blank and so trimmed like one.
    const std::vector<TFileRec> Entries = ParseListLines({Case.Line}, 32);
    if (!Case.Entry) {
      EXPECT_TRUE(Entries.empty());
      continue;
    }
    // Fatal, because the next lines index the first entry.
    ASSERT_EQ(Entries.size(), 1u);
    EXPECT_EQ(Entries[0].FileHash, Case.FileHash);
    EXPECT_EQ(Entries[0].FilePath, Case.FilePath);
  }
}
