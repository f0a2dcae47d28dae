// SHA-512 block function for SSSE3: SSE2 64-bit lanes, with PSHUFB for the
// byte order. SSE2 shifts take one count for both lanes, so Σ0 and Σ1 are
// each computed on the whole {a, e} pair and the useful lane is taken.

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// Rotations become two shifts whose results share no bit, so the three
// rotations of each σ and Σ are one xor of their six shifts.
// σ0 and σ1 as one block of instructions each, the xor made in order over
// one scratch register: from intrinsics the compiler computes the shifts
// first and keeps them on the stack.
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

// One round; D (the oldest pair, {d, h}) receives the new {a, e}. Wk holds
// W[t] + K[t] in its high lane. Written as one block of instructions, as
// the compiler schedules the intrinsics: it computes all twelve shifts of
// Σ0 and Σ1 first and passes them through the stack, which puts a store
// and a load into the path from one {a, e} to the next each time. Here the
// two Σ are trees of depth 4 over two scratch registers, Σ1(e) + Ch(e, f,
// g) + h + Wk makes T1 in the high lane and Σ0(a) + Maj(a, b, c) T2 in the
// low one; a, b, c, d and four scratch registers are all eight.
inline void Round(__m128i A, __m128i B, __m128i C, __m128i& D, const __m128i& Wk) {
  __m128i S, T, U, V;
  asm(  // S = Σ1: ROTR 14, 18, 41 of both lanes.
      "movdqa %[a], %[s]\n\t psrlq $14, %[s]\n\t"
      "movdqa %[a], %[u]\n\t psllq $50, %[u]\n\t pxor %[u], %[s]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $18, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $46, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[s]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $41, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $23, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[s]\n\t"
      // T = Σ0: ROTR 28, 34, 39 of both lanes.
      "movdqa %[a], %[t]\n\t psrlq $28, %[t]\n\t"
      "movdqa %[a], %[u]\n\t psllq $36, %[u]\n\t pxor %[u], %[t]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $34, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $30, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[t]\n\t"
      "movdqa %[a], %[u]\n\t psrlq $39, %[u]\n\t"
      "movdqa %[a], %[v]\n\t psllq $25, %[v]\n\t pxor %[v], %[u]\n\t pxor %[u], %[t]\n\t"
      // S += Ch = g ^ (e & (f ^ g)), plus h + Wk: T1 in the high lane.
      "movdqa %[b], %[u]\n\t pxor %[c], %[u]\n\t pand %[a], %[u]\n\t pxor %[c], %[u]\n\t"
      "paddq %[wk], %[u]\n\t paddq %[d], %[u]\n\t paddq %[u], %[s]\n\t"
      // T += Maj = b ^ ((a ^ b) & (b ^ c)): T2 in the low lane.
      "movdqa %[a], %[u]\n\t pxor %[b], %[u]\n\t"
      "movdqa %[b], %[v]\n\t pxor %[c], %[v]\n\t pand %[v], %[u]\n\t pxor %[b], %[u]\n\t"
      "paddq %[u], %[t]\n\t"
      // D = {T2, d} + {T1, T1}.
      "punpckhqdq %[s], %[s]\n\t punpcklqdq %[d], %[t]\n\t paddq %[s], %[t]\n\t"
      "movdqa %[t], %[d]"
      : [d] "+x"(D), [s] "=&x"(S), [t] "=&x"(T), [u] "=&x"(U), [v] "=&x"(V)
      : [a] "x"(A), [b] "x"(B), [c] "x"(C), [wk] "m"(Wk));
}

inline void ClearRegisters() { ClearVectorRegisters(); }

}  // namespace

#include "HashSHA512Vector.inc"

void Sha512BlockSsse3(uint64_t State[8], const uint8_t Block[128]) { Compress(State, Block); }
