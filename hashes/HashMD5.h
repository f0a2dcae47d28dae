#pragma once
// MD5 (RFC 1321): 128-bit digest, 64-byte blocks, little-endian throughout.
// The life cycle and the wiping rules are those of THashComponent.

#include "HashAlgorithm.h"

// A, B, C, D; the bit count in two 32-bit halves.
struct TMd5Traits : TBlockFamily<uint32_t, 4, 64, TByteOrder::Little, Md5Block, Md5Blocks> {
  static constexpr uint32_t kDigestBytes = 16;
  static const THashValues<TMd5Traits> kValues;
};
extern template class THashAlgorithm<TMd5Traits>;
using THashMD5 = THashAlgorithm<TMd5Traits>;
