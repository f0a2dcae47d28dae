#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "PathNames.h"

// A name is split off at the last backslash or colon; the folder of a file
// the library writes also ends at a forward slash, as Windows reads one.
TEST(PathNames, SplitsAtTheLastBackslashOrColon) {
  struct TCase {
    const char16_t* Path;
    const char16_t* Folder;
    const char16_t* Name;
  };
  // Folder and name need not add up to the path. For C:\data/file.bin the folder runs to the
  // forward slash but the name starts after the backslash, so data/ is in both.
  const TCase Cases[] = {
      {u"C:\\data\\sub\\file.bin", u"C:\\data\\sub\\", u"file.bin"},
      {u"C:file.bin", u"C:", u"file.bin"},
      {u"C:\\data/file.bin", u"C:\\data/", u"data/file.bin"},
      {u"C:/Data/files.md5", u"C:/Data/", u"/Data/files.md5"},
      {u"sub/file.txt", u"sub/", u"sub/file.txt"},
      {u"file", u"", u"file"},
      {u"dir\\", u"dir\\", u""},
      {u"", u"", u""},
      {u"\\\\server\\share\\a:b", u"\\\\server\\share\\a:", u"b"},
  };
  for (const TCase& Case : Cases) {
    // The row's index, found by pointer difference, labels a failure.
    SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
    EXPECT_EQ(NameOfPath(Case.Path), Case.Name);
    EXPECT_EQ(FolderOfPath(Case.Path), Case.Folder);
  }
}

TEST(PathNames, JoinsBaseFolderAndEntryWithOneBackslash) {
  struct TCase {
    const char16_t* Base;
    const char16_t* Entry;
    const char16_t* Full;
  };
  // A backslash is added unless the base already ends in one. Nothing else is tidied: an empty
  // base still gives \a.txt, two trailing backslashes stay, and an entry with its own drive is
  // appended like any other.
  const TCase Cases[] = {
      {u"C:\\Data", u"empty.txt", u"C:\\Data\\empty.txt"},
      {u"C:\\Data\\", u"empty.txt", u"C:\\Data\\empty.txt"},
      {u"", u"a.txt", u"\\a.txt"},
      {u"C:\\Data", u"", u"C:\\Data\\"},
      {u"", u"", u"\\"},
      {u"C:", u"x", u"C:\\x"},
      {u"C:/Data", u"x", u"C:/Data\\x"},
      {u"D:\\Files", u"C:\\x.bin", u"D:\\Files\\C:\\x.bin"},
      {u"D:\\Files", u" spaced.txt", u"D:\\Files\\ spaced.txt"},
      {u"C:\\Data\\\\", u"x", u"C:\\Data\\\\x"},
  };
  for (const TCase& Case : Cases) {
    EXPECT_EQ(EntryFullPath(Case.Base, Case.Entry), Case.Full);
  }
}

// After an empty base folder (or "\\") the entry's first character follows
// the one backslash: an entry can turn the path into another drive's
// extended-length path, a pipe or a share. Under a real base folder the
// same entries stay below it.
TEST(PathNames, AJoinKeepsTheBaseFoldersKindOfPath) {
  struct TCase {
    const char16_t* Base;
    const char16_t* Entry;
    bool Keeps;
  };
  const TCase Cases[] = {
      {u"", u"x.bin", true},
      {u"", u"dir\\x.bin", true},
      {u"\\", u"dir\\x.bin", true},
      {u"", u"..\\x.bin", true},
      {u"", u"C:\\x.bin", true},  // "\\C:\\x.bin" is a name on the current drive
      {u"", u"\\?\\C:\\x.bin", false},
      {u"\\", u"\\?\\C:\\x.bin", false},
      {u"", u"\\.\\pipe\\name", false},
      {u"", u"\\server\\share\\x", false},
      {u"", u"/?/C:/x.bin", false},
      {u"", u"\\.", false},
      {u"", u"??\\C:\\x.bin", false},
      {u"",
       u"?"
       "?/C:/x.bin",
       false},                  // not a trigraph
      {u"/", u"x.bin", false},  // "/\\x.bin" is a share's path
      {u"", u"?\\x", true},
      {u"C:\\Data", u"\\?\\D:\\x.bin", true},  // below C:\Data
      {u"C:\\Data\\", u"\\.\\pipe\\name", true},
      {u"C:\\Data", u"??\\D:\\x.bin", true},
      {u"C:", u"x.bin", true},
      {u"c:", u"\\x.bin", true},
      {u"Data", u"\\?\\C:\\x.bin", true},
      {u"\\\\server\\share", u"x.bin", true},
      {u"\\\\?\\C:\\Data", u"x.bin", true},
      {u"\\??\\C:\\Data", u"x.bin", true},
      {u"\\??", u"C:\\x.bin", false},
  };
  for (const TCase& Case : Cases) {
    const std::u16string Full = EntryFullPath(Case.Base, Case.Entry);
    EXPECT_EQ(JoinKeepsBaseForm(Case.Base, Full), Case.Keeps) << testing::PrintToString(Full);
  }
}

TEST(PathNames, PutsTheLogBesideTheList) {
  // The log takes the list's folder as written: C:files.md5 keeps its bare C: and files.md5 gets
  // no folder.
  const std::pair<const char16_t*, const char16_t*> Cases[] = {
      {u"C:\\Data\\files.md5", u"C:\\Data\\Hashes.log"},
      {u"C:\\Lists\\set.sha1", u"C:\\Lists\\Hashes.log"},
      {u"files.md5", u"Hashes.log"},
      {u"C:/Data/files.md5", u"C:/Data/Hashes.log"},
      {u"C:\\app/files.md5", u"C:\\app/Hashes.log"},
      {u"C:files.md5", u"C:Hashes.log"},
  };
  for (const auto& [List, Log] : Cases) {
    EXPECT_EQ(LogPathFor(List), Log);
  }
}

TEST(PathNames, PutsTheTemporaryLogBesideTheLog) {
  // The number becomes eight upper-case hex digits padded with zeros, so 0x0123ABCD keeps its
  // leading 0 and 0 gives 00000000.
  EXPECT_EQ(TemporaryLogPathFor(u"C:\\Data\\files.md5", 0x0123ABCDu),
            u"C:\\Data\\Hashes.log.0123ABCD.tmp");
  EXPECT_EQ(TemporaryLogPathFor(u"files.md5", 0xFFFFFFFFu), u"Hashes.log.FFFFFFFF.tmp");
  EXPECT_EQ(TemporaryLogPathFor(u"C:files.md5", 0), u"C:Hashes.log.00000000.tmp");
}

TEST(PathNames, SelectsTheListTypeByTheLoweredExtensionOfTheName) {
  const std::pair<const char16_t*, int> Cases[] = {
      {u"C:\\lists\\SET.MD5", 1},
      {u"set.md5", 1},
      {u"set.sha1", 2},
      {u"set.Sha256", 4},
      {u"X.SHA512", 8},
      {u"set.Sha384", 16},
      {u".md5", 1},
      {u"C:set.md5", 1},
      {u"dir/set.sha1", 2},
      {u"a.sha1.md5", 1},
      {u"set.md5.txt", 0},
      // Wine drops a trailing full stop when it opens such a name, but the
      // name given is what selects the type.
      {u"set.md5.", 0},
      {u"set.md5 ", 0},
      {u"md5", 0},
      {u"C:\\x.md5\\list", 0},
      {u"C:\\x.md5\\", 0},
      {u"a.md5/list", 0},
      {u"Hashes.log", 0},
      {u"set.sha", 0},
      {u"set.sha2560", 0},
      {u"set.md", 0},
      {u"", 0},
      // Only A to Z are lowered: the dotted capital I stays what it is.
      {u"set.\u0130md5", 0},
  };
  for (std::size_t i = 0; i < std::size(Cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    EXPECT_EQ(SelectListType(Cases[i].first, TListDialect::EightBit), Cases[i].second);
  }
}

namespace {

std::vector<std::pair<std::u16string, std::u16string>> Comparisons;

bool RecordingEquals(std::u16string_view A, std::u16string_view B) {
  // Stores copies as strings, because the views may point to text that is gone when the test looks
  // at the record.
  Comparisons.emplace_back(A, B);
  return A == B;
}

}  // namespace

TEST(PathNames, AsksTheGivenComparisonInTableOrder) {
  Comparisons.clear();
  EXPECT_EQ(SelectListType(u"C:\\L\\Set.SHA512", TListDialect::EightBit, RecordingEquals), 8);
  const std::vector<std::pair<std::u16string, std::u16string>> Expected = {
      {u".sha512", u".md5"},
      {u".sha512", u".sha1"},
      {u".sha512", u".sha256"},
      {u".sha512", u".sha512"},
  };
  EXPECT_EQ(Comparisons, Expected);

  // The first row that the comparison accepts wins, whatever follows.
  Comparisons.clear();
  const auto Always = [](std::u16string_view, std::u16string_view) { return true; };
  EXPECT_EQ(SelectListType(u"any.thing", TListDialect::EightBit, Always), 1);
  // No extension: nothing is compared.
  Comparisons.clear();
  EXPECT_EQ(SelectListType(u"C:\\x.md5\\list", TListDialect::EightBit, RecordingEquals), 0);
  EXPECT_TRUE(Comparisons.empty());
}
