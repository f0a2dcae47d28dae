// The structured-exception guard on its own: exceptions raised in "host"
// code below a guarded call come out of a library-style export unchanged,
// after the library's destructors ran, and nothing piles up when it happens
// many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FailureCodes.h"
#include "ResourceProbe.h"
#include "SehGuard.h"
#include "StructuredCatch.h"
#include "WinApi.h"

namespace {

struct TRegistration {
  TRegistration* Next;
  void* Handler;
};

TRegistration* Head() { return static_cast<TRegistration*>(ChainHead()); }

// --- "Host" code: what a setup script's callback may do.

constexpr DWORD HostCode = 0x0EEDFADE;
// The host's own exception carries its raise address, its exception object
// and registers as parameters; any distinct values do here.
const std::vector<uintptr_t> HostParameters = {0x00401234, 0x02A0F00D, 1, 2, 3, 4, 0x0019FF00};

void RaiseHostStyle() {
  ULONG_PTR P[7];
  std::copy(HostParameters.begin(), HostParameters.end(), P);
  RaiseException(HostCode, EXCEPTION_NONCONTINUABLE, 7, P);
}
void RaiseContinuableBare() { RaiseException(0xE1234567, 0, 0, nullptr); }
void RaiseFifteen() {
  ULONG_PTR P[15];
  for (int I = 0; I < 15; ++I) P[I] = 0x1000 + I;
  RaiseException(0xE7654321, 0, 15, P);
}
// The addresses pass through volatile variables so that the compiler cannot
// see (and refuse) the faulting access.
volatile uintptr_t WriteFaultAddress = 0x10;
volatile uintptr_t ReadFaultAddress = 0x20;
void WriteFault() { *reinterpret_cast<volatile int*>(WriteFaultAddress) = 1; }
void ReadFault() { (void)*reinterpret_cast<volatile int*>(ReadFaultAddress); }
void DivideFault() {
  volatile int Zero = 0;
  volatile int Result = 7 / Zero;
  (void)Result;
}

struct TRaiserCase {
  const char* Label;
  void (*Raise)();
  DWORD Code;
  DWORD Flags;
  std::vector<uintptr_t> Parameters;
};

const TRaiserCase RaiserCases[] = {
    {"host-style", RaiseHostStyle, HostCode, EXCEPTION_NONCONTINUABLE, HostParameters},
    {"continuable, no parameters", RaiseContinuableBare, 0xE1234567, 0, {}},
    {"fifteen parameters",
     RaiseFifteen,
     0xE7654321,
     0,
     {0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A,
      0x100B, 0x100C, 0x100D, 0x100E}},
    {"write access violation", WriteFault, EXCEPTION_ACCESS_VIOLATION, 0, {1, 0x10}},
    {"read access violation", ReadFault, EXCEPTION_ACCESS_VIOLATION, 0, {0, 0x20}},
    {"integer division by zero", DivideFault, EXCEPTION_INT_DIVIDE_BY_ZERO, 0, {}},
};

// --- Library-style code: an export that holds resources across a guarded
// call into the host.

struct TRun {
  void (*Callee)() = nullptr;
  int Destroyed = 0;
  bool AfterCall = false;
  int32_t Result = 0;
};

struct TProbe {
  int& Count;
  ~TProbe() { ++Count; }
};

int32_t FakeExport(TRun& Run) {
  return RunAtBoundary(
      [&Run]() -> int32_t {
        TProbe Outer{Run.Destroyed};
        std::string Held(1000, 'x');  // owns heap memory, like a text or a buffer
        TProbe Inner{Run.Destroyed};
        auto Body = [&Run] { Run.Callee(); };
        CallGuarded(Body);
        Run.AfterCall = true;
        return static_cast<int32_t>(Held.size());
      },
      int32_t{-1});
}

void RunFakeExport(void* Arg) {
  TRun& Run = *static_cast<TRun*>(Arg);
  Run.Result = FakeExport(Run);
}

void ExpectRecord(const TCapturedException& Seen, DWORD Code, DWORD Flags,
                  const std::vector<uintptr_t>& Parameters) {
  EXPECT_EQ(Seen.Code, Code);
  EXPECT_EQ(Seen.Flags & EXCEPTION_NONCONTINUABLE, Flags);
  ASSERT_EQ(Seen.ParameterCount, Parameters.size());
  for (size_t I = 0; I < Parameters.size(); ++I) {
    EXPECT_EQ(Seen.Parameters[I], Parameters[I]) << "parameter " << I;
  }
}

// One raise through the fake export, checked from the host's side.
void CheckOneRaise(const TRaiserCase& Case) {
  TRun Run;
  Run.Callee = Case.Raise;
  TCatch C;
  TRegistration* Before = Head();
  CatchStructured(RunFakeExport, &Run, C);
  EXPECT_EQ(Head(), Before);
  ASSERT_TRUE(C.Caught);
  ExpectRecord(C.Seen, Case.Code, Case.Flags, Case.Parameters);
  EXPECT_EQ(Run.Destroyed, 2) << "destructors of the export's frame";
  EXPECT_FALSE(Run.AfterCall);
}

TEST(SehGuard, ExceptionReachesTheHostUnchangedAfterTheLibrarysDestructors) {
  for (const TRaiserCase& Case : RaiserCases) {
    SCOPED_TRACE(Case.Label);
    CheckOneRaise(Case);
  }
  // No C++ exception was left half-handled by any of the raises.
  EXPECT_EQ(std::current_exception(), nullptr);
  EXPECT_EQ(std::uncaught_exceptions(), 0);
}

TEST(SehGuard, NormalReturnLeavesNothingBehind) {
  TRun Run;
  Run.Callee = [] {};
  TRegistration* Before = Head();
  EXPECT_EQ(FakeExport(Run), 1000);
  EXPECT_EQ(Head(), Before);
  EXPECT_TRUE(Run.AfterCall);
  EXPECT_EQ(Run.Destroyed, 2);
}

// --- Frames inside the callee are unwound before the library resumes: the
// host's own termination handlers (a script's finally blocks) run.

std::vector<std::string>* gFrameLog = nullptr;

template <char Tag>
EXCEPTION_DISPOSITION LoggingHandler(EXCEPTION_RECORD* Record, void*, CONTEXT*, void*) {
  const bool Unwinding = (Record->ExceptionFlags & EXCEPTION_UNWINDING) != 0;
  gFrameLog->push_back(std::string(Unwinding ? "unwind " : "search ") + Tag);
  return ExceptionContinueSearch;
}

void CalleeWithFrames() {
  TRegistration Outer{Head(), reinterpret_cast<void*>(&LoggingHandler<'a'>)};
  SetChainHead(&Outer);
  TRegistration Inner{Head(), reinterpret_cast<void*>(&LoggingHandler<'b'>)};
  SetChainHead(&Inner);
  RaiseHostStyle();
}

TEST(SehGuard, UnwindsTheFramesInsideTheCallee) {
  std::vector<std::string> Log;
  gFrameLog = &Log;
  TRun Run;
  Run.Callee = CalleeWithFrames;
  TCatch C;
  CatchStructured(RunFakeExport, &Run, C);
  gFrameLog = nullptr;
  ASSERT_TRUE(C.Caught);
  EXPECT_EQ(C.Seen.Code, HostCode);
  // Both callee frames were searched and then unwound, innermost first;
  // neither saw the library's own raise, since both were gone by then.
  EXPECT_EQ(Log, (std::vector<std::string>{"search b", "search a", "unwind b", "unwind a"}));
  EXPECT_EQ(Run.Destroyed, 2);
}

// --- The host may die in the middle of x87 work, with its own control
// words and the direction flag set; the library goes on with its own.

struct TUnitState {
  uint16_t ControlWord;
  uint16_t StatusWord;
  uint16_t TagWord;
  uint32_t Mxcsr;
  bool Direction;
};

TUnitState ReadUnitState() {
  uint32_t Env[7];  // the 28-byte protected-mode environment
  uint32_t Flags;
  TUnitState S;
  asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(Env));
  asm volatile("stmxcsr %0" : "=m"(S.Mxcsr));
  asm volatile("pushfl\n\tpopl %0" : "=r"(Flags));
  S.ControlWord = static_cast<uint16_t>(Env[0]);
  S.StatusWord = static_cast<uint16_t>(Env[1]);
  S.TagWord = static_cast<uint16_t>(Env[2]);
  S.Direction = (Flags & 0x400) != 0;
  return S;
}

void MessyFault(void*) {
  const uint16_t HostWord = 0x0C7F;  // truncating, single precision
  uint32_t HostMxcsr = 0x7F80;       // flush to zero, round toward zero
  asm volatile("fldcw %0\n\tldmxcsr %1\n\tfld1\n\tfldpi\n\tfldz\n\tstd" ::"m"(HostWord),
               "m"(HostMxcsr));
  WriteFault();
}

TEST(GuardedCall, ResumesWithTheCallersUnitStateAndAnEmptyStack) {
  const uint16_t CallerWord = 0x027F;  // double precision, all masked
  uint16_t Original;
  asm volatile("fnstcw %0" : "=m"(Original));
  asm volatile("fldcw %0" ::"m"(CallerWord));
  const TUnitState Before = ReadUnitState();
  TCapturedException Out;
  const bool Returned = GuardedCall(MessyFault, nullptr, Out);
  const TUnitState After = ReadUnitState();
  asm volatile("fldcw %0" ::"m"(Original));
  EXPECT_FALSE(Returned);
  EXPECT_EQ(Out.Code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(After.ControlWord, Before.ControlWord);
  EXPECT_EQ(After.Mxcsr & 0xFFC0, Before.Mxcsr & 0xFFC0);  // modes, not sticky flags
  EXPECT_EQ(After.TagWord, 0xFFFF) << "x87 stack empty";
  EXPECT_EQ((After.StatusWord >> 11) & 7, 0) << "x87 stack top";
  EXPECT_FALSE(After.Direction);
}

// --- Guards nest: an inner guard in the callee takes its own exception,
// and the outer one the next.

void NestedCallee(void* Arg) {
  auto& InnerOut = *static_cast<TCapturedException*>(Arg);
  TCapturedException Out;
  if (!GuardedCall([](void*) { WriteFault(); }, nullptr, Out)) {
    InnerOut = Out;
  }
  RaiseHostStyle();
}

TEST(GuardedCall, NestedGuardsEachTakeTheirOwnException) {
  TCapturedException Inner;
  TCapturedException Outer;
  TRegistration* Before = Head();
  EXPECT_FALSE(GuardedCall(NestedCallee, &Inner, Outer));
  EXPECT_EQ(Head(), Before);
  EXPECT_EQ(Inner.Code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_EQ(Outer.Code, HostCode);
  EXPECT_TRUE(GuardedCall([](void*) {}, nullptr, Outer));
}

// --- Failures without a result code: the boundary's code per kind.

struct TFailureCase {
  const char* Label;
  void (*Throw)();
  DWORD Code;
  std::vector<uintptr_t> Parameters;
};

const TFailureCase FailureCases[] = {
    {"list unreadable",
     [] { throw ELibraryFailure(kFailureListUnreadable, ERROR_SHARING_VIOLATION); },
     kFailureListUnreadable,
     {ERROR_SHARING_VIOLATION}},
    {"log not created",
     [] { throw ELibraryFailure(kFailureLogCreate, ERROR_ACCESS_DENIED); },
     kFailureLogCreate,
     {ERROR_ACCESS_DENIED}},
    {"log not written",
     [] { throw ELibraryFailure(kFailureLogWrite, ERROR_DISK_FULL); },
     kFailureLogWrite,
     {ERROR_DISK_FULL}},
    {"out of memory", [] { throw std::bad_alloc(); }, kFailureOutOfMemory, {}},
    {"array too long", [] { throw std::bad_array_new_length(); }, kFailureOutOfMemory, {}},
    {"standard exception", [] { throw std::length_error("too long"); }, kFailureInternal, {}},
    {"anything else", [] { throw 42; }, kFailureInternal, {}},
};

struct TFailureRun {
  void (*Throw)();
  int Destroyed = 0;
};

void RunFailingExport(void* Arg) {
  auto& Run = *static_cast<TFailureRun*>(Arg);
  RunAtBoundary([&Run] {
    TProbe Probe{Run.Destroyed};
    Run.Throw();
  });
}

TEST(RunAtBoundary, EachFailureKindReachesTheHostWithItsCode) {
  for (const TFailureCase& Case : FailureCases) {
    SCOPED_TRACE(Case.Label);
    TFailureRun Run{Case.Throw};
    TCatch C;
    CatchStructured(RunFailingExport, &Run, C);
    ASSERT_TRUE(C.Caught);
    ExpectRecord(C.Seen, Case.Code, EXCEPTION_NONCONTINUABLE, Case.Parameters);
    EXPECT_EQ(Run.Destroyed, 1);
  }
  EXPECT_EQ(std::current_exception(), nullptr);
}

// A handler that continues after a continuable exception gets the export's
// stand-in result; the library's frames were cleaned up all the same.
TEST(RunAtBoundary, AnswersTheStandInWhenTheHostContinues) {
  TRun Run;
  Run.Callee = RaiseContinuableBare;
  TCatch C;
  C.ContinueContinuable = true;
  CatchStructured(RunFakeExport, &Run, C);
  EXPECT_FALSE(C.Caught);
  EXPECT_EQ(C.Continued, 1);
  EXPECT_EQ(Run.Result, -1);
  EXPECT_EQ(Run.Destroyed, 2);
  EXPECT_FALSE(Run.AfterCall);
}

// --- Many times in a row: the guard, the C++ exception and the re-raise
// leave no memory, handle or chain entry behind.

TEST(SehGuard, HundredThousandRaisesInARowLeaveNothingBehind) {
  const TRaiserCase& Host = RaiserCases[0];
  const TRaiserCase& Fault = RaiserCases[3];
  auto RunMany = [&](int Count) {
    for (int I = 0; I < Count; ++I) {
      const TRaiserCase& Case = (I & 1) ? Fault : Host;
      TRun Run;
      Run.Callee = Case.Raise;
      TCatch C;
      CatchStructured(RunFakeExport, &Run, C);
      if (!C.Caught || C.Seen.Code != Case.Code ||
          C.Seen.ParameterCount != Case.Parameters.size() ||
          C.Seen.Parameters[1] != Case.Parameters[1] || Run.Destroyed != 2 || Run.AfterCall) {
        ADD_FAILURE() << "raise " << I << " (" << Case.Label << ") came out wrong";
        return;
      }
    }
  };
  TRegistration* Chain = Head();
  RunMany(1000);  // settles the heap and the run-time's first-use allocations
  const TResourceSnapshot Before = TakeResourceSnapshot();
  const DWORD HandlesBefore = HandleCount();
  RunMany(100000);
  const TResourceSnapshot After = TakeResourceSnapshot();
  EXPECT_EQ(Head(), Chain);
  EXPECT_EQ(std::current_exception(), nullptr);
  // A C++ exception object left behind per raise would be several MB here.
  ASSERT_NE(Before.PrivateBytes, 0u);
  EXPECT_LT(After.PrivateBytes, Before.PrivateBytes + 512 * 1024)
      << Before.PrivateBytes << " -> " << After.PrivateBytes;
  ASSERT_NE(HandlesBefore, 0u) << "no handle count to compare";
  EXPECT_EQ(HandleCount(), HandlesBefore);
  EXPECT_EQ(After.NextHandle, Before.NextHandle);
}

}  // namespace
