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

// σ = ROTR R1 ^ ROTR R2 ^ SHR N, the xor made in order over one scratch
// register.
template <int R1, int R2, int N>
inline __m128i SmallSigma(__m128i X) {
  __m128i S, U;
  asm("movdqa %[x], %[s]\n\t psrlq %[r1], %[s]\n\t"
      "movdqa %[x], %[u]\n\t psllq %[l1], %[u]\n\t pxor %[u], %[s]\n\t"
      "movdqa %[x], %[u]\n\t psrlq %[r2], %[u]\n\t pxor %[u], %[s]\n\t"
      "movdqa %[x], %[u]\n\t psllq %[l2], %[u]\n\t pxor %[u], %[s]\n\t"
      "movdqa %[x], %[u]\n\t psrlq %[n], %[u]\n\t pxor %[u], %[s]"
      : [s] "=&x"(S), [u] "=&x"(U)
      : [x] "x"(X), [r1] "i"(R1), [l1] "i"(64 - R1), [r2] "i"(R2), [l2] "i"(64 - R2), [n] "i"(N));
  return S;
}
inline __m128i SmallSigma0(__m128i X) { return SmallSigma<1, 8, 7>(X); }
inline __m128i SmallSigma1(__m128i X) { return SmallSigma<19, 61, 6>(X); }

// OUT = ROTR R1 ^ ROTR R2 ^ ROTR R3 of IN (a Σ), a tree of depth four over
// the scratch registers u and v.
// clang-format off
#define QUORVIK_SIGMA(OUT, IN, R1, R2, R3)                                             \
  "movdqa %[" IN "], %[" OUT "]\n\t psrlq $" #R1 ", %[" OUT "]\n\t"                    \
  "movdqa %[" IN "], %[u]\n\t psllq $(64-" #R1 "), %[u]\n\t pxor %[u], %[" OUT "]\n\t" \
  "movdqa %[" IN "], %[u]\n\t psrlq $" #R2 ", %[u]\n\t"                                \
  "movdqa %[" IN "], %[v]\n\t psllq $(64-" #R2 "), %[v]\n\t pxor %[v], %[u]\n\t"       \
  "pxor %[u], %[" OUT "]\n\t"                                                          \
  "movdqa %[" IN "], %[u]\n\t psrlq $" #R3 ", %[u]\n\t"                                \
  "movdqa %[" IN "], %[v]\n\t psllq $(64-" #R3 "), %[v]\n\t pxor %[v], %[u]\n\t"       \
  "pxor %[u], %[" OUT "]\n\t"
// clang-format on

// One round: e' = Σ1(e) + (K + d) and a' = Σ0(a) + (Maj(a, b, c) + T1),
// with K = h + W[t] + K[t] + Ch(e, f, g) and T1 = Σ1(e) + K. With each Σ a
// tree of depth four, a' is five operations after a and e' five after e
// (T1 + T2 would make six); e' is ready first, so the T1 that a' waits for
// is no later than Σ0(a).
inline void Round(__m128i A, __m128i E, const __m128i& B, const __m128i& C, const __m128i& D,
                  const __m128i& F, const __m128i& G, const __m128i& H, const uint64_t& Wk,
                  __m128i& Na, __m128i& Ne) {
  __m128i U, V, X;
  asm(  // X = K, with Ch(e, f, g) = g ^ (e & (f ^ g)).
      "movq %[wk], %[x]\n\t paddq %[h], %[x]\n\t"
      "movdqa %[f], %[u]\n\t pxor %[g], %[u]\n\t pand %[e], %[u]\n\t pxor %[g], %[u]\n\t"
      "paddq %[u], %[x]\n\t"  //
      QUORVIK_SIGMA("ne", "e", 14, 18, 41)
      // X = T1, Ne = e'.
      "movdqa %[x], %[u]\n\t paddq %[d], %[u]\n\t paddq %[ne], %[x]\n\t paddq %[u], %[ne]\n\t"
      // X += Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)).
      "movdqa %[a], %[u]\n\t pxor %[b], %[u]\n\t"
      "movdqa %[b], %[v]\n\t pxor %[c], %[v]\n\t pand %[v], %[u]\n\t pxor %[b], %[u]\n\t"
      "paddq %[u], %[x]\n\t"                //
      QUORVIK_SIGMA("na", "a", 28, 34, 39)  //
      "paddq %[x], %[na]"
      : [na] "=&x"(Na), [ne] "=&x"(Ne), [u] "=&x"(U), [v] "=&x"(V), [x] "=&x"(X)
      : [a] "x"(A), [e] "x"(E), [b] "m"(B), [c] "m"(C), [d] "m"(D), [f] "m"(F), [g] "m"(G),
        [h] "m"(H), [wk] "m"(Wk));
}
#undef QUORVIK_SIGMA

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockSsse3(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
