// SHA-512 block function for AVX2 (VEX encoding: three operands, no
// register copies, memory operands of any alignment). The round is written
// as a block of instructions, as in HashSHA512Ssse3.cpp: from intrinsics
// the compiler keeps the round's terms on the stack.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// σ0 and σ1 as blocks of instructions too, the xor made in order over one
// scratch register.
#define QUORVIK_SHIFT_XOR(OP, N) OP " $" #N ", %[x], %[u]\n\t vpxor %[u], %[s], %[s]\n\t"
inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  __m128i S, U;
  asm("vpsrlq $1, %[x], %[s]\n\t" QUORVIK_SHIFT_XOR("vpsllq", 63) QUORVIK_SHIFT_XOR("vpsrlq", 8)
          QUORVIK_SHIFT_XOR("vpsllq", 56) QUORVIK_SHIFT_XOR("vpsrlq", 7)
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X));
  return S;
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  __m128i S, U;
  asm("vpsrlq $19, %[x], %[s]\n\t" QUORVIK_SHIFT_XOR("vpsllq", 45) QUORVIK_SHIFT_XOR("vpsrlq", 61)
          QUORVIK_SHIFT_XOR("vpsllq", 3) QUORVIK_SHIFT_XOR("vpsrlq", 6)
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X));
  return S;
}
#undef QUORVIK_SHIFT_XOR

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
      "vpxor %[g], %[u], %[u]\n\t vpaddq %[u], %[x], %[x]\n\t"
      // Ne = Σ1(e): ROTR 14, 18, 41.
      "vpsrlq $14, %[e], %[ne]\n\t vpsllq $50, %[e], %[u]\n\t vpxor %[u], %[ne], %[ne]\n\t"
      "vpsrlq $18, %[e], %[u]\n\t vpsllq $46, %[e], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[ne], %[ne]\n\t"
      "vpsrlq $41, %[e], %[u]\n\t vpsllq $23, %[e], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[ne], %[ne]\n\t"
      // X = T1, Ne = e'.
      "vpaddq %[d], %[x], %[u]\n\t vpaddq %[ne], %[x], %[x]\n\t vpaddq %[u], %[ne], %[ne]\n\t"
      // X += Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)).
      "vpxor %[b], %[a], %[u]\n\t vmovdqa %[b], %[v]\n\t vpxor %[c], %[v], %[v]\n\t"
      "vpand %[v], %[u], %[u]\n\t vpxor %[b], %[u], %[u]\n\t vpaddq %[u], %[x], %[x]\n\t"
      // Na = Σ0(a) + X: ROTR 28, 34, 39.
      "vpsrlq $28, %[a], %[na]\n\t vpsllq $36, %[a], %[u]\n\t vpxor %[u], %[na], %[na]\n\t"
      "vpsrlq $34, %[a], %[u]\n\t vpsllq $30, %[a], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[na], %[na]\n\t"
      "vpsrlq $39, %[a], %[u]\n\t vpsllq $25, %[a], %[v]\n\t vpxor %[v], %[u], %[u]\n\t"
      "vpxor %[u], %[na], %[na]\n\t vpaddq %[x], %[na], %[na]"
      : [na] "=&x"(Na), [ne] "=&x"(Ne), [u] "=&x"(U), [v] "=&x"(V), [x] "=&x"(X)
      : [a] "x"(A), [e] "x"(E), [b] "m"(B), [c] "m"(C), [d] "m"(D), [f] "m"(F), [g] "m"(G),
        [h] "m"(H), [wk] "m"(Wk));
}

// VZEROALL also ends the AVX state that would slow later SSE code.
inline void ClearRegisters() { _mm256_zeroall(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockAvx2(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
