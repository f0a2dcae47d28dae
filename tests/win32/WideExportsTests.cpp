// The wide exports through the loaded library, in what only this build
// checks: its stdcall boundary. The cases that both DLLs run (names in
// every alphabet, long paths, the list formats of the common tools, the
// UTF-8 log, the batch's result codes) are the shared table's
// (tests/cases/WideCases.cpp), built into this program too; calls made from
// inside a callback are tests/cases/SharedNestedCallTests.cpp's. Run under
// code pages 1252 and 932 (QUORVIK_EXPECT_ACP names the one expected).
#include <gtest/gtest.h>

#include <string>

#include "CaseTables.h"
#include "DllHarness.h"

namespace {

// A name in an alphabet that the library must keep.
const TWideText kCyrillic = u"справка.html";

// An export's address, for the checked shim.
template <typename TFn>
const void* CodeOf(TFn Function) {
  return reinterpret_cast<const void*>(Function);
}

TEST(WideExports, AreCalledAsTheHostCallsThem) {
  const TWideText Folder = WideScratchFolder("wide-conventions");
  const TWideText File = Folder + u"\\" + kCyrillic;
  PutFile(File, "abc");
  THostRecorder Recorder(TCallbackShape::Check, TNameForm::HostString);
  const char* Hash = nullptr;
  TStackArgs Get;
  Get.Ptr(File.c_str()).Ptr(&Hash).Int(4).Ptr(Recorder.Code()).Ptr(&Recorder);
  const TCallState GetState =
      CallChecked(CodeOf(QuorvikExports().GetFileHashW), Get, kHostControlWord);
  ExpectCleanCall(GetState, 20);
  EXPECT_EQ(static_cast<int32_t>(GetState.Eax), kResultOk);
  EXPECT_STREQ(Hash, kAbcSha256);

  TStackArgs Check;
  Check.Ptr(File.c_str()).Ptr(kAbcSha256W).Extended(100, 0xA5A5).Ptr(Recorder.Code());
  Check.Ptr(&Recorder).Int(4);
  const TCallState CheckState =
      CallChecked(CodeOf(QuorvikExports().CheckFileHashW), Check, kHostControlWord);
  ExpectCleanCall(CheckState, 32);
  EXPECT_EQ(static_cast<int32_t>(CheckState.Eax), kResultOk);

  const TWideText ListFile = Folder + u"\\files.sha256";
  PutFile(ListFile, ToUtf8(kAbcSha256W + (u" *" + kCyrillic)));
  THostRecorder Lister(TCallbackShape::List, TNameForm::HostString);
  TStackArgs Batch;
  Batch.Ptr(ListFile.c_str()).Ptr(Folder.c_str()).Ptr(Lister.Code()).Ptr(&Lister);
  Batch.Int(0x100);  // only the lowest byte is the flag: no log
  const TCallState BatchState =
      CallChecked(CodeOf(QuorvikExports().CheckHashesFromFileW), Batch, kHostControlWord);
  ExpectCleanCall(BatchState, 20);
  EXPECT_EQ(BatchState.Eax, 0u);
  EXPECT_FALSE(FileThere(Folder + u"\\Hashes.log"));
}

}  // namespace
