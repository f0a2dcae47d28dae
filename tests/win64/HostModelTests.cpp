// Quorvik64.dll at its boundary, as the 64-bit host model calls it: every
// export keeps the callee-saved registers, the stack, MXCSR and the x87
// control word; the callbacks receive their arguments in the x64 convention
// and only AL of their answer counts; a structured exception raised in a
// callback reaches the host unchanged with every resource of the call
// released; no floating-point exception reaches a host that unmasks them.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "HostModel.h"
#include "ResultCodes.h"

namespace {

constexpr int32_t kSha1 = 2;
const char kAbcSha1[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";

std::string Pattern(std::size_t Size) {
  std::string Bytes(Size, '\0');
  uint32_t X = 1;
  for (char& C : Bytes) {
    X = X * 1103515245 + 12345;
    C = static_cast<char>(X >> 16);
  }
  return Bytes;
}

std::u16string U16(const std::string& Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

TModelCall GetFileHash(const std::string& File, const char** Hash, int32_t HashType) {
  return CallModel(ModelExport("GetFileHash"),
                   TModelArgs().Ptr(File.c_str()).Ptr(Hash).Int(HashType));
}

TModelCall CheckFileHash(const std::string& File, const std::string& Expected, double Weight,
                         const TModelCallback& Callback, int32_t HashType,
                         uint32_t Mxcsr = kHostMxcsr) {
  return CallModel(ModelExport("CheckFileHash"),
                   TModelArgs()
                       .Ptr(File.c_str())
                       .Ptr(Expected.c_str())
                       .Double(Weight)
                       .Callback(Callback.Pair())
                       .Int(HashType),
                   Mxcsr);
}

TModelCall CheckHashesFromFile(const std::string& List, const std::string& Base,
                               const TModelCallback& Callback, bool WriteLog) {
  return CallModel(ModelExport("CheckHashesFromFile"),
                   TModelArgs()
                       .Ptr(List.c_str())
                       .Ptr(Base.c_str())
                       .Callback(Callback.Pair())
                       .Int(WriteLog ? 0x7F7F7F01 : 0x7F7F7F00));
}

// P as the library holds it, read from the report of an empty file with
// weight 0, and a series ended so that the next starts at 0.
int32_t OverallNow(const std::string& Empty) {
  TModelCallback Probe(TCallbackShape::Check, TNameForm::Ansi);
  CheckFileHash(Empty, "", 0, Probe, 1);
  return Probe.Reports.empty() ? std::numeric_limits<int32_t>::min()
                               : Probe.Reports[0].OverallProgress;
}

void EndSeries(const std::string& Empty) {
  const int32_t Now = OverallNow(Empty);
  TModelCallback Callback(TCallbackShape::Check, TNameForm::Ansi);
  if (Now != 0) CheckFileHash(Empty, "", (1000.0 - Now) / 10, Callback, 1);
  ASSERT_EQ(OverallNow(Empty), 0);
}

class HostModel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ModelDll(), nullptr) << "Quorvik64.dll did not load";
    Folder = ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Empty = Folder + "\\empty.bin";
    Abc = Folder + "\\abc.txt";
    Big = Folder + "\\big.bin";
    WriteFileText(Empty, "");
    WriteFileText(Abc, "abc");
    WriteFileText(Big, Pattern(307200));
    EndSeries(Empty);
  }

  std::string Folder, Empty, Abc, Big;
};

TEST_F(HostModel, LoadingKeepsTheHostsFloatingPointSettings) {
  // A copy of its own, so that this load runs the DLL's initialisation.
  const std::string Copy = Folder + "\\QuorvikCopy.dll";
  WriteFileText(Copy, ReadFileText(ModelDllPath()));
  uint32_t Before = kHostMxcsr, After = 0;
  uint16_t ControlBefore = kHostControlWord, ControlAfter = 0;
  uint32_t Saved;
  uint16_t SavedControl;
  asm volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(Saved), "=m"(SavedControl));
  asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(ControlBefore), "m"(Before));
  HMODULE Module = LoadLibraryA(Copy.c_str());
  asm volatile("stmxcsr %0\n\tfnstcw %1" : "=m"(After), "=m"(ControlAfter));
  asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(SavedControl), "m"(Saved));
  ASSERT_NE(Module, nullptr);
  EXPECT_EQ(After, Before) << std::hex << "MXCSR";
  EXPECT_EQ(ControlAfter & 0x1F3F, ControlBefore & 0x1F3F) << std::hex << "x87 control word";
  FreeLibrary(Module);
}

TEST_F(HostModel, GetFileHashKeepsRegistersStackAndSettings) {
  const char* Hash = nullptr;
  TModelCall Call = GetFileHash(Abc, &Hash, kSha1);
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultOk);
  EXPECT_STREQ(Hash, kAbcSha1);
  for (int32_t Type : {1, 4, 8}) {
    Call = GetFileHash(Big, &Hash, Type);
    ExpectCleanCall(Call);
    EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultOk);
  }
  Call = GetFileHash(Folder + "\\missing.bin", &Hash, kSha1);
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultMissing);
  EXPECT_STREQ(Hash, "");
  // Only the low half of the type's slot counts: the model fills the upper
  // half with garbage.
  Call = GetFileHash(Abc, &Hash, 3);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultBadHashType);
}

// Worked example 1 of a series, seen by a callback of the 64-bit engine:
// the pair's context whole in RCX, the name in RDX, the overall figure in
// R8, the size as a double in XMM3, the file figure on the stack; the
// host's MXCSR and control word in force while it runs; the stack aligned
// for a call.
TEST_F(HostModel, CheckProgressCallbackGetsTheX64Convention) {
  const char* Digest = nullptr;
  GetFileHash(Big, &Digest, kSha1);
  const std::string Expected = Digest;
  TModelCallback Callback(TCallbackShape::Check, TNameForm::Ansi);
  const TModelCall Call = CheckFileHash(Big, Expected, 40, Callback, kSha1);
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultOk);
  const int32_t Want[3][3] = {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}};
  ASSERT_EQ(Callback.Reports.size(), 3u);
  for (int I = 0; I < 3; ++I) {
    const TModelReport& Got = Callback.Reports[I];
    EXPECT_EQ(Got.Context, &Callback) << I;
    EXPECT_EQ(Got.Name, u"big.bin") << I;
    EXPECT_EQ(Got.OverallProgress, Want[I][0]) << I;
    EXPECT_EQ(Got.FileSize, Want[I][1]) << I;
    EXPECT_EQ(Got.FileProgress, Want[I][2]) << I;
    EXPECT_EQ(Got.Mxcsr, kHostMxcsr) << std::hex << I;
    EXPECT_EQ(Got.ControlWord & 0x1F3F, kHostControlWord & 0x1F3F) << std::hex << I;
    EXPECT_EQ(Got.EntryRsp % 16, 8u) << "stack not aligned at the call";
  }
}

// A stop answered as AL = 0 with the rest of RAX non-zero is a stop.
TEST_F(HostModel, OnlyAlOfTheAnswerCounts) {
  TModelCallback Callback(TCallbackShape::Check, TNameForm::Ansi);
  Callback.StopAt = 0;
  const TModelCall Call = CheckFileHash(Big, "", 40, Callback, kSha1);
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultCancelled);
  ASSERT_EQ(Callback.Reports.size(), 2u) << "the report answered stop and the closing report";
  EXPECT_EQ(Callback.Reports[1].OverallProgress, 400);
  EXPECT_EQ(Callback.Reports[1].FileSize, 0);
  EXPECT_EQ(Callback.Reports[1].FileProgress, 1000);
  EXPECT_TRUE(OpenableForWriting(Big));
}

TEST_F(HostModel, ListProgressCallbackGetsTheX64Convention) {
  WriteFileText(Folder + "\\list.sha1",
                std::string("a9993e364706816aba3e25717850c26c9cd0d89d *abc.txt\r\n") +
                    "0000000000000000000000000000000000000000 *empty.bin\r\n" +
                    "0000000000000000000000000000000000000000 *gone.bin\r\n");
  TModelCallback Callback(TCallbackShape::List, TNameForm::Ansi);
  const TModelCall Call = CheckHashesFromFile(Folder + "\\list.sha1", Folder, Callback, true);
  ExpectCleanCall(Call);
  struct TWant {
    const char16_t* Name;
    int32_t FileProgress;
    double Size;
    int32_t Done, Status;
  };
  const TWant Want[] = {
      {u"abc.txt", 1000, 3, 0, 1},   {u"abc.txt", 1000, 3, 1, kResultOk},
      {u"empty.bin", 1000, 0, 1, 1}, {u"empty.bin", 1000, 0, 2, kResultMismatch},
      {u"gone.bin", 0, 0, 2, 1},     {u"gone.bin", 0, 0, 3, kResultMissing},
  };
  ASSERT_EQ(Callback.Reports.size(), std::size(Want));
  for (std::size_t I = 0; I < std::size(Want); ++I) {
    const TModelReport& Got = Callback.Reports[I];
    EXPECT_EQ(Got.Context, &Callback) << I;
    EXPECT_EQ(Got.Name, Want[I].Name) << I;
    EXPECT_EQ(Got.FileProgress, Want[I].FileProgress) << I;
    EXPECT_EQ(Got.FileSize, Want[I].Size) << I;
    EXPECT_EQ(Got.TotalFiles, 3) << I;
    EXPECT_EQ(Got.FilesDone, Want[I].Done) << I;
    EXPECT_EQ(Got.Status, Want[I].Status) << I;
    EXPECT_EQ(Got.Mxcsr, kHostMxcsr) << std::hex << I;
    EXPECT_EQ(Got.EntryRsp % 16, 8u) << I;
  }
  const std::string Log = ReadFileText(Folder + "\\Hashes.log");
  EXPECT_NE(Log.find("Total Files:  3  Files Processed:  3  Ok:  1  Missing:  1  Bad:  1"),
            std::string::npos)
      << Log;
}

// Weights that make SSE and x87 arithmetic raise wherever it is done with
// the host's settings: none may reach it, and the figures stay defined.
TEST_F(HostModel, NoFloatingPointExceptionReachesTheHost) {
  const double Weights[] = {std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::signaling_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::denorm_min(),
                            33.33};
  for (double Weight : Weights) {
    SCOPED_TRACE(Weight);
    TModelCallback Callback(TCallbackShape::Check, TNameForm::Ansi);
    const TModelCall Call = CheckFileHash(Big, "", Weight, Callback, kSha1);
    ExpectCleanCall(Call);
    EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultMismatch);
    for (const TModelReport& Report : Callback.Reports) {
      EXPECT_EQ(Report.Mxcsr, kHostMxcsr);
    }
    EndSeries(Empty);
  }
}

struct TRaiseCase {
  const char* What;
  bool List;
  int RaiseAt;  // report index
  DWORD Flags;
};

// Raised by the callback at each kind of report, continuable and not: the
// host's catcher sees the callback's own exception, the file is released
// and no handle is left, and the next call works.
TEST_F(HostModel, AStructuredExceptionFromACallbackReachesTheHostUnchanged) {
  WriteFileText(Folder + "\\list.sha1",
                std::string("a9993e364706816aba3e25717850c26c9cd0d89d *big.bin\r\n") +
                    "0000000000000000000000000000000000000000 *gone.bin\r\n");
  const TRaiseCase Cases[] = {
      {"check progress report", false, 1, 0},
      {"check progress report, noncontinuable", false, 0, EXCEPTION_NONCONTINUABLE},
      {"check closing report", false, 1, 0},  // after a stop at report 0, below
      {"list progress report", true, 1, 0},
      {"list outcome report", true, 3, EXCEPTION_NONCONTINUABLE},
      {"list missing-file report", true, 4, 0},
  };
  for (const TRaiseCase& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const DWORD Handles = HandleCount();
    TModelCallback Callback(Case.List ? TCallbackShape::List : TCallbackShape::Check,
                            TNameForm::Ansi);
    Callback.RaiseAt = Case.RaiseAt;
    Callback.RaiseFlags = Case.Flags;
    if (std::strstr(Case.What, "closing") != nullptr) Callback.StopAt = 0;
    const TModelCall Call =
        Case.List ? CheckHashesFromFile(Folder + "\\list.sha1", Folder, Callback, true)
                  : CheckFileHash(Big, "", 40, Callback, kSha1);
    EXPECT_FALSE(Call.Returned);
    EXPECT_EQ(Call.Code, Callback.RaiseCode) << std::hex << Call.Code;
    EXPECT_EQ(Call.Flags & EXCEPTION_NONCONTINUABLE, Case.Flags);
    ASSERT_EQ(Call.ParameterCount, 2u);
    EXPECT_EQ(Call.Parameters[0], Callback.RaiseParameters[0]);
    EXPECT_EQ(Call.Parameters[1], Callback.RaiseParameters[1]);
    EXPECT_EQ(static_cast<int>(Callback.Reports.size()), Case.RaiseAt + 1)
        << "no call after the raise";
    EXPECT_EQ(Call.MxcsrAfter, kHostMxcsr) << std::hex;
    EXPECT_TRUE(OpenableForWriting(Big));
    EXPECT_EQ(HandleCount(), Handles);
    const char* Hash = nullptr;
    const TModelCall Next = GetFileHash(Abc, &Hash, kSha1);
    ExpectCleanCall(Next);
    EXPECT_STREQ(Hash, kAbcSha1);
    EndSeries(Empty);
  }
}

// The wide exports: UTF-16 in, callback names as the engine's String.
TEST_F(HostModel, WideExportsKeepTheBoundaryToo) {
  const std::u16string Name = U16(Abc);
  const char* Hash = nullptr;
  TModelCallback Get(TCallbackShape::Check, TNameForm::HostString);
  TModelCall Call =
      CallModel(ModelExport("GetFileHashW"),
                TModelArgs().Ptr(Name.c_str()).Ptr(&Hash).Int(kSha1).Callback(Get.Pair()));
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultOk);
  EXPECT_STREQ(Hash, kAbcSha1);
  ASSERT_FALSE(Get.Reports.empty());
  EXPECT_EQ(Get.Reports.back().Name, u"abc.txt");
  EXPECT_EQ(Get.NameDefect, "");

  const std::u16string Expected = U16(kAbcSha1);
  TModelCallback Check(TCallbackShape::Check, TNameForm::HostString);
  Call = CallModel(ModelExport("CheckFileHashW"), TModelArgs()
                                                      .Ptr(Name.c_str())
                                                      .Ptr(Expected.c_str())
                                                      .Double(100)
                                                      .Callback(Check.Pair())
                                                      .Int(kSha1));
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), kResultOk);
  EXPECT_EQ(Check.NameDefect, "");

  WriteFileText(Folder + "\\list.sha1", "a9993e364706816aba3e25717850c26c9cd0d89d *abc.txt\r\n");
  const std::u16string List = U16(Folder + "\\list.sha1"), Base = U16(Folder);
  TModelCallback Batch(TCallbackShape::List, TNameForm::HostString);
  Call = CallModel(ModelExport("CheckHashesFromFileW"),
                   TModelArgs().Ptr(List.c_str()).Ptr(Base.c_str()).Callback(Batch.Pair()).Int(0));
  ExpectCleanCall(Call);
  EXPECT_EQ(static_cast<int32_t>(Call.Rax), 0) << "files not intact";
  EXPECT_EQ(Batch.NameDefect, "");
  ASSERT_FALSE(Batch.Reports.empty());
  EXPECT_EQ(Batch.Reports.back().Status, kResultOk);
}

// The model itself: an export that breaks the convention is caught.
extern "C" void QuorvikModelBrokenExport();
asm(R"(
  .text
  .globl QuorvikModelBrokenExport
QuorvikModelBrokenExport:
  movq $1, %rbx
  pxor %xmm9, %xmm9
  subq $8, %rsp
  movl $0x1F80, (%rsp)
  ldmxcsr (%rsp)
  addq $8, %rsp
  ret
)");

TEST(HostModelItself, CatchesAnExportThatBreaksTheConvention) {
  const TModelCall Call =
      CallModel(reinterpret_cast<const void*>(&QuorvikModelBrokenExport), TModelArgs());
  ::testing::TestPartResultArray Failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter Reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &Failures);
    ExpectCleanCall(Call);
  }
  std::string Messages;
  for (int I = 0; I < Failures.size(); ++I) Messages += Failures.GetTestPartResult(I).message();
  EXPECT_EQ(Failures.size(), 3) << Messages;
  for (const char* Wanted : {"RBX not kept", "XMM9 not kept", "MXCSR"}) {
    EXPECT_NE(Messages.find(Wanted), std::string::npos) << Wanted;
  }
}

}  // namespace
