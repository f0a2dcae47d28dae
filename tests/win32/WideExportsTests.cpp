// The wide exports through the loaded library, in what only this build
// checks: its stdcall boundary and calls made from inside a callback. The
// cases that both DLLs run (names in every alphabet, long paths, the list
// formats of the common tools, the UTF-8 log, the batch's result codes) are
// the shared table's (tests/cases/WideCases.cpp), built into this program
// too. Run under code pages 1252 and 932 (QUORVIK_EXPECT_ACP names the one
// expected).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CaseTables.h"
#include "HostShims.h"
#include "WideHost.h"

namespace {

using ::testing::ElementsAreArray;

// Names in two of the alphabets that the library must keep.
const TWideText kCyrillic = u"справка.html";
const TWideText kCjk = u"中文フォルダ";

// An export's address, for the checked shim.
template <typename TFn>
const void* CodeOf(TFn Function) {
  return reinterpret_cast<const void*>(Function);
}

// The report as one comparable line.
std::string Line(const TWideReport& R, bool List) {
  std::string Text = ToUtf8(R.Name) + (R.NameIsHostString ? "" : " (not a host string)") + ", " +
                     std::to_string(R.A) + ", " + std::to_string(static_cast<double>(R.FileSize)) +
                     ", " + std::to_string(R.B);
  if (List) Text += ", " + std::to_string(R.FilesDone) + ", " + std::to_string(R.Status);
  return Text;
}

std::vector<std::string> ListLines(const TWideRecorder& Recorder) {
  std::vector<std::string> Lines;
  for (const TWideReport& R : Recorder.Reports) Lines.push_back(Line(R, true));
  return Lines;
}

TEST(WideExports, AreCalledAsTheHostCallsThem) {
  const TWideText Folder = WideScratchFolder("wide-conventions");
  const TWideText File = Folder + u"\\" + kCyrillic;
  PutFile(File, "abc");
  TWideRecorder Recorder;
  const char* Hash = nullptr;
  TStackArgs Get;
  Get.Ptr(File.c_str()).Ptr(&Hash).Int(4).Ptr(Recorder.CheckCode()).Ptr(&Recorder);
  const TCallState GetState =
      CallChecked(CodeOf(QuorvikExports().GetFileHashW), Get, kHostControlWord);
  ExpectCleanCall(GetState, 20);
  EXPECT_EQ(static_cast<int32_t>(GetState.Eax), kResultOk);
  EXPECT_STREQ(Hash, kAbcSha256);

  TStackArgs Check;
  Check.Ptr(File.c_str()).Ptr(kAbcSha256W).Extended(100, 0xA5A5).Ptr(Recorder.CheckCode());
  Check.Ptr(&Recorder).Int(4);
  const TCallState CheckState =
      CallChecked(CodeOf(QuorvikExports().CheckFileHashW), Check, kHostControlWord);
  ExpectCleanCall(CheckState, 32);
  EXPECT_EQ(static_cast<int32_t>(CheckState.Eax), kResultOk);

  const TWideText ListFile = Folder + u"\\files.sha256";
  PutFile(ListFile, ToUtf8(kAbcSha256W + (u" *" + kCyrillic)));
  TStackArgs Batch;
  Batch.Ptr(ListFile.c_str()).Ptr(Folder.c_str()).Ptr(Recorder.ListCode()).Ptr(&Recorder);
  Batch.Int(0x100);  // only the lowest byte is the flag: no log
  const TCallState BatchState =
      CallChecked(CodeOf(QuorvikExports().CheckHashesFromFileW), Batch, kHostControlWord);
  ExpectCleanCall(BatchState, 20);
  EXPECT_EQ(BatchState.Eax, 0u);
  EXPECT_FALSE(FileThere(Folder + u"\\Hashes.log"));
}

// Calls of every export from inside the outer batch's callback, at an
// outcome report and at a progress report: the outer reports and log must
// be exactly those of a run without them.
TEST(NestedCalls, LeaveTheOuterBatchAsItWouldBe) {
  // ASCII names, so that the 8-bit export can be the outer call too.
  const TWideText Outer = WideScratchFolder("wide-nested-outer");
  const TWideText Inner = WideScratchFolder("wide-nested-inner") + u"\\" + kCjk;
  PutFile(Outer + u"\\a.txt", "abc");
  PutFile(Outer + u"\\big.bin", std::string(300000, 'q'));
  PutFile(Inner + u"\\b.txt", "other");
  const TWideText Sha(kAbcSha256W);
  PutFile(Outer + u"\\list.sha256",
          ToUtf8(Sha + u" *a.txt\r\n" + Sha + u" *big.bin\r\n" + Sha + u" *gone.txt\r\n"));
  PutFile(Inner + u"\\inner.sha256", ToUtf8(Sha + u"  b.txt\n" + Sha + u"  nothing.txt\n"));
  const std::string InnerAnsi = ScratchFolder("wide-nested-ansi");
  WriteFileBytes(InnerAnsi + "\\c.txt", {'x', 'y'});
  const std::string AnsiList(ToUtf8(Sha) + " *c.txt\r\n");
  WriteFileBytes(InnerAnsi + "\\inner.sha256",
                 std::vector<uint8_t>(AnsiList.begin(), AnsiList.end()));

  auto Nest = [&] {
    TWideRecorder A, B, C, D;
    CheckHashesFromFileW(Inner + u"\\inner.sha256", Inner, A, true);
    CheckHashesFromFileA(InnerAnsi + "\\inner.sha256", InnerAnsi, B, true);
    const char* Hash = nullptr;
    GetFileHashW(Inner + u"\\b.txt", &Hash, 4, &C);
    CheckFileHashW(Inner + u"\\b.txt", Sha, 0, D, 4);
  };
  for (bool Ansi : {false, true}) {
    SCOPED_TRACE(Ansi ? "outer CheckHashesFromFile" : "outer CheckHashesFromFileW");
    auto RunOuter = [&](bool Nested) {
      TWideRecorder Recorder;
      if (Nested) {
        Recorder.During = [&](const TWideReport& R, std::size_t Number) {
          // An outcome report and a progress report in the middle of a file.
          if (R.Status != 1 || Number == 4) Nest();
        };
      }
      if (Ansi) {
        const std::string Path = ToUtf8(Outer);
        CheckHashesFromFileA(Path + "\\list.sha256", Path, Recorder, true);
      } else {
        CheckHashesFromFileW(Outer + u"\\list.sha256", Outer, Recorder, true);
      }
      std::vector<std::string> Lines = ListLines(Recorder);
      const std::string Log = GetFile(Outer + u"\\Hashes.log");
      Lines.push_back(Log.substr(Log.find("]:")));  // from behind the first stamp
      for (std::size_t At = Lines.back().find("\r\n["); At != std::string::npos;
           At = Lines.back().find("\r\n[", At + 2)) {
        Lines.back().erase(At + 2, Lines.back().find("]:", At) - At - 2);
      }
      return Lines;
    };
    const std::vector<std::string> Alone = RunOuter(false);
    EXPECT_THAT(RunOuter(true), ElementsAreArray(Alone));
    ASSERT_GE(Alone.size(), 8u);
  }
}

}  // namespace
