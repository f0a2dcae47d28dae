#pragma once
// The accelerated block functions, each in a sibling source compiled for
// the instruction set it needs. They are called only through the dispatch,
// after it has checked the CPU can run them; each gives the same result as
// the portable rounds for every state and block.
//
// The sibling sources include nothing but this header and the intrinsics:
// an inline function of a library header instantiated there would be built
// for the wider instruction set and could be the copy the linker keeps.
//
// Every one of them is safe to enter with the stack aligned to 4 bytes only,
// keeps the message words in registers or in stack arrays of its own that
// it zeroes before returning, and clears the vector registers it used.

#include <cstdint>

// Zeroes the upper halves of the vector registers where the CPU has AVX
// (defined with the feature detection). Legacy-SSE code entered while other
// code of the process had left them dirty ran each SHA instruction a cycle
// slower on an AMD Zen 5 core (SHA1RNDS4 7 cycles instead of 6, SHA1NEXTE 3
// instead of 2, a SHA-1 block 167 cycles instead of 125); run before the
// first such instruction, it kept them at full speed.
void ClearUpperVectorState();

void Sha1BlockShani(uint32_t State[5], const uint8_t Block[64]);
void Sha256BlockShani(uint32_t State[8], const uint8_t Block[64]);
// Their forms for runs of blocks (see TSha1Blocks in BlockFunctions.h): the
// state stays in its shuffled registers from one block to the next.
void Sha1BlocksShani(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count);
void Sha256BlocksShani(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count);
// SHA-1 with the message schedule on the vector unit and the steps in the
// general registers (HashSHA1Vector.inc), one block at a time; in 64-bit
// code also two blocks at a time in 256-bit registers.
void Sha1BlockSsse3(uint32_t State[5], const uint8_t Block[64]);
void Sha1BlocksSsse3(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count);
void Sha1BlockAvxBmi2(uint32_t State[5], const uint8_t Block[64]);
void Sha1BlocksAvxBmi2(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count);
void Sha1BlockAvx2Bmi2(uint32_t State[5], const uint8_t Block[64]);
void Sha1BlocksAvx2Bmi2(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input,
                        uint32_t Count);
// SHA-256 with the message schedule on the vector unit and the rounds in
// the general registers (HashSHA256Vector.inc), one block at a time; in
// 64-bit code also two blocks at a time in 256-bit registers.
void Sha256BlockSsse3(uint32_t State[8], const uint8_t Block[64]);
void Sha256BlocksSsse3(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count);
void Sha256BlockAvxBmi2(uint32_t State[8], const uint8_t Block[64]);
void Sha256BlocksAvxBmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                         uint32_t Count);
void Sha256BlockAvx2Bmi2(uint32_t State[8], const uint8_t Block[64]);
void Sha256BlocksAvx2Bmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                          uint32_t Count);
void Sha256BlockAvx512Bmi2(uint32_t State[8], const uint8_t Block[64]);
void Sha256BlocksAvx512Bmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                            uint32_t Count);
// SHA-512 in 32-bit code, on 64-bit vector lanes (HashSHA512Vector.inc).
void Sha512BlockSsse3(uint64_t State[8], const uint8_t Block[128]);
void Sha512BlockAvx2(uint64_t State[8], const uint8_t Block[128]);
void Sha512BlockAvx512(uint64_t State[8], const uint8_t Block[128]);
// SHA-512 in 64-bit code, in the general registers; the form for runs
// takes the blocks two at a time.
void Sha512BlockBmi2(uint64_t State[8], const uint8_t Block[128]);
void Sha512BlocksBmi2(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input, uint32_t Count);
// The same with the schedule on AVX-512 rotations.
void Sha512BlockAvx512Bmi2(uint64_t State[8], const uint8_t Block[128]);
void Sha512BlocksAvx512Bmi2(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input,
                            uint32_t Count);

// For a vector-heavy helper of a block function that stays a call of its
// own. In the Windows x64 convention XMM6 to XMM15 belong to the caller, and
// GCC then keeps part of the message schedule on the stack rather than in
// those registers even after saving them (SHA-512's two-block rounds: 85
// stack accesses instead of 56, 4 % slower than the same code on Linux). In
// the System V convention every vector register is the callee's: the helper
// is allocated as on Linux, and its caller, in the Windows convention,
// saves XMM6 to XMM15 once around the call.
#if defined(_WIN64)
#define QUORVIK_EVERY_VECTOR_REGISTER __attribute__((sysv_abi, noinline))
#else
#define QUORVIK_EVERY_VECTOR_REGISTER
#endif

// A block of a run on its way through the component's buffer: copied there
// and read back from there. With no buffer (a single block, already in it)
// the block is read where it is.
static inline const uint8_t* PassThroughBuffer(uint8_t* Buffer, const uint8_t* Input) {
  if (Buffer == nullptr) return Input;
  __builtin_memcpy(Buffer, Input, 64);
  return Buffer;
}

// The blocks of a run through the component's buffer, each copied there one
// block ahead: Block() is the block to read now; Next(), called as soon as
// its words are in registers, copies the next one in. Copied right before it
// is read, a block's loads are forwarded from the stores that made it, and
// where the buffer crosses a page that forwarding fails: the loads then wait
// until the stores retire, behind the whole of the block before (SHA-1 on an
// AMD Zen 5 core: a fifth slower with the SHA extensions, a tenth on the
// vector paths). One block ahead, the copy is long in memory when it is
// read. With no buffer (a single block, already in it) the blocks are read
// where they are. Internal linkage, as for the functions here: each sibling
// source builds its own copy for its own instruction set.
namespace {
class TBlockFeed {
 public:
  TBlockFeed(uint8_t* Buffer, const uint8_t* Input, uint32_t Count)
      : fBuffer(Buffer), fInput(Input), fLeft(Count) {
    if (fBuffer != nullptr && fLeft > 0) __builtin_memcpy(fBuffer, fInput, 64);
  }
  const uint8_t* Block() const { return fBuffer != nullptr ? fBuffer : fInput; }
  void Next() {
    if (fLeft == 0 || --fLeft == 0) return;
    fInput += 64;
    if (fBuffer != nullptr) __builtin_memcpy(fBuffer, fInput, 64);
  }

 private:
  uint8_t* fBuffer;
  const uint8_t* fInput;
  uint32_t fLeft;  // blocks from the one Block() gives on
};
}  // namespace

// Zeroes the vector registers a block function may have left message words
// in (all of XMM0-7, or XMM0-15 in 64-bit code). Internal linkage, so each
// sibling source keeps its own copy.
static inline void ClearVectorRegisters() {
  asm volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\t"
      "pxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
      "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
#if defined(__x86_64__)
  asm volatile(
      "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\t"
      "pxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
      "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\t"
      "pxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15" ::
          : "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

// The same for code built with AVX: VEX-encoded zeroing clears each whole
// YMM register, and VZEROUPPER then leaves no upper state behind. Measured
// on an AMD Zen 5 core in 32-bit code, VZEROALL instead slowed the SSE code
// that ran next (the SSSE3 SHA-1 rounds by a sixth over the following
// 128 KiB); this sequence did not.
#if defined(__AVX__)
static inline void ClearVectorRegistersVex() {
  asm volatile(
      "vpxor %%xmm0, %%xmm0, %%xmm0\n\tvpxor %%xmm1, %%xmm1, %%xmm1\n\t"
      "vpxor %%xmm2, %%xmm2, %%xmm2\n\tvpxor %%xmm3, %%xmm3, %%xmm3\n\t"
      "vpxor %%xmm4, %%xmm4, %%xmm4\n\tvpxor %%xmm5, %%xmm5, %%xmm5\n\t"
      "vpxor %%xmm6, %%xmm6, %%xmm6\n\tvpxor %%xmm7, %%xmm7, %%xmm7" ::
          : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
#if defined(__x86_64__)
  asm volatile(
      "vpxor %%xmm8, %%xmm8, %%xmm8\n\tvpxor %%xmm9, %%xmm9, %%xmm9\n\t"
      "vpxor %%xmm10, %%xmm10, %%xmm10\n\tvpxor %%xmm11, %%xmm11, %%xmm11\n\t"
      "vpxor %%xmm12, %%xmm12, %%xmm12\n\tvpxor %%xmm13, %%xmm13, %%xmm13\n\t"
      "vpxor %%xmm14, %%xmm14, %%xmm14\n\tvpxor %%xmm15, %%xmm15, %%xmm15" ::
          : "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
  asm volatile("vzeroupper");
}
#endif

// Zeroes XMM16-31, which only AVX-512 code reaches (and only 64-bit code
// has): for the block functions built with AVX-512, after VZEROALL has
// cleared the rest.
#if defined(__AVX512F__)
static inline void ClearExtendedVectorRegisters() {
#if defined(__x86_64__)
  asm volatile(
      "vpxord %%xmm16, %%xmm16, %%xmm16\n\tvpxord %%xmm17, %%xmm17, %%xmm17\n\t"
      "vpxord %%xmm18, %%xmm18, %%xmm18\n\tvpxord %%xmm19, %%xmm19, %%xmm19\n\t"
      "vpxord %%xmm20, %%xmm20, %%xmm20\n\tvpxord %%xmm21, %%xmm21, %%xmm21\n\t"
      "vpxord %%xmm22, %%xmm22, %%xmm22\n\tvpxord %%xmm23, %%xmm23, %%xmm23\n\t"
      "vpxord %%xmm24, %%xmm24, %%xmm24\n\tvpxord %%xmm25, %%xmm25, %%xmm25\n\t"
      "vpxord %%xmm26, %%xmm26, %%xmm26\n\tvpxord %%xmm27, %%xmm27, %%xmm27\n\t"
      "vpxord %%xmm28, %%xmm28, %%xmm28\n\tvpxord %%xmm29, %%xmm29, %%xmm29\n\t"
      "vpxord %%xmm30, %%xmm30, %%xmm30\n\tvpxord %%xmm31, %%xmm31, %%xmm31" ::
          : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
            "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
#endif
}
#endif
