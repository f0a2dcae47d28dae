#include "StructuredCatch.h"

#include <gtest/gtest.h>
#include <intrin.h>
#include <setjmp.h>

#include <cstring>

#include "WinApi.h"

namespace {

struct TRegistration {
  TRegistration* Next;
  void* Handler;
};

TCatch* gCatch = nullptr;
jmp_buf gCatchJump;

EXCEPTION_DISPOSITION CatchHandler(EXCEPTION_RECORD* Record, void*, CONTEXT*, void*) {
  if ((Record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) {
    return ExceptionContinueSearch;
  }
  TCatch& C = *gCatch;
  C.Seen.Code = Record->ExceptionCode;
  C.Seen.Flags = Record->ExceptionFlags;
  C.Seen.ParameterCount = Record->NumberParameters;
  for (DWORD I = 0; I < Record->NumberParameters && I < kMaxExceptionParameters; ++I) {
    C.Seen.Parameters[I] = Record->ExceptionInformation[I];
  }
  if (C.ContinueContinuable && (Record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0) {
    ++C.Continued;
    return ExceptionContinueExecution;
  }
  C.Caught = true;
  longjmp(gCatchJump, 1);
}

}  // namespace

void* ChainHead() { return reinterpret_cast<void*>(__readfsdword(0)); }
void SetChainHead(void* Head) { __writefsdword(0, reinterpret_cast<DWORD>(Head)); }

void CatchStructured(void (*Fn)(void*), void* Arg, TCatch& C) {
  // On the stack, as the dispatcher demands of every frame. It is set up
  // before setjmp and never changed after it, so it survives the longjmp.
  TRegistration Frame;
  // A catcher inside the body (a callback calling the DLL again under its
  // own) takes the globals; the outer one gets them back below.
  TCatch* const OuterCatch = gCatch;
  jmp_buf OuterJump;
  std::memcpy(OuterJump, gCatchJump, sizeof(jmp_buf));
  gCatch = &C;
  Frame.Next = static_cast<TRegistration*>(ChainHead());
  Frame.Handler = reinterpret_cast<void*>(&CatchHandler);
  SetChainHead(&Frame);
  if (setjmp(gCatchJump) == 0) {
    Fn(Arg);
  }
  // The run-time's longjmp has unwound down to our frame.
  EXPECT_EQ(ChainHead(), &Frame);
  SetChainHead(Frame.Next);
  gCatch = OuterCatch;
  std::memcpy(gCatchJump, OuterJump, sizeof(jmp_buf));
}
