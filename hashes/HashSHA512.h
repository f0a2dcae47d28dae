#pragma once
// SHA-512 and SHA-384 (FIPS 180-4): 512- and 384-bit digests of one family,
// 128-byte blocks, big-endian 64-bit words. SHA-384 is SHA-512's rounds
// from its own initial state, the digest cut to the first six words. The
// life cycle and the wiping rules are those of THashComponent.

#include "HashAlgorithm.h"

// H0 to H7 in 64-bit words, 128-byte blocks, the bit count in two 64-bit
// halves (a 128-bit count).
using TSha512Family = TBlockFamily<uint64_t, 8, 128, TByteOrder::Big, Sha512Block, Sha512Blocks>;
// The family's state, buffering, bit counting and wiping; it computes no
// digest by itself and is never created on its own.
using THashSHA512Base = THashBlockBase<TSha512Family>;

struct TSha512Traits : TSha512Family {
  static constexpr uint32_t kDigestBytes = 64;
  static const THashValues<TSha512Traits> kValues;
};
extern template class THashAlgorithm<TSha512Traits>;
using THashSHA512 = THashAlgorithm<TSha512Traits>;

struct TSha384Traits : TSha512Family {
  static constexpr uint32_t kDigestBytes = 48;
  static const THashValues<TSha384Traits> kValues;
};
extern template class THashAlgorithm<TSha384Traits>;
using THashSHA384 = THashAlgorithm<TSha384Traits>;
