// SHA-512 block functions for x86-64 with AVX2 and BMI2: the rounds in the
// general registers, sixteen of them, enough for the eight working
// variables and the round's temporaries; RORX rotates without touching its
// source, so Σ0 and Σ1 are three rotations and two xors each. The message
// schedule runs beside the rounds on the vector unit, two words at a time
// for each of two blocks, the first block in the low 128-bit lane and the
// second in the high one (the 256-bit byte shifts work lane by lane): X0 to
// X7 hold W[t-16] to W[t-1] in pairs, sixteen words ahead of the first
// block's rounds, and W[t] + K[t] of both blocks goes to an array on the
// stack. The first block's rounds add their words from it while the
// schedule is built; the second block's rounds then find all of theirs
// there and run with no vector work beside them.
//
// The rounds use the variables in rotated roles, as the portable ones do,
// and Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)) reuses this round's a ^ b as
// the next round's b ^ c.

#include <immintrin.h>

#include "BlockAccel.h"
#include "Sha512RoundConstants.h"

namespace {

inline uint64_t RotateRight(uint64_t X, int N) { return (X >> N) | (X << (64 - N)); }

// σ0 = ROTR 1 ^ ROTR 8 ^ SHR 7, on every lane. (x >> 1) ^ (x >> 8) is
// (x ^ (x >> 7)) >> 1, and x >> 7 is wanted anyway; (x << 63) ^ (x << 56) is
// (x ^ (x << 7)) << 56: eight operations instead of nine.
inline __m256i SmallSigma0(__m256i X) {
  const __m256i R7 = _mm256_srli_epi64(X, 7);
  const __m256i Right = _mm256_xor_si256(_mm256_srli_epi64(_mm256_xor_si256(X, R7), 1), R7);
  const __m256i Left = _mm256_slli_epi64(_mm256_xor_si256(X, _mm256_slli_epi64(X, 7)), 56);
  return _mm256_xor_si256(Right, Left);
}
// σ1 = ROTR 19 ^ ROTR 61 ^ SHR 6, on every lane.
inline __m256i SmallSigma1(__m256i X) {
  const __m256i Right = _mm256_xor_si256(_mm256_srli_epi64(X, 19), _mm256_srli_epi64(X, 61));
  const __m256i Left = _mm256_xor_si256(_mm256_slli_epi64(X, 45), _mm256_slli_epi64(X, 3));
  return _mm256_xor_si256(_mm256_xor_si256(Right, Left), _mm256_srli_epi64(X, 6));
}

// Words t and t + 1 of both blocks: W[t] + K[t] of the first block at
// Wk[2t], W[t + 1] + K[t + 1] at Wk[2t + 1], the second block's at Wk[2t + 2]
// and Wk[2t + 3].
constexpr int WkWords = 160;

inline void StoreWk(uint64_t* Wk, int t, __m256i W) {
  const __m256i K = _mm256_broadcastsi128_si256(
      _mm_load_si128(reinterpret_cast<const __m128i*>(Sha512RoundConstants + t)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(Wk + 2 * t), _mm256_add_epi64(W, K));
}

// The pair W[t], W[t + 1] = σ1(W[t-2]) + W[t-7] + σ0(W[t-15]) + W[t-16],
// from X0 = {W[t-16], W[t-15]} and so on up to X7 = {W[t-2], W[t-1]}.
inline __m256i NextPair(__m256i X0, __m256i X1, __m256i X4, __m256i X5, __m256i X7) {
  const __m256i W15 = _mm256_alignr_epi8(X1, X0, 8);
  const __m256i W7 = _mm256_alignr_epi8(X5, X4, 8);
  return _mm256_add_epi64(_mm256_add_epi64(X0, SmallSigma0(W15)),
                          _mm256_add_epi64(W7, SmallSigma1(X7)));
}

// T1 = h + Σ1(e) + Ch(e, f, g) + W[t] + K[t]; d += T1; h = T1 + Σ0(a) +
// Maj(a, b, c). The sums are kept in this order (the empty asm stops the
// compiler from regrouping them): the new e, d + T1, takes Σ1(e) last, so
// that its chain from e is Σ1 and one addition; the new a adds Σ0(a) last,
// and Maj as (b & c) + (a & (b ^ c)), whose two terms share no bit, puts
// only one operation between a and that sum. BxC holds b ^ c on entry and
// the next round's on return.
inline void Round(uint64_t A, uint64_t B, uint64_t& D, uint64_t E, uint64_t F, uint64_t G,
                  uint64_t& H, uint64_t Wk, uint64_t& BxC) {
  const uint64_t Hw = H + Wk;
  const uint64_t Choice = G ^ (E & (F ^ G));
  const uint64_t S1 = RotateRight(E, 14) ^ RotateRight(E, 18) ^ RotateRight(E, 41);
  const uint64_t BandC = B & (B ^ BxC);  // c = b ^ (b ^ c)
  uint64_t Dn = D + Hw;
  asm("" : "+r"(Dn));
  Dn += Choice;
  asm("" : "+r"(Dn));
  D = Dn + S1;
  uint64_t T = Hw + Choice;
  asm("" : "+r"(T));
  T += S1;
  T += BandC;
  asm("" : "+r"(T));
  T += A & BxC;
  asm("" : "+r"(T));
  H = T + (RotateRight(A, 28) ^ RotateRight(A, 34) ^ RotateRight(A, 39));
  BxC = A ^ B;
}

// Rounds t and t + 1 of the first block, and the pair t + 16 of the
// schedule into X0, whose words are no longer needed.
inline void TwoRoundsAhead(uint64_t& A, uint64_t& B, uint64_t& C, uint64_t& D, uint64_t& E,
                           uint64_t& F, uint64_t& G, uint64_t& H, uint64_t* Wk, int t,
                           uint64_t& BxC, __m256i& X0, __m256i X1, __m256i X4, __m256i X5,
                           __m256i X7) {
  Round(A, B, D, E, F, G, H, Wk[2 * t], BxC);
  Round(H, A, C, D, E, F, G, Wk[2 * t + 1], BxC);
  X0 = NextPair(X0, X1, X4, X5, X7);
  StoreWk(Wk, t + 16, X0);
}

// Eight rounds from t on, with every word already in Wk; Lane 0 is the
// first block, 2 the second.
inline void EightRounds(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t& d, uint64_t& e,
                        uint64_t& f, uint64_t& g, uint64_t& h, const uint64_t* Wk, int t, int Lane,
                        uint64_t& BxC) {
  const uint64_t* P = Wk + 2 * t + Lane;
  Round(a, b, d, e, f, g, h, P[0], BxC);
  Round(h, a, c, d, e, f, g, P[1], BxC);
  Round(g, h, b, c, d, e, f, P[4], BxC);
  Round(f, g, a, b, c, d, e, P[5], BxC);
  Round(e, f, h, a, b, c, d, P[8], BxC);
  Round(d, e, g, h, a, b, c, P[9], BxC);
  Round(c, d, f, g, h, a, b, P[12], BxC);
  Round(b, c, e, f, g, h, a, P[13], BxC);
}

inline void AddToState(uint64_t State[8], uint64_t a, uint64_t b, uint64_t c, uint64_t d,
                       uint64_t e, uint64_t f, uint64_t g, uint64_t h) {
  State[0] += a;
  State[1] += b;
  State[2] += c;
  State[3] += d;
  State[4] += e;
  State[5] += f;
  State[6] += g;
  State[7] += h;
}

// One block, or two when Second is set, whose sixteen big-endian words are
// in the lanes of X.
QUORVIK_EVERY_VECTOR_REGISTER inline void Compress(uint64_t State[8], const __m256i (&X)[8],
                                                   bool Second, uint64_t* Wk) {
  __m256i X0 = X[0], X1 = X[1], X2 = X[2], X3 = X[3], X4 = X[4], X5 = X[5], X6 = X[6], X7 = X[7];
  for (int i = 0; i < 8; ++i) StoreWk(Wk, 2 * i, X[i]);

  uint64_t a = State[0], b = State[1], c = State[2], d = State[3];
  uint64_t e = State[4], f = State[5], g = State[6], h = State[7];
  uint64_t BxC = b ^ c;
  // Sixteen rounds bring both the variables' roles and the pairs' back to
  // the start.
  for (int t = 0; t < 64; t += 16) {
    TwoRoundsAhead(a, b, c, d, e, f, g, h, Wk, t, BxC, X0, X1, X4, X5, X7);
    TwoRoundsAhead(g, h, a, b, c, d, e, f, Wk, t + 2, BxC, X1, X2, X5, X6, X0);
    TwoRoundsAhead(e, f, g, h, a, b, c, d, Wk, t + 4, BxC, X2, X3, X6, X7, X1);
    TwoRoundsAhead(c, d, e, f, g, h, a, b, Wk, t + 6, BxC, X3, X4, X7, X0, X2);
    TwoRoundsAhead(a, b, c, d, e, f, g, h, Wk, t + 8, BxC, X4, X5, X0, X1, X3);
    TwoRoundsAhead(g, h, a, b, c, d, e, f, Wk, t + 10, BxC, X5, X6, X1, X2, X4);
    TwoRoundsAhead(e, f, g, h, a, b, c, d, Wk, t + 12, BxC, X6, X7, X2, X3, X5);
    TwoRoundsAhead(c, d, e, f, g, h, a, b, Wk, t + 14, BxC, X7, X0, X3, X4, X6);
  }
  for (int t = 64; t < 80; t += 8) EightRounds(a, b, c, d, e, f, g, h, Wk, t, 0, BxC);
  AddToState(State, a, b, c, d, e, f, g, h);
  if (!Second) return;

  a = State[0], b = State[1], c = State[2], d = State[3];
  e = State[4], f = State[5], g = State[6], h = State[7];
  BxC = b ^ c;
  for (int t = 0; t < 80; t += 8) EightRounds(a, b, c, d, e, f, g, h, Wk, t, 2, BxC);
  AddToState(State, a, b, c, d, e, f, g, h);
}

// The sixteen words of one block (Second false, the high lanes zero) or of
// two, each of which passes through Buffer when there is one.
inline void LoadWords(__m256i (&X)[8], uint8_t* Buffer, const uint8_t* First,
                      const uint8_t* Second) {
  // Big-endian words: reverse the bytes of each 64-bit word.
  const __m256i ByteSwap = _mm256_set_epi64x(0x08090a0b0c0d0e0fLL, 0x0001020304050607LL,
                                             0x08090a0b0c0d0e0fLL, 0x0001020304050607LL);
  __m128i Low[8], High[8];
  const auto Load = [Buffer](__m128i(&Words)[8], const uint8_t* Block) {
    if (Buffer != nullptr) {
      __builtin_memcpy(Buffer, Block, 128);
      Block = Buffer;
    }
    for (int i = 0; i < 8; ++i) {
      Words[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block) + i);
    }
  };
  Load(Low, First);
  if (Second != nullptr) {
    Load(High, Second);
  } else {
    for (__m128i& Words : High) Words = _mm_setzero_si128();
  }
  for (int i = 0; i < 8; ++i) {
    X[i] = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(Low[i]), High[i], 1),
                               ByteSwap);
  }
}

// The words held message bytes: zeroes that must reach the stack although
// the array is dead from here on.
inline void WipeWk(uint64_t* Wk) {
  const __m256i Zero = _mm256_setzero_si256();
  for (int i = 0; i < WkWords; i += 4) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(Wk + i), Zero);
    asm volatile("" : : "r"(Wk) : "memory");
  }
}

}  // namespace

void Sha512BlockBmi2(uint64_t State[8], const uint8_t Block[128]) {
  alignas(32) uint64_t Wk[WkWords];
  __m256i X[8];
  LoadWords(X, nullptr, Block, nullptr);
  Compress(State, X, false, Wk);
  WipeWk(Wk);
  // VZEROALL clears the whole of every YMM register the words passed
  // through (the sixteen that 64-bit code has).
  _mm256_zeroall();
}

void Sha512BlocksBmi2(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input,
                      uint32_t Count) {
  alignas(32) uint64_t Wk[WkWords];
  __m256i X[8];
  for (; Count >= 2; Count -= 2, Input += 256) {
    LoadWords(X, Buffer, Input, Input + 128);
    Compress(State, X, true, Wk);
  }
  if (Count == 1) {
    LoadWords(X, Buffer, Input, nullptr);
    Compress(State, X, false, Wk);
  }
  WipeWk(Wk);
  _mm256_zeroall();
}
