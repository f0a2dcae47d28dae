// SHA-1 block functions for AVX and BMI2: the SSSE3 code in VEX
// encoding, whose three operands spare the register copies, and RORX,
// which rotates without touching its source or the flags. In 32-bit code,
// short of general registers, the copies that RORX saves are spills.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { ClearVectorRegistersVex(); }

}  // namespace

#include "HashSHA1Vector.inc"

void Sha1BlockAvxBmi2(uint32_t State[5], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha1BlocksAvxBmi2(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input,
                       uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
