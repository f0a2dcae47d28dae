// SHA-512 block function for AVX2. The per-lane shift counts of VPSRLVQ and
// VPSLLVQ rotate a by Σ0's amounts and e by Σ1's in the same instruction,
// so one set of shifts serves both; VEX encoding spares the register copies
// that two-operand SSE needs.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline __m128i Xor(__m128i X, __m128i Y) { return _mm_xor_si128(X, Y); }

// Rotation right of the low lane by Na and of the high lane by Ne.
template <int Na, int Ne>
inline __m128i RotatePair(__m128i X) {
  return Xor(_mm_srlv_epi64(X, _mm_set_epi64x(Ne, Na)),
             _mm_sllv_epi64(X, _mm_set_epi64x(64 - Ne, 64 - Na)));
}

template <int N>
inline __m128i Right(__m128i X) {
  return _mm_srli_epi64(X, N);
}
template <int N>
inline __m128i Left(__m128i X) {
  return _mm_slli_epi64(X, N);
}

inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  return Xor(Xor(Xor(Right<1>(X), Left<63>(X)), Xor(Right<8>(X), Left<56>(X))), Right<7>(X));
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  return Xor(Xor(Xor(Right<19>(X), Left<45>(X)), Xor(Right<61>(X), Left<3>(X))), Right<6>(X));
}

// {Σ0(a), Σ1(e)} from {a, e}: ROTR 28, 34, 39 and ROTR 14, 18, 41.
// Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)) for the low lane and
// Ch(e, f, g) = g ^ (e & (f ^ g)) for the high lane.
// Nested, ROTR 28 (x ^ ROTR 6 (x ^ ROTR 5 x)) and ROTR 14 (x ^ ROTR 4 (x ^
// ROTR 23 x)), the rotations need two registers where side by side they
// need six, which 32-bit code only has by spilling into the round's path.
inline void RoundTerms(__m128i P0, __m128i P1, __m128i P2, __m128i& Ua, __m128i& Ue) {
  const __m128i Sigma =
      RotatePair<28, 14>(Xor(P0, RotatePair<6, 4>(Xor(P0, RotatePair<5, 23>(P0)))));
  const __m128i X12 = Xor(P1, P2);
  const __m128i Maj = Xor(P1, _mm_and_si128(Xor(P0, P1), X12));
  const __m128i Ch = Xor(P2, _mm_and_si128(P0, X12));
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

// VZEROALL also ends the AVX state that would slow later SSE code.
inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockAvx2(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
