// SHA-1 block functions for x86-64 with AVX2 and BMI2: the steps in the
// general registers, with RORX for the rotations, and the message schedule
// of two blocks at once in 256-bit registers, the first block in the low
// 128-bit lane and the second in the high one, which halves the vector
// work of a block. The first block's steps read their words while the
// schedule of both is built beside them; the second block's steps then
// find all of theirs in the array and run with no vector work beside them.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA1Vector.inc"

namespace {

// Words t .. t + 3 of the first block at Wk[2t .. 2t + 3], of the second at
// Wk[2t + 4 .. 2t + 7].
constexpr int PairWkWords = 2 * WkWords;

// One block (Second null, the high lanes zero) or two, each through Buffer
// when there is one.
inline void CompressPair(uint32_t State[5], uint8_t* Buffer, const uint8_t* First,
                         const uint8_t* Second, uint32_t* Wk) {
  __m128i Low[4], High[4];
  const uint8_t* Block = PassThroughBuffer(Buffer, First);
  for (int i = 0; i < 4; ++i) Low[i] = LoadWords(Block, i);
  if (Second != nullptr) {
    Block = PassThroughBuffer(Buffer, Second);
    for (int i = 0; i < 4; ++i) High[i] = LoadWords(Block, i);
  } else {
    for (__m128i& Words : High) Words = _mm_setzero_si128();
  }
  __m256i X[8];
  for (int i = 0; i < 4; ++i) {
    X[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(Low[i]), High[i], 1);
    StoreWk(Wk, i, X[i]);
  }
  Steps<8>(
      State, Wk, [&](int Group) __attribute__((always_inline)) {
        if (Group < 20) NextGroup(X, Wk, Group);
      });
  if (Second != nullptr) Steps<8>(State, Wk + 4, [](int) {});
}

}  // namespace

void Sha1BlockAvx2Bmi2(uint32_t State[5], const uint8_t Block[64]) {
  alignas(32) uint32_t Wk[PairWkWords];
  CompressPair(State, nullptr, Block, nullptr, Wk);
  WipeWk(Wk, PairWkWords);
  // VZEROALL clears the whole of every YMM register the words passed
  // through.
  ClearRegisters();
}

void Sha1BlocksAvx2Bmi2(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input,
                        uint32_t Count) {
  alignas(32) uint32_t Wk[PairWkWords];
  for (; Count >= 2; Count -= 2, Input += 128) CompressPair(State, Buffer, Input, Input + 64, Wk);
  if (Count == 1) CompressPair(State, Buffer, Input, nullptr, Wk);
  WipeWk(Wk, PairWkWords);
  ClearRegisters();
}
