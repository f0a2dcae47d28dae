// SHA-1 block functions for x86-64 with AVX2 and BMI2: the steps in the
// general registers, with RORX for the rotations, and the message schedule
// of two blocks at once in 256-bit registers, the first block in the low
// 128-bit lane and the second in the high one, which halves the vector
// work of a block. The schedule of the next two blocks is made beside the
// first block's steps; the second block's run with no vector work beside
// them.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { ClearVectorRegistersVex(); }

}  // namespace

#include "HashSHA1Vector.inc"

void Sha1BlockAvx2Bmi2(uint32_t State[5], const uint8_t Block[64]) {
  CompressBlocks<__m256i, 2>(State, nullptr, Block, 1);
}

void Sha1BlocksAvx2Bmi2(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input,
                        uint32_t Count) {
  CompressBlocks<__m256i, 2>(State, Buffer, Input, Count);
}
