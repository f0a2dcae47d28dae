// SHA-256 block functions for AVX and BMI2: the SSSE3 code in VEX
// encoding, whose three operands spare the register copies, and RORX,
// which rotates without touching its source or the flags. In 32-bit code,
// short of general registers, the copies that RORX saves are spills.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// Every vector register, ending with VZEROUPPER, which leaves no upper
// state to slow the SSE code that runs next (VZEROALL did slow it).
inline void ClearRegisters() { ClearVectorRegistersVex(); }

}  // namespace

#include "HashSHA256Vector.inc"

void Sha256BlockAvxBmi2(uint32_t State[8], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha256BlocksAvxBmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                         uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
