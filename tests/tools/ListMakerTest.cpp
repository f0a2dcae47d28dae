/*
 * Checks the list maker's text functions with literal inputs, from turning a relative path into a
 * list name through to the lines printed while checking a list. Names pass through ListNameOf into
 * ListLine and ListBytes, and one test feeds those bytes to ReadListBytes, so writer and reader
 * are held to the same format. The GNU form, the check mode's lines with their exit status, and
 * the progress line are compared with exact text or measured in columns. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ListMaker.h"
#include "ListRead.h"
#include "Utf8.h"

namespace {

struct TNameCase {
  const char* Relative;
  const char* Expected;  // nullptr: refused
};

// A result carries either Text or Problem, and the other stays empty. Device names are refused in
// any part of the path, in either case and with an extension: "lpt9/x" fails on its folder. The
// superscript digits one to three count as device digits, but a superscript four does not, and
// "com10" passes because two digits follow.
TEST(ListNameOf, FormsBackslashNamesAndRefusesWhatWindowsCannotHold) {
  const TNameCase Cases[] = {
      {"a.txt", "a.txt"},
      {"sub/file.bin", "sub\\file.bin"},
      {"a/b/c/d.dat", "a\\b\\c\\d.dat"},
      {" leading blank", " leading blank"},
      {"#not a comment;", "#not a comment;"},
      {"caf\xC3\xA9/\xE2\x82\xAC.txt", "caf\xC3\xA9\\\xE2\x82\xAC.txt"},
      {"back\\slash", nullptr},
      {"line\nbreak", nullptr},
      {"tab\there", nullptr},
      {"star*", nullptr},
      {"drive:x", nullptr},
      {"what?", nullptr},
      {"trailing ", nullptr},
      {"trailing.", nullptr},
      {"folder./x", nullptr},
      {"a//b", nullptr},
      {"./a", nullptr},
      {"../a", nullptr},
      {"/abs", nullptr},
      {"", nullptr},
      {"bad\xFFutf8", nullptr},
      {"overlong\xC0\xAF", nullptr},
      {"surrogate\xED\xA0\x80", nullptr},
      {"cut\xE2\x82", nullptr},
      {"con", nullptr},
      {"sub/NUL.txt", nullptr},
      {"lpt9/x", nullptr},
      {"CONOUT$", nullptr},
      {"console/com10", "console\\com10"},
      {"COM\xC2\xB9", nullptr},
      {"sub/lpt\xC2\xB3.log", nullptr},
      {"com\xC2\xB2 .txt/x", nullptr},
      {"COM\xE2\x81\xB4", "COM\xE2\x81\xB4"},
  };
  for (const TNameCase& Case : Cases) {
    const TListName Name = ListNameOf(Case.Relative);
    // The null check must come first, since comparing a std::string with a null char pointer is
    // undefined.
    if (Case.Expected) {
      EXPECT_EQ(Name.Text, Case.Expected) << Case.Relative;
      EXPECT_EQ(Name.Problem, "") << Case.Relative;
    } else {
      EXPECT_EQ(Name.Text, "") << Case.Relative;
      EXPECT_NE(Name.Problem, "") << Case.Relative;
    }
  }
}

// In plain byte order '-' (0x2D) and '.' (0x2E) sort before the backslash (0x5C), which would put
// "a-b" and "a.txt" between "a" and "a\b\c". ListOrderLess ranks the separator lower, so
// everything under "a" follows it directly. Letter case still counts: "A" comes before "a".
TEST(ListOrder, KeepsEachFolderTogetherBeforeNamesThatExtendIt) {
  std::vector<std::string> Names = {"b.txt", "a.txt", "a\\z.txt", "a-b", "A", "a\\b\\c", "a"};
  std::sort(Names.begin(), Names.end(),
            [](const std::string& X, const std::string& Y) { return ListOrderLess(X, Y); });
  const std::vector<std::string> Expected = {"A",   "a",     "a\\b\\c", "a\\z.txt",
                                             "a-b", "a.txt", "b.txt"};
  EXPECT_EQ(Names, Expected);
}

TEST(FindCaseClash, FindsNamesThatDifferOnlyInLetterCase) {
  // The whole path is compared, so the same file name in two folders is no clash.
  EXPECT_FALSE(FindCaseClash({"a.txt", "b.txt", "sub\\a.txt"}));
  // Not neighbours in byte order: "B.txt" and "a.txt" lie between them.
  const auto Clash = FindCaseClash({"A.txt", "B.txt", "a.txt"});
  // Stops the test here on an empty result, which the next lines would dereference.
  ASSERT_TRUE(Clash);
  EXPECT_EQ(Clash->first, "A.txt");
  EXPECT_EQ(Clash->second, "a.txt");
  EXPECT_TRUE(FindCaseClash({"Sub\\x", "sub\\X"}));
}

TEST(Algorithms, ChosenByNameOrByTheListsExtensionAsTheLibraryDoes) {
  struct TCase {
    const char* Text;
    bool ByListName;
    int HashType;  // 0: none
  };
  // Only what follows the last dot of the file name decides for a list. "dir.md5/list" has its dot
  // in the folder, "list.sha256." has nothing after the last dot, and a bare "sha256" has no
  // extension, so all three give none.
  const TCase Cases[] = {
      {"md5", false, 1},         {"SHA-1", false, 2},   {"sha256", false, 4},
      {"Sha-512", false, 8},     {"crc32", false, 0},   {"files.md5", true, 1},
      {"out/SET.SHA1", true, 2}, {"x.Sha256", true, 4}, {"a.b.sha512", true, 8},
      {"list.md5.txt", true, 0}, {"sha256", true, 0},   {"dir.md5/list", true, 0},
      {"list.sha256.", true, 0}, {"SHA384", false, 16}, {"x.sha384", true, 16},
  };
  for (const TCase& Case : Cases) {
    const THashTypeRow* A =
        Case.ByListName ? AlgorithmByListName(Case.Text) : AlgorithmByName(Case.Text);
    EXPECT_EQ(A ? A->Code : 0, Case.HashType) << Case.Text;
  }
}

TEST(ListText, LinesAreDigestBlankAsteriskNameCrLf) {
  EXPECT_EQ(ListLine("900150983CD24FB0D6963F7D28E17F72", "docs\\abc.txt"),
            "900150983CD24FB0D6963F7D28E17F72 *docs\\abc.txt\r\n");
  EXPECT_EQ(CommentLine("made for 1.0"), "; made for 1.0\r\n");
  EXPECT_EQ(ListBytes("AB *x\r\n"), "AB *x\r\n");
  // A name beyond ASCII brings the UTF-8 byte order mark, while the pure ASCII line above stays
  // unmarked. The expected literal is split because a hex escape takes every hex digit that
  // follows, and "AB" would be read into "\xBF".
  EXPECT_EQ(ListBytes("AB *\xC3\xA9\r\n"),
            "\xEF\xBB\xBF"
            "AB *\xC3\xA9\r\n");
}

std::u16string Utf16(const std::string& Utf8) { return DecodeStrictUtf8(Utf8); }

TEST(ListText, WhatTheMakerWritesTheLibraryReadsBackAsTheSameEntries) {
  const std::string Digest = "D41D8CD98F00B204E9800998ECF8427E";
  const std::vector<std::string> Relatives = {
      "plain.txt",           "sub/deeper/file.bin", " leading blank.txt",
      "#hash;semicolon.txt", "two*stars",           "caf\xC3\xA9/\xF0\x9F\x93\x84.txt",
  };
  std::string Lines = CommentLine("made by the tests");
  std::vector<std::string> Names;
  for (const std::string& Relative : Relatives) {
    const TListName Name = ListNameOf(Relative);
    if (!Name.Problem.empty()) continue;  // "two*stars" is refused
    Names.push_back(Name.Text);
    Lines += ListLine(Digest, Name.Text);
  }
  // Exactly one name may be refused; without this check, wrongly refused names would just drop out
  // of the comparison.
  ASSERT_EQ(Names.size(), Relatives.size() - 1);

  const std::string Bytes = ListBytes(Lines);
  // The names come back decoded as UTF-8 although the dialect passed is EightBit; the accented
  // name makes ListBytes put the mark in front.
  const TListRead Read = ReadListBytes(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(),
                                       u"files.md5", TListDialect::EightBit);
  ASSERT_EQ(Read.Outcome, TListOutcome::Read);
  const std::vector<TFileRec>& Entries = Read.Entries;
  // The comment line must yield no entry, and equal sizes keep the indexing below in range.
  ASSERT_EQ(Entries.size(), Names.size());
  for (std::size_t I = 0; I < Names.size(); ++I) {
    EXPECT_EQ(Entries[I].FileHash, Utf16(Digest));
    EXPECT_EQ(Entries[I].FilePath, Utf16(Names[I])) << Names[I];
  }
}

TEST(GnuList, LinesAreLowercaseDigestTwoBlanksSlashNameLf) {
  EXPECT_EQ(GnuListLine("900150983CD24FB0D6963F7D28E17F72", "docs\\sub\\abc.txt"),
            "900150983cd24fb0d6963f7d28e17f72  docs/sub/abc.txt\n");
  EXPECT_EQ(GnuListLine("AB", " blank\\caf\xC3\xA9"), "ab   blank/caf\xC3\xA9\n");
  EXPECT_EQ(GnuCommentLine("made for 1.0"), "# made for 1.0\n");
}

// A name with a line break, which an escaped GNU line can give, would
// make two lines of one entry's ("x: OK\nx" printed as it is reads "x: OK"
// and then the entry's own outcome): it is printed as sha256sum -c prints
// it. Other names, backslashes and all, are printed as they are.
TEST(CheckMode, ANameWithALineBreakStaysOnItsLine) {
  // Escaping starts only when the name holds a line feed or carriage return. Then a backslash goes
  // in front of the line and each backslash in the name is doubled. "n\\n" is a backslash and the
  // letter n, so it stays as it is.
  const std::pair<const char*, const char*> Cases[] = {
      {"x: OK\nx", "\\x: OK\\nx: MISSING\n"},
      {"a\nb", "\\a\\nb: MISSING\n"},
      {"sub\\a\nb", "\\sub\\\\a\\nb: MISSING\n"},
      {"cr\rhere", "\\cr\\rhere: MISSING\n"},
      {"\n", "\\\\n: MISSING\n"},
      {"sub\\a.txt", "sub\\a.txt: MISSING\n"},
      {"\\lead", "\\lead: MISSING\n"},
      {"n\\n", "n\\n: MISSING\n"},
  };
  for (const auto& [Name, Line] : Cases) {
    EXPECT_EQ(CheckLine(Name, TCheckOutcome::Missing), Line) << testing::PrintToString(Name);
  }
  // The bar and the messages print names the same way.
  EXPECT_EQ(PrintedName("a\nb"), "\\a\\nb");
  EXPECT_EQ(ProgressLine(0, 0, 0, 1, "a\nb", 60).find('\n'), std::string::npos);
}

TEST(CheckMode, LinesSummaryAndExitStatus) {
  EXPECT_EQ(CheckLine("sub\\a.txt", TCheckOutcome::Ok), "sub\\a.txt: OK\n");
  EXPECT_EQ(CheckLine("b", TCheckOutcome::Failed), "b: FAILED\n");
  EXPECT_EQ(CheckLine("c", TCheckOutcome::Missing), "c: MISSING\n");
  EXPECT_EQ(CheckLine("d", TCheckOutcome::Unreadable), "d: UNREADABLE\n");

  struct TCase {
    std::vector<TCheckOutcome> Outcomes;
    const char* Summary;
    int Status;
  };
  using O = TCheckOutcome;
  // Status 0 needs at least one file and every outcome Ok; an empty list gives 1.
  const TCase Cases[] = {
      {{}, "the list names no file", 1},
      {{O::Ok}, "1 file: 1 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE", 0},
      {{O::Ok, O::Ok, O::Ok}, "3 files: 3 OK, 0 FAILED, 0 MISSING, 0 UNREADABLE", 0},
      {{O::Ok, O::Failed}, "2 files: 1 OK, 1 FAILED, 0 MISSING, 0 UNREADABLE", 1},
      {{O::Missing, O::Ok}, "2 files: 1 OK, 0 FAILED, 1 MISSING, 0 UNREADABLE", 1},
      {{O::Unreadable}, "1 file: 0 OK, 0 FAILED, 0 MISSING, 1 UNREADABLE", 1},
  };
  for (const TCase& Case : Cases) {
    TCheckCounts Counts;
    for (const TCheckOutcome Outcome : Case.Outcomes) Counts.Add(Outcome);
    EXPECT_EQ(CheckSummary(Counts), Case.Summary);
    EXPECT_EQ(CheckExitStatus(Counts), Case.Status) << Case.Summary;
  }
}

TEST(CheckMode, AnyPartThatNamesADeviceMakesTheNameADevices) {
  EXPECT_TRUE(NamesADevice(u"CON"));
  EXPECT_TRUE(NamesADevice(u"sub\\nul.txt"));
  EXPECT_TRUE(NamesADevice(u"aux/file"));
  // "console" merely begins with a device name; the part before the dot must match in full.
  EXPECT_FALSE(NamesADevice(u"sub\\console.txt"));
  EXPECT_FALSE(NamesADevice(u""));
}

TEST(ProgressLine, StaysWithinTheWidthAndShortensTheNameFromTheLeft) {
  const std::string Long = "very/long/folder/name/\xC3\xA9t\xC3\xA9/and/a/file-name.bin";
  for (std::size_t Width = 1; Width <= 120; ++Width) {
    const std::string Line = ProgressLine(5, 10, 3, 7, Long, Width);
    std::size_t Columns = 0;
    // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so the two bytes of an
    // accented letter make one column.
    for (const char C : Line) Columns += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    EXPECT_LE(Columns, Width);
    // Never a cut through a character: no line starts with a continuation
    // byte.
    ASSERT_FALSE(Line.empty());
    EXPECT_NE(static_cast<unsigned char>(Line[0]) & 0xC0, 0x80) << Width;
  }
  const std::string Wide = ProgressLine(5, 10, 3, 7, Long, 200);
  // The percentage comes from the first pair, 5 of 10, and not from the file count 3 of 7.
  EXPECT_NE(Wide.find(" 50%  3/7  " + Long), std::string::npos) << Wide;
  EXPECT_NE(Wide.find("[############............]"), std::string::npos) << Wide;
  const std::string Narrow = ProgressLine(5, 10, 3, 7, Long, 60);
  // Bytes equal columns here because the cut has removed the accented letters.
  EXPECT_EQ(Narrow.size(), 60u) << Narrow;
  EXPECT_NE(Narrow.find("3/7  ..."), std::string::npos) << Narrow;
  EXPECT_EQ(Narrow.substr(Narrow.size() - 13), "file-name.bin") << Narrow;
  // A total of zero shows as complete.
  EXPECT_NE(ProgressLine(0, 0, 0, 0, "", 80).find("100%"), std::string::npos);
}

}  // namespace
