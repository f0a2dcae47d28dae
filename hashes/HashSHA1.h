#pragma once
// SHA-1 (FIPS 180-4): 160-bit digest, 64-byte blocks, big-endian words.
// The life cycle and the wiping rules are those of THashComponent.

#include "HashAlgorithm.h"

// H0 to H4; the bit count in two 32-bit halves.
struct TSha1Traits : TBlockFamily<uint32_t, 5, 64, TByteOrder::Big, Sha1Block, Sha1Blocks> {
  static constexpr uint32_t kDigestBytes = 20;
  static const THashValues<TSha1Traits> kValues;
};
extern template class THashAlgorithm<TSha1Traits>;
using THashSHA1 = THashAlgorithm<TSha1Traits>;
