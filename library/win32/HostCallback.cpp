#include "HostCallback.h"

#include <cstring>

#include "Progress.h"
#include "SehGuard.h"

#if defined(__i386__)
// The compiler could make these calls itself (regparm(3) with stdcall, as
// tools/verify-host declares its callback), but they are made by hand for
// two reasons. The extended float's slot must carry two zero bytes of
// padding, which the compiler leaves undefined when it stores a long double
// argument. And the callee is foreign code that the library does not trust
// with its stack and registers: the thunks keep their own frame and take
// ESP back from it after the call, so the library's stack stays right
// whatever the callee pops, and they save EBX, ESI and EDI themselves.
//
// Both thunks are cdecl functions for the compiler:
//   int32_t QuorvikInvokeCheck(Code, Context, Name, OverallProgress,
//                              const uint8_t* SizeSlot, FileProgress)
//   int32_t QuorvikInvokeList(Code, Context, Name, FileProgress,
//                             const uint8_t* SizeSlot, TotalFiles, FilesDone, Status)
// and return the callee's AL zero-extended, since only AL carries the answer.
extern "C" int32_t QuorvikInvokeCheck(void* Code, void* Context, const void* Name,
                                      int32_t OverallProgress, const uint8_t* SizeSlot,
                                      int32_t FileProgress);
extern "C" int32_t QuorvikInvokeList(void* Code, void* Context, const void* Name,
                                     int32_t FileProgress, const uint8_t* SizeSlot,
                                     int32_t TotalFiles, int32_t FilesDone, int32_t Status);

__asm__(
    ".text\n"
    ".globl _QuorvikInvokeCheck\n"
    ".p2align 4\n"
    "_QuorvikInvokeCheck:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 24(%ebp), %esi\n"  // SizeSlot: pushed first, so it lies farthest
    "  pushl 8(%esi)\n"
    "  pushl 4(%esi)\n"
    "  pushl (%esi)\n"
    "  pushl 28(%ebp)\n"  // FileProgress: pushed last, nearest the return address
    "  movl 12(%ebp), %eax\n"
    "  movl 16(%ebp), %edx\n"
    "  movl 20(%ebp), %ecx\n"
    "  call *8(%ebp)\n"
    "  movzbl %al, %eax\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    ".globl _QuorvikInvokeList\n"
    ".p2align 4\n"
    "_QuorvikInvokeList:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 24(%ebp), %esi\n"  // SizeSlot, pushed first
    "  pushl 8(%esi)\n"
    "  pushl 4(%esi)\n"
    "  pushl (%esi)\n"
    "  pushl 28(%ebp)\n"  // TotalFiles
    "  pushl 32(%ebp)\n"  // FilesDone
    "  pushl 36(%ebp)\n"  // Status, pushed last
    "  movl 12(%ebp), %eax\n"
    "  movl 16(%ebp), %edx\n"
    "  movl 20(%ebp), %ecx\n"
    "  call *8(%ebp)\n"
    "  movzbl %al, %eax\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

namespace {

// The ten bytes of the extended value and two zero bytes of padding; the
// in-memory long double's own padding is not defined.
struct TExtendedSlot {
  uint8_t Bytes[12] = {};
  explicit TExtendedSlot(long double Value) {
    static_assert(sizeof(long double) >= 10);
    std::memcpy(Bytes, &Value, 10);
  }
};

// The size as the callback receives it.
using THostSize = TExtendedSlot;

int32_t InvokeCheck(const TCallbackPair& Callback, const void* Name, int32_t OverallProgress,
                    const THostSize& Size, int32_t FileProgress) {
  return QuorvikInvokeCheck(Callback.Code, Callback.Context, Name, OverallProgress, Size.Bytes,
                            FileProgress);
}

int32_t InvokeList(const TCallbackPair& Callback, const void* Name, int32_t FileProgress,
                   const THostSize& Size, int32_t TotalFiles, int32_t FilesDone, int32_t Status) {
  return QuorvikInvokeList(Callback.Code, Callback.Context, Name, FileProgress, Size.Bytes,
                           TotalFiles, FilesDone, Status);
}

}  // namespace

#elif defined(__x86_64__)
// The 64-bit host runs a script function through its engine's handler,
// which takes the context first and then the declared arguments in list
// order, all in the x64 convention: RCX, RDX, R8 and R9, or XMM1 to XMM3 for
// a floating-point argument in those positions, the rest on the stack above
// the 32 bytes of shadow space; the caller cleans up; the callee keeps RBX,
// RBP, RDI, RSI, R12 to R15 and XMM6 to XMM15. The compiler's ms_abi
// function types are exactly that, so no thunk is needed. The host's
// Extended is a Double there. The answer is a Boolean in AL, and the engine
// leaves the rest of RAX as it happens to be: the answer is taken as one
// byte.
namespace {

using TCheckProgressCode = uint8_t(__attribute__((ms_abi)) *)(void* Context, const void* Name,
                                                              int32_t OverallProgress,
                                                              double FileSize,
                                                              int32_t FileProgress);
using TListProgressCode = uint8_t(__attribute__((ms_abi)) *)(void* Context, const void* Name,
                                                             int32_t FileProgress, double FileSize,
                                                             int32_t TotalFiles, int32_t FilesDone,
                                                             int32_t Status);

// The size as the callback receives it, narrowed under the library's
// control word: the value goes to memory here, before the host's word is
// back, so that the narrowing cannot move past it.
struct THostSize {
  double Value;
  explicit THostSize(long double FileSize) : Value(static_cast<double>(FileSize)) {
    asm volatile("" : "+m"(Value));
  }
};

int32_t InvokeCheck(const TCallbackPair& Callback, const void* Name, int32_t OverallProgress,
                    const THostSize& Size, int32_t FileProgress) {
  const auto Code = reinterpret_cast<TCheckProgressCode>(Callback.Code);
  return Code(Callback.Context, Name, OverallProgress, Size.Value, FileProgress);
}

int32_t InvokeList(const TCallbackPair& Callback, const void* Name, int32_t FileProgress,
                   const THostSize& Size, int32_t TotalFiles, int32_t FilesDone, int32_t Status) {
  const auto Code = reinterpret_cast<TListProgressCode>(Callback.Code);
  return Code(Callback.Context, Name, FileProgress, Size.Value, TotalFiles, FilesDone, Status);
}

}  // namespace
#endif

namespace {

// Runs Call, which enters the host's code, under the host's control word and
// inside the library's structured-exception frame. A structured exception
// raised by the host's code comes back from here as EHostException, once the
// host's own frames are unwound; the host's word then stays in force.
template <class TCall>
void CallHostCode(TFpuScope& Fpu, TCall& Call) {
  Fpu.Restore();
  CallGuarded(Call);
  Fpu.Enter();
}

}  // namespace

bool CallCheckProgress(TFpuScope& Fpu, const TCallbackPair& Callback, const void* Name,
                       int32_t OverallProgress, long double FileSize, int32_t FileProgress) {
  if (Callback.Code == nullptr) return true;
  const THostSize Size(FileSize);
  int32_t Answer = 0;
  auto Call = [&] { Answer = InvokeCheck(Callback, Name, OverallProgress, Size, FileProgress); };
  CallHostCode(Fpu, Call);
  return Answer != 0;
}

bool CallListProgress(TFpuScope& Fpu, const TCallbackPair& Callback, const void* Name,
                      int32_t FileProgress, long double FileSize, int32_t TotalFiles,
                      int32_t FilesDone, int32_t Status) {
  if (Callback.Code == nullptr) return true;
  const THostSize Size(FileSize);
  int32_t Answer = 0;
  auto Call = [&] {
    Answer = InvokeList(Callback, Name, FileProgress, Size, TotalFiles, FilesDone, Status);
  };
  CallHostCode(Fpu, Call);
  return Answer != 0;
}
