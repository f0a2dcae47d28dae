// SHA-512 block function for SSSE3: SSE2 64-bit lanes, with PSHUFB for the
// byte order. SSE2 shifts take one count for both lanes, so Σ0 and Σ1 are
// each computed on the whole {a, e} pair and the useful lane is taken.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// Rotations become two shifts whose results share no bit, so the three
// rotations of each σ and Σ are one xor of their six shifts.
template <int N>
inline __m128i Right(__m128i X) {
  return _mm_srli_epi64(X, N);
}
template <int N>
inline __m128i Left(__m128i X) {
  return _mm_slli_epi64(X, N);
}
inline __m128i Xor(__m128i X, __m128i Y) { return _mm_xor_si128(X, Y); }

inline __m128i BigSigma0(__m128i X) {  // ROTR 28, 34, 39
  return Xor(Xor(Xor(Right<28>(X), Left<36>(X)), Xor(Right<34>(X), Left<30>(X))),
             Xor(Right<39>(X), Left<25>(X)));
}
inline __m128i BigSigma1(__m128i X) {  // ROTR 14, 18, 41
  return Xor(Xor(Xor(Right<14>(X), Left<50>(X)), Xor(Right<18>(X), Left<46>(X))),
             Xor(Right<41>(X), Left<23>(X)));
}
inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  return Xor(Xor(Xor(Right<1>(X), Left<63>(X)), Xor(Right<8>(X), Left<56>(X))), Right<7>(X));
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  return Xor(Xor(Xor(Right<19>(X), Left<45>(X)), Xor(Right<61>(X), Left<3>(X))), Right<6>(X));
}

// Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)); Ch(e, f, g) = g ^ (e & (f ^ g)).
inline void RoundTerms(__m128i P0, __m128i P1, __m128i P2, __m128i& Ua, __m128i& Ue) {
  const __m128i X12 = Xor(P1, P2);
  const __m128i Maj = Xor(P1, _mm_and_si128(Xor(P0, P1), X12));
  const __m128i Ch = Xor(P2, _mm_and_si128(P0, X12));
  Ua = _mm_add_epi64(BigSigma0(P0), Maj);
  Ue = _mm_add_epi64(BigSigma1(P0), Ch);
}

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockSsse3(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
