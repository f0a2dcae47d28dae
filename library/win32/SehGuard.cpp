// The library's own structured-exception frame around calls into the host,
// and the raise of captured failures at the export boundary.
#include "SehGuard.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <new>

#include "FailureCodes.h"

#if defined(__i386__)
// The frame that QuorvikGuardedCall builds on its own stack. Its first two
// fields are the platform's EXCEPTION_REGISTRATION_RECORD; the rest is what
// the handler needs to resume. The assembly below depends on this layout
// and on the frame lying 32 bytes below the guard's EBP.
struct TGuardFrameX86 {
  void* Next;
  void* Handler;
  TCapturedException* Out;
  uint32_t ControlWord;  // x87 control word at entry (low 16 bits)
  uint32_t Mxcsr;        // SSE control and status at entry
};
static_assert(sizeof(TGuardFrameX86) == 20);
using TGuardFrame = TGuardFrameX86;

extern "C" {
int QuorvikGuardedCall(TGuardedFn Fn, void* Arg, TCapturedException* Out);
void QuorvikGuardCapture(const EXCEPTION_RECORD* Record, TGuardFrame* Frame);
}

// QuorvikGuardedCall(Fn, Arg, Out), cdecl: registers the frame on fs:[0],
// calls Fn(Arg) and answers 1 after a normal return.
//
// QuorvikGuardHandler is the frame's handler. It ignores the unwind pass
// (answers "continue search"): a record whose flags carry
// QuorvikUnwindingFlags. On the search pass it copies the record,
// lets RtlUnwind run the unwind pass over every frame registered after ours
// (the host's termination handlers run; fs:[0] ends at our frame), and then
// does not return to the dispatcher: it drops the dispatcher's stack by
// setting ESP to the frame and EBP to the guard's own, and resumes in the
// guard, which unlinks the frame and answers 0. RtlUnwind is not trusted to
// keep EBX, ESI and EDI; the guard's epilogue restores them from its own
// stack. The host may have died with values on the x87 stack or with the
// direction flag set: both are reset, the control words put back.
// The flags of a record that the dispatcher hands to a handler while it
// unwinds rather than searches, for the handler's test below.
#define QUORVIK_TEXT_OF(Tokens) #Tokens
#define QUORVIK_EXPANDED_TEXT_OF(Tokens) QUORVIK_TEXT_OF(Tokens)
asm(".set QuorvikUnwindingFlags, " QUORVIK_EXPANDED_TEXT_OF(EXCEPTION_UNWINDING |
                                                            EXCEPTION_EXIT_UNWIND) "\n");

asm(R"(
  .text
  .p2align 4
  .globl _QuorvikGuardedCall
  .def _QuorvikGuardedCall; .scl 2; .type 32; .endef
_QuorvikGuardedCall:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  subl $8, %esp
  fnstcw (%esp)
  stmxcsr 4(%esp)
  pushl 16(%ebp)
  pushl $QuorvikGuardHandler
  pushl %fs:0
  movl %esp, %fs:0
  pushl 12(%ebp)
  call *8(%ebp)
  addl $4, %esp
  movl (%esp), %eax
  movl %eax, %fs:0
  movl $1, %eax
  jmp QuorvikGuardReturn
QuorvikGuardResume:
  movl (%esp), %eax
  movl %eax, %fs:0
  fninit
  fldcw 12(%esp)
  ldmxcsr 16(%esp)
  cld
  xorl %eax, %eax
QuorvikGuardReturn:
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret

  .p2align 4
  .def QuorvikGuardHandler; .scl 3; .type 32; .endef
QuorvikGuardHandler:
  movl 4(%esp), %eax
  testl $QuorvikUnwindingFlags, 4(%eax)
  jz 1f
  movl $1, %eax
  ret
1:
  pushl 8(%esp)
  pushl 8(%esp)
  call _QuorvikGuardCapture
  addl $8, %esp
  pushl $0
  pushl 8(%esp)
  pushl $QuorvikGuardResume
  pushl 20(%esp)
  call _RtlUnwind@16
  movl 8(%esp), %ecx
  movl %ecx, %esp
  leal 32(%ecx), %ebp
  jmp QuorvikGuardResume
)");

#elif defined(__x86_64__)
#include "X64NonVolatile.h"

// On x86-64, Windows finds handlers in the unwind tables. GCC's frames are
// in them, but its handler lets a structured exception that is not a C++
// one pass without running a destructor or a catch, so the library needs
// its own frame here too. QuorvikGuardedCall's unwind information names
// QuorvikGuardHandler as its handler, and this is the fixed part of its
// frame, at its establisher frame (RSP once its prologue has run): the
// shadow space for Fn, what the handler and the resume need, and the saved
// XMM6 to XMM15. The assembly below depends on this layout.
struct TGuardFrameX64 {
  uint8_t Shadow[32];
  TCapturedException* Out;
  uint32_t Mxcsr;        // at entry
  uint16_t ControlWord;  // x87, at entry
  uint16_t Unused;
  uint8_t SavedXmm[10][16];
  uint64_t Padding;  // RSP 16-aligned at the call
};
static_assert(offsetof(TGuardFrameX64, Out) == 32);
static_assert(offsetof(TGuardFrameX64, Mxcsr) == 40);
static_assert(offsetof(TGuardFrameX64, ControlWord) == 44);
static_assert(offsetof(TGuardFrameX64, SavedXmm) == 48);
static_assert(sizeof(TGuardFrameX64) == 216);
using TGuardFrame = TGuardFrameX64;

extern "C" {
int QuorvikGuardedCall(TGuardedFn Fn, void* Arg, TCapturedException* Out);
void QuorvikGuardResume();
EXCEPTION_DISPOSITION QuorvikGuardHandler(EXCEPTION_RECORD* Record, void* EstablisherFrame,
                                          CONTEXT* Context, DISPATCHER_CONTEXT* Dispatcher);
void QuorvikGuardCapture(const EXCEPTION_RECORD* Record, TGuardFrame* Frame);
}

// QuorvikGuardedCall(Fn, Arg, Out) saves every callee-saved register (the
// table of X64NonVolatile.h), the x87 control word and MXCSR, calls
// Fn(Arg) and answers 1 after a normal return. After an exception the
// handler has unwound every frame inside Fn (the host's termination
// handlers have run) and resumed at QuorvikGuardResume with RSP at the
// frame; the guard puts back MXCSR, an empty x87 unit under its control
// word and a clear direction flag, and answers 0. Both ways out restore
// the callee-saved registers from its own frame, whatever the unwinding
// made of them.
asm(QUORVIK_X64_NONVOLATILE_MACROS R"(
  .text
  .p2align 4
  .globl QuorvikGuardedCall
  .def QuorvikGuardedCall; .scl 2; .type 32; .endef
  .seh_proc QuorvikGuardedCall
  .seh_handler QuorvikGuardHandler, @except
QuorvikGuardedCall:
  quorvik_push_nonvolatile
  subq $216, %rsp
  .seh_stackalloc 216
  quorvik_save_xmm 48
  .seh_endprologue
  movq %r8, 32(%rsp)
  stmxcsr 40(%rsp)
  fnstcw 44(%rsp)
  movq %rcx, %rax
  movq %rdx, %rcx
  callq *%rax
  movl $1, %eax
  jmp 1f
  .globl QuorvikGuardResume
QuorvikGuardResume:
  ldmxcsr 40(%rsp)
  fninit
  fldcw 44(%rsp)
  cld
  xorl %eax, %eax
1:
  quorvik_load_xmm 48
  addq $216, %rsp
  quorvik_pop_nonvolatile
  ret
  .seh_endproc
)");

// The frame's handler. It ignores the unwind pass; on the search pass it
// copies the record and unwinds to the guard, never returning.
EXCEPTION_DISPOSITION QuorvikGuardHandler(EXCEPTION_RECORD* Record, void* EstablisherFrame,
                                          CONTEXT* Context, DISPATCHER_CONTEXT* Dispatcher) {
  if (Record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    return ExceptionContinueSearch;
  }
  QuorvikGuardCapture(Record, static_cast<TGuardFrame*>(EstablisherFrame));
  RtlUnwindEx(EstablisherFrame, reinterpret_cast<void*>(&QuorvikGuardResume), Record, nullptr,
              Context, Dispatcher->HistoryTable);
  return ExceptionContinueSearch;  // not reached: the unwind resumes in the guard
}

#else
#error "the structured-exception guard is written for x86 and x86-64"
#endif

// Called by the handler on the search pass, before anything is unwound.
void QuorvikGuardCapture(const EXCEPTION_RECORD* Record, TGuardFrame* Frame) {
  TCapturedException& Out = *Frame->Out;
  Out.Code = Record->ExceptionCode;
  Out.Flags = Record->ExceptionFlags;
  Out.ParameterCount = std::min<uint32_t>(Record->NumberParameters, kMaxExceptionParameters);
  for (uint32_t I = 0; I < kMaxExceptionParameters; ++I) {
    Out.Parameters[I] = I < Out.ParameterCount ? Record->ExceptionInformation[I] : 0;
  }
}

bool GuardedCall(TGuardedFn Fn, void* Arg, TCapturedException& Out) noexcept {
  return QuorvikGuardedCall(Fn, Arg, &Out) != 0;
}

namespace {

TCapturedException LibraryFailure(uint32_t Code) {
  TCapturedException Record;
  Record.Code = Code;
  Record.Flags = EXCEPTION_NONCONTINUABLE;
  return Record;
}

}  // namespace

TCapturedException CaptureCurrentFailure() noexcept {
  try {
    throw;
  } catch (const EHostException& Host) {
    return Host.Record();
  } catch (const ELibraryFailure& Failure) {
    TCapturedException Record = LibraryFailure(Failure.Code());
    Record.ParameterCount = 1;
    Record.Parameters[0] = Failure.SystemError();
    return Record;
  } catch (const std::bad_alloc&) {
    return LibraryFailure(kFailureOutOfMemory);
  } catch (...) {
    return LibraryFailure(kFailureInternal);
  }
}

void RaiseCaptured(const TCapturedException& Record) noexcept {
  ULONG_PTR Parameters[kMaxExceptionParameters];
  const DWORD Count = std::min<uint32_t>(Record.ParameterCount, kMaxExceptionParameters);
  for (DWORD I = 0; I < Count; ++I) {
    Parameters[I] = Record.Parameters[I];
  }
  RaiseException(Record.Code, Record.Flags & EXCEPTION_NONCONTINUABLE, Count,
                 Count != 0 ? Parameters : nullptr);
}
