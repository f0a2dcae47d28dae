// SHA-512 block function for AVX2 (VEX encoding: three operands, no
// register copies, memory operands of any alignment). The round is written
// as a block of instructions, as in HashSHA512Ssse3.cpp: from intrinsics
// the compiler keeps the round's terms on the stack.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// σ = ROTR R1 ^ ROTR R2 ^ SHR N as a block of instructions too, the xor
// made in order over one scratch register.
template <int R1, int R2, int N>
inline __m128i SmallSigma(__m128i X) {
  __m128i S, U;
  asm("vpsrlq %[r1], %[x], %[s]\n\t vpsllq %[l1], %[x], %[u]\n\t vpxor %[u], %[s], %[s]\n\t"
      "vpsrlq %[r2], %[x], %[u]\n\t vpxor %[u], %[s], %[s]\n\t"
      "vpsllq %[l2], %[x], %[u]\n\t vpxor %[u], %[s], %[s]\n\t"
      "vpsrlq %[n], %[x], %[u]\n\t vpxor %[u], %[s], %[s]"
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X), [r1] "i"(R1), [l1] "i"(64 - R1), [r2] "i"(R2), [l2] "i"(64 - R2), [n] "i"(N));
  return S;
}
inline __m128i SmallSigma0(__m128i X) { return SmallSigma<1, 8, 7>(X); }
inline __m128i SmallSigma1(__m128i X) { return SmallSigma<19, 61, 6>(X); }

// OUT = ROTR R1 ^ ROTR R2 ^ ROTR R3 of IN (a Σ), a tree of depth four over
// the scratch registers u and v.
// clang-format off
#define QUORVIK_SIGMA(OUT, IN, R1, R2, R3)                                               \
  "vpsrlq $" #R1 ", %[" IN "], %[" OUT "]\n\t vpsllq $(64-" #R1 "), %[" IN "], %[u]\n\t" \
  "vpxor %[u], %[" OUT "], %[" OUT "]\n\t"                                               \
  "vpsrlq $" #R2 ", %[" IN "], %[u]\n\t vpsllq $(64-" #R2 "), %[" IN "], %[v]\n\t"       \
  "vpxor %[v], %[u], %[u]\n\t vpxor %[u], %[" OUT "], %[" OUT "]\n\t"                    \
  "vpsrlq $" #R3 ", %[" IN "], %[u]\n\t vpsllq $(64-" #R3 "), %[" IN "], %[v]\n\t"       \
  "vpxor %[v], %[u], %[u]\n\t vpxor %[u], %[" OUT "], %[" OUT "]\n\t"
// clang-format on

// One round, with the sums of HashSHA512Ssse3.cpp's: e' = Σ1(e) + (K + d)
// and a' = Σ0(a) + (Maj(a, b, c) + T1), K = h + W[t] + K[t] + Ch(e, f, g),
// T1 = Σ1(e) + K, each Σ a tree of depth four.
inline void Round(__m128i A, __m128i E, const __m128i& B, const __m128i& C, const __m128i& D,
                  const __m128i& F, const __m128i& G, const __m128i& H, const uint64_t& Wk,
                  __m128i& Na, __m128i& Ne) {
  __m128i U, V, X;
  asm(  // X = K, with Ch(e, f, g) = g ^ (e & (f ^ g)).
      "vmovq %[wk], %[x]\n\t vpaddq %[h], %[x], %[x]\n\t"
      "vmovdqa %[f], %[u]\n\t vpxor %[g], %[u], %[u]\n\t vpand %[e], %[u], %[u]\n\t"
      "vpxor %[g], %[u], %[u]\n\t vpaddq %[u], %[x], %[x]\n\t"  //
      QUORVIK_SIGMA("ne", "e", 14, 18, 41)
      // X = T1, Ne = e'.
      "vpaddq %[d], %[x], %[u]\n\t vpaddq %[ne], %[x], %[x]\n\t vpaddq %[u], %[ne], %[ne]\n\t"
      // X += Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)).
      "vpxor %[b], %[a], %[u]\n\t vmovdqa %[b], %[v]\n\t vpxor %[c], %[v], %[v]\n\t"
      "vpand %[v], %[u], %[u]\n\t vpxor %[b], %[u], %[u]\n\t vpaddq %[u], %[x], %[x]\n\t"  //
      QUORVIK_SIGMA("na", "a", 28, 34, 39)                                                 //
      "vpaddq %[x], %[na], %[na]"
      : [na] "=&x"(Na), [ne] "=&x"(Ne), [u] "=&x"(U), [v] "=&x"(V), [x] "=&x"(X)
      : [a] "x"(A), [e] "x"(E), [b] "m"(B), [c] "m"(C), [d] "m"(D), [f] "m"(F), [g] "m"(G),
        [h] "m"(H), [wk] "m"(Wk));
}
#undef QUORVIK_SIGMA

// VZEROALL also ends the AVX state that would slow later SSE code.
inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockAvx2(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
