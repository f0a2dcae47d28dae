/*
 * Compresses 128-byte blocks into an eight-word state in portable C++, ranks that code among the
 * vector versions for the CPU at hand, and supplies the constants for SHA-512 and SHA-384. The
 * portable rounds are written once over a small set of word operations, which have an SSE2 form
 * for 32-bit x86 and a plain 64-bit form for the rest. The path table feeds one choice, which sets
 * the two block pointers. Both algorithms reach their rounds through those same pointers and
 * differ here only in the initial state and the expected digests.
 */
#include "HashSHA512.h"

#include <cstring>
#if defined(__SSE2__) && defined(__i386__)
#include <emmintrin.h>
#endif

#include "BlockAccel.h"
#include "BlockDispatch.h"
#include "HashIds.h"

namespace {

// Reverses the byte order of a word: little-endian memory words to the
// standard's big-endian words and back.
inline uint64_t ByteSwap64(uint64_t X) { return __builtin_bswap64(X); }

#if defined(__SSE2__) && defined(__i386__)
// 32-bit x86 has seven general registers for eight 64-bit working
// variables; SSE2, which every CPU the library runs on has, holds each
// variable whole in the low half of an XMM register and has 64-bit adds and
// shifts.
struct TWord {
  // Only the low 64 bits carry the value. Word and Load zero the upper half, and the operations
  // below work on each 64-bit lane separately, so nothing from the upper half can carry into the
  // low one.
  __m128i V;
};
// The constant goes through memory because 32-bit code has no 64-bit general register to move it
// from; the load reads the parameter's own eight bytes.
inline TWord Word(uint64_t X) { return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&X))}; }
inline TWord Load(const uint64_t* P) {
  // Reads exactly eight bytes and asks for no 16-byte alignment, so any element of W or State will
  // do, the last one included.
  return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(P))};
}
// Writes the low eight bytes only. A full 16-byte store would overwrite the next word, and for
// State[7] or W[79] it would run past the end of the array.
inline void Store(uint64_t* P, TWord X) { _mm_storel_epi64(reinterpret_cast<__m128i*>(P), X.V); }
// The 64-bit lane add wraps modulo 2^64, as the standard's sums require and as uint64_t does in
// the other branch.
inline TWord operator+(TWord X, TWord Y) { return {_mm_add_epi64(X.V, Y.V)}; }
inline TWord operator^(TWord X, TWord Y) { return {_mm_xor_si128(X.V, Y.V)}; }
inline TWord operator&(TWord X, TWord Y) { return {_mm_and_si128(X.V, Y.V)}; }
// ROUND updates its variables with +=, which the struct does not have by itself.
inline TWord& operator+=(TWord& X, TWord Y) { return X = X + Y; }
inline TWord ShiftRight(TWord X, int N) { return {_mm_srli_epi64(X.V, N)}; }
inline TWord RotateRight(TWord X, int N) {
  // SSE2 has no 64-bit rotate, so the bits pushed out on the right are brought back by a left
  // shift of 64 - N; the two parts share no bit, and OR joins them.
  return {_mm_or_si128(_mm_srli_epi64(X.V, N), _mm_slli_epi64(X.V, 64 - N))};
}
#else
using TWord = uint64_t;
// Word, Load and Store do almost nothing here. They exist so that the schedule and ROUND compile
// from the same text whichever form TWord has.
inline TWord Word(uint64_t X) { return X; }
inline TWord Load(const uint64_t* P) { return *P; }
inline void Store(uint64_t* P, TWord X) { *P = X; }
inline TWord ShiftRight(TWord X, int N) { return X >> N; }
// N has to stay within 1 to 63, since N = 0 would shift left by 64, which is undefined in C++; the
// callers use 1 to 61. Example: X = 1, N = 1 gives 0 | 1 << 63, the low bit moved to the top.
inline TWord RotateRight(TWord X, int N) { return (X >> N) | (X << (64 - N)); }
#endif

// Takes the bit of Y where X has a 1 and that of Z where it has a 0, in three operations. With X =
// 1100, Y = 1010, Z = 0110: Y ^ Z = 1100, masked by X 1100, and xored with Z 1010.
inline TWord Ch(TWord X, TWord Y, TWord Z) { return Z ^ (X & (Y ^ Z)); }
// (x & y) ^ (x & z) ^ (y & z), as ((x ^ y) & (y ^ z)) ^ y.
inline TWord Maj(TWord X, TWord Y, TWord Z) { return ((X ^ Y) & (Y ^ Z)) ^ Y; }
// The three terms are all rotations, so no bit of the word is lost; the small sigmas of the
// schedule differ in that their third term is a shift.
inline TWord BigSigma0(TWord X) {
  return RotateRight(X, 28) ^ RotateRight(X, 34) ^ RotateRight(X, 39);
}
inline TWord BigSigma1(TWord X) {
  return RotateRight(X, 14) ^ RotateRight(X, 18) ^ RotateRight(X, 41);
}
// The last term is ShiftRight, not RotateRight: the low seven bits drop out of it. Turning it into
// a rotation would still compile and would change every digest.
inline TWord SmallSigma0(TWord X) {
  return RotateRight(X, 1) ^ RotateRight(X, 8) ^ ShiftRight(X, 7);
}
inline TWord SmallSigma1(TWord X) {
  return RotateRight(X, 19) ^ RotateRight(X, 61) ^ ShiftRight(X, 6);
}

// T1 = h + Σ1(e) + Ch(e, f, g) + K + W[t]; d += T1; h = T1 + Σ0(a) + Maj(a, b, c).
// The roles of the variables rotate from round to round instead of moving
// the values: the new e is the old d and the new a the old h.
#define ROUND(a, b, c, d, e, f, g, h, w, k)             \
  h += Load(&w) + Word(k) + Ch(e, f, g) + BigSigma1(e); \
  d += h;                                               \
  h += BigSigma0(a) + Maj(a, b, c)

}  // namespace

// Works in three stages: the whole 80-word schedule in W, then 80 unrolled rounds on local
// variables, then the sum into State. State holds native 64-bit words, not bytes, and is not
// written before the last stage.
void Sha512BlockPortable(uint64_t State[8], const uint8_t Block[128]) {
  uint64_t W[80];
  // The copy allows a Block of any alignment and leaves the caller's bytes as they were, since the
  // swap that follows is done in W.
  std::memcpy(W, Block, 128);
  // For the padded message "abc" the first eight bytes are 61 62 63 80 00 00 00 00; they load as
  // 0x0000000080636261 and become 0x6162638000000000.
  for (int t = 0; t < 16; ++t) W[t] = ByteSwap64(W[t]);
  // t must go upwards, because from t = 18 on W[t - 2] is itself a word made by this loop.
  for (int t = 16; t < 80; ++t) {
    // For the padded "abc", W[0] is 0x6162638000000000, W[15] is 0x18 (24 bits) and the words
    // between are zero. So W[16] equals W[0], and W[17] is SmallSigma1(0x18) = 0x00030000000000c0.
    Store(&W[t], SmallSigma1(Load(&W[t - 2])) + Load(&W[t - 7]) + SmallSigma0(Load(&W[t - 15])) +
                     Load(&W[t - 16]));
  }
  // The rounds run on copies, as the old State is needed once more for the final addition.
  TWord a = Load(&State[0]), b = Load(&State[1]), c = Load(&State[2]), d = Load(&State[3]);
  TWord e = Load(&State[4]), f = Load(&State[5]), g = Load(&State[6]), h = Load(&State[7]);

  // Each line passes the letters shifted by one place: after this round h holds the new a and d
  // the new e, so the next line names h first and d fifth. Letters, index and constant of a line
  // belong together, and the lines must stay in order. ROUND expands to three statements, so it
  // cannot serve as the body of an if without braces.
  ROUND(a, b, c, d, e, f, g, h, W[0], 0x428a2f98d728ae22ull);
  ROUND(h, a, b, c, d, e, f, g, W[1], 0x7137449123ef65cdull);
  ROUND(g, h, a, b, c, d, e, f, W[2], 0xb5c0fbcfec4d3b2full);
  ROUND(f, g, h, a, b, c, d, e, W[3], 0xe9b5dba58189dbbcull);
  ROUND(e, f, g, h, a, b, c, d, W[4], 0x3956c25bf348b538ull);
  ROUND(d, e, f, g, h, a, b, c, W[5], 0x59f111f1b605d019ull);
  ROUND(c, d, e, f, g, h, a, b, W[6], 0x923f82a4af194f9bull);
  ROUND(b, c, d, e, f, g, h, a, W[7], 0xab1c5ed5da6d8118ull);
  // After eight rounds the letters are back in their first places, so the pattern repeats every
  // eight lines.
  ROUND(a, b, c, d, e, f, g, h, W[8], 0xd807aa98a3030242ull);
  ROUND(h, a, b, c, d, e, f, g, W[9], 0x12835b0145706fbeull);
  ROUND(g, h, a, b, c, d, e, f, W[10], 0x243185be4ee4b28cull);
  ROUND(f, g, h, a, b, c, d, e, W[11], 0x550c7dc3d5ffb4e2ull);
  ROUND(e, f, g, h, a, b, c, d, W[12], 0x72be5d74f27b896full);
  ROUND(d, e, f, g, h, a, b, c, W[13], 0x80deb1fe3b1696b1ull);
  ROUND(c, d, e, f, g, h, a, b, W[14], 0x9bdc06a725c71235ull);
  ROUND(b, c, d, e, f, g, h, a, W[15], 0xc19bf174cf692694ull);
  // From here on the words come from the schedule loop; the first sixteen rounds took the block's
  // own words.
  ROUND(a, b, c, d, e, f, g, h, W[16], 0xe49b69c19ef14ad2ull);
  ROUND(h, a, b, c, d, e, f, g, W[17], 0xefbe4786384f25e3ull);
  ROUND(g, h, a, b, c, d, e, f, W[18], 0x0fc19dc68b8cd5b5ull);
  ROUND(f, g, h, a, b, c, d, e, W[19], 0x240ca1cc77ac9c65ull);
  ROUND(e, f, g, h, a, b, c, d, W[20], 0x2de92c6f592b0275ull);
  ROUND(d, e, f, g, h, a, b, c, W[21], 0x4a7484aa6ea6e483ull);
  ROUND(c, d, e, f, g, h, a, b, W[22], 0x5cb0a9dcbd41fbd4ull);
  ROUND(b, c, d, e, f, g, h, a, W[23], 0x76f988da831153b5ull);
  ROUND(a, b, c, d, e, f, g, h, W[24], 0x983e5152ee66dfabull);
  ROUND(h, a, b, c, d, e, f, g, W[25], 0xa831c66d2db43210ull);
  ROUND(g, h, a, b, c, d, e, f, W[26], 0xb00327c898fb213full);
  ROUND(f, g, h, a, b, c, d, e, W[27], 0xbf597fc7beef0ee4ull);
  ROUND(e, f, g, h, a, b, c, d, W[28], 0xc6e00bf33da88fc2ull);
  ROUND(d, e, f, g, h, a, b, c, W[29], 0xd5a79147930aa725ull);
  ROUND(c, d, e, f, g, h, a, b, W[30], 0x06ca6351e003826full);
  ROUND(b, c, d, e, f, g, h, a, W[31], 0x142929670a0e6e70ull);
  ROUND(a, b, c, d, e, f, g, h, W[32], 0x27b70a8546d22ffcull);
  ROUND(h, a, b, c, d, e, f, g, W[33], 0x2e1b21385c26c926ull);
  ROUND(g, h, a, b, c, d, e, f, W[34], 0x4d2c6dfc5ac42aedull);
  ROUND(f, g, h, a, b, c, d, e, W[35], 0x53380d139d95b3dfull);
  ROUND(e, f, g, h, a, b, c, d, W[36], 0x650a73548baf63deull);
  ROUND(d, e, f, g, h, a, b, c, W[37], 0x766a0abb3c77b2a8ull);
  ROUND(c, d, e, f, g, h, a, b, W[38], 0x81c2c92e47edaee6ull);
  ROUND(b, c, d, e, f, g, h, a, W[39], 0x92722c851482353bull);
  ROUND(a, b, c, d, e, f, g, h, W[40], 0xa2bfe8a14cf10364ull);
  ROUND(h, a, b, c, d, e, f, g, W[41], 0xa81a664bbc423001ull);
  ROUND(g, h, a, b, c, d, e, f, W[42], 0xc24b8b70d0f89791ull);
  ROUND(f, g, h, a, b, c, d, e, W[43], 0xc76c51a30654be30ull);
  ROUND(e, f, g, h, a, b, c, d, W[44], 0xd192e819d6ef5218ull);
  ROUND(d, e, f, g, h, a, b, c, W[45], 0xd69906245565a910ull);
  ROUND(c, d, e, f, g, h, a, b, W[46], 0xf40e35855771202aull);
  ROUND(b, c, d, e, f, g, h, a, W[47], 0x106aa07032bbd1b8ull);
  ROUND(a, b, c, d, e, f, g, h, W[48], 0x19a4c116b8d2d0c8ull);
  ROUND(h, a, b, c, d, e, f, g, W[49], 0x1e376c085141ab53ull);
  ROUND(g, h, a, b, c, d, e, f, W[50], 0x2748774cdf8eeb99ull);
  ROUND(f, g, h, a, b, c, d, e, W[51], 0x34b0bcb5e19b48a8ull);
  ROUND(e, f, g, h, a, b, c, d, W[52], 0x391c0cb3c5c95a63ull);
  ROUND(d, e, f, g, h, a, b, c, W[53], 0x4ed8aa4ae3418acbull);
  ROUND(c, d, e, f, g, h, a, b, W[54], 0x5b9cca4f7763e373ull);
  ROUND(b, c, d, e, f, g, h, a, W[55], 0x682e6ff3d6b2b8a3ull);
  ROUND(a, b, c, d, e, f, g, h, W[56], 0x748f82ee5defb2fcull);
  ROUND(h, a, b, c, d, e, f, g, W[57], 0x78a5636f43172f60ull);
  ROUND(g, h, a, b, c, d, e, f, W[58], 0x84c87814a1f0ab72ull);
  ROUND(f, g, h, a, b, c, d, e, W[59], 0x8cc702081a6439ecull);
  ROUND(e, f, g, h, a, b, c, d, W[60], 0x90befffa23631e28ull);
  ROUND(d, e, f, g, h, a, b, c, W[61], 0xa4506cebde82bde9ull);
  ROUND(c, d, e, f, g, h, a, b, W[62], 0xbef9a3f7b2c67915ull);
  ROUND(b, c, d, e, f, g, h, a, W[63], 0xc67178f2e372532bull);
  ROUND(a, b, c, d, e, f, g, h, W[64], 0xca273eceea26619cull);
  ROUND(h, a, b, c, d, e, f, g, W[65], 0xd186b8c721c0c207ull);
  ROUND(g, h, a, b, c, d, e, f, W[66], 0xeada7dd6cde0eb1eull);
  ROUND(f, g, h, a, b, c, d, e, W[67], 0xf57d4f7fee6ed178ull);
  ROUND(e, f, g, h, a, b, c, d, W[68], 0x06f067aa72176fbaull);
  ROUND(d, e, f, g, h, a, b, c, W[69], 0x0a637dc5a2c898a6ull);
  ROUND(c, d, e, f, g, h, a, b, W[70], 0x113f9804bef90daeull);
  ROUND(b, c, d, e, f, g, h, a, W[71], 0x1b710b35131c471bull);
  ROUND(a, b, c, d, e, f, g, h, W[72], 0x28db77f523047d84ull);
  ROUND(h, a, b, c, d, e, f, g, W[73], 0x32caab7b40c72493ull);
  ROUND(g, h, a, b, c, d, e, f, W[74], 0x3c9ebe0a15c9bebcull);
  ROUND(f, g, h, a, b, c, d, e, W[75], 0x431d67c49c100d4cull);
  ROUND(e, f, g, h, a, b, c, d, W[76], 0x4cc5d4becb3e42b6ull);
  ROUND(d, e, f, g, h, a, b, c, W[77], 0x597f299cfc657e2aull);
  ROUND(c, d, e, f, g, h, a, b, W[78], 0x5fcb6fab3ad6faecull);
  ROUND(b, c, d, e, f, g, h, a, W[79], 0x6c44198c4a475817ull);

  // Adds the chaining value to the result of the rounds; without this the rounds could be run
  // backwards from the new state. Since 80 is a multiple of eight, a to h again stand for State[0]
  // to State[7] in order.
  Store(&State[0], Load(&State[0]) + a);
  Store(&State[1], Load(&State[1]) + b);
  Store(&State[2], Load(&State[2]) + c);
  Store(&State[3], Load(&State[3]) + d);
  Store(&State[4], Load(&State[4]) + e);
  Store(&State[5], Load(&State[5]) + f);
  Store(&State[6], Load(&State[6]) + g);
  Store(&State[7], Load(&State[7]) + h);
  // The first sixteen entries of W are the message block itself and the others are computed from
  // it, so the array is wiped before its stack space is given up.
  WipeBytes(W, sizeof(W));
}

namespace {

using namespace CpuFeature;
using BlockDispatch::ThroughBuffer;

// Fastest first, the portable rounds last. 32-bit code has seven general
// registers for eight 64-bit variables: there the vector paths, which rank
// by the instructions a round takes, hold the state in 64-bit lanes, and the
// AVX bit is listed with AVX2 so that an OS that does not save YMM rules out
// both. 64-bit code has the registers: there the rounds stay in them, with
// the schedule on the vector unit, and the lane paths, slower than the
// portable rounds there, are not built.
const TBlockPathEntry<TSha512Block, TSha512Blocks> Sha512Paths[] = {
#if defined(__x86_64__)
    {"avx512-bmi2", Sha512BlockAvx512Bmi2, Sha512BlocksAvx512Bmi2, AVX | AVX2 | AVX512VL | BMI2},
    {"avx2-bmi2", Sha512BlockBmi2, Sha512BlocksBmi2, AVX | AVX2 | BMI2},
#else
    {"avx512", Sha512BlockAvx512, ThroughBuffer<Sha512BlockAvx512, 128, uint64_t>,
     AVX | AVX2 | AVX512VL},
    {"avx2", Sha512BlockAvx2, ThroughBuffer<Sha512BlockAvx2, 128, uint64_t>, AVX | AVX2},
    {"ssse3", Sha512BlockSsse3, ThroughBuffer<Sha512BlockSsse3, 128, uint64_t>, SSSE3},
#endif
    {"portable", Sha512BlockPortable, ThroughBuffer<Sha512BlockPortable, 128, uint64_t>, 0},
};

using TSha512Choice = BlockDispatch::TChoice<Sha512Paths, Sha512Block, Sha512Blocks>;

}  // namespace

// These two pointers are template arguments of TSha512Family, from which both traits derive, so a
// change of path takes effect for SHA-512 and SHA-384 alike. Both start from the same choice.
TSha512Block Sha512Block = TSha512Choice::FirstBlock;
TSha512Blocks Sha512Blocks = TSha512Choice::FirstBlocks;
const TBlockDispatch Sha512Dispatch = TSha512Choice::Record();

// The standard's two-block example, for both algorithms of the family.
constexpr char kTwoBlockMessage[] =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
    "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

// InitialState lists the words in the order of State[0] to State[7], and TestTexts and TestDigests
// pair up by index. "abc" fits one block with its padding; the second text has 112 bytes, and with
// the 0x80 byte and the 16-byte bit count it comes to 129, one more than a block holds, so it
// tests the step from block to block.
const THashValues<TSha512Traits> TSha512Traits::kValues = {
    .Class = THashSHA512::ClassRecord(HashIds::HASH_SHA512, "SHA512"),
    .InitialState = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                     0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                     0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull},
    .TestTexts = {"abc", kTwoBlockMessage},
    .TestDigests = {
        {0xdd, 0xaf, 0x35, 0xa1, 0x93, 0x61, 0x7a, 0xba, 0xcc, 0x41, 0x73, 0x49, 0xae,
         0x20, 0x41, 0x31, 0x12, 0xe6, 0xfa, 0x4e, 0x89, 0xa9, 0x7e, 0xa2, 0x0a, 0x9e,
         0xee, 0xe6, 0x4b, 0x55, 0xd3, 0x9a, 0x21, 0x92, 0x99, 0x2a, 0x27, 0x4f, 0xc1,
         0xa8, 0x36, 0xba, 0x3c, 0x23, 0xa3, 0xfe, 0xeb, 0xbd, 0x45, 0x4d, 0x44, 0x23,
         0x64, 0x3c, 0xe8, 0x0e, 0x2a, 0x9a, 0xc9, 0x4f, 0xa5, 0x4c, 0xa4, 0x9f},
        {0x8e, 0x95, 0x9b, 0x75, 0xda, 0xe3, 0x13, 0xda, 0x8c, 0xf4, 0xf7, 0x28, 0x14,
         0xfc, 0x14, 0x3f, 0x8f, 0x77, 0x79, 0xc6, 0xeb, 0x9f, 0x7f, 0xa1, 0x72, 0x99,
         0xae, 0xad, 0xb6, 0x88, 0x90, 0x18, 0x50, 0x1d, 0x28, 0x9e, 0x49, 0x00, 0xf7,
         0xe4, 0x33, 0x1b, 0x99, 0xde, 0xc4, 0xb5, 0x43, 0x3a, 0xc7, 0xd3, 0x29, 0xee,
         0xb6, 0xdd, 0x26, 0x54, 0x5e, 0x96, 0xe5, 0x5b, 0x87, 0x4b, 0xe9, 0x09},
    }};

// Matches the extern template declaration in the header: the users of the class do not instantiate
// it themselves and link to the code produced here.
template class THashAlgorithm<TSha512Traits>;

// Because the initial state differs, a SHA-384 digest is not the start of the SHA-512 digest of
// the same text: for "abc" it begins cb 00 75 here and dd af 35 above. Each expected digest has 48
// bytes, the first six state words with the high byte first.
const THashValues<TSha384Traits> TSha384Traits::kValues = {
    .Class = THashSHA384::ClassRecord(HashIds::HASH_SHA384, "SHA384"),
    .InitialState = {0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull,
                     0x152fecd8f70e5939ull, 0x67332667ffc00b31ull, 0x8eb44a8768581511ull,
                     0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull},
    .TestTexts = {"abc", kTwoBlockMessage},
    .TestDigests = {
        {0xcb, 0x00, 0x75, 0x3f, 0x45, 0xa3, 0x5e, 0x8b, 0xb5, 0xa0, 0x3d, 0x69,
         0x9a, 0xc6, 0x50, 0x07, 0x27, 0x2c, 0x32, 0xab, 0x0e, 0xde, 0xd1, 0x63,
         0x1a, 0x8b, 0x60, 0x5a, 0x43, 0xff, 0x5b, 0xed, 0x80, 0x86, 0x07, 0x2b,
         0xa1, 0xe7, 0xcc, 0x23, 0x58, 0xba, 0xec, 0xa1, 0x34, 0xc8, 0x25, 0xa7},
        {0x09, 0x33, 0x0c, 0x33, 0xf7, 0x11, 0x47, 0xe8, 0x3d, 0x19, 0x2f, 0xc7,
         0x82, 0xcd, 0x1b, 0x47, 0x53, 0x11, 0x1b, 0x17, 0x3b, 0x3b, 0x05, 0xd2,
         0x2f, 0xa0, 0x80, 0x86, 0xe3, 0xb0, 0xf7, 0x12, 0xfc, 0xc7, 0xc7, 0x1a,
         0x55, 0x7e, 0x2d, 0xb9, 0x66, 0xc3, 0xe9, 0xfa, 0x91, 0x74, 0x60, 0x39},
    }};

// Adds a second class over the same block functions; no rounds are compiled again for it in this
// instantiation, since they are reached through the shared pointers.
template class THashAlgorithm<TSha384Traits>;
