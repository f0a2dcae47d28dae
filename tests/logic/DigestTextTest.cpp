/*
 * Tests the text form of digests and the table of hash types. RenderDigestText must write
 * uppercase hex, SameDigestText must compare two such texts without regard to ASCII case, and
 * FindHashType must map a numeric code to sizes and a hash class. The cases are tables walked in a
 * loop, independent of each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DigestText.h"
#include "HashMD5.h"
#include "HashSHA1.h"
#include "HashSHA256.h"
#include "HashSHA512.h"
#include "HashTypes.h"

TEST(DigestText, RendersEveryByteAsTwoUppercaseDigits) {
  EXPECT_EQ(RenderDigestText(nullptr, 0), u"");
  const uint8_t Pair[] = {0x0A, 0xFF};
  EXPECT_EQ(RenderDigestText(Pair, 2), u"0AFF");

  std::vector<uint8_t> All(256);
  for (int i = 0; i < 256; ++i) {
    All[i] = uint8_t(i);
  }
  const std::u16string Text = RenderDigestText(All.data(), All.size());
  // Fatal, because the loop below indexes up to 511.
  ASSERT_EQ(Text.size(), 512u);
  const char16_t* Digits = u"0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    // Byte i lands at 2i and 2i + 1, high half first: 0xA7, or 167, gives "A" at 334 and "7" at
    // 335.
    EXPECT_EQ(Text[2 * i], Digits[i >> 4]) << i;
    EXPECT_EQ(Text[2 * i + 1], Digits[i & 15]) << i;
  }
}

TEST(DigestText, FoldsOnlyAsciiLettersAndTrimsNothing) {
  struct TCase {
    const char16_t* A;
    const char16_t* B;
    bool Same;
  };
  const TCase Cases[] = {
      {u"", u"", true},
      {u"0AFF", u"0aff", true},
      {u"900150983cd24fb0d6963f7d28e17f72", u"900150983CD24FB0D6963F7D28E17F72", true},
      {u"0AFF", u"0AF", false},
      {u"0AFF", u"0AFF ", false},
      {u" 0AFF", u"0AFF", false},
      {u"0AFF", u"", false},
      // Neighbours of A-Z whose codes also differ by 0x20 stay apart.
      {u"@", u"`", false},
      {u"[", u"{", false},
      {u"\u00C4", u"\u00E4", false},
      {u"\u0130", u"i", false},
  };
  // U+0130 against "i" and the umlaut pair would match under Unicode case folding; here they must
  // differ.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
    EXPECT_EQ(SameDigestText(Case.A, Case.B), Case.Same);
    // The swapped call catches a comparison that looks only as far as one side's length, as with
    // "0AFF" and "0AF".
    EXPECT_EQ(SameDigestText(Case.B, Case.A), Case.Same);
  }
}

TEST(HashTypes, MapsTheFourCodesToTheirClassesAndSizes) {
  struct TCase {
    int Code;
    int DigestBytes;
    int TextLength;
    const THashClass* Class;
  };
  const TCase Cases[] = {
      {1, 16, 32, &THashMD5::ClassInfo()},     {2, 20, 40, &THashSHA1::ClassInfo()},
      {4, 32, 64, &THashSHA256::ClassInfo()},  {8, 64, 128, &THashSHA512::ClassInfo()},
      {16, 48, 96, &THashSHA384::ClassInfo()},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Code);
    const THashType* Type = FindHashType(Case.Code);
    ASSERT_NE(Type, nullptr);
    EXPECT_EQ(Type->Code, Case.Code);
    EXPECT_EQ(Type->DigestBytes, Case.DigestBytes);
    EXPECT_EQ(Type->TextLength, Case.TextLength);
    // Compares addresses, so the table must point to the class's one ClassInfo object, not to a
    // copy.
    EXPECT_EQ(Type->Class, Case.Class);
    EXPECT_EQ(Type->Class->HashSize, Case.DigestBytes * 8);
  }
  // 3 and 5 are sums of valid codes and 0x7FFFFFFF has all their bits set, so a lookup that tests
  // bits instead of equality fails here.
  for (int Code : {0, 3, 5, -1, -4, 0x7FFFFFFF}) {
    EXPECT_EQ(FindHashType(Code), nullptr) << Code;
  }
  // The 8-bit exports take the first four codes alone: 16 is refused there.
  for (int Code : {1, 2, 4, 8}) EXPECT_EQ(AnsiExportsHashType(Code), Code);
  // What a refused code turns into is left open; it must only be something FindHashType does not
  // know. For 16 that rules out passing the code through.
  for (int Code : {0, 3, 5, 16, -1, -4, 0x7FFFFFFF}) {
    EXPECT_EQ(FindHashType(AnsiExportsHashType(Code)), nullptr) << Code;
  }
}
