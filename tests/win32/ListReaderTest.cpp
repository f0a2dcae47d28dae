// The list file's reading with the platform's services, called directly:
// read whole across reads, decoded by its mark, not held open, and a list
// that cannot be read, or is no file on disk, found unreadable with the
// Windows error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "ListReader.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::u16string Utf16(const std::string& Ansi) {
  const std::wstring Text = Wide(Ansi);
  return std::u16string(Text.begin(), Text.end());
}

TListRead Read(const std::string& List) {
  const std::u16string Path = Utf16(List);
  return ReadListFile(Path, Path, TListDialect::EightBit);
}

std::vector<std::u16string> ReadListLines(const std::string& List) {
  const TListRead Read = ::Read(List);
  EXPECT_EQ(Read.Outcome, TListOutcome::Read);
  std::vector<std::u16string> Lines;
  if (Read.Text) {
    for (std::u16string_view Line : SplitLines(*Read.Text)) Lines.emplace_back(Line);
  }
  return Lines;
}

// Count lines of 16 bytes each, CR LF included.
std::string NumberedLines(int Count) {
  std::string Text;
  char Line[17];
  for (int I = 0; I < Count; ++I) {
    std::snprintf(Line, sizeof Line, "line %09d\r\n", I);
    Text += Line;
  }
  return Text;
}

// The reader takes the file in pieces of 1 MiB: sizes on both sides of one
// and of two pieces, and more pieces.
TEST(ListReader, ReadsTheWholeFileAndLetsItGo) {
  const std::string Dir = ScratchFolder("list-reader-sizes");
  for (const int Count : {0, 1, 65535, 65536, 65537, 131072, 131073, 200000}) {
    SCOPED_TRACE(std::to_string(Count) + " lines of 16 bytes");
    const std::string List = Dir + "\\files.md5";
    WriteFileText(List, NumberedLines(Count));
    const std::vector<std::u16string> Lines = ReadListLines(List);
    ASSERT_EQ(Lines.size(), static_cast<std::size_t>(Count));
    if (Count > 0) {
      EXPECT_EQ(Lines.front(), u"line 000000000");
      char Last[16];
      std::snprintf(Last, sizeof Last, "line %09d", Count - 1);
      EXPECT_EQ(Lines.back(), Utf16(Last));
    }
    EXPECT_TRUE(OpenableForWriting(List)) << "the list is still held";
  }
}

// The two decodings that need the platform: strict UTF-8 after its mark,
// the ANSI code page without one. UTF-16 is the pure logic's.
TEST(ListReader, DecodesByTheMark) {
  const struct {
    const char* Label;
    std::string Bytes;
    std::vector<std::u16string> Lines;
  } Cases[] = {
      {"UTF-8",
       "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e\r\n\xE2\x82\xAC",
       {u"Gr\u00FC\u00DFe", u"\u20AC"}},
      {"ANSI", "abc\r\ndef", {u"abc", u"def"}},
      {"UTF-16 LE",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0",
                   10),
       {u"a", u"b"}},
  };
  const std::string Dir = ScratchFolder("list-reader-marks");
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::string List = Dir + "\\files.md5";
    WriteFileText(List, Case.Bytes);
    EXPECT_THAT(ReadListLines(List), ElementsAreArray(Case.Lines));
  }
}

// A damaged list is found damaged, with no Windows error: invalid UTF-8
// after the mark, as the platform's strict conversion finds it, and a NUL
// with an entry after it.
TEST(ListReader, ADamagedListIsFoundDamaged) {
  const std::string Dir = ScratchFolder("list-reader-damaged");
  const std::string Cases[] = {
      "\xEF\xBB\xBF"
      "a\r\nb\xC3",
      std::string("a\r\n\0b\r\n", 6),
  };
  for (const std::string& Bytes : Cases) {
    SCOPED_TRACE(Bytes);
    const std::string List = Dir + "\\files.md5";
    WriteFileText(List, Bytes);
    const TListRead Read = ::Read(List);
    EXPECT_EQ(Read.Outcome, TListOutcome::Damaged) << "the list was read";
    EXPECT_EQ(Read.SystemError, 0u);
    EXPECT_TRUE(OpenableForWriting(List)) << "the list is still held";
  }
}

TEST(ListReader, AListThatCannotBeReadIsFoundUnreadable) {
  const std::string Dir = ScratchFolder("list-reader-failures");
  const std::string Held = Dir + "\\held.md5";
  WriteFileText(Held, "");
  CreateDirectoryW(Wide(Dir + "\\folder.md5").c_str(), nullptr);
  const THeldForWriting Writer(Held);
  ASSERT_TRUE(Writer.Held());
  const struct {
    const char* Label;
    std::string List;
    DWORD SystemError;  // 0: any but 0
  } Cases[] = {
      {"missing", Dir + "\\no-such.md5", ERROR_FILE_NOT_FOUND},
      {"missing folder", Dir + "\\no-such\\files.md5", ERROR_PATH_NOT_FOUND},
      {"a folder", Dir + "\\folder.md5", 0},
      {"held open for writing", Held, ERROR_SHARING_VIOLATION},
      // Devices open, but are no file on disk: refused before a read.
      {"the null device", "NUL", ERROR_NOT_SUPPORTED},
      {"the null device with an extension", Dir + "\\nul.md5", ERROR_NOT_SUPPORTED},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TListRead Read = ::Read(Case.List);
    EXPECT_EQ(Read.Outcome, TListOutcome::Unreadable) << "the list was read";
    if (Case.SystemError != 0) {
      EXPECT_EQ(Read.SystemError, Case.SystemError);
    } else {
      EXPECT_NE(Read.SystemError, 0u);
    }
  }
}

// The extension is compared in the user's default locale; for these names
// that is the exact comparison.
TEST(ListReader, ListTypeByTheLoweredExtension) {
  const std::string Dir = ScratchFolder("list-reader-types");
  WriteFileText(Dir + "\\any.md5", "");
  const struct {
    std::u16string Path;
    int HashType;
  } Cases[] = {
      {u"C:\\lists\\SET.MD5", 1},
      {u"set.Sha1", 2},
      {u"set.sha256", 4},
      {u"x\\set.SHA512", 8},
      {u".md5", 1},
      {u"set.md5.txt", 0},
      {u"set.md5.", 0},
      {u"md5", 0},
      {u"C:\\x.md5\\list", 0},
      {u"C:/x/set.md5", 1},
      {u"set.sha", 0},
      {u"", 0},
      // The 8-bit batch takes only the four types of its exports.
      {u"set.sha384", 0},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ReadListFile(Utf16(Dir + "\\any.md5"), Case.Path, TListDialect::EightBit).HashType,
              Case.HashType)
        << std::string(Case.Path.begin(), Case.Path.end());
  }
}

}  // namespace
