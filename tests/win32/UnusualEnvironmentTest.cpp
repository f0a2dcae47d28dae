// Cases that need Wine started in a particular environment; CTest runs
// each suite again in its own (see CMakeLists.txt). Elsewhere they skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "DllHarness.h"

namespace {

// Reads of this file fail from offset 131072 on, made so by the preloaded
// shim: the first ReadFile returns 131072 bytes, the second FALSE.
std::string FailingFile() {
  const char* Unix = std::getenv("QUORVIK_FAIL_READS_OF");
  return Unix != nullptr ? WindowsPath(Unix) : std::string();
}

class ReadFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    File = FailingFile();
    if (File.empty()) {
      GTEST_SKIP() << "needs the read-failure shim preloaded";
    }
    ScratchFolder("read-failure");
    WriteFileBytes(File, PatternBytes(300000));
  }
  void TearDown() override {
    if (!File.empty()) {
      EXPECT_TRUE(ReleasedAndDeletable(File));
    }
  }
  std::string File;
};

TEST_F(ReadFailure, GetFileHashGivesMinusFiveAndNoDigest) {
  for (int32_t HashType : {1, 2, 4, 8}) {
    const char* Hash = "unset";
    EXPECT_EQ(CallGetFileHash(File.c_str(), &Hash, HashType), kResultCannotOpen);
    EXPECT_STREQ(Hash, "");
  }
}

TEST_F(ReadFailure, CheckFileHashClosesAdvancesOnceAndTestsForTheReset) {
  TCheckRecorder Probe;
  const std::string Empty = Fixture("empty.bin");
  // Bring P to 0 whatever it was: a weight-0 report shows P.
  CallCheckFileHash(Empty.c_str(), "", 0, Probe, 1);
  ASSERT_EQ(Probe.Reports.size(), 1u);
  const int32_t Start = Probe.Reports[0].OverallProgress;
  CallCheckFileHash(Empty.c_str(), "", (1000.0L - Start) / 10, Probe, 1);

  const std::string Name = File.substr(File.rfind('\\') + 1);
  const struct {
    long double Weight;
    int32_t Progress, Closing, After;
  } Cases[] = {{30, 131, 300, 300},  // 131072 of 300000 bytes: 437 per mille
               {70, 606, 1000, 0}};  // the series is complete: reset
  for (const auto& Case : Cases) {
    TCheckRecorder Recorder;
    EXPECT_EQ(CallCheckFileHash(File.c_str(), "", Case.Weight, Recorder, 4), kResultCannotOpen);
    ASSERT_EQ(Recorder.Reports.size(), 2u);
    EXPECT_EQ(Recorder.Reports[0].Name, Name);
    EXPECT_EQ(Recorder.Reports[0].OverallProgress, Case.Progress);
    EXPECT_EQ(Recorder.Reports[0].FileSize, 300000);
    EXPECT_EQ(Recorder.Reports[0].FileProgress, 437);
    EXPECT_EQ(Recorder.Reports[1].OverallProgress, Case.Closing);
    EXPECT_EQ(Recorder.Reports[1].FileSize, 0);
    EXPECT_EQ(Recorder.Reports[1].FileProgress, 1000);
    TCheckRecorder After;
    CallCheckFileHash(Empty.c_str(), "", 0, After, 1);
    ASSERT_EQ(After.Reports.size(), 1u);
    EXPECT_EQ(After.Reports[0].OverallProgress, Case.After);
  }
}

// Wine takes the ANSI code page from LC_ALL: ru_RU.UTF-8 gives 1251, where
// C6 is U+0416. The fixture's Unix name holds that letter in UTF-8.
TEST(CodePage, NameInCodePage1251ReachesTheFileAndComesBack) {
  const char* Expected = std::getenv("QUORVIK_EXPECT_ACP");
  if (Expected == nullptr) {
    GTEST_SKIP() << "needs Wine started with LC_ALL=ru_RU.UTF-8";
  }
  ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(Expected)));
  const std::string Name = "\xC6-abc.bin";
  const std::string Path = Fixture(Name);
  const char* Hash = "unset";
  EXPECT_EQ(CallGetFileHash(Path.c_str(), &Hash, 2), kResultOk);
  EXPECT_STREQ(Hash, "A9993E364706816ABA3E25717850C26C9CD0D89D");

  TCheckRecorder Recorder;
  EXPECT_EQ(
      CallCheckFileHash(Path.c_str(), "a9993e364706816aba3e25717850c26c9cd0d89d", 0, Recorder, 2),
      kResultOk);
  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Name, Name);
}

}  // namespace
