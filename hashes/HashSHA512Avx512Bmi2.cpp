// SHA-512 block functions for x86-64 with AVX-512 (F and VL) and BMI2: the
// rounds of HashSHA512Bmi2.inc, with the schedule's σ0 and σ1 in three
// instructions each (two VPRORQ and a shift, joined by one VPTERNLOGQ)
// instead of seven and eight, which leaves more of each cycle to the
// rounds.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// VZEROALL, and XMM16-31, which the compiler may use with AVX-512.
inline void ClearRegisters() {
  _mm256_zeroall();
  ClearExtendedVectorRegisters();
}

}  // namespace

#include "HashSHA512Bmi2.inc"

void Sha512BlockAvx512Bmi2(uint64_t State[8], const uint8_t Block[128]) {
  CompressOne(State, Block);
}

void Sha512BlocksAvx512Bmi2(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input,
                            uint32_t Count) {
  CompressRun(State, Buffer, Input, Count);
}
