/*
 * Tests the steps that turn a checksum list's bytes into entries: finding the byte-order mark,
 * decoding, splitting into lines and parsing each line. One example list with its expected entries
 * is joined with different breaks, encoded in different forms and read whole through the 8-bit
 * dialect; the steps are then tested singly with small tables. The list's name matters throughout,
 * since its extension sets how many characters are taken as the digest.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ListBytes.h"
#include "ListRead.h"
#include "ListText.h"

using namespace list_bytes;

namespace {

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

// Five of the thirteen lines are comments or blank, which leaves eight entries. The hash is the
// first 32 characters of the trimmed line, or all of it if shorter; the path is what follows the
// first asterisk, or the whole trimmed line if there is none. So "abc*" has an empty path, and
// "*b.bin" is its own hash.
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

// Only the hashes differ from the MD5 reading. They are cut at 40 characters, so the first takes
// the 32 digits, " *" and "empty.". The paths stay the same because they are found by the
// asterisk, not by where the digest ends.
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

// Puts Break between the lines, and after the last one only if FinalBreak is set. No lines give an
// empty text, even with FinalBreak.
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

std::vector<std::u16string> LinesOf(const TBytes& Bytes) {
  const TListRead List = ReadAs(Bytes, u"files.md5", TListDialect::EightBit);
  EXPECT_EQ(List.Outcome, TListOutcome::Read);
  // The qualification is needed: inside this unnamed namespace the plain name finds only the
  // function being defined, which takes bytes.
  return list_bytes::LinesOf(List);
}

// The list as the batch check gets it: the type from the name, then the
// digest text length of that type; its entries are views of its text, so the
// list is kept while they are compared.
TListRead EntriesOf(const TBytes& Bytes, std::u16string_view ListName) {
  return ReadAs(Bytes, ListName, TListDialect::EightBit);
}

}  // namespace

TEST(ListText, WorkedExampleAsMd5AndAsSha1) {
  const TBytes Bytes = AsAnsi(Join(ExampleLines, u"\r\n", true));
  EXPECT_EQ(LinesOf(Bytes), ExampleLines);
  EXPECT_EQ(EntriesOf(Bytes, u"C:\\lists\\files.md5").Entries, ExampleAsMd5);
  EXPECT_EQ(EntriesOf(Bytes, u"C:\\lists\\files.sha1").Entries, ExampleAsSha1);
  // The extension .txt names no hash type, so the same bytes give no entries at all.
  EXPECT_TRUE(EntriesOf(Bytes, u"C:\\lists\\files.txt").Entries.empty());
}

TEST(ListText, EveryLineBreakStyleGivesTheSameEntries) {
  for (const char16_t* Break : {u"\r\n", u"\n", u"\r"}) {
    for (bool FinalBreak : {false, true}) {
      SCOPED_TRACE(testing::Message() << "break " << testing::PrintToString(std::u16string(Break))
                                      << (FinalBreak ? ", final break" : ", no final break"));
      const TBytes Bytes = AsAnsi(Join(ExampleLines, Break, FinalBreak));
      // Holds with and without the final break: a break ends a line and does not open an empty one
      // after it.
      EXPECT_EQ(LinesOf(Bytes), ExampleLines);
      EXPECT_EQ(EntriesOf(Bytes, u"files.md5").Entries, ExampleAsMd5);
    }
  }
}

TEST(ListText, SplitsAtCrLfCrLfAndStopsAtNul) {
  struct TCase {
    std::u16string Text;
    std::vector<std::u16string> Lines;
  };
  // CR LF counts as one break, but LF CR as two, hence the empty line in "a\n\rb". A NUL ends the
  // text, and "a\r\n\0b" gives just "a", with no empty line for the spot between break and NUL.
  // Texts with a NUL are built with an explicit length, since the constructor would otherwise stop
  // at it.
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
    const std::vector<std::u16string_view> Lines = SplitLines(Case.Text);
    // SplitLines returns views into Case.Text; they are copied to strings only to be compared with
    // the table.
    EXPECT_EQ(std::vector<std::u16string>(Lines.begin(), Lines.end()), Case.Lines);
  }
}

TEST(ListText, DetectsTheMarkInOrderAndTakesShortFilesAsAnsi) {
  struct TCase {
    TBytes Bytes;
    TListEncoding Encoding;
    std::size_t MarkLength;
  };
  // Only the first mark counts: FF FE after the UTF-8 mark belongs to the content. FF FE 00 00,
  // which is also the UTF-32 LE mark, is taken as UTF-16 LE with two bytes of mark. An incomplete
  // or altered mark falls back to ANSI with length 0, so no byte is skipped.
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
  // The added line has characters outside ASCII, so the encodings really differ in their bytes.
  // Both are below 256, because AsAnsi keeps only the low byte of each code unit.
  const std::u16string Text = Join(ExampleLines, u"\r\n", false) + u"\r\n" +
                              u"92EB5FFEE6AE2FEC3AD71C777531578F *\u00DCber\\caf\u00E9.txt";
  std::vector<TFileRec> Expected = ExampleAsMd5;
  Expected.push_back({u"92EB5FFEE6AE2FEC3AD71C777531578F", u"\u00DCber\\caf\u00E9.txt"});

  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  // In the last case 0x58 is half a code unit and must be dropped. The break before it ends the
  // last entry, as in an ordinary list.
  const TCase Cases[] = {
      {"ANSI", AsAnsi(Text)},
      {"UTF-8 with mark", WithMark({0xEF, 0xBB, 0xBF}, AsUtf8(Text))},
      {"UTF-16 LE with mark", WithMark({0xFF, 0xFE}, AsUtf16(Text, false))},
      {"UTF-16 BE with mark", WithMark({0xFE, 0xFF}, AsUtf16(Text, true))},
      {"UTF-16 LE with mark and an odd byte",
       WithMark({0xFF, 0xFE}, AsUtf16(Text + u"\r\n", false) + TBytes{0x58})},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(EntriesOf(Case.Bytes, u"files.md5").Entries, Expected);
  }
}

// Odd inputs and damaged lists: ListReadTest.cpp, in both dialects.

TEST(ListText, DecodesUtf16UnitsUnchangedInEitherOrder) {
  // Low byte first, 34 12 reads as 0x1234 and 00 D8 as 0xD800; high byte first they are 0x3412 and
  // 0x00D8. 0xD800 is half of a surrogate pair and must come through alone, neither replaced nor
  // refused. The fifth byte has no partner and is dropped, and so a single byte gives an empty
  // text.
  const uint8_t Bytes[] = {0x34, 0x12, 0x00, 0xD8, 0xFF};
  EXPECT_EQ(DecodeUtf16(Bytes, 5, false), std::u16string(u"\u1234\xD800", 2));
  EXPECT_EQ(DecodeUtf16(Bytes, 5, true), std::u16string(u"\u3412\x00D8", 2));
  EXPECT_EQ(DecodeUtf16(Bytes, 1, false), u"");
}

TEST(ListText, TrimsOnlyCodeUnitsUpToBlankAndKnowsTwoCommentMarks) {
  struct TCase {
    std::u16string Line;
    bool Entry;
    std::u16string FileHash;
    std::u16string FilePath;
  };
  // Trimming stops at the first code unit above 0x20, so 0x7F, the no-break space U+00A0 and the
  // wide blank U+3000 stay part of the entry. It works on the line, not on the path: "ab\tc * d\t"
  // loses the last tab but keeps the blank before "d". In the last row 64 digits are cut to the 32
  // asked for, while the path is still found after the asterisk.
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
    const std::optional<TFileRec> Entry = ParseListLine(Case.Line, 32);
    // For these rows the two expected strings are only fillers and are not compared.
    if (!Case.Entry) {
      EXPECT_FALSE(Entry.has_value());
      continue;
    }
    // Fatal, since the next lines read through the optional.
    ASSERT_TRUE(Entry.has_value());
    EXPECT_EQ(Entry->FileHash, Case.FileHash);
    EXPECT_EQ(Entry->FilePath, Case.FilePath);
  }
}
