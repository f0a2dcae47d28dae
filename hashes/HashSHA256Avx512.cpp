// SHA-256 block functions for x86-64 with AVX-512 (F and VL) and BMI2: the
// two-block rounds of HashSHA256Avx2.cpp, with the schedule's σ0 and σ1 in
// three instructions each (two VPRORD and a shift, joined by one
// VPTERNLOGD) instead of nine, which leaves more of each cycle to the
// rounds.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// XMM16-31, which the compiler may use with AVX-512, then the others.
inline void ClearRegisters() {
  ClearExtendedVectorRegisters();
  ClearVectorRegistersVex();
}

}  // namespace

#include "HashSHA256Vector.inc"

void Sha256BlockAvx512Bmi2(uint32_t State[8], const uint8_t Block[64]) {
  CompressPairOne(State, Block);
}

void Sha256BlocksAvx512Bmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                            uint32_t Count) {
  CompressPairRun(State, Buffer, Input, Count);
}
