// SHA-512 block function for AVX-512 (F and VL) on 128-bit registers only:
// VPRORVQ rotates each lane by its own count, so {Σ0(a), Σ1(e)} is three
// rotations and one three-way xor (VPTERNLOGQ), and Ch and Maj are one
// VPTERNLOGQ each.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// Truth tables of VPTERNLOGQ: bit (x << 2 | y << 1 | z) of the immediate.
constexpr int Xor3 = 0x96;
constexpr int Choose = 0xca;    // x ? y : z
constexpr int Majority = 0xe8;  // at least two of x, y, z

template <int Na, int Ne>
inline __m128i RotatePair(__m128i X) {
  return _mm_rorv_epi64(X, _mm_set_epi64x(Ne, Na));
}

inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  return _mm_ternarylogic_epi64(_mm_ror_epi64(X, 1), _mm_ror_epi64(X, 8), _mm_srli_epi64(X, 7),
                                Xor3);
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  return _mm_ternarylogic_epi64(_mm_ror_epi64(X, 19), _mm_ror_epi64(X, 61), _mm_srli_epi64(X, 6),
                                Xor3);
}

// {Σ0(a), Σ1(e)} from {a, e}: ROTR 28, 34, 39 and ROTR 14, 18, 41; Maj of
// {a, b, c} for the low lane and Ch of {e, f, g} for the high lane.
inline void RoundTerms(__m128i P0, __m128i P1, __m128i P2, __m128i& Ua, __m128i& Ue) {
  // Named first: _mm_ternarylogic_epi64 is a macro without optimisation and
  // under clang, and the template arguments' commas would split its own.
  const __m128i R0 = RotatePair<28, 14>(P0);
  const __m128i R1 = RotatePair<34, 18>(P0);
  const __m128i R2 = RotatePair<39, 41>(P0);
  const __m128i Sigma = _mm_ternarylogic_epi64(R0, R1, R2, Xor3);
  const __m128i Maj = _mm_ternarylogic_epi64(P0, P1, P2, Majority);
  const __m128i Ch = _mm_ternarylogic_epi64(P0, P1, P2, Choose);
  Ua = _mm_add_epi64(Sigma, _mm_blend_epi32(Maj, Ch, 0x0c));
  Ue = Ua;
}

// One round; D (the oldest pair, {d, h}) receives the new {a, e}. Wk holds
// W[t] + K[t] in its high lane.
inline void Round(__m128i A, __m128i B, __m128i C, __m128i& D, __m128i Wk) {
  __m128i Ua, Ue;
  RoundTerms(A, B, C, Ua, Ue);
  const __m128i T1 = _mm_add_epi64(Ue, _mm_add_epi64(D, Wk));  // high lane
  const __m128i T1T1 = _mm_unpackhi_epi64(T1, T1);
  const __m128i T2D = _mm_unpacklo_epi64(Ua, D);  // {Σ0(a) + Maj, d}
  D = _mm_add_epi64(T1T1, T2D);
}

// VZEROALL clears the registers the 32-bit code can reach and ends the
// AVX state; 64-bit code may also have used XMM16-31.
inline void ClearRegisters() {
  _mm256_zeroall();
  ClearExtendedVectorRegisters();
}

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockAvx512(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
