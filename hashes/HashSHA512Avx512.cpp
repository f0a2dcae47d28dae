// SHA-512 block function for AVX-512 (F and VL) on 128-bit registers only:
// VPRORQ rotates a 64-bit lane in one instruction, so each Σ is three
// rotations and one three-way xor (VPTERNLOGQ), and Ch and Maj are one
// VPTERNLOGQ each.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// Truth tables of VPTERNLOGQ: bit (x << 2 | y << 1 | z) of the immediate.
constexpr int Xor3 = 0x96;
constexpr int Choose = 0xca;    // x ? y : z
constexpr int Majority = 0xe8;  // at least two of x, y, z

inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  return _mm_ternarylogic_epi64(_mm_ror_epi64(X, 1), _mm_ror_epi64(X, 8), _mm_srli_epi64(X, 7),
                                Xor3);
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  return _mm_ternarylogic_epi64(_mm_ror_epi64(X, 19), _mm_ror_epi64(X, 61), _mm_srli_epi64(X, 6),
                                Xor3);
}

// One round, with the sums of HashSHA512Ssse3.cpp's: e' = Σ1(e) + (K + d)
// and a' = Σ0(a) + (Maj(a, b, c) + T1), K = h + W[t] + K[t] + Ch(e, f, g),
// T1 = Σ1(e) + K. Each Σ is three rotations and one three-way xor, so a'
// and e' are three operations after a and e. A block of instructions, as
// in HashSHA512Ssse3.cpp.
inline void Round(__m128i A, __m128i E, const __m128i& B, const __m128i& C, const __m128i& D,
                  const __m128i& F, const __m128i& G, const __m128i& H, const uint64_t& Wk,
                  __m128i& Na, __m128i& Ne) {
  __m128i U, V, X;
  asm(  // X = K.
      "vmovq %[wk], %[x]\n\t vpaddq %[h], %[x], %[x]\n\t"
      "vmovdqa %[e], %[u]\n\t vmovdqa %[f], %[v]\n\t vpternlogq %[ch], %[g], %[v], %[u]\n\t"
      "vpaddq %[u], %[x], %[x]\n\t"
      // Ne = Σ1(e): ROTR 14, 18, 41.
      "vprorq $14, %[e], %[ne]\n\t vprorq $18, %[e], %[u]\n\t vprorq $41, %[e], %[v]\n\t"
      "vpternlogq %[xor3], %[v], %[u], %[ne]\n\t"
      // X = T1, Ne = e'.
      "vpaddq %[d], %[x], %[u]\n\t vpaddq %[ne], %[x], %[x]\n\t vpaddq %[u], %[ne], %[ne]\n\t"
      // X += Maj(a, b, c).
      "vmovdqa %[a], %[u]\n\t vmovdqa %[b], %[v]\n\t vpternlogq %[maj], %[c], %[v], %[u]\n\t"
      "vpaddq %[u], %[x], %[x]\n\t"
      // Na = Σ0(a) + X: ROTR 28, 34, 39.
      "vprorq $28, %[a], %[na]\n\t vprorq $34, %[a], %[u]\n\t vprorq $39, %[a], %[v]\n\t"
      "vpternlogq %[xor3], %[v], %[u], %[na]\n\t vpaddq %[x], %[na], %[na]"
      : [na] "=&x"(Na), [ne] "=&x"(Ne), [u] "=&x"(U), [v] "=&x"(V), [x] "=&x"(X)
      : [a] "x"(A), [e] "x"(E), [b] "m"(B), [c] "m"(C), [d] "m"(D), [f] "m"(F), [g] "m"(G),
        [h] "m"(H), [wk] "m"(Wk), [ch] "i"(Choose), [maj] "i"(Majority), [xor3] "i"(Xor3));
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
