// The one list reader in both dialects: what they share (the byte-order
// mark, UTF-16, the damage, a NUL padding the end, the lines) and where they
// part (text without a mark: the ANSI code page or UTF-8), in one table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ListBytes.h"
#include "ListRead.h"

using namespace list_bytes;

namespace {

struct TWant {
  bool Damaged = false;
  std::vector<std::u16string> Lines = {};  // of the text the reader kept
};

const char16_t kMd5Abc[] = u"900150983cd24fb0d6963f7d28e17f72";

void ExpectRead(const TBytes& Bytes, TListDialect Dialect, const TWant& Want) {
  const TListRead List = ReadAs(Bytes, u"files.md5", Dialect);
  EXPECT_EQ(List.Outcome == TListOutcome::Damaged, Want.Damaged);
  if (Want.Damaged) {
    // Lists that cannot be read as the text they claim to be are damaged
    // as a whole, wherever the fault lies: reading them up to it would drop
    // the rest without a word.
    EXPECT_TRUE(List.Entries.empty()) << "entries of a damaged list";
    EXPECT_FALSE(List.Text) << "text of a damaged list";
    return;
  }
  EXPECT_EQ(LinesOf(List), Want.Lines);
  // No line of these lists is blank or a comment: each gives an entry.
  EXPECT_EQ(List.Entries.size(), Want.Lines.size());
}

}  // namespace

TEST(ListRead, DecodesAndFindsDamageInBothDialects) {
  const std::u16string EntryLine = u"D41D8CD98F00B204E9800998ECF8427E *a";
  const TBytes Entry = AsAnsi(EntryLine + u"\r\n");
  TBytes AtTheEnd = WithMark({0xEF, 0xBB, 0xBF}, Entry);
  AtTheEnd.push_back(0xFF);

  const std::u16string Line = std::u16string(kMd5Abc) + u" *a.txt";
  const TBytes Good = AsUtf8(Line + u"\r\n" + Line + u"\r\n");
  TBytes InvalidInMiddle = Good;
  InvalidInMiddle[40] = 0xFF;  // the first line's LF
  TBytes NulInMiddle = Good;
  NulInMiddle[Line.size() + 2] = 0;
  TBytes Padded = Good;
  Padded.insert(Padded.end(), {0, 0, ' ', '\r', '\n', '\t', 0});
  TBytes PaddedThenText = Padded;
  PaddedThenText.push_back('x');
  const std::u16string WithBreak = Line + u"\r\n";

  const struct {
    const char* What;
    TBytes Bytes;
    TWant EightBit;
    TWant Wide;
  } Cases[] = {
      {"empty file", {}, {}, {}},
      {"UTF-8 mark only", {0xEF, 0xBB, 0xBF}, {}, {}},
      {"UTF-16 LE mark only", {0xFF, 0xFE}, {}, {}},
      {"UTF-16 BE mark only", {0xFE, 0xFF}, {}, {}},
      {"UTF-16 LE mark and a lone byte", {0xFF, 0xFE, 0x61}, {}, {}},
      {"FF FE 00 00 and nothing but NUL after it", {0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00}, {}, {}},
      {"odd byte dropped, LE",
       {0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x63},
       {.Lines = {u"ab"}},
       {.Lines = {u"ab"}}},
      {"odd byte dropped, BE",
       {0xFE, 0xFF, 0x00, 0x61, 0x00, 0x62, 0x00},
       {.Lines = {u"ab"}},
       {.Lines = {u"ab"}}},
      {"valid UTF-8 after the mark",
       WithMark({0xEF, 0xBB, 0xBF}, Entry),
       {.Lines = {EntryLine}},
       {.Lines = {EntryLine}}},
      {"NULs, blanks and breaks only pad the end",
       AsAnsi(std::u16string(u"D41D8CD98F00B204E9800998ECF8427E *a\0 \t\r\n\0", 41)),
       {.Lines = {EntryLine}},
       {.Lines = {EntryLine}}},
      {"a short file without mark", {0xEF, 0xBB}, {.Lines = {u"\u00EF\u00BB"}}, {.Damaged = true}},
      {"UTF-8 without a mark", {0xC3, 0x9C}, {.Lines = {u"\u00C3\u009C"}}, {.Lines = {u"\u00DC"}}},
      {"a Latin-1 name without a mark",
       AsUtf8(u"x") + TBytes{0xE9},
       {.Lines = {u"x\u00E9"}},
       {.Damaged = true}},
      {"invalid UTF-8 without a mark",
       InvalidInMiddle,
       {.Lines = {Line, u"\u00FF" + Line}},
       {.Damaged = true}},
      {"invalid UTF-8 with a mark",
       WithMark({0xEF, 0xBB, 0xBF}, InvalidInMiddle),
       {.Damaged = true},
       {.Damaged = true}},
      {"invalid UTF-8: overlong NUL",
       WithMark({0xEF, 0xBB, 0xBF}, TBytes{0xC0, 0x80} + Entry),
       {.Damaged = true},
       {.Damaged = true}},
      {"invalid UTF-8: cut off at the end",
       WithMark({0xEF, 0xBB, 0xBF}, AsAnsi(u"a\xE2\x82")),
       {.Damaged = true},
       {.Damaged = true}},
      {"invalid UTF-8 at the very end of a valid list",
       AtTheEnd,
       {.Damaged = true},
       {.Damaged = true}},
      {"UTF-16 without a mark: a NUL after every letter",
       AsUtf16(EntryLine + u"\r\n", false),
       {.Damaged = true},
       {.Damaged = true}},
      {"FF FE 00 00 with text after the NUL",
       {0xFF, 0xFE, 0x00, 0x00, 0x61, 0x00},
       {.Damaged = true},
       {.Damaged = true}},
      {"a NUL between two entries",
       Entry + TBytes{0x00} + Entry,
       {.Damaged = true},
       {.Damaged = true}},
      {"a NUL before more entries", NulInMiddle, {.Damaged = true}, {.Damaged = true}},
      {"a NUL code unit between two UTF-16 entries",
       WithMark({0xFF, 0xFE}, AsUtf16(std::u16string(u"a\r\n\0b", 5), false)),
       {.Damaged = true},
       {.Damaged = true}},
      {"two entries", Good, {.Lines = {Line, Line}}, {.Lines = {Line, Line}}},
      {"NULs and blanks padding the end", Padded, {.Lines = {Line, Line}}, {.Lines = {Line, Line}}},
      {"text after the padding", PaddedThenText, {.Damaged = true}, {.Damaged = true}},
      {"UTF-16 with a NUL unit in the middle",
       WithMark({0xFF, 0xFE}, AsUtf16(WithBreak + std::u16string(1, u'\0') + WithBreak, false)),
       {.Damaged = true},
       {.Damaged = true}},
      {"UTF-16 padded with NUL units",
       WithMark({0xFF, 0xFE}, AsUtf16(WithBreak + u'\0' + u'\0', false)),
       {.Lines = {Line}},
       {.Lines = {Line}}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    {
      SCOPED_TRACE("8-bit");
      ExpectRead(Case.Bytes, TListDialect::EightBit, Case.EightBit);
    }
    {
      SCOPED_TRACE("wide");
      ExpectRead(Case.Bytes, TListDialect::Wide, Case.Wide);
    }
  }
}

// The bytes arrive as they are read: wherever a piece ends, inside a mark,
// a character of two to four bytes or a UTF-16 unit, the list reads as one
// piece.
TEST(ListRead, PiecesReadAsTheWhole) {
  const std::u16string Text = u"; Gr\u00FC\u00DFe\r\n" + std::u16string(kMd5Abc) +
                              u" *\u20AC\\\U0001F600.txt\r\n" + std::u16string(kMd5Abc) +
                              u"  caf\u00E9\n";
  const TBytes Forms[] = {
      AsUtf8(Text),
      WithMark({0xEF, 0xBB, 0xBF}, AsUtf8(Text)),
      WithMark({0xFF, 0xFE}, AsUtf16(Text, false)),
      WithMark({0xFE, 0xFF}, AsUtf16(Text, true)),
      WithMark({0xEF, 0xBB, 0xBF}, AsUtf8(Text)) + TBytes{0xE2, 0x82},  // damaged at the end
  };
  for (const TBytes& Bytes : Forms) {
    for (const TListDialect Dialect : {TListDialect::EightBit, TListDialect::Wide}) {
      const TListRead Whole = ReadAs(Bytes, u"files.md5", Dialect);
      for (std::size_t Piece = 1; Piece <= 5; ++Piece) {
        SCOPED_TRACE(testing::Message() << Bytes.size() << " bytes, first " << int(Bytes[0])
                                        << ", pieces of " << Piece << ", dialect " << int(Dialect));
        TListReader Reader(u"files.md5", Dialect, kPortableListPlatform, 0);
        for (std::size_t At = 0; At < Bytes.size(); At += Piece) {
          Reader.Append(Bytes.data() + At, std::min(Piece, Bytes.size() - At));
        }
        const TListRead InPieces = Reader.Finish();
        EXPECT_EQ(InPieces.Outcome, Whole.Outcome);
        EXPECT_EQ(InPieces.Entries, Whole.Entries);
        EXPECT_EQ(LinesOf(InPieces), LinesOf(Whole));
      }
    }
  }
}

// Without a list type no line is looked at, but a damaged list is still
// found damaged; in either dialect.
TEST(ListRead, WithoutListTypeHasNoEntriesButStillFindsDamage) {
  const TBytes Bytes = AsUtf8(std::u16string(kMd5Abc) + u" *a.txt");
  for (const TListDialect Dialect : {TListDialect::EightBit, TListDialect::Wide}) {
    SCOPED_TRACE(int(Dialect));
    EXPECT_TRUE(ReadAs(Bytes, u"files.txt", Dialect).Entries.empty());
    EXPECT_EQ(ReadAs(Bytes, u"files.txt", Dialect).Outcome, TListOutcome::Read);
    EXPECT_EQ(ReadAs(Bytes + TBytes{0, 'x'}, u"files.txt", Dialect).Outcome, TListOutcome::Damaged);
  }
}

// The entries stay views of the list's own text in every copy of it.
TEST(ListRead, CopiesShareTheText) {
  TListRead Copy;
  {
    const TListRead List =
        ReadAs(AsUtf8(std::u16string(kMd5Abc) + u" *a.txt"), u"files.md5", TListDialect::Wide);
    Copy = List;
  }
  ASSERT_EQ(Copy.Entries.size(), 1u);
  EXPECT_EQ(Copy.Entries[0].FilePath, u"a.txt");
  EXPECT_EQ(Copy.Entries[0].FileHash, kMd5Abc);
}
