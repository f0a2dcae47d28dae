// The shared tables, run through the DLL that this test program was built
// for: compiled into each build's test program beside its driver, which
// defines CaseHost().
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CaseChecks.h"
#include "ReadSize.h"
#include "ResultCodes.h"

namespace {

template <typename TCase>
std::string NameOf(const ::testing::TestParamInfo<TCase>& Info) {
  return CaseName(Info.param.Label);
}

// The rows that this DLL's host can pass: a weight beyond a double's range
// needs the 80-bit extended float of the 32-bit host.
std::vector<TCheckCase> CheckCasesForThisHost() {
  std::vector<TCheckCase> Rows;
  for (const TCheckCase& Case : CheckFileHashCases()) {
    if (!Case.NeedsExtended || CaseHost().ExtendedWeights()) Rows.push_back(Case);
  }
  return Rows;
}

class SharedGetFileHash : public ::testing::TestWithParam<TGetCase> {};

TEST_P(SharedGetFileHash, AsTheTableSays) { RunGetFileHashCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedGetFileHash, ::testing::ValuesIn(GetFileHashCases()),
                         NameOf<TGetCase>);

class SharedCheckFileHash : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(SharedCheckFileHash, AsTheTableSays) { RunCheckFileHashCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedCheckFileHash, ::testing::ValuesIn(CheckCasesForThisHost()),
                         NameOf<TCheckCase>);

class SharedCheckHashesFromFile : public ::testing::TestWithParam<TBatchCase> {};

TEST_P(SharedCheckHashesFromFile, AsTheTableSays) { RunBatchCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedCheckHashesFromFile, ::testing::ValuesIn(BatchCases()),
                         NameOf<TBatchCase>);

// What a table cannot hold: a sequence of calls across exports, a file of
// 32770 reads, the process's current folder.

TEST(SharedByHand, HandedOutDigestTextStaysUntilTheNextGetFileHash) {
  TCaseHost& Host = CaseHost();
  const char* First = "unset";
  ASSERT_EQ(Host.GetFileHash(Fixture("abc.bin").c_str(), &First, 8), kResultOk);
  const std::string FirstText = OracleDigest("abc.bin", 8);
  EXPECT_EQ(std::string(First), FirstText);
  // Other exports leave it alone.
  std::vector<TCaseReport> Reports;
  Host.CheckFileHash(Fixture("abc.bin").c_str(), "x", 0, {}, Reports, 1);
  Host.CheckFileHash(Fixture("random-131073.bin").c_str(), "x", 0, {}, Reports, 8);
  EXPECT_EQ(std::string(First), FirstText);
  const char* Second = "unset";
  ASSERT_EQ(Host.GetFileHash(Fixture("random-131071.bin").c_str(), &Second, 1), kResultOk);
  EXPECT_EQ(std::string(Second), OracleDigest("random-131071.bin", 1));
}

TEST(SharedByHand, CheckFileHashOfAFileLargerThanFourGiBHasExactSizeAndProgress) {
  TCaseHost& Host = CaseHost();
  StartSeriesAt(Host, 0);
  const std::string File = "sparse-4295098368.bin";
  const uint64_t Size = 4295098368u;  // 32769 full reads and an empty one
  std::vector<TCaseReport> Reports;
  EXPECT_EQ(
      Host.CheckFileHash(Fixture(File).c_str(), OracleDigest(File, 1).c_str(), 100, {}, Reports, 1),
      kResultOk);
  ASSERT_EQ(Reports.size(), 32770u);
  for (std::size_t I = 0; I < Reports.size(); ++I) {
    const uint64_t Done = std::min<uint64_t>((uint64_t{I} + 1) * kReadSize, Size);
    // Round(Done / Size * 1000) in integers, halves to even.
    const uint64_t Twice = 2 * Done * 1000 / Size, Rest = 2 * Done * 1000 % Size;
    uint64_t Expected = Twice / 2;
    if (Twice % 2 == 1 && (Rest != 0 || Expected % 2 == 1)) ++Expected;
    ASSERT_EQ(Reports[I].FileSize, static_cast<long double>(Size)) << I;
    ASSERT_EQ(Reports[I].B, static_cast<int32_t>(Expected)) << I;
    ASSERT_EQ(Reports[I].A, static_cast<int32_t>(Expected)) << I;
  }
  EXPECT_EQ(OverallNow(Host), 0);
}

// Windows takes a forward slash for a backslash in a path, so the log goes
// into the folder that holds the list, whichever separators its path uses.
TEST(SharedByHand, LogBesideAListWhosePathHasForwardSlashes) {
  const TFolder Folder("shared-slashes");
  Folder.Put("sub\\a.txt", "a");
  Folder.Put("sub\\files.md5", std::string(kAMd5) + " *a.txt\r\n");
  std::string AllForward = Folder.At("sub\\files.md5");
  std::replace(AllForward.begin(), AllForward.end(), '\\', '/');
  const std::string Lists[] = {Folder.Path() + "\\sub/files.md5", AllForward};
  // A log that missed its folder would land in the parent folder or in the
  // current folder of the drive: both are watched.
  const TFolder Current("shared-slashes-current");
  wchar_t Before[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, Before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(Current.Path()).c_str()));
  for (const std::string& List : Lists) {
    SCOPED_TRACE(List);
    for (const std::string& Log :
         {Folder.At("sub\\Hashes.log"), Folder.At("Hashes.log"), Current.At("Hashes.log")}) {
      DeleteFileW(Wide(Log).c_str());
    }
    std::vector<TCaseReport> Reports;
    CaseHost().CheckHashesFromFile(List.c_str(), Folder.At("sub").c_str(), {}, Reports, 1);
    EXPECT_EQ(Reports.size(), 2u);
    EXPECT_TRUE(Folder.Exists("sub\\Hashes.log"));
    EXPECT_FALSE(Folder.Exists("Hashes.log"));
    EXPECT_FALSE(Current.Exists("Hashes.log"));
  }
  SetCurrentDirectoryW(Before);
}

}  // namespace
