// Texts of any length converted to the ANSI code page a piece at a time:
// every cut of a text converts as the whole, as the system's one call on
// the whole text gives it.
#include <gtest/gtest.h>

#include <string>

#include "BoundaryText.h"
#include "PathNames.h"
#include "WholeAnsiConversion.h"

namespace {

// Texts whose cuts fall on what a piece must not part: surrogate pairs,
// lone surrogates, separators, characters the code page lacks.
const std::u16string kTexts[] = {
    u"plain.txt",
    u"dir\\sub\\name.bin",
    u"C:name",
    u"\U0001F600\U0001F600x\U0001F600",
    u"a\xD83D"
    u"b\xDE00"
    u"c",
    u"\xD83D",
    u"\x0416\x0416\\\x0416:\x00E9\\",
    u"\\\\\\",
    u"x\U0001F600\\\U0001F600",
};

TEST(BoundaryText, PiecesConvertAsTheWholeText) {
  for (const std::u16string& Text : kTexts) {
    const std::string Whole = WholeAnsiConversion(Text);
    for (std::size_t Piece = 1; Piece <= 5; ++Piece) {
      SCOPED_TRACE(testing::Message() << "text " << &Text - kTexts << ", pieces of " << Piece);
      std::string Bytes = "before";
      EXPECT_TRUE(AppendAnsiBoundary(Bytes, Text, Piece));
      EXPECT_EQ(Bytes, "before" + Whole);
    }
  }
}

// The name a host sees is that of the open path's round trip through the
// code page, whatever the pieces.
TEST(BoundaryText, TheNameOfAPathIsThatOfItsWholeRoundTrip) {
  for (const std::u16string& Text : kTexts) {
    const std::string Back = WholeAnsiConversion(Text);
    const std::u16string Open = FromAnsiBoundary(Back.c_str());
    const std::string Name = WholeAnsiConversion(std::u16string(NameOfPath(Open)));
    for (std::size_t Piece = 1; Piece <= 5; ++Piece) {
      SCOPED_TRACE(testing::Message() << "text " << &Text - kTexts << ", pieces of " << Piece);
      EXPECT_EQ(AnsiNameOfPath(Text, Piece), Name);
    }
    EXPECT_EQ(AnsiNameOfPath(Text), Name);
  }
}

}  // namespace
