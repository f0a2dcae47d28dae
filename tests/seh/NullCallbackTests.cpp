// A script that passes nil for a callback, through Quorvik.dll as a host
// loads it: no callback is called, every report counts as answered "go on",
// and results, the overall progress and the log are those of a callback
// that always goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DllHarness.h"  // and <windows.h>
#include "StructuredCatch.h"

namespace {

using ::testing::ElementsAreArray;

constexpr char kAMd5[] = "0CC175B9C0F1B6A831C399E269772661";

// The script's try ... except around one call; a call that raises fails the
// test with the exception's code.
template <class TBody>
void WithoutException(TBody&& Body) {
  const TCatch C = Catching(Body);
  EXPECT_FALSE(C.Caught) << "exception " << std::hex << C.Seen.Code;
}

int32_t CheckFile(const std::string& File, const std::string& Expected, long double Weight,
                  void* Code, void* Context, int32_t HashType) {
  const auto Check = QuorvikExports().CheckFileHash;
  int32_t Result = 99;
  WithoutException([&] {
    Result = Check(File.c_str(), Expected.c_str(), ExtendedArg(Weight), {Code, Context}, HashType);
  });
  return Result;
}

// The overall progress as the library holds it: an empty file with weight 0
// reports Round(0 + P) and leaves P where it was.
int32_t OverallNow() {
  TCheckRecorder Probe;
  CheckFile(Fixture("empty.bin"), "", 0, Probe.Code(), Probe.Context(), 1);
  return Probe.Reports.empty() ? -1 : Probe.Reports[0].OverallProgress;
}

// Every result of CheckFileHash with nil for the callback; the shares count
// as they do with a callback, so the series ends at 1000 and starts again.
TEST(NullCallback, CheckFileHashGivesItsResultsAndTheSeriesGoesOn) {
  const int32_t Now = OverallNow();
  TCheckRecorder Plain;
  if (Now != 0) CheckFile(Fixture("empty.bin"), "", (1000.0L - Now) / 10, Plain.Code(), &Plain, 1);
  ASSERT_EQ(OverallNow(), 0);

  const std::string Dir = ScratchFolder("null-callback-check");
  const std::string Held = Dir + "\\held.bin";
  WriteFileBytes(Held, {'h'});
  const THeldForWriting Writer(Held);
  ASSERT_TRUE(Writer.Held());
  const std::string Read = Fixture("random-307200.bin");
  const struct {
    std::string File;
    std::string Expected;
    int32_t HashType;
    int32_t Result;
    int32_t After;
  } Cases[] = {
      {Read, OracleDigest("random-307200.bin", 1), 1, kResultOk, 100},
      {Read, kAMd5, 1, kResultMismatch, 200},
      {Dir + "\\missing.bin", kAMd5, 1, kResultMissing, 300},
      {Read, kAMd5, 3, kResultBadHashType, 400},
      {Held, kAMd5, 1, kResultCannotOpen, 500},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.File + ", hash type " + std::to_string(Case.HashType));
    EXPECT_EQ(CheckFile(Case.File, Case.Expected, 10, nullptr, nullptr, Case.HashType),
              Case.Result);
    EXPECT_EQ(OverallNow(), Case.After);
  }
  // The last share of the series, read with nil too, ends it.
  EXPECT_EQ(CheckFile(Read, OracleDigest("random-307200.bin", 1), 50, nullptr, &Plain, 1),
            kResultOk);
  EXPECT_EQ(OverallNow(), 0);
  EXPECT_TRUE(Plain.Reports.empty()) << "a context without code was called";
}

// A log's lines without their time stamps.
std::vector<std::string> Unstamped(const std::string& Log) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Log.find("\r\n", Start)) != std::string::npos; Start = End + 2) {
    const std::string Line = Log.substr(Start, End - Start);
    Lines.push_back(Line.substr(Line.find(']') + 1));
  }
  return Lines;
}

// The batch with nil writes the log that a callback always going on gets.
TEST(NullCallback, CheckHashesFromFileWritesTheLogOfACallbackThatGoesOn) {
  const std::string Dir = ScratchFolder("null-callback-batch");
  WriteFileText(Dir + "\\a.txt", "a");
  WriteFileText(Dir + "\\b.txt", "b");
  const std::string List = Dir + "\\files.md5";
  WriteFileText(List, std::string(kAMd5) + " *a.txt\r\n" + kAMd5 + " *b.txt\r\n" + kAMd5 +
                          " *missing.txt\r\n");
  const auto Check = QuorvikExports().CheckHashesFromFile;

  TListRecorder Recorder;
  WithoutException([&] { Check(List.c_str(), Dir.c_str(), {Recorder.Code(), &Recorder}, 1); });
  EXPECT_EQ(Recorder.Reports.size(), 6u);
  const std::vector<std::string> WithCallback = Unstamped(ReadFileText(Dir + "\\Hashes.log"));
  ASSERT_EQ(WithCallback.size(), 4u);

  DeleteFileW(Wide(Dir + "\\Hashes.log").c_str());
  WithoutException([&] { Check(List.c_str(), Dir.c_str(), {nullptr, &Recorder}, 1); });
  EXPECT_THAT(Unstamped(ReadFileText(Dir + "\\Hashes.log")), ElementsAreArray(WithCallback));
  EXPECT_EQ(Recorder.Reports.size(), 6u) << "a context without code was called";
  EXPECT_TRUE(OpenableForWriting(List));
}

}  // namespace
