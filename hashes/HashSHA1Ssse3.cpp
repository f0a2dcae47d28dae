// SHA-1 block functions for SSSE3: the schedule in SSE2 registers, with
// PSHUFB for the byte order and PALIGNR for the words one further on.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA1Vector.inc"

void Sha1BlockSsse3(uint32_t State[5], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha1BlocksSsse3(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
