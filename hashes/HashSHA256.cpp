/*
 * Compresses one 64-byte block into an eight-word SHA-256 state in portable C++ and joins that
 * routine with the processor-specific ones into the THashSHA256 class. Sha256BlockPortable runs 64
 * written-out rounds; the first sixteen take the message words directly, the rest take words that
 * Next makes on the spot in a ring of sixteen. Sha256Paths lists the available routines with the
 * CPU features they need, and its vector entries differ between 64-bit and 32-bit builds.
 * TSha256Choice, built on that table, supplies the starting values of Sha256Block and
 * Sha256Blocks, the variables TSha256Traits is bound to.
 */
#include "HashSHA256.h"

#include <cstring>

#include "BlockAccel.h"
#include "BlockDispatch.h"
#include "HashIds.h"
#include "Sha256Round.inc"

namespace {

// Reverses the byte order of a word: little-endian memory words to the
// standard's big-endian words and back.
inline uint32_t ByteSwap32(uint32_t X) { return __builtin_bswap32(X); }

// The last term is a shift, not a rotation, so its low three bits drop out: X = 1 gives 0x02000000
// ^ 0x00004000 ^ 0 = 0x02004000.
inline uint32_t SmallSigma0(uint32_t X) {
  return RotateRight(X, 7) ^ RotateRight(X, 18) ^ (X >> 3);
}
// Here ten bits drop out of the shifted term: X = 1 gives 0x00008000 ^ 0x00002000 ^ 0 =
// 0x0000a000.
inline uint32_t SmallSigma1(uint32_t X) {
  return RotateRight(X, 17) ^ RotateRight(X, 19) ^ (X >> 10);
}

// W[t] for t from 16 on, in the ring of the last sixteen words: W[t]
// replaces W[t-16].
inline uint32_t Next(uint32_t (&W)[16], int t) {
  // Slot t & 15 still holds W[t-16] when it is read. For t = 16 the sum is W[0] +
  // SmallSigma1(W[14]) + W[9] + SmallSigma0(W[1]), and it goes back into slot 0.
  uint32_t X =
      W[t & 15] + SmallSigma1(W[(t - 2) & 15]) + W[(t - 7) & 15] + SmallSigma0(W[(t - 15) & 15]);
  // This changes the ring, so Next has to be called exactly once for each t, in rising order; a
  // repeated call would take the new word for W[t-16].
  W[t & 15] = X;
  return X;
}

// The written-out rounds give W[t] and K[t] apart. In 64-bit code, built
// for the baseline processor (no RORX, two-operand rotations), the round's
// plain sums take fewer instructions than Round's grouped ones and are the
// faster (0.96x of libcrypto's scalar code against 0.92x, measured with
// scripts/bench.sh); in 32-bit code, where part of the state lives on the
// stack, the shorter chain of Round is (0.96x against 0.94x).
#if defined(__x86_64__)
inline uint32_t Ch(uint32_t X, uint32_t Y, uint32_t Z) { return Z ^ (X & (Y ^ Z)); }
// (x & y) ^ (x & z) ^ (y & z); the two terms share no bit, so + joins them.
inline uint32_t Maj(uint32_t X, uint32_t Y, uint32_t Z) { return (X & Y) + (Z & (X ^ Y)); }
// The order of the three statements matters: h first becomes the round's first sum, d takes it in
// that form, and only then is the second sum added to h. The argument w appears once in the
// expansion, which it must, since callers pass Next(W, t). Being three bare statements, the macro
// cannot be the body of an if without braces.
#define ROUND(a, b, c, d, e, f, g, h, w, k)    \
  h += (w) + (k) + Ch(e, f, g) + BigSigma1(e); \
  d += h;                                      \
  h += BigSigma0(a) + Maj(a, b, c)
#else
// Round takes word and constant as one sum; w is again evaluated just once.
#define ROUND(a, b, c, d, e, f, g, h, w, k) Round(a, b, c, d, e, f, g, h, (w) + (k))
#endif

}  // namespace

// Keeps 16 schedule words instead of 64, since no word is needed more than sixteen places later.
void Sha256BlockPortable(uint32_t State[8], const uint8_t Block[64]) {
  uint32_t W[16];
  // Copying first means that Block needs no alignment and is left unchanged by the byte swap.
  std::memcpy(W, Block, 64);
  for (int t = 0; t < 16; ++t) W[t] = ByteSwap32(W[t]);
  uint32_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint32_t e = State[4], f = State[5], g = State[6], h = State[7];

  // No value is moved between rounds; the argument list turns by one place instead. The variable
  // passed as h leaves the round as the new a, and the one passed as d as the new e. After eight
  // rounds the order repeats, and as 64 is a multiple of eight, a to h match State[0] to State[7]
  // at the end.
  ROUND(a, b, c, d, e, f, g, h, W[0], 0x428a2f98u);
  ROUND(h, a, b, c, d, e, f, g, W[1], 0x71374491u);
  ROUND(g, h, a, b, c, d, e, f, W[2], 0xb5c0fbcfu);
  ROUND(f, g, h, a, b, c, d, e, W[3], 0xe9b5dba5u);
  ROUND(e, f, g, h, a, b, c, d, W[4], 0x3956c25bu);
  ROUND(d, e, f, g, h, a, b, c, W[5], 0x59f111f1u);
  ROUND(c, d, e, f, g, h, a, b, W[6], 0x923f82a4u);
  ROUND(b, c, d, e, f, g, h, a, W[7], 0xab1c5ed5u);
  ROUND(a, b, c, d, e, f, g, h, W[8], 0xd807aa98u);
  ROUND(h, a, b, c, d, e, f, g, W[9], 0x12835b01u);
  ROUND(g, h, a, b, c, d, e, f, W[10], 0x243185beu);
  ROUND(f, g, h, a, b, c, d, e, W[11], 0x550c7dc3u);
  ROUND(e, f, g, h, a, b, c, d, W[12], 0x72be5d74u);
  ROUND(d, e, f, g, h, a, b, c, W[13], 0x80deb1feu);
  ROUND(c, d, e, f, g, h, a, b, W[14], 0x9bdc06a7u);
  ROUND(b, c, d, e, f, g, h, a, W[15], 0xc19bf174u);
  // From here the ring is overwritten as it is used: Next(W, 16) replaces W[0], which round 0 has
  // already consumed.
  ROUND(a, b, c, d, e, f, g, h, Next(W, 16), 0xe49b69c1u);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 17), 0xefbe4786u);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 18), 0x0fc19dc6u);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 19), 0x240ca1ccu);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 20), 0x2de92c6fu);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 21), 0x4a7484aau);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 22), 0x5cb0a9dcu);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 23), 0x76f988dau);
  ROUND(a, b, c, d, e, f, g, h, Next(W, 24), 0x983e5152u);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 25), 0xa831c66du);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 26), 0xb00327c8u);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 27), 0xbf597fc7u);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 28), 0xc6e00bf3u);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 29), 0xd5a79147u);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 30), 0x06ca6351u);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 31), 0x14292967u);
  ROUND(a, b, c, d, e, f, g, h, Next(W, 32), 0x27b70a85u);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 33), 0x2e1b2138u);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 34), 0x4d2c6dfcu);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 35), 0x53380d13u);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 36), 0x650a7354u);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 37), 0x766a0abbu);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 38), 0x81c2c92eu);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 39), 0x92722c85u);
  ROUND(a, b, c, d, e, f, g, h, Next(W, 40), 0xa2bfe8a1u);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 41), 0xa81a664bu);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 42), 0xc24b8b70u);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 43), 0xc76c51a3u);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 44), 0xd192e819u);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 45), 0xd6990624u);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 46), 0xf40e3585u);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 47), 0x106aa070u);
  ROUND(a, b, c, d, e, f, g, h, Next(W, 48), 0x19a4c116u);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 49), 0x1e376c08u);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 50), 0x2748774cu);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 51), 0x34b0bcb5u);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 52), 0x391c0cb3u);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 53), 0x4ed8aa4au);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 54), 0x5b9cca4fu);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 55), 0x682e6ff3u);
  ROUND(a, b, c, d, e, f, g, h, Next(W, 56), 0x748f82eeu);
  ROUND(h, a, b, c, d, e, f, g, Next(W, 57), 0x78a5636fu);
  ROUND(g, h, a, b, c, d, e, f, Next(W, 58), 0x84c87814u);
  ROUND(f, g, h, a, b, c, d, e, Next(W, 59), 0x8cc70208u);
  ROUND(e, f, g, h, a, b, c, d, Next(W, 60), 0x90befffau);
  ROUND(d, e, f, g, h, a, b, c, Next(W, 61), 0xa4506cebu);
  ROUND(c, d, e, f, g, h, a, b, Next(W, 62), 0xbef9a3f7u);
  ROUND(b, c, d, e, f, g, h, a, Next(W, 63), 0xc67178f2u);

  // The chaining value from before the block is added in modulo 2^32; without it the rounds could
  // be undone from their output.
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  State[4] += e;
  State[5] += f;
  State[6] += g;
  State[7] += h;
  // The ring now holds W[48] to W[63]. The schedule can be run backwards from any sixteen
  // successive words, so these would still give away the message block.
  WipeBytes(W, sizeof(W));
}

namespace {

using namespace CpuFeature;
using BlockDispatch::ThroughBuffer;

// Fastest first, the portable rounds last.
const TBlockPathEntry<TSha256Block, TSha256Blocks> Sha256Paths[] = {
    {"shani", Sha256BlockShani, Sha256BlocksShani, SHA | SSSE3 | SSE41},
#if defined(__x86_64__)
    {"avx512-bmi2", Sha256BlockAvx512Bmi2, Sha256BlocksAvx512Bmi2, AVX | AVX2 | AVX512VL | BMI2},
    {"avx2-bmi2", Sha256BlockAvx2Bmi2, Sha256BlocksAvx2Bmi2, AVX | AVX2 | BMI2},
#else
    {"avx-bmi2", Sha256BlockAvxBmi2, Sha256BlocksAvxBmi2, AVX | BMI2},
#endif
    {"ssse3", Sha256BlockSsse3, Sha256BlocksSsse3, SSSE3},
    {"portable", Sha256BlockPortable, ThroughBuffer<Sha256BlockPortable, 64, uint32_t>, 0},
};

using TSha256Choice = BlockDispatch::TChoice<Sha256Paths, Sha256Block, Sha256Blocks>;

}  // namespace

// Both variables start from the same TSha256Choice, which also receives them as template
// arguments, so it can refer to the variables themselves.
TSha256Block Sha256Block = TSha256Choice::FirstBlock;
TSha256Blocks Sha256Blocks = TSha256Choice::FirstBlocks;
const TBlockDispatch Sha256Dispatch = TSha256Choice::Record();

// Each digest is the full 32 bytes, in the order of the texts. The first text fits one block with
// its padding; the second, at 56 bytes, needs a second block, so the carrying of state between
// blocks is covered too.
const THashValues<TSha256Traits> TSha256Traits::kValues = {
    .Class = THashSHA256::ClassRecord(HashIds::HASH_SHA256, "SHA256"),
    .InitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c,
                     0x1f83d9ab, 0x5be0cd19},
    .TestTexts = {"abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"},
    .TestDigests = {
        {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
         0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
         0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad},
        {0x24, 0x8d, 0x6a, 0x61, 0xd2, 0x06, 0x38, 0xb8, 0xe5, 0xc0, 0x26,
         0x93, 0x0c, 0x3e, 0x60, 0x39, 0xa3, 0x3c, 0xe4, 0x59, 0x64, 0xff,
         0x21, 0x67, 0xf6, 0xec, 0xed, 0xd4, 0x19, 0xdb, 0x06, 0xc1},
    }};

// Emits the class's members in this file, as the other hash sources do for theirs.
template class THashAlgorithm<TSha256Traits>;
