#include "HostCallback.h"

#include <cstring>

#include "SehGuard.h"

// The host's register convention has no counterpart among the compiler's
// conventions (an extended float on the stack after register arguments, the
// callee popping), so the call is made by hand. The thunks keep their own
// frame and take ESP back from it after the call: whatever the callee pops,
// the library's stack stays right. They also save EBX, ESI and EDI
// themselves rather than trust foreign code with the compiler's registers.
//
// Both thunks are cdecl functions for the compiler:
//   int32_t QuorvikInvokeCheck(Code, Context, Name, OverallProgress,
//                              const uint8_t* SizeSlot, FileProgress)
//   int32_t QuorvikInvokeList(Code, Context, Name, FileProgress,
//                             const uint8_t* SizeSlot, TotalFiles, FilesDone, Status)
// and return the callee's AL zero-extended, since only AL carries the answer.
extern "C" int32_t QuorvikInvokeCheck(void* Code, void* Context, const char* Name,
                                      int32_t OverallProgress, const uint8_t* SizeSlot,
                                      int32_t FileProgress);
extern "C" int32_t QuorvikInvokeList(void* Code, void* Context, const char* Name,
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

}  // namespace

bool CallCheckProgress(const TCallbackPair& Callback, const char* Name, int32_t OverallProgress,
                       long double FileSize, int32_t FileProgress) {
  const TExtendedSlot Slot(FileSize);
  // A structured exception raised by the host's code comes back from here
  // as EHostException, once the host's own frames are unwound.
  int32_t Answer = 0;
  auto Call = [&] {
    Answer = QuorvikInvokeCheck(Callback.Code, Callback.Context, Name, OverallProgress, Slot.Bytes,
                                FileProgress);
  };
  CallGuarded(Call);
  return Answer != 0;
}

bool CallListProgress(const TCallbackPair& Callback, const char* Name, int32_t FileProgress,
                      long double FileSize, int32_t TotalFiles, int32_t FilesDone, int32_t Status) {
  const TExtendedSlot Slot(FileSize);
  int32_t Answer = 0;
  auto Call = [&] {
    Answer = QuorvikInvokeList(Callback.Code, Callback.Context, Name, FileProgress, Slot.Bytes,
                               TotalFiles, FilesDone, Status);
  };
  CallGuarded(Call);
  return Answer != 0;
}
