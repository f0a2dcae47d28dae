#pragma once
// The registers that the x64 convention has a callee keep, RBX, RBP, RDI,
// RSI, R12 to R15 and XMM6 to XMM15, as one table for the assembly of the
// frames that keep them: the library's guard (SehGuard.cpp) and the tests'
// model of the 64-bit host, which keeps its caller's while it checks with
// sentinels that the library keeps its own. Assembler macros over the
// table push and pop the general registers and save and load the vector
// ones at a frame offset, with the unwind notes that let an exception pass
// the frame.
//
// QUORVIK_X64_NONVOLATILE_MACROS defines, once per translation unit that
// uses them:
//   quorvik_push_nonvolatile           push each, in the table's order
//   quorvik_pop_nonvolatile            pop each, in the reverse order
//   quorvik_save_xmm OFFSET            XMM6 to XMM15 at OFFSET(%rsp) on
//   quorvik_load_xmm OFFSET            and back

// The general registers in the order they are pushed.
#define QUORVIK_X64_NONVOLATILE_GPRS "rbp, rbx, rsi, rdi, r12, r13, r14, r15"
// The vector registers' numbers.
#define QUORVIK_X64_NONVOLATILE_XMMS "6, 7, 8, 9, 10, 11, 12, 13, 14, 15"

#define QUORVIK_X64_NONVOLATILE_MACROS                   \
  "  .macro quorvik_push_nonvolatile\n"                  \
  "  .irp reg, " QUORVIK_X64_NONVOLATILE_GPRS            \
  "\n"                                                   \
  "  pushq %\\reg\n"                                     \
  "  .seh_pushreg %\\reg\n"                              \
  "  .endr\n"                                            \
  "  .endm\n"                                            \
  "  .macro quorvik_pop_reversed first, rest:vararg\n"   \
  "  .ifnb \\rest\n"                                     \
  "  quorvik_pop_reversed \\rest\n"                      \
  "  .endif\n"                                           \
  "  popq %\\first\n"                                    \
  "  .endm\n"                                            \
  "  .macro quorvik_pop_nonvolatile\n"                   \
  "  quorvik_pop_reversed " QUORVIK_X64_NONVOLATILE_GPRS \
  "\n"                                                   \
  "  .endm\n"                                            \
  "  .macro quorvik_save_xmm offset\n"                   \
  "  .irp n, " QUORVIK_X64_NONVOLATILE_XMMS              \
  "\n"                                                   \
  "  movaps %xmm\\n, \\offset+16*\\n-96(%rsp)\n"         \
  "  .seh_savexmm %xmm\\n, \\offset+16*\\n-96\n"         \
  "  .endr\n"                                            \
  "  .endm\n"                                            \
  "  .macro quorvik_load_xmm offset\n"                   \
  "  .irp n, " QUORVIK_X64_NONVOLATILE_XMMS              \
  "\n"                                                   \
  "  movaps \\offset+16*\\n-96(%rsp), %xmm\\n\n"         \
  "  .endr\n"                                            \
  "  .endm\n"
