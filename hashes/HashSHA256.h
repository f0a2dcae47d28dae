#pragma once
// SHA-256 (FIPS 180-4): 256-bit digest, 64-byte blocks, big-endian words.
// The life cycle and the wiping rules are those of THashComponent.

#include "HashAlgorithm.h"

// H0 to H7; the bit count in two 32-bit halves.
struct TSha256Traits : TBlockFamily<uint32_t, 8, 64, TByteOrder::Big, Sha256Block, Sha256Blocks> {
  static constexpr uint32_t kDigestBytes = 32;
  static const THashValues<TSha256Traits> kValues;
};
extern template class THashAlgorithm<TSha256Traits>;
using THashSHA256 = THashAlgorithm<TSha256Traits>;
