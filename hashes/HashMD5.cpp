#include "HashMD5.h"

#include "BlockDispatch.h"
#include "HashIds.h"

namespace {

inline uint32_t RotateLeft(uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }

inline uint32_t LoadLE32(const uint8_t* P) {
  return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

// One step is a = b + ((a + f(b, c, d) + x + t) <<< s). Only b is new from
// the step before, so everything that does not need it is added first; what
// is left on the chain from one step to the next is the part of f that reads
// b, one add, the rotate and the add of b.

// F = (b & c) | (~b & d), as d ^ (b & (c ^ d)): c ^ d is ready before b.
#define STEP_F(a, b, c, d, x, s, t) \
  a += (x) + (t);                   \
  a += (d) ^ ((b) & ((c) ^ (d)));   \
  a = RotateLeft(a, s) + (b)

// G = (b & d) | (c & ~d). The two halves share no bit, so the | is an add
// and the half without b goes in early.
#define STEP_G(a, b, c, d, x, s, t) \
  a += (x) + (t) + ((c) & ~(d));    \
  a += (b) & (d);                   \
  a = RotateLeft(a, s) + (b)

// H = b ^ c ^ d, with c ^ d formed before b arrives.
#define STEP_H(a, b, c, d, x, s, t) \
  a += (x) + (t);                   \
  a += (b) ^ ((c) ^ (d));           \
  a = RotateLeft(a, s) + (b)

// I = c ^ (b | ~d), with ~d formed before b arrives.
#define STEP_I(a, b, c, d, x, s, t) \
  a += (x) + (t);                   \
  a += (c) ^ ((b) | ~(d));          \
  a = RotateLeft(a, s) + (b)

}  // namespace

void Md5BlockPortable(uint32_t State[4], const uint8_t Block[64]) {
  uint32_t X[16];
  for (int i = 0; i < 16; ++i) X[i] = LoadLE32(Block + 4 * i);
  uint32_t A = State[0], B = State[1], C = State[2], D = State[3];

  // Round 1.
  STEP_F(A, B, C, D, X[0], 7, 0xd76aa478);
  STEP_F(D, A, B, C, X[1], 12, 0xe8c7b756);
  STEP_F(C, D, A, B, X[2], 17, 0x242070db);
  STEP_F(B, C, D, A, X[3], 22, 0xc1bdceee);
  STEP_F(A, B, C, D, X[4], 7, 0xf57c0faf);
  STEP_F(D, A, B, C, X[5], 12, 0x4787c62a);
  STEP_F(C, D, A, B, X[6], 17, 0xa8304613);
  STEP_F(B, C, D, A, X[7], 22, 0xfd469501);
  STEP_F(A, B, C, D, X[8], 7, 0x698098d8);
  STEP_F(D, A, B, C, X[9], 12, 0x8b44f7af);
  STEP_F(C, D, A, B, X[10], 17, 0xffff5bb1);
  STEP_F(B, C, D, A, X[11], 22, 0x895cd7be);
  STEP_F(A, B, C, D, X[12], 7, 0x6b901122);
  STEP_F(D, A, B, C, X[13], 12, 0xfd987193);
  STEP_F(C, D, A, B, X[14], 17, 0xa679438e);
  STEP_F(B, C, D, A, X[15], 22, 0x49b40821);
  // Round 2.
  STEP_G(A, B, C, D, X[1], 5, 0xf61e2562);
  STEP_G(D, A, B, C, X[6], 9, 0xc040b340);
  STEP_G(C, D, A, B, X[11], 14, 0x265e5a51);
  STEP_G(B, C, D, A, X[0], 20, 0xe9b6c7aa);
  STEP_G(A, B, C, D, X[5], 5, 0xd62f105d);
  STEP_G(D, A, B, C, X[10], 9, 0x02441453);
  STEP_G(C, D, A, B, X[15], 14, 0xd8a1e681);
  STEP_G(B, C, D, A, X[4], 20, 0xe7d3fbc8);
  STEP_G(A, B, C, D, X[9], 5, 0x21e1cde6);
  STEP_G(D, A, B, C, X[14], 9, 0xc33707d6);
  STEP_G(C, D, A, B, X[3], 14, 0xf4d50d87);
  STEP_G(B, C, D, A, X[8], 20, 0x455a14ed);
  STEP_G(A, B, C, D, X[13], 5, 0xa9e3e905);
  STEP_G(D, A, B, C, X[2], 9, 0xfcefa3f8);
  STEP_G(C, D, A, B, X[7], 14, 0x676f02d9);
  STEP_G(B, C, D, A, X[12], 20, 0x8d2a4c8a);
  // Round 3.
  STEP_H(A, B, C, D, X[5], 4, 0xfffa3942);
  STEP_H(D, A, B, C, X[8], 11, 0x8771f681);
  STEP_H(C, D, A, B, X[11], 16, 0x6d9d6122);
  STEP_H(B, C, D, A, X[14], 23, 0xfde5380c);
  STEP_H(A, B, C, D, X[1], 4, 0xa4beea44);
  STEP_H(D, A, B, C, X[4], 11, 0x4bdecfa9);
  STEP_H(C, D, A, B, X[7], 16, 0xf6bb4b60);
  STEP_H(B, C, D, A, X[10], 23, 0xbebfbc70);
  STEP_H(A, B, C, D, X[13], 4, 0x289b7ec6);
  STEP_H(D, A, B, C, X[0], 11, 0xeaa127fa);
  STEP_H(C, D, A, B, X[3], 16, 0xd4ef3085);
  STEP_H(B, C, D, A, X[6], 23, 0x04881d05);
  STEP_H(A, B, C, D, X[9], 4, 0xd9d4d039);
  STEP_H(D, A, B, C, X[12], 11, 0xe6db99e5);
  STEP_H(C, D, A, B, X[15], 16, 0x1fa27cf8);
  STEP_H(B, C, D, A, X[2], 23, 0xc4ac5665);
  // Round 4.
  STEP_I(A, B, C, D, X[0], 6, 0xf4292244);
  STEP_I(D, A, B, C, X[7], 10, 0x432aff97);
  STEP_I(C, D, A, B, X[14], 15, 0xab9423a7);
  STEP_I(B, C, D, A, X[5], 21, 0xfc93a039);
  STEP_I(A, B, C, D, X[12], 6, 0x655b59c3);
  STEP_I(D, A, B, C, X[3], 10, 0x8f0ccc92);
  STEP_I(C, D, A, B, X[10], 15, 0xffeff47d);
  STEP_I(B, C, D, A, X[1], 21, 0x85845dd1);
  STEP_I(A, B, C, D, X[8], 6, 0x6fa87e4f);
  STEP_I(D, A, B, C, X[15], 10, 0xfe2ce6e0);
  STEP_I(C, D, A, B, X[6], 15, 0xa3014314);
  STEP_I(B, C, D, A, X[13], 21, 0x4e0811a1);
  STEP_I(A, B, C, D, X[4], 6, 0xf7537e82);
  STEP_I(D, A, B, C, X[11], 10, 0xbd3af235);
  STEP_I(C, D, A, B, X[2], 15, 0x2ad7d2bb);
  STEP_I(B, C, D, A, X[9], 21, 0xeb86d391);

  State[0] += A;
  State[1] += B;
  State[2] += C;
  State[3] += D;
  WipeBytes(X, sizeof(X));
}

namespace {

using BlockDispatch::ThroughBuffer;

// One path: each MD5 step waits on the one before, which no vector unit
// shortens.
const TBlockPathEntry<TMd5Block, TMd5Blocks> Md5Paths[] = {
    {"portable", Md5BlockPortable, ThroughBuffer<Md5BlockPortable, 64, uint32_t>, 0},
};

using TMd5Choice = BlockDispatch::TChoice<Md5Paths, Md5Block, Md5Blocks>;

}  // namespace

TMd5Block Md5Block = TMd5Choice::FirstBlock;
TMd5Blocks Md5Blocks = TMd5Choice::FirstBlocks;
const TBlockDispatch Md5Dispatch = TMd5Choice::Record();

const THashValues<TMd5Traits> TMd5Traits::kValues = {
    .Class = THashMD5::ClassRecord(HashIds::HASH_MD5, "MD5"),
    .InitialState = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476},
    .TestTexts = {"abc", "abcdefghijklmnopqrstuvwxyz"},
    .TestDigests = {
        {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f,
         0x72},
        {0xc3, 0xfc, 0xd3, 0xd7, 0x61, 0x92, 0xe4, 0x00, 0x7d, 0xfb, 0x49, 0x6c, 0xca, 0x67, 0xe1,
         0x3b},
    }};

template class THashAlgorithm<TMd5Traits>;
