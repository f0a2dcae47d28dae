// CheckFileHash through the loaded DLL with a callback in the host's
// convention that records every report, in what only the 32-bit boundary
// has: the extended float's slot and the x87 control word. The cases that both DLLs run are the
// shared table's (tests/cases/CheckFileHashCases.cpp). Every call also checks the 32 bytes popped,
// EBX/ESI/EDI/EBP kept and the caller's x87 control word unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DllHarness.h"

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

TEST_F(CheckFileHash, WeightSlotPaddingIsIgnored) {
  TCheckRecorder Recorder;
  EXPECT_EQ(CallCheckFileHash(Fixture("empty.bin").c_str(), "D41D8CD98F00B204E9800998ECF8427E", 40,
                              Recorder, 1, CurrentControlWord(), 0xFFFF),
            kResultOk);
  ExpectReports(Recorder, "empty.bin", {{400, 0, 1000}});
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
