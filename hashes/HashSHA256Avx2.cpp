// SHA-256 block functions for x86-64 with AVX2 and BMI2: the rounds in the
// general registers, with RORX for the rotations, and the message schedule
// of two blocks at once in 256-bit registers, the first block in the low
// 128-bit lane and the second in the high one. In a run, the 128 rounds of
// a pair read their words from one array while the schedule of the next
// pair fills another beside them; a lone block makes its schedule amid its
// own rounds.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { ClearVectorRegistersVex(); }

}  // namespace

#include "HashSHA256Vector.inc"

void Sha256BlockAvx2Bmi2(uint32_t State[8], const uint8_t Block[64]) {
  CompressPairOne(State, Block);
}

void Sha256BlocksAvx2Bmi2(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                          uint32_t Count) {
  CompressPairRun(State, Buffer, Input, Count);
}
