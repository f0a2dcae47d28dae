// SHA-256 block functions for SSSE3: the schedule in SSE2 registers, with
// PSHUFB for the byte order and PALIGNR for the words one further on.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA256Vector.inc"

void Sha256BlockSsse3(uint32_t State[8], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha256BlocksSsse3(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                       uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
