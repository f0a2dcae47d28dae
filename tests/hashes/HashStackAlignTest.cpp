// The host calls with the stack aligned to 4 bytes only. Every component
// runs here from a stack 4, 8 and 12 bytes off a 16-byte boundary, on every
// block path, and must give the same digests as from an aligned stack.

#include <gtest/gtest.h>

#include "HashTestSupport.h"

// Calls Fn(Arg) with ESP at Offset past a 16-byte boundary at the call,
// and stores that ESP in *Esp.
extern "C" void CallMisaligned(void (*Fn)(void*), void* Arg, uint32_t Offset,
                               uint32_t* Esp) __asm__("QuorvikCallMisaligned");

__asm__(
    ".text\n"
    ".globl QuorvikCallMisaligned\n"
    "QuorvikCallMisaligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  movl 8(%ebp), %eax\n"   // Fn
    "  movl 12(%ebp), %ecx\n"  // Arg
    "  movl 16(%ebp), %edx\n"  // Offset
    "  andl $-16, %esp\n"
    "  subl $32, %esp\n"
    "  addl %edx, %esp\n"      // ESP mod 16 = Offset
    "  movl %ecx, (%esp)\n"    // the argument, without moving ESP
    "  movl 20(%ebp), %edx\n"  // Esp
    "  movl %esp, (%edx)\n"
    "  call *%eax\n"
    "  movl %ebp, %esp\n"
    "  popl %ebp\n"
    "  ret\n");

namespace {

struct TRun {
  const TAlgoCase* Case;
  TBytes Msg;
  TBytes Digest;
};

// Runs on the misaligned stack: the component and its block buffer live in
// this frame.
void DigestOnThisStack(void* Arg) {
  TRun& Run = *static_cast<TRun*>(Arg);
  const auto Hash = Run.Case->Class.Create();
  Run.Digest = DigestInPieces(*Hash, Run.Msg, {});
}

TEST(HashStackAlignment, MisalignedStackGivesTheSameDigests) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    TBytes Msg(3 * Case.BlockSize + 17);
    for (std::size_t i = 0; i < Msg.size(); ++i) Msg[i] = static_cast<uint8_t>(i * 29 + 3);
    const TBytes Want = DigestOf(Case, Msg);
    for (uint32_t Offset : {4u, 8u, 12u}) {
      SCOPED_TRACE("stack offset " + std::to_string(Offset));
      TRun Run{&Case, Msg, {}};
      uint32_t Esp = 0;
      CallMisaligned(DigestOnThisStack, &Run, Offset, &Esp);
      EXPECT_EQ(Esp % 16, Offset) << "the trampoline did not misalign";
      EXPECT_EQ(ToHex(Run.Digest), ToHex(Want));
    }
  });
}

}  // namespace
