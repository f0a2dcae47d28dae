// SHA-512 block functions for x86-64 with AVX2 and BMI2 (HashSHA512Bmi2.inc).

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// VZEROALL clears the whole of every YMM register the words passed through
// (the sixteen that 64-bit code has).
inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA512Bmi2.inc"

void Sha512BlockBmi2(uint64_t State[8], const uint8_t Block[128]) { CompressOne(State, Block); }

void Sha512BlocksBmi2(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input,
                      uint32_t Count) {
  CompressRun(State, Buffer, Input, Count);
}
