// SHA-512 block function for AVX2. The per-lane shift counts of VPSRLVQ and
// VPSLLVQ rotate a by Σ0's amounts and e by Σ1's in the same instruction,
// so one set of shifts serves both; VEX encoding spares the register copies
// that two-operand SSE needs.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

inline __m128i Xor(__m128i X, __m128i Y) { return _mm_xor_si128(X, Y); }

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

// Shift counts of the rotations of {Σ0(a), Σ1(e)}: ROTR 28, 34, 39 of the
// low lane and ROTR 14, 18, 41 of the high one, each as a right and a left
// shift.
alignas(16) constexpr uint64_t SigmaRight[3][2] = {{28, 14}, {34, 18}, {39, 41}};
alignas(16) constexpr uint64_t SigmaLeft[3][2] = {{36, 50}, {30, 46}, {25, 23}};

// One round; D (the oldest pair, {d, h}) receives the new {a, e}. Wk holds
// W[t] + K[t] in its high lane. Written as one block of instructions: from
// intrinsics the compiler spills the round's terms to the stack, in the
// path from one {a, e} to the next. {Σ0(a), Σ1(e)} is a tree of depth 4;
// Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)) goes to the low lane and Ch(e, f,
// g) = g ^ (e & (f ^ g)) to the high one; T2 is Σ + {Maj, Ch} in the low
// lane and T1 the same plus h + Wk in the high one, both one add after Σ.
inline void Round(__m128i A, __m128i B, __m128i C, __m128i& D, const __m128i& Wk) {
  __m128i S, T, U, V;
  asm("vpsrlvq %[r0], %[a], %[s]\n\t vpsllvq %[l0], %[a], %[u]\n\t vpxor %[u], %[s], %[s]\n\t"
      "vpsrlvq %[r1], %[a], %[u]\n\t vpsllvq %[l1], %[a], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[s], %[s]\n\t"
      "vpsrlvq %[r2], %[a], %[u]\n\t vpsllvq %[l2], %[a], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[s], %[s]\n\t"
      "vpxor %[c], %[b], %[t]\n\t vpxor %[b], %[a], %[u]\n\t vpand %[t], %[u], %[u]\n\t"
      "vpxor %[b], %[u], %[u]\n\t vpand %[t], %[a], %[v]\n\t vpxor %[c], %[v], %[v]\n\t"
      "vpblendd $0xc, %[v], %[u], %[u]\n\t"
      "vpaddq %[wk], %[d], %[t]\n\t vpaddq %[u], %[t], %[t]\n\t"
      "vpaddq %[s], %[u], %[u]\n\t vpaddq %[s], %[t], %[t]\n\t"
      "vpunpckhqdq %[t], %[t], %[t]\n\t vpunpcklqdq %[d], %[u], %[u]\n\t"
      "vpaddq %[t], %[u], %[d]"
      : [d] "+x"(D), [s] "=&x"(S), [t] "=&x"(T), [u] "=&x"(U), [v] "=&x"(V)
      : [a] "x"(A), [b] "x"(B), [c] "x"(C), [wk] "m"(Wk), [r0] "m"(SigmaRight[0]),
        [r1] "m"(SigmaRight[1]), [r2] "m"(SigmaRight[2]), [l0] "m"(SigmaLeft[0]),
        [l1] "m"(SigmaLeft[1]), [l2] "m"(SigmaLeft[2]));
}

// VZEROALL also ends the AVX state that would slow later SSE code.
inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockAvx2(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
