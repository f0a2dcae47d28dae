// The library's side of the host's callback convention, against callbacks
// written in that convention.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "HostCallback.h"
#include "HostShims.h"
#include "Progress.h"

namespace {

struct TCase {
  const char* Name;
  int32_t Register;  // travels in ECX
  long double Size;
  int32_t Last;  // nearest the return address
  bool GoOn;
};

const TCase kCases[] = {
    {"file.bin", 0, 0.0L, 1000, true},
    {"", -1, 307200.0L, 427, false},
    {"a b\\c", 2147483647, 4295098368.0L, -2147483647 - 1, true},
    {"x", 123456, 18446744073709551615.0L, 1, false},
    {"y", 7, -0.0L, 0, true},
};

TEST(HostCallback, CheckProgressPutsEveryArgumentWhereTheHostLooks) {
  for (const TCase& Case : kCases) {
    TCheckRecorder Recorder;
    Recorder.Answer = [&](const TCheckReport&) { return Case.GoOn; };
    TFpuScope Fpu;
    const bool GoOn = CallCheckProgress(Fpu, {Recorder.Code(), Recorder.Context()}, Case.Name,
                                        Case.Register, Case.Size, Case.Last);
    ASSERT_EQ(Recorder.Reports.size(), 1u) << Case.Name;
    const TCheckReport& Report = Recorder.Reports[0];
    EXPECT_EQ(GoOn, Case.GoOn) << Case.Name;
    EXPECT_EQ(Report.Context, Recorder.Context());
    EXPECT_EQ(Report.Name, Case.Name);
    EXPECT_EQ(Report.OverallProgress, Case.Register);
    EXPECT_EQ(Report.FileSize, Case.Size) << Case.Name;
    EXPECT_EQ(std::signbit(Report.FileSize), std::signbit(Case.Size)) << Case.Name;
    EXPECT_EQ(Report.SizePadding[0], 0);
    EXPECT_EQ(Report.SizePadding[1], 0);
    EXPECT_EQ(Report.FileProgress, Case.Last);
  }
}

TEST(HostCallback, ListProgressPutsEveryArgumentWhereTheHostLooks) {
  int32_t Serial = 0;
  for (const TCase& Case : kCases) {
    TListRecorder Recorder;
    Recorder.Answer = [&](const TListReport&) { return Case.GoOn; };
    ++Serial;
    TFpuScope Fpu;
    const bool GoOn =
        CallListProgress(Fpu, {Recorder.Code(), Recorder.Context()}, Case.Name, Case.Register,
                         Case.Size, Serial * 10, Serial * 100, Case.Last);
    ASSERT_EQ(Recorder.Reports.size(), 1u) << Case.Name;
    const TListReport& Report = Recorder.Reports[0];
    EXPECT_EQ(GoOn, Case.GoOn) << Case.Name;
    EXPECT_EQ(Report.Context, Recorder.Context());
    EXPECT_EQ(Report.Name, Case.Name);
    EXPECT_EQ(Report.FileProgress, Case.Register);
    EXPECT_EQ(Report.FileSize, Case.Size) << Case.Name;
    EXPECT_EQ(Report.SizePadding[0], 0);
    EXPECT_EQ(Report.SizePadding[1], 0);
    EXPECT_EQ(Report.TotalFiles, Serial * 10);
    EXPECT_EQ(Report.FilesDone, Serial * 100);
    EXPECT_EQ(Report.Status, Case.Last);
  }
}

// Inside an export the library's own control word is in force; the host's,
// which the export's scope took over when it began, is back for exactly the
// time its callback runs.
TEST(HostCallback, TheHostsControlWordIsInForceOnlyWhileItsCodeRuns) {
  const uint16_t Own = CurrentControlWord();
  for (const bool List : {false, true}) {
    SCOPED_TRACE(List ? "list progress" : "check progress");
    uint16_t Seen = 0, Between = 0, Inside = 0, After = 0;
    LoadControlWord(kHostControlWord);
    {
      TFpuScope Fpu;
      Inside = CurrentControlWord();
      if (List) {
        TListRecorder Recorder;
        CallListProgress(Fpu, {Recorder.Code(), Recorder.Context()}, "n", 1, 2.0L, 3, 4, 5);
        Seen = Recorder.Reports.at(0).ControlWord;
      } else {
        TCheckRecorder Recorder;
        CallCheckProgress(Fpu, {Recorder.Code(), Recorder.Context()}, "n", 1, 2.0L, 3);
        Seen = Recorder.Reports.at(0).ControlWord;
      }
      Between = CurrentControlWord();
    }
    After = CurrentControlWord();
    LoadControlWord(Own);
    EXPECT_TRUE(SameControlWord(Seen, kHostControlWord)) << std::hex << Seen;
    EXPECT_TRUE(SameControlWord(Between, Inside)) << std::hex << Between;
    EXPECT_FALSE(SameControlWord(Inside, kHostControlWord)) << std::hex << Inside;
    EXPECT_TRUE(SameControlWord(After, kHostControlWord)) << std::hex << After;
  }
}

// A callback that clobbers what it may (EAX, ECX, EDX) and answers with
// only the low byte of EAX meaningful.
extern "C" void QuorvikTestAnswerInAlOnly();
__asm__(
    ".text\n"
    ".globl _QuorvikTestAnswerInAlOnly\n"
    "_QuorvikTestAnswerInAlOnly:\n"
    "  movl %eax, %edx\n"  // the context is the answer to give
    "  movl $0xDEADBEEF, %ecx\n"
    "  movl (%edx), %eax\n"
    "  ret $16\n");

TEST(HostCallback, OnlyAlCarriesTheAnswer) {
  const struct {
    uint32_t Eax;
    bool GoOn;
  } Answers[] = {{0x00000000, false}, {0xFFFFFF00, false}, {0x00000100, false},
                 {0x00000001, true},  {0x000000FF, true},  {0x12345680, true}};
  for (const auto& Answer : Answers) {
    uint32_t Eax = Answer.Eax;
    const TCallbackPair Callback{reinterpret_cast<void*>(&QuorvikTestAnswerInAlOnly), &Eax};
    TFpuScope Fpu;
    EXPECT_EQ(CallCheckProgress(Fpu, Callback, "n", 1, 2.0L, 3), Answer.GoOn)
        << std::hex << Answer.Eax;
  }
}

// Callbacks that break the convention: one trashes the registers it should
// keep, one pops nothing. The library's own frame must survive both.
extern "C" void QuorvikTestTrashingCallback();
extern "C" void QuorvikTestNonPoppingCallback();
__asm__(
    ".text\n"
    ".globl _QuorvikTestTrashingCallback\n"
    "_QuorvikTestTrashingCallback:\n"
    "  xorl %ebx, %ebx\n"
    "  xorl %esi, %esi\n"
    "  xorl %edi, %edi\n"
    "  movl $1, %eax\n"
    "  ret $16\n"
    ".globl _QuorvikTestNonPoppingCallback\n"
    "_QuorvikTestNonPoppingCallback:\n"
    "  movl $1, %eax\n"
    "  ret\n");

// The thunk behind CallCheckProgress, a cdecl function for the compiler.
extern "C" int32_t QuorvikInvokeCheck(void* Code, void* Context, const char* Name,
                                      int32_t OverallProgress, const uint8_t* SizeSlot,
                                      int32_t FileProgress);

TEST(HostCallback, ThunkKeepsItsCallersRegistersAndStackWhateverTheCallee) {
  const uint8_t Slot[12] = {};
  for (void (*Callee)() : {&QuorvikTestTrashingCallback, &QuorvikTestNonPoppingCallback}) {
    TStackArgs Args;
    Args.Ptr(reinterpret_cast<const void*>(Callee)).Ptr(nullptr).Ptr("n").Int(0).Ptr(Slot).Int(0);
    const TCallState State =
        CallChecked(reinterpret_cast<const void*>(&QuorvikInvokeCheck), Args, CurrentControlWord());
    ExpectCleanCall(State, 0);  // cdecl: the caller pops
    EXPECT_EQ(State.Eax, 1u);
  }
}

}  // namespace
