/*
 * Pins down what the UTF-8 functions accept and produce, using tables of literal bytes and UTF-16
 * text. The strict decoder refuses by returning an empty text, and the sequence-length test takes
 * its verdict as the standard, so the two must agree. Further tests run the encoder's output back
 * through the decoders, including lone surrogates, which the strict decoder refuses and the
 * lenient one restores.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Utf8.h"

namespace {

using TBytes = std::vector<uint8_t>;

TEST(Utf8, DecodesOnlyWellFormedUtf8) {
  struct TCase {
    TBytes Bytes;
    std::u16string Text;  // empty: refused
  };
  // The refused rows include near misses: E0 9F BF would carry U+07FF, which fits in two bytes, ED
  // A0 80 the surrogate U+D800, and F4 90 80 80 the value 0x110000, one past the last code point.
  const TCase Cases[] = {
      {{0x61}, u"a"},
      {{0xC3, 0x9C}, u"\u00DC"},
      {{0xE2, 0x82, 0xAC}, u"\u20AC"},
      {{0xEF, 0xBF, 0xBF}, u"\uFFFF"},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
      {{0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF"},
      {{0x61, 0x80}, u""},
      {{0xC0, 0x80}, u""},
      {{0xC1, 0xBF}, u""},
      {{0xE0, 0x9F, 0xBF}, u""},
      {{0xED, 0xA0, 0x80}, u""},
      {{0xF0, 0x8F, 0xBF, 0xBF}, u""},
      {{0xF4, 0x90, 0x80, 0x80}, u""},
      {{0xF5, 0x80, 0x80, 0x80}, u""},
      {{0xE2, 0x82}, u""},
      {{0xE2, 0x28, 0xAC}, u""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
    EXPECT_EQ(DecodeStrictUtf8(Case.Bytes.data(), Case.Bytes.size()), Case.Text);
  }
}

TEST(Utf8, SequenceLengthAgreesWithTheDecoder) {
  // Each text is one sequence, followed by a byte that is valid on its own,
  // so that a length that overruns would show.
  const char* const Sequences[] = {
      "a",    "\xC3\x9C",         "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
      "\x80", "\xC0\x80",         "\xC1\xBF",     "\xE0\x9F\xBF",     "\xED\xA0\x80",
      "\xFF", "\xF4\x90\x80\x80", "\xE2\x82",     "\xE2\x28\xAC",
  };
  for (const std::string Sequence : Sequences) {
    SCOPED_TRACE(Sequence);
    const bool Valid = !DecodeStrictUtf8(Sequence).empty();
    // After E2 82, a length of 3 would swallow the z; the expected length is 0.
    const std::string Text = Sequence + "z";
    EXPECT_EQ(Utf8SequenceLength(Text, 0), Valid ? Sequence.size() : 0u);
  }
}

TEST(Utf8, EncodesWhatItDecodes) {
  const std::u16string Texts[] = {
      u"", u"a", u"caf\u00E9", u"\u20AC \uFFFF", u"\U0001F600x", u"\U0010FFFF"};
  for (const std::u16string& Text : Texts) {
    const std::string Bytes = EncodeUtf8(Text);
    EXPECT_EQ(DecodeStrictUtf8(Bytes), Text);
  }
  // The round trip alone would miss an error that encoder and decoder share, so the bytes are
  // compared too.
  EXPECT_EQ(EncodeUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf8, EncodesALoneSurrogateSoThatNoStrictReaderTakesIt) {
  struct TCase {
    std::u16string Text;
    std::string Bytes;
  };
  // One literal is split before its b, a hexadecimal digit that would otherwise join the escape.
  const TCase Cases[] = {
      {u"a\xD800", "a\xED\xA0\x80"},
      {u"\xDC00"
       u"b",
       "\xED\xB0\x80"
       "b"},
      {u"\xDBFF\xDBFF", "\xED\xAF\xBF\xED\xAF\xBF"},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(EncodeUtf8(Case.Text), Case.Bytes);
    EXPECT_EQ(DecodeStrictUtf8(Case.Bytes), u"");
    // Shown or used as a path, it is the same name again.
    EXPECT_EQ(DecodeUtf8Leniently(Case.Bytes), Case.Text);
  }
}

TEST(Utf8, DecodesLenientlyWithAReplacementForEachIllFormedByte) {
  EXPECT_EQ(DecodeUtf8Leniently("caf\xC3\xA9 \xF0\x9F\x98\x80"), u"caf\u00E9 \U0001F600");
  // The truncated E2 82 gives two replacements, one for each byte.
  EXPECT_EQ(DecodeUtf8Leniently("a\xFF"
                                "b\xC0\xAF"
                                "c\xE2\x82"),
            u"a\uFFFD"
            u"b\uFFFD\uFFFD"
            u"c\uFFFD\uFFFD");
}

}  // namespace
