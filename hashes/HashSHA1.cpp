/*
 * Compresses one 64-byte block into a five-word SHA-1 state in plain C++, with SSE2 where the
 * build has it, and joins that routine with the processor-specific ones into the THashSHA1 class.
 * Sha1BlockPortable loads sixteen big-endian words, grows them to eighty in W beside the steps
 * that read them, then adds the result to the state. Sha1Paths pairs one-block and many-block
 * functions with the CPU features they need; the portable entry needs none and gets its many-block
 * form from ThroughBuffer. TSha1Choice, built on that table, supplies the starting values of
 * Sha1Block and Sha1Blocks, the variables TSha1Traits is bound to.
 */
#include "HashSHA1.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "BlockAccel.h"
#include "BlockDispatch.h"
#include "HashIds.h"
#include "Sha1Round.inc"

namespace {

#if defined(__SSE2__)
// Reverses the bytes of each 32-bit lane.
inline __m128i ByteSwapLanes(__m128i X) {
  // 0xb1 swaps the two 16-bit halves of each lane, and the next line swaps the bytes within each
  // half. Memory bytes 61 62 63 80 load as 0x80636261, become 0x62618063 here and 0x61626380 after
  // it.
  X = _mm_shufflehi_epi16(_mm_shufflelo_epi16(X, 0xb1), 0xb1);
  return _mm_or_si128(_mm_slli_epi16(X, 8), _mm_srli_epi16(X, 8));
}

// The words are expanded four at a time, twelve rounds before they are
// needed: the vector work runs beside the rounds, and each group is long
// stored by the time its words are read.
#define EXPAND4(t)                                            \
  {                                                           \
    const __m128i X = Expand4(G16, G12, G8, G4);              \
    _mm_storeu_si128(reinterpret_cast<__m128i*>(W + (t)), X); \
    G16 = G12;                                                \
    G12 = G8;                                                 \
    G8 = G4;                                                  \
    G4 = X;                                                   \
  }
#else
// One word at a time, because the fourth word of a group depends on the first: for t = 16, W[19]
// takes in W[16], made three passes earlier in the same loop.
#define EXPAND4(t)                                                     \
  for (int i = (t); i < (t) + 4; ++i) {                                \
    W[i] = RotateLeft(W[i - 3] ^ W[i - 8] ^ W[i - 14] ^ W[i - 16], 1); \
  }
#endif

}  // namespace

// Block needs no alignment: one branch uses unaligned loads, the other memcpy. Both leave the same
// sixteen words in W[0] to W[15].
void Sha1BlockPortable(uint32_t State[5], const uint8_t Block[64]) {
  uint32_t W[80];
#if defined(__SSE2__)
  const __m128i* In = reinterpret_cast<const __m128i*>(Block);
  // The registers are a sliding window named by distance back from the next word t: G16 holds
  // W[t-16] to W[t-13] and G4 holds W[t-4] to W[t-1], with t = 16 at first.
  __m128i G16 = ByteSwapLanes(_mm_loadu_si128(In));
  __m128i G12 = ByteSwapLanes(_mm_loadu_si128(In + 1));
  __m128i G8 = ByteSwapLanes(_mm_loadu_si128(In + 2));
  __m128i G4 = ByteSwapLanes(_mm_loadu_si128(In + 3));
  // The steps read their words from W and not from the registers, so the first sixteen have to be
  // stored as well.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W), G16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W + 4), G12);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W + 8), G8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(W + 12), G4);
#else
  std::memcpy(W, Block, 64);
  // Little-endian memory words to the standard's big-endian words.
  for (int t = 0; t < 16; ++t) W[t] = __builtin_bswap32(W[t]);
#endif
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3], e = State[4];

  // The variables change roles instead of passing values along: the argument list moves one place
  // per step, so the variable given as e in one step is given as a in the next. After five steps
  // the order repeats, and as 80 is a multiple of five, a to e line up with State[0] to State[4]
  // at the end.
  STEP_CH(a, b, c, d, e, W[0], 0x5a827999);
  STEP_CH(e, a, b, c, d, W[1], 0x5a827999);
  STEP_CH(d, e, a, b, c, W[2], 0x5a827999);
  STEP_CH(c, d, e, a, b, W[3], 0x5a827999);
  // The calls must run with t rising by 4 from 16 to 76. The SSE2 form takes its input from G16 to
  // G4 whatever t says, so a skipped or swapped call would store wrong words.
  EXPAND4(16);
  STEP_CH(b, c, d, e, a, W[4], 0x5a827999);
  STEP_CH(a, b, c, d, e, W[5], 0x5a827999);
  STEP_CH(e, a, b, c, d, W[6], 0x5a827999);
  STEP_CH(d, e, a, b, c, W[7], 0x5a827999);
  EXPAND4(20);
  STEP_CH(c, d, e, a, b, W[8], 0x5a827999);
  STEP_CH(b, c, d, e, a, W[9], 0x5a827999);
  STEP_CH(a, b, c, d, e, W[10], 0x5a827999);
  STEP_CH(e, a, b, c, d, W[11], 0x5a827999);
  EXPAND4(24);
  STEP_CH(d, e, a, b, c, W[12], 0x5a827999);
  STEP_CH(c, d, e, a, b, W[13], 0x5a827999);
  STEP_CH(b, c, d, e, a, W[14], 0x5a827999);
  STEP_CH(a, b, c, d, e, W[15], 0x5a827999);
  EXPAND4(28);
  STEP_CH(e, a, b, c, d, W[16], 0x5a827999);
  STEP_CH(d, e, a, b, c, W[17], 0x5a827999);
  STEP_CH(c, d, e, a, b, W[18], 0x5a827999);
  STEP_CH(b, c, d, e, a, W[19], 0x5a827999);
  EXPAND4(32);
  STEP_PARITY(a, b, c, d, e, W[20], 0x6ed9eba1);
  STEP_PARITY(e, a, b, c, d, W[21], 0x6ed9eba1);
  STEP_PARITY(d, e, a, b, c, W[22], 0x6ed9eba1);
  STEP_PARITY(c, d, e, a, b, W[23], 0x6ed9eba1);
  EXPAND4(36);
  STEP_PARITY(b, c, d, e, a, W[24], 0x6ed9eba1);
  STEP_PARITY(a, b, c, d, e, W[25], 0x6ed9eba1);
  STEP_PARITY(e, a, b, c, d, W[26], 0x6ed9eba1);
  STEP_PARITY(d, e, a, b, c, W[27], 0x6ed9eba1);
  EXPAND4(40);
  STEP_PARITY(c, d, e, a, b, W[28], 0x6ed9eba1);
  STEP_PARITY(b, c, d, e, a, W[29], 0x6ed9eba1);
  STEP_PARITY(a, b, c, d, e, W[30], 0x6ed9eba1);
  STEP_PARITY(e, a, b, c, d, W[31], 0x6ed9eba1);
  EXPAND4(44);
  STEP_PARITY(d, e, a, b, c, W[32], 0x6ed9eba1);
  STEP_PARITY(c, d, e, a, b, W[33], 0x6ed9eba1);
  STEP_PARITY(b, c, d, e, a, W[34], 0x6ed9eba1);
  STEP_PARITY(a, b, c, d, e, W[35], 0x6ed9eba1);
  EXPAND4(48);
  STEP_PARITY(e, a, b, c, d, W[36], 0x6ed9eba1);
  STEP_PARITY(d, e, a, b, c, W[37], 0x6ed9eba1);
  STEP_PARITY(c, d, e, a, b, W[38], 0x6ed9eba1);
  STEP_PARITY(b, c, d, e, a, W[39], 0x6ed9eba1);
  EXPAND4(52);
  STEP_MAJ(a, b, c, d, e, W[40], 0x8f1bbcdc);
  STEP_MAJ(e, a, b, c, d, W[41], 0x8f1bbcdc);
  STEP_MAJ(d, e, a, b, c, W[42], 0x8f1bbcdc);
  STEP_MAJ(c, d, e, a, b, W[43], 0x8f1bbcdc);
  EXPAND4(56);
  STEP_MAJ(b, c, d, e, a, W[44], 0x8f1bbcdc);
  STEP_MAJ(a, b, c, d, e, W[45], 0x8f1bbcdc);
  STEP_MAJ(e, a, b, c, d, W[46], 0x8f1bbcdc);
  STEP_MAJ(d, e, a, b, c, W[47], 0x8f1bbcdc);
  EXPAND4(60);
  STEP_MAJ(c, d, e, a, b, W[48], 0x8f1bbcdc);
  STEP_MAJ(b, c, d, e, a, W[49], 0x8f1bbcdc);
  STEP_MAJ(a, b, c, d, e, W[50], 0x8f1bbcdc);
  STEP_MAJ(e, a, b, c, d, W[51], 0x8f1bbcdc);
  EXPAND4(64);
  STEP_MAJ(d, e, a, b, c, W[52], 0x8f1bbcdc);
  STEP_MAJ(c, d, e, a, b, W[53], 0x8f1bbcdc);
  STEP_MAJ(b, c, d, e, a, W[54], 0x8f1bbcdc);
  STEP_MAJ(a, b, c, d, e, W[55], 0x8f1bbcdc);
  EXPAND4(68);
  STEP_MAJ(e, a, b, c, d, W[56], 0x8f1bbcdc);
  STEP_MAJ(d, e, a, b, c, W[57], 0x8f1bbcdc);
  STEP_MAJ(c, d, e, a, b, W[58], 0x8f1bbcdc);
  STEP_MAJ(b, c, d, e, a, W[59], 0x8f1bbcdc);
  EXPAND4(72);
  STEP_PARITY(a, b, c, d, e, W[60], 0xca62c1d6);
  STEP_PARITY(e, a, b, c, d, W[61], 0xca62c1d6);
  STEP_PARITY(d, e, a, b, c, W[62], 0xca62c1d6);
  STEP_PARITY(c, d, e, a, b, W[63], 0xca62c1d6);
  // Fills W[76] to W[79], the end of the array; the sixteen steps from W[64] on have no expansion
  // beside them.
  EXPAND4(76);
  STEP_PARITY(b, c, d, e, a, W[64], 0xca62c1d6);
  STEP_PARITY(a, b, c, d, e, W[65], 0xca62c1d6);
  STEP_PARITY(e, a, b, c, d, W[66], 0xca62c1d6);
  STEP_PARITY(d, e, a, b, c, W[67], 0xca62c1d6);
  STEP_PARITY(c, d, e, a, b, W[68], 0xca62c1d6);
  STEP_PARITY(b, c, d, e, a, W[69], 0xca62c1d6);
  STEP_PARITY(a, b, c, d, e, W[70], 0xca62c1d6);
  STEP_PARITY(e, a, b, c, d, W[71], 0xca62c1d6);
  STEP_PARITY(d, e, a, b, c, W[72], 0xca62c1d6);
  STEP_PARITY(c, d, e, a, b, W[73], 0xca62c1d6);
  STEP_PARITY(b, c, d, e, a, W[74], 0xca62c1d6);
  STEP_PARITY(a, b, c, d, e, W[75], 0xca62c1d6);
  STEP_PARITY(e, a, b, c, d, W[76], 0xca62c1d6);
  STEP_PARITY(d, e, a, b, c, W[77], 0xca62c1d6);
  STEP_PARITY(c, d, e, a, b, W[78], 0xca62c1d6);
  STEP_PARITY(b, c, d, e, a, W[79], 0xca62c1d6);

  // State still holds the values from before the block. Adding them modulo 2^32 is what keeps the
  // compression from being run backwards.
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  State[4] += e;
  // W[0] to W[15] are the message block itself in another byte order, so the array is wiped before
  // its stack space is given up.
  WipeBytes(W, sizeof(W));
}

namespace {

using namespace CpuFeature;
using BlockDispatch::ThroughBuffer;

// Fastest first, the portable rounds last.
const TBlockPathEntry<TSha1Block, TSha1Blocks> Sha1Paths[] = {
    {"shani", Sha1BlockShani, Sha1BlocksShani, SHA | SSSE3 | SSE41},
#if defined(__x86_64__)
    {"avx2-bmi2", Sha1BlockAvx2Bmi2, Sha1BlocksAvx2Bmi2, AVX | AVX2 | BMI2},
#endif
    {"avx-bmi2", Sha1BlockAvxBmi2, Sha1BlocksAvxBmi2, AVX | BMI2},
    {"ssse3", Sha1BlockSsse3, Sha1BlocksSsse3, SSSE3},
    {"portable", Sha1BlockPortable, ThroughBuffer<Sha1BlockPortable, 64, uint32_t>, 0},
};

using TSha1Choice = BlockDispatch::TChoice<Sha1Paths, Sha1Block, Sha1Blocks>;

}  // namespace

// Not const, unlike the record below: TSha1Traits and TSha1Choice name these variables as template
// arguments and so refer to the variables, not to a value fixed at compile time.
TSha1Block Sha1Block = TSha1Choice::FirstBlock;
TSha1Blocks Sha1Blocks = TSha1Choice::FirstBlocks;
const TBlockDispatch Sha1Dispatch = TSha1Choice::Record();

// The digests stand in the order of the texts. The second text is 56 bytes long, so the 0x80 byte
// and the 8-byte length no longer fit behind it (56 + 1 + 8 = 65) and the test runs through two
// blocks.
const THashValues<TSha1Traits> TSha1Traits::kValues = {
    .Class = THashSHA1::ClassRecord(HashIds::HASH_SHA1, "SHA1"),
    .InitialState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0},
    .TestTexts = {"abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"},
    .TestDigests = {
        {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
         0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d},
        {0x84, 0x98, 0x3e, 0x44, 0x1c, 0x3b, 0xd2, 0x6e, 0xba, 0xae,
         0x4a, 0xa1, 0xf9, 0x51, 0x29, 0xe5, 0xe5, 0x46, 0x70, 0xf1},
    }};

// The counterpart of the extern template declaration in the header: the members are compiled here
// once, and other files link to them.
template class THashAlgorithm<TSha1Traits>;
