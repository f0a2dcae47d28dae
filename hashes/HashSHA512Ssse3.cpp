// SHA-512 block function for SSSE3: SSE2 64-bit lanes, with PSHUFB for the
// byte order. Rotations become two shifts whose results share no bit, so
// the three rotations of each σ and Σ are one xor of their six shifts.
//
// The round and σ0, σ1 are written as blocks of instructions: from
// intrinsics the compiler computes all the shifts first and keeps them on
// the stack, and the round's would then pass through a store and a load on
// the way from one a to the next.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// The xor made in order over one scratch register.
#define QUORVIK_SHIFT_XOR(OP, N) \
  "movdqa %[x], %[u]\n\t " OP " $" #N ", %[u]\n\t pxor %[u], %[s]\n\t"
inline __m128i SmallSigma0(__m128i X) {  // ROTR 1, 8, SHR 7
  __m128i S, U;
  asm("movdqa %[x], %[s]\n\t psrlq $1, %[s]\n\t" QUORVIK_SHIFT_XOR("psllq", 63)
          QUORVIK_SHIFT_XOR("psrlq", 8) QUORVIK_SHIFT_XOR("psllq", 56) QUORVIK_SHIFT_XOR("psrlq", 7)
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X));
  return S;
}
inline __m128i SmallSigma1(__m128i X) {  // ROTR 19, 61, SHR 6
  __m128i S, U;
  asm("movdqa %[x], %[s]\n\t psrlq $19, %[s]\n\t" QUORVIK_SHIFT_XOR("psllq", 45)
          QUORVIK_SHIFT_XOR("psrlq", 61) QUORVIK_SHIFT_XOR("psllq", 3) QUORVIK_SHIFT_XOR("psrlq", 6)
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X));
  return S;
}
#undef QUORVIK_SHIFT_XOR

// One round: e' = Σ1(e) + (K + d) and a' = Σ0(a) + (Maj(a, b, c) + T1),
// with K = h + W[t] + K[t] + Ch(e, f, g) and T1 = Σ1(e) + K. Each Σ is a
// tree of depth four over two scratch registers, so a' is five operations
// after a and e' five after e (T1 + T2 would make six); e' is ready first,
// so the T1 that a' waits for is no later than Σ0(a).
inline void Round(__m128i A, __m128i E, const __m128i& B, const __m128i& C, const __m128i& D,
                  const __m128i& F, const __m128i& G, const __m128i& H, const uint64_t& Wk,
                  __m128i& Na, __m128i& Ne) {
  __m128i U, V, X;
  asm(  // X = K, with Ch(e, f, g) = g ^ (e & (f ^ g)).
      "movq %[wk], %[x]\n\t paddq %[h], %[x]\n\t"
      "movdqa %[f], %[u]\n\t pxor %[g], %[u]\n\t pand %[e], %[u]\n\t pxor %[g], %[u]\n\t"
      "paddq %[u], %[x]\n\t"
      // Ne = Σ1(e): ROTR 14, 18, 41.
      "movdqa %[e], %[ne]\n\t psrlq $14, %[ne]\n\t"
      "movdqa %[e], %[u]\n\t psllq $50, %[u]\n\t pxor %[u], %[ne]\n\t"
      "movdqa %[e], %[u]\n\t psrlq $18, %[u]\n\t"
      "movdqa %[e], %[v]\n\t psllq $46, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[ne]\n\t"
      "movdqa %[e], %[u]\n\t psrlq $41, %[u]\n\t"
      "movdqa %[e], %[v]\n\t psllq $23, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[ne]\n\t"
      // X = T1, Ne = e'.
      "movdqa %[x], %[u]\n\t paddq %[d], %[u]\n\t paddq %[ne], %[x]\n\t paddq %[u], %[ne]\n\t"
      // X += Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)).
      "movdqa %[a], %[u]\n\t pxor %[b], %[u]\n\t"
      "movdqa %[b], %[v]\n\t pxor %[c], %[v]\n\t pand %[v], %[u]\n\t pxor %[b], %[u]\n\t"
      "paddq %[u], %[x]\n\t"
      // Na = Σ0(a) + X: ROTR 28, 34, 39.
      "movdqa %[a], %[na]\n\t psrlq $28, %[na]\n\t"
      "movdqa %[a], %[u]\n\t psllq $36, %[u]\n\t pxor %[u], %[na]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $34, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $30, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[na]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $39, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $25, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[na]\n\t"
      "paddq %[x], %[na]"
      : [na] "=&x"(Na), [ne] "=&x"(Ne), [u] "=&x"(U), [v] "=&x"(V), [x] "=&x"(X)
      : [a] "x"(A), [e] "x"(E), [b] "m"(B), [c] "m"(C), [d] "m"(D), [f] "m"(F), [g] "m"(G),
        [h] "m"(H), [wk] "m"(Wk));
}

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockSsse3(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
