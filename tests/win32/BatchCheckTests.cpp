// CheckHashesFromFile through the loaded library, with a host-convention
// callback that records every report, in a read that fails (through the
// Linux shim, in a run of its own). The cases that both DLLs run are the
// shared table's (tests/cases/BatchCases.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BatchHost.h"
#include "CaseTables.h"

namespace {

using ::testing::ElementsAreArray;

struct TExpectedReport {
  std::string Name;
  int32_t FileProgress;
  long double FileSize;
  int32_t TotalFiles, FilesDone, Status;
};

std::string Describe(const std::string& Name, int32_t FileProgress, long double FileSize,
                     int32_t TotalFiles, int32_t FilesDone, int32_t Status) {
  return Name + ", " + std::to_string(FileProgress) + ", " +
         std::to_string(static_cast<double>(FileSize)) + ", " + std::to_string(TotalFiles) + ", " +
         std::to_string(FilesDone) + ", " + std::to_string(Status);
}

void ExpectReports(const TBatchRun& Run, const std::vector<TExpectedReport>& Expected) {
  std::vector<std::string> Got, Want;
  for (const TListReport& R : Run.Reports) {
    Got.push_back(
        Describe(R.Name, R.FileProgress, R.FileSize, R.TotalFiles, R.FilesDone, R.Status));
  }
  for (const TExpectedReport& R : Expected) {
    Want.push_back(
        Describe(R.Name, R.FileProgress, R.FileSize, R.TotalFiles, R.FilesDone, R.Status));
  }
  EXPECT_THAT(Got, ElementsAreArray(Want));
}

// The log's lines without their time stamps.
std::vector<std::string> UnstampedLog(const TFolder& Folder) {
  std::vector<std::string> Lines;
  for (const std::string& Line : LogLines(Folder.Read("Hashes.log"))) {
    Lines.push_back(WithoutStamp(Line));
  }
  return Lines;
}

// A list that cannot be read and a log that cannot be created end the call
// with a structured exception for the host; tests/cases/SharedFaultTests.cpp
// checks them with a handler of the host's kind.

// A read that fails ends that file's check with -5 and an "Error General"
// line; the batch goes on. Runs only under the read-failure shim, which
// fails the reads of fails.bin from its second chunk on.
TEST(BatchReadFailure, FailedReadGivesErrorGeneral) {
  const char* Failing = std::getenv("QUORVIK_FAIL_READS_OF");
  if (Failing == nullptr) GTEST_SKIP() << "needs the read-failure shim";
  const TFolder Folder("batch-read-failure");
  ASSERT_EQ(WindowsPath(Failing), Folder.At("fails.bin"));
  Folder.Put("fails.bin", std::string(300000, '\0'));
  Folder.Put("a.txt", "a");
  const std::string List = Folder.Put(
      "files.md5", std::string(kZeros300000Md5) + " *fails.bin\r\n" + kAMd5 + " *a.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1);
  ExpectReports(Run, {{"fails.bin", 437, 300000, 2, 0, kStatusChecking},
                      {"fails.bin", 437, 300000, 2, 1, kResultCannotOpen},
                      {"a.txt", 1000, 1, 2, 1, kStatusChecking},
                      {"a.txt", 1000, 1, 2, 2, kResultOk}});
  EXPECT_THAT(UnstampedLog(Folder),
              ElementsAreArray(
                  {LogFileLine(Folder.At("fails.bin"), kZeros300000Md5, "Null", "Error General"),
                   LogFileLine(Folder.At("a.txt"), kAMd5, kAMd5, "Hash OK"),
                   std::string(":  Total Files:  2  Files Processed:  2  Ok:  1  "
                               "Missing:  0  Bad:  0")}));
}

}  // namespace
