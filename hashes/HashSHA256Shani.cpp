// SHA-256 block function on the SHA extensions (SHA256RNDS2, SHA256MSG1,
// SHA256MSG2), with SSSE3 for the byte order and SSE4.1 for one blend.
//
// SHA256RNDS2 runs two rounds on the state split as {A, B, E, F} and
// {C, D, G, H} (A and C in the top dword) with W[t] + K[t] for both rounds
// in the low half of XMM0. The sixteen message words live in four
// registers, four words each with the first in the low dword, and the
// schedule of FIPS 180-4 6.2.2 is produced from them in place:
//   SHA256MSG1 gives W[t-16] + σ0(W[t-15]) for four t,
//   the four W[t-7] are added with one byte shift across two registers,
//   SHA256MSG2 adds σ1(W[t-2]), including the two W[t-2] it computes itself.
// Nothing is written to memory but the new state (and, for a run, each
// block's copy in the buffer).

#include <immintrin.h>

#include "BlockAccel.h"
#include "Sha256RoundConstants.h"

namespace {

// Four rounds t = 4i .. 4i + 3 on message words M (W[4i] in the low dword).
inline void FourRounds(__m128i& Abef, __m128i& Cdgh, __m128i M, int i) {
  __m128i Wk = _mm_add_epi32(
      M, _mm_load_si128(reinterpret_cast<const __m128i*>(Sha256RoundConstants + 4 * i)));
  Cdgh = _mm_sha256rnds2_epu32(Cdgh, Abef, Wk);
  Wk = _mm_shuffle_epi32(Wk, 0x0e);  // the upper two words down
  Abef = _mm_sha256rnds2_epu32(Abef, Cdgh, Wk);
}

// W[t .. t+3] from the sixteen words before them, M0 holding W[t-16 .. t-13].
inline __m128i NextWords(__m128i M0, __m128i M1, __m128i M2, __m128i M3) {
  __m128i X = _mm_sha256msg1_epu32(M0, M1);
  X = _mm_add_epi32(X, _mm_alignr_epi8(M3, M2, 4));
  return _mm_sha256msg2_epu32(X, M3);
}

inline __m128i LoadBlockWords(const uint8_t* Block, int i, __m128i ByteSwap) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Block) + i), ByteSwap);
}

// Count blocks from Input, each through Buffer when there is one. Between
// blocks the state stays in Abef and Cdgh.
inline void CompressBlocks(uint32_t State[8], uint8_t* Buffer, const uint8_t* Input,
                           uint32_t Count) {
  ClearUpperVectorState();
  // Big-endian words: reverse the bytes of each dword.
  const __m128i ByteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);

  // Register contents listed from the low dword up: {a, b, c, d} and
  // {e, f, g, h} as loaded become {f, e, b, a} (Abef, named from the top
  // like the instruction) and {h, g, d, c} (Cdgh).
  const __m128i Abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(State));
  const __m128i Efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(State + 4));
  const __m128i Badc = _mm_shuffle_epi32(Abcd, 0xb1);
  const __m128i Hgfe = _mm_shuffle_epi32(Efgh, 0x1b);
  __m128i Abef = _mm_alignr_epi8(Badc, Hgfe, 8);
  __m128i Cdgh = _mm_blend_epi16(Hgfe, Badc, 0xf0);

  for (; Count > 0; --Count, Input += 64) {
    const uint8_t* Block = PassThroughBuffer(Buffer, Input);
    __m128i M0 = LoadBlockWords(Block, 0, ByteSwap);
    __m128i M1 = LoadBlockWords(Block, 1, ByteSwap);
    __m128i M2 = LoadBlockWords(Block, 2, ByteSwap);
    __m128i M3 = LoadBlockWords(Block, 3, ByteSwap);
    const __m128i Abef0 = Abef;
    const __m128i Cdgh0 = Cdgh;

    FourRounds(Abef, Cdgh, M0, 0);
    FourRounds(Abef, Cdgh, M1, 1);
    FourRounds(Abef, Cdgh, M2, 2);
    FourRounds(Abef, Cdgh, M3, 3);
    // The four registers roll: each new group replaces the oldest.
    for (int i = 4; i < 16; i += 4) {
      M0 = NextWords(M0, M1, M2, M3);
      FourRounds(Abef, Cdgh, M0, i);
      M1 = NextWords(M1, M2, M3, M0);
      FourRounds(Abef, Cdgh, M1, i + 1);
      M2 = NextWords(M2, M3, M0, M1);
      FourRounds(Abef, Cdgh, M2, i + 2);
      M3 = NextWords(M3, M0, M1, M2);
      FourRounds(Abef, Cdgh, M3, i + 3);
    }
    // The chaining value is added in the shuffled order as well.
    Abef = _mm_add_epi32(Abef, Abef0);
    Cdgh = _mm_add_epi32(Cdgh, Cdgh0);
  }

  // Back to {a, b, c, d} and {e, f, g, h} by way of {a, b, e, f} and
  // {g, h, c, d}.
  const __m128i Abef2 = _mm_shuffle_epi32(Abef, 0x1b);
  const __m128i Ghcd2 = _mm_shuffle_epi32(Cdgh, 0xb1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_blend_epi16(Abef2, Ghcd2, 0xf0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(State + 4), _mm_alignr_epi8(Ghcd2, Abef2, 8));
  ClearVectorRegisters();
}

}  // namespace

void Sha256BlockShani(uint32_t State[8], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha256BlocksShani(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                       uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
