// SHA-1 block function on the SHA extensions (SHA1RNDS4, SHA1NEXTE,
// SHA1MSG1, SHA1MSG2), with SSSE3 for the byte order and SSE4.1 for the
// last word.
//
// SHA1RNDS4 runs four steps on {A, B, C, D} (A in the top dword) with the
// four message words in a second register, W[t] in the top dword and E
// already added to it; its immediate picks f and K of FIPS 180-4 for steps
// 0-19, 20-39, 40-59 and 60-79. The E of the next four steps is A of the
// state before this group rotated by 30, which SHA1NEXTE adds to the next
// message words. The sixteen message words live in four registers and the
// schedule of FIPS 180-4 6.1.2 is produced from them in place:
//   SHA1MSG1 gives W[t-16] xor W[t-14] for four t,
//   the four W[t-8] are xored in,
//   SHA1MSG2 xors W[t-3] (one of them computed by itself) and rotates by 1.
// Nothing is written to memory but the new state (and, for a run, each
// block's copy in the buffer).

#include <immintrin.h>

#include "BlockAccel.h"

namespace {

// The first group. The chaining value's e is SHA1NEXTE(Prev, Ep): Prev is
// the state before the previous block's last group, Ep the previous block's
// chaining e (or zero and the run's first e). Its W + e comes from the same
// instruction, which adds the rotated a of Prev to Ep + W: the path from one
// block's last group to the next one's first then holds no addition of e,
// and no store and load of it where vector registers are short (32-bit
// code keeps Ep in memory).
inline void FirstRounds(__m128i& Abcd, __m128i& Prev, __m128i Ep, __m128i M) {
  const __m128i We = _mm_sha1nexte_epu32(Prev, _mm_add_epi32(Ep, M));
  Prev = Abcd;
  Abcd = _mm_sha1rnds4_epu32(Abcd, We, 0);
}

// Any later group: E comes from the state before the previous group.
template <int F>
inline void FourRounds(__m128i& Abcd, __m128i& Prev, __m128i M) {
  const __m128i We = _mm_sha1nexte_epu32(Prev, M);
  Prev = Abcd;
  Abcd = _mm_sha1rnds4_epu32(Abcd, We, F);
}

// W[t .. t+3] from the sixteen words before them, M0 holding W[t-16 .. t-13].
inline __m128i NextWords(__m128i M0, __m128i M1, __m128i M2, __m128i M3) {
  const __m128i X = _mm_xor_si128(_mm_sha1msg1_epu32(M0, M1), M2);
  return _mm_sha1msg2_epu32(X, M3);
}

inline __m128i LoadBlockWords(const uint8_t* Block, int i, __m128i Reverse) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Block) + i), Reverse);
}

// Count blocks from Input, each through Buffer when there is one (see
// TBlockFeed). Between blocks the state stays in Abcd, Prev and Ep.
inline void CompressBlocks(uint32_t State[5], uint8_t* Buffer, const uint8_t* Input,
                           uint32_t Count) {
  ClearUpperVectorState();
  // Big-endian words with the first in the top dword: reverse all 16 bytes.
  const __m128i Reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);

  __m128i Abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(State)), 0x1b);
  // e in the top dword, as SHA1NEXTE(Prev, Ep) (see FirstRounds).
  __m128i Prev = _mm_setzero_si128();
  __m128i Ep = _mm_set_epi32(static_cast<int>(State[4]), 0, 0, 0);

  TBlockFeed Feed(Buffer, Input, Count);
  for (; Count > 0; --Count) {
    const uint8_t* Block = Feed.Block();
    const __m128i Abcd0 = Abcd;
    const __m128i E0 = _mm_sha1nexte_epu32(Prev, Ep);

    __m128i M0 = LoadBlockWords(Block, 0, Reverse);
    __m128i M1 = LoadBlockWords(Block, 1, Reverse);
    __m128i M2 = LoadBlockWords(Block, 2, Reverse);
    __m128i M3 = LoadBlockWords(Block, 3, Reverse);
    Feed.Next();

    FirstRounds(Abcd, Prev, Ep, M0);  // steps 0-3
    FourRounds<0>(Abcd, Prev, M1);
    FourRounds<0>(Abcd, Prev, M2);
    FourRounds<0>(Abcd, Prev, M3);
    M0 = NextWords(M0, M1, M2, M3);  // W[16 .. 19]
    FourRounds<0>(Abcd, Prev, M0);
    M1 = NextWords(M1, M2, M3, M0);
    FourRounds<1>(Abcd, Prev, M1);  // steps 20-23
    M2 = NextWords(M2, M3, M0, M1);
    FourRounds<1>(Abcd, Prev, M2);
    M3 = NextWords(M3, M0, M1, M2);
    FourRounds<1>(Abcd, Prev, M3);
    M0 = NextWords(M0, M1, M2, M3);
    FourRounds<1>(Abcd, Prev, M0);
    M1 = NextWords(M1, M2, M3, M0);
    FourRounds<1>(Abcd, Prev, M1);
    M2 = NextWords(M2, M3, M0, M1);
    FourRounds<2>(Abcd, Prev, M2);  // steps 40-43
    M3 = NextWords(M3, M0, M1, M2);
    FourRounds<2>(Abcd, Prev, M3);
    M0 = NextWords(M0, M1, M2, M3);
    FourRounds<2>(Abcd, Prev, M0);
    M1 = NextWords(M1, M2, M3, M0);
    FourRounds<2>(Abcd, Prev, M1);
    M2 = NextWords(M2, M3, M0, M1);
    FourRounds<2>(Abcd, Prev, M2);
    M3 = NextWords(M3, M0, M1, M2);
    FourRounds<3>(Abcd, Prev, M3);  // steps 60-63
    M0 = NextWords(M0, M1, M2, M3);
    FourRounds<3>(Abcd, Prev, M0);
    M1 = NextWords(M1, M2, M3, M0);
    FourRounds<3>(Abcd, Prev, M1);
    M2 = NextWords(M2, M3, M0, M1);
    FourRounds<3>(Abcd, Prev, M2);
    M3 = NextWords(M3, M0, M1, M2);
    FourRounds<3>(Abcd, Prev, M3);  // steps 76-79

    // The final e is the chaining e plus A of the state before the last
    // group rotated by 30: SHA1NEXTE(Prev, E0), in the top dword with zeros
    // below, which the next block makes from the two.
    Ep = E0;
    Abcd = _mm_add_epi32(Abcd, Abcd0);
  }

  _mm_storeu_si128(reinterpret_cast<__m128i*>(State), _mm_shuffle_epi32(Abcd, 0x1b));
  State[4] = static_cast<uint32_t>(_mm_extract_epi32(_mm_sha1nexte_epu32(Prev, Ep), 3));
  ClearVectorRegisters();
}

}  // namespace

void Sha1BlockShani(uint32_t State[5], const uint8_t Block[64]) {
  CompressBlocks(State, nullptr, Block, 1);
}

void Sha1BlocksShani(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input, uint32_t Count) {
  CompressBlocks(State, Buffer, Input, Count);
}
