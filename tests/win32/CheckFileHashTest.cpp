// CheckFileHash through the loaded DLL with a callback in the host's
// convention that records every report. Every call also checks the 32 bytes
// popped, EBX/ESI/EDI/EBP kept and the caller's x87 control word unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "ReadSize.h"

namespace {

struct TExpected {
  int32_t Overall;
  long double Size;
  int32_t File;
};

void ExpectReports(const TCheckRecorder& Recorder, const std::string& Name,
                   const std::vector<TExpected>& Expected) {
  ASSERT_EQ(Recorder.Reports.size(), Expected.size()) << Name;
  for (std::size_t i = 0; i < Expected.size(); ++i) {
    const TCheckReport& Got = Recorder.Reports[i];
    EXPECT_EQ(Got.Name, Name) << "report " << i;
    EXPECT_EQ(Got.Context, static_cast<const void*>(&Recorder)) << "report " << i;
    EXPECT_EQ(Got.OverallProgress, Expected[i].Overall) << "report " << i;
    EXPECT_EQ(Got.FileSize, Expected[i].Size) << "report " << i;
    EXPECT_EQ(Got.FileProgress, Expected[i].File) << "report " << i;
    EXPECT_EQ(Got.SizePadding[0] | Got.SizePadding[1], 0) << "report " << i;
  }
}

int32_t Check(const std::string& File, const std::string& Expected, long double Weight,
              TCheckRecorder& Recorder, int32_t HashType = 1) {
  return CallCheckFileHash(File.c_str(), Expected.c_str(), Weight, Recorder, HashType);
}

// P as the library holds it: an empty file with weight 0 reports
// Round(0 + P) and leaves P where it was.
int32_t OverallNow() {
  TCheckRecorder Probe;
  Check(Fixture("empty.bin"), "", 0.0L, Probe);
  return Probe.Reports.empty() ? std::numeric_limits<int32_t>::min()
                               : Probe.Reports[0].OverallProgress;
}

// Ends whatever series an earlier test left, then starts one at Overall
// (0 to 999): nothing but a completed series sets P back to 0.
void StartSeriesAt(int32_t Overall) {
  TCheckRecorder Recorder;
  const int32_t Now = OverallNow();
  if (Now != 0) Check(Fixture("empty.bin"), "", (1000.0L - Now) / 10, Recorder);
  if (Overall != 0) Check(Fixture("empty.bin"), "", Overall / 10.0L, Recorder);
  ASSERT_EQ(OverallNow(), Overall);
}

class CheckFileHash : public ::testing::Test {
 protected:
  void SetUp() override { StartSeriesAt(0); }
};

TEST_F(CheckFileHash, WorkedExampleOneSeriesOfTwoFiles) {
  TCheckRecorder First, Second;
  EXPECT_EQ(Check(Fixture("random-307200.bin"), OracleDigest("random-307200.bin", 1), 40, First),
            kResultOk);
  ExpectReports(First, "random-307200.bin",
                {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}});
  EXPECT_EQ(OverallNow(), 400);
  EXPECT_EQ(Check(Fixture("second-307200.bin"), OracleDigest("second-307200.bin", 1), 60, Second),
            kResultOk);
  ExpectReports(Second, "second-307200.bin",
                {{656, 307200, 427}, {912, 307200, 853}, {1000, 307200, 1000}});
  EXPECT_EQ(OverallNow(), 0);
}

TEST_F(CheckFileHash, WorkedExampleTwoStopAtTheSecondReport) {
  TCheckRecorder Recorder;
  Recorder.StopAt(1);
  EXPECT_EQ(Check(Fixture("random-307200.bin"), OracleDigest("random-307200.bin", 1), 40, Recorder),
            kResultCancelled);
  ExpectReports(Recorder, "random-307200.bin",
                {{171, 307200, 427}, {341, 307200, 853}, {400, 0, 1000}});
  EXPECT_EQ(OverallNow(), 400);
}

TEST_F(CheckFileHash, WorkedExampleThreeRoundsHalvesToEven) {
  TCheckRecorder Recorder;
  EXPECT_EQ(
      Check(Fixture("sparse-131072000.bin"), OracleDigest("sparse-131072000.bin", 1), 50, Recorder),
      kResultOk);
  ASSERT_EQ(Recorder.Reports.size(), 1001u);
  const int32_t Values[] = {0, 1, 2, 2, 2, 3};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Recorder.Reports[i].FileProgress, i + 1) << i;
    EXPECT_EQ(Recorder.Reports[i].OverallProgress, Values[i]) << i;
  }
  for (std::size_t i : {999u, 1000u}) {
    EXPECT_EQ(Recorder.Reports[i].FileProgress, 1000);
    EXPECT_EQ(Recorder.Reports[i].OverallProgress, 500);
  }
  EXPECT_EQ(OverallNow(), 500);
}

TEST_F(CheckFileHash, WorkedExampleFourEmptyFile) {
  TCheckRecorder Recorder;
  EXPECT_EQ(Check(Fixture("empty.bin"), "d41d8cd98f00b204e9800998ecf8427e", 10, Recorder),
            kResultOk);
  ExpectReports(Recorder, "empty.bin", {{100, 0, 1000}});
  EXPECT_EQ(OverallNow(), 100);
}

TEST_F(CheckFileHash, WorkedExampleFiveMissingFileRunsPastTheEnd) {
  // The closing report's answer changes nothing.
  for (bool GoOn : {false, true}) {
    StartSeriesAt(400);
    TCheckRecorder Recorder;
    Recorder.Answer = [GoOn](const TCheckReport&) { return GoOn; };
    EXPECT_EQ(Check(Fixture("missing.bin"), "", 60, Recorder), kResultMissing);
    ExpectReports(Recorder, "missing.bin", {{1000, 0, 1000}});
  }
  // P stays at 1000; the next file's reports start from there.
  TCheckRecorder Next;
  EXPECT_EQ(Check(Fixture("random-307200.bin"), OracleDigest("random-307200.bin", 1), 40, Next),
            kResultOk);
  ExpectReports(Next, "random-307200.bin",
                {{1171, 307200, 427}, {1341, 307200, 853}, {1400, 307200, 1000}});
  EXPECT_EQ(OverallNow(), 0);
}

TEST_F(CheckFileHash, ExpectedTextComparedWithOnlyLettersFoldedAndNothingTrimmed) {
  const std::string Digest = OracleDigest("random-131073.bin", 4);
  std::string Lower = Digest, Mixed = Digest;
  for (std::size_t i = 0; i < Digest.size(); ++i) {
    Lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(Digest[i])));
    if (i % 2 == 0) Mixed[i] = Lower[i];
  }
  const struct {
    std::string Expected;
    int32_t Result;
  } Cases[] = {{Digest, kResultOk},
               {Lower, kResultOk},
               {Mixed, kResultOk},
               {" " + Digest, kResultMismatch},
               {Digest + " ", kResultMismatch},
               {"", kResultMismatch},
               {Digest.substr(1), kResultMismatch},
               {Digest + "0", kResultMismatch}};
  for (const auto& Case : Cases) {
    TCheckRecorder Recorder;
    EXPECT_EQ(Check(Fixture("random-131073.bin"), Case.Expected, 0, Recorder, 4), Case.Result)
        << "'" << Case.Expected << "'";
  }
}

TEST_F(CheckFileHash, FileOfOneFullReadGivesTwoReportsOfAThousand) {
  TCheckRecorder Recorder;
  EXPECT_EQ(
      Check(Fixture("random-131072.bin"), OracleDigest("random-131072.bin", 2), 20, Recorder, 2),
      kResultOk);
  ExpectReports(Recorder, "random-131072.bin", {{200, 131072, 1000}, {200, 131072, 1000}});
}

TEST_F(CheckFileHash, StopAtTheOnlyReportOfAnEmptyFile) {
  TCheckRecorder Recorder;
  Recorder.StopAt(0);
  EXPECT_EQ(Check(Fixture("empty.bin"), "", 10, Recorder), kResultCancelled);
  ExpectReports(Recorder, "empty.bin", {{100, 0, 1000}, {100, 0, 1000}});
  EXPECT_EQ(OverallNow(), 100);
}

TEST_F(CheckFileHash, StopAtTheFirstReportGivesExactlyTwoCalls) {
  TCheckRecorder Recorder;
  Recorder.StopAt(0);
  EXPECT_EQ(Check(Fixture("random-5242897.bin"), "", 25, Recorder, 8), kResultCancelled);
  // 131072 of 5242897 bytes rounds to 25 per mille.
  ExpectReports(Recorder, "random-5242897.bin", {{6, 5242897, 25}, {250, 0, 1000}});
  EXPECT_EQ(OverallNow(), 250);
}

TEST_F(CheckFileHash, RefusedTypeWinsOverAMissingFile) {
  TCheckRecorder Recorder;
  EXPECT_EQ(Check("C:\\nowhere\\missing.bin", "", 30, Recorder, 3), kResultBadHashType);
  ExpectReports(Recorder, "missing.bin", {{300, 0, 1000}});
  EXPECT_EQ(OverallNow(), 300);
}

TEST_F(CheckFileHash, NameIsWhatFollowsTheLastBackslashOrColon) {
  const struct {
    const char* Path;
    const char* Name;
  } Cases[] = {{"C:\\data\\sub\\file.bin", "file.bin"},
               {"C:file.bin", "file.bin"},
               {"C:\\data/file.bin", "data/file.bin"},
               {"file.bin", "file.bin"},
               {"", ""}};
  for (const auto& Case : Cases) {
    TCheckRecorder Recorder;
    EXPECT_EQ(Check(Case.Path, "", 0, Recorder), kResultMissing) << Case.Path;
    ExpectReports(Recorder, Case.Name, {{0, 0, 1000}});
  }
  TCheckRecorder Recorder;
  EXPECT_EQ(CallCheckFileHash(nullptr, nullptr, 0, Recorder, 1), kResultMissing);
  ExpectReports(Recorder, "", {{0, 0, 1000}});
}

TEST_F(CheckFileHash, RoundedSharesThatFallShortOfAThousandLeaveNoReset) {
  TCheckRecorder Recorder;
  const std::string Empty = Fixture("empty.bin");
  for (int32_t After : {300, 600}) {
    Check(Empty, "", 30, Recorder);
    EXPECT_EQ(OverallNow(), After);
  }
  StartSeriesAt(0);
  const struct {
    long double Weight;
    int32_t After;
  } Thirds[] = {{33.33L, 333}, {33.33L, 666}, {33.34L, 999}};
  for (const auto& Third : Thirds) {
    Check(Empty, "", Third.Weight, Recorder);
    EXPECT_EQ(OverallNow(), Third.After);
  }
}

TEST_F(CheckFileHash, WeightSlotPaddingIsIgnored) {
  TCheckRecorder Recorder;
  EXPECT_EQ(CallCheckFileHash(Fixture("empty.bin").c_str(), "D41D8CD98F00B204E9800998ECF8427E", 40,
                              Recorder, 1, CurrentControlWord(), 0xFFFF),
            kResultOk);
  ExpectReports(Recorder, "empty.bin", {{400, 0, 1000}});
}

TEST_F(CheckFileHash, FileOpenForWritingElsewhereGivesMinusFiveWithoutReset) {
  StartSeriesAt(900);
  const std::string File = ScratchFolder("check-held") + "\\held.bin";
  WriteFileBytes(File, PatternBytes(1000));
  {
    THeldForWriting Writer(File);
    ASSERT_TRUE(Writer.Held());
    TCheckRecorder Recorder;
    EXPECT_EQ(Check(File, "", 20, Recorder), kResultCannotOpen);
    ExpectReports(Recorder, "held.bin", {{1100, 0, 1000}});
  }
  EXPECT_EQ(OverallNow(), 1100);
  EXPECT_TRUE(ReleasedAndDeletable(File));
}

TEST_F(CheckFileHash, NoHandleRemainsAfterAnyResult) {
  const std::string Folder = ScratchFolder("check-handles");
  const std::vector<uint8_t> Bytes = PatternBytes(300000);
  const struct {
    const char* Expected;
    std::size_t StopAt;  // SIZE_MAX: never
    int32_t Result;
  } Cases[] = {
      {"", SIZE_MAX, kResultMismatch}, {"", 0, kResultCancelled}, {"", 2, kResultCancelled}};
  for (const auto& Case : Cases) {
    const std::string File = Folder + "\\f.bin";
    WriteFileBytes(File, Bytes);
    TCheckRecorder Recorder;
    if (Case.StopAt != SIZE_MAX) Recorder.StopAt(Case.StopAt);
    EXPECT_EQ(Check(File, Case.Expected, 0, Recorder), Case.Result);
    EXPECT_TRUE(ReleasedAndDeletable(File)) << Case.StopAt;
  }
}

TEST_F(CheckFileHash, FileLargerThanFourGiBHasExactSizeAndProgress) {
  const std::string File = "sparse-4295098368.bin";
  const uint64_t Size = 4295098368u;  // 32769 full reads and an empty one
  TCheckRecorder Recorder;
  EXPECT_EQ(Check(Fixture(File), OracleDigest(File, 1), 100, Recorder), kResultOk);
  ASSERT_EQ(Recorder.Reports.size(), 32770u);
  for (std::size_t i = 0; i < Recorder.Reports.size(); ++i) {
    const uint64_t Done = std::min<uint64_t>((uint64_t{i} + 1) * kReadSize, Size);
    // Round(Done / Size * 1000) in integers, halves to even.
    const uint64_t Twice = 2 * Done * 1000 / Size, Rest = 2 * Done * 1000 % Size;
    uint64_t Expected = Twice / 2;
    if (Twice % 2 == 1 && (Rest != 0 || Expected % 2 == 1)) ++Expected;
    const TCheckReport& Got = Recorder.Reports[i];
    ASSERT_EQ(Got.FileSize, static_cast<long double>(Size)) << i;
    ASSERT_EQ(Got.FileProgress, static_cast<int32_t>(Expected)) << i;
    ASSERT_EQ(Got.OverallProgress, static_cast<int32_t>(Expected)) << i;
  }
  EXPECT_EQ(OverallNow(), 0);
}

// Weights whose figures leave the 32-bit range: every figure saturates at
// the end of the range instead of turning into a value that means nothing,
// a figure of 1000 or more still ends the series, and a NaN weight has no
// share. The next series runs as if nothing had happened.
TEST_F(CheckFileHash, WeightsBeyondTheRangeSaturateAndTheNextSeriesRunsPlainly) {
  const long double Inf = std::numeric_limits<long double>::infinity();
  const int32_t Max = std::numeric_limits<int32_t>::max();
  const int32_t Min = std::numeric_limits<int32_t>::min();
  const std::string Read = Fixture("random-307200.bin");  // F 427, 853, 1000
  const std::string Missing = Fixture("missing.bin");
  const struct {
    const char* Label;
    long double Weight;
    const std::string& File;
    std::vector<TExpected> Reports;
    int32_t After;  // P afterwards
  } Cases[] = {
      {"a weight that fits",
       40,
       Read,
       {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}},
       400},
      {"NaN",
       std::numeric_limits<long double>::quiet_NaN(),
       Read,
       {{0, 307200, 427}, {0, 307200, 853}, {0, 307200, 1000}},
       0},
      {"+Inf", Inf, Read, {{Max, 307200, 427}, {Max, 307200, 853}, {Max, 307200, 1000}}, 0},
      {"1e308", 1e308L, Read, {{Max, 307200, 427}, {Max, 307200, 853}, {Max, 307200, 1000}}, 0},
      {"1e4000", 1e4000L, Read, {{Max, 307200, 427}, {Max, 307200, 853}, {Max, 307200, 1000}}, 0},
      // Ten times it is 2^31: the figures within the file still fit.
      {"214748364.8",
       214748364.8L,
       Read,
       {{916975518, 307200, 427}, {1831803552, 307200, 853}, {Max, 307200, 1000}},
       0},
      {"-Inf", -Inf, Read, {{Min, 307200, 427}, {Min, 307200, 853}, {Min, 307200, 1000}}, Min},
      {"+Inf, a missing file", Inf, Missing, {{Max, 0, 1000}}, Max},
      {"NaN, a missing file",
       std::numeric_limits<long double>::quiet_NaN(),
       Missing,
       {{0, 0, 1000}},
       0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    StartSeriesAt(0);
    TCheckRecorder Recorder;
    Check(Case.File, "", Case.Weight, Recorder);
    ExpectReports(Recorder, Case.File == Read ? "random-307200.bin" : "missing.bin", Case.Reports);
    EXPECT_EQ(OverallNow(), Case.After);
    if (Case.After == 0) {
      // The worked example's series, as after any series that ended.
      TCheckRecorder First, Second;
      Check(Read, "", 40, First);
      Check(Read, "", 60, Second);
      ExpectReports(First, "random-307200.bin",
                    {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}});
      ExpectReports(Second, "random-307200.bin",
                    {{656, 307200, 427}, {912, 307200, 853}, {1000, 307200, 1000}});
      EXPECT_EQ(OverallNow(), 0);
    }
  }
  StartSeriesAt(0);
}

// Another program may change a file's size while it is read where sharing
// rules do not stop it (here the Linux side, which Wine's sharing does not
// bind): the file progress still stays within 0 to 1000, and the digest is
// that of the bytes read.
TEST_F(CheckFileHash, FileProgressStaysWithinAThousandWhenTheFileShrinksWhileRead) {
  const std::string Folder = ScratchFolder("check-shrinks");
  const std::string File = Folder + "\\shrinks.bin";
  const std::vector<uint8_t> Bytes = PatternBytes(300000);
  WriteFileBytes(File, Bytes);
  WriteFileBytes(Folder + "\\first.bin",
                 std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + kReadSize));
  const char* Hash = nullptr;
  ASSERT_EQ(CallGetFileHash((Folder + "\\first.bin").c_str(), &Hash, 1), kResultOk);
  const std::string FirstRead = Hash;
  TCheckRecorder Recorder;
  // After the first read the file is cut to 100000 bytes: the second read
  // finds nothing more, with 131072 bytes read of a file of 100000.
  Recorder.Answer = [&](const TCheckReport&) {
    if (Recorder.Reports.size() == 1) {
      EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "100000",
                         ScratchUnixDir() + "/check-shrinks/shrinks.bin"}),
                0);
    }
    return true;
  };
  EXPECT_EQ(Check(File, FirstRead, 100, Recorder), kResultOk);
  ExpectReports(Recorder, "shrinks.bin", {{437, 300000, 437}, {1000, 300000, 1000}});
}

TEST_F(CheckFileHash, HostControlWordStaysInForceAndNothingRaises) {
  const uint16_t Host = kHostControlWord;
  const long double Weights[] = {40.0L,
                                 1e30L,
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::infinity(),
                                 1e4000L,
                                 3e-4940L};
  const struct {
    std::string File;
    int32_t HashType;
  } Paths[] = {{Fixture("random-307200.bin"), 1},
               {Fixture("empty.bin"), 1},
               {Fixture("missing.bin"), 1},
               {Fixture("random-307200.bin"), 3}};
  for (long double Weight : Weights) {
    for (const auto& Path : Paths) {
      TCheckRecorder Recorder;
      const int32_t Result =
          CallCheckFileHash(Path.File.c_str(), "", Weight, Recorder, Path.HashType, Host);
      EXPECT_TRUE(Result == kResultMismatch || Result == kResultMissing ||
                  Result == kResultBadHashType)
          << Result;
      ASSERT_FALSE(Recorder.Reports.empty());
      for (const TCheckReport& Report : Recorder.Reports) {
        EXPECT_TRUE(SameControlWord(Report.ControlWord, Host)) << std::hex << Report.ControlWord;
      }
    }
  }
  StartSeriesAt(0);
}

}  // namespace
