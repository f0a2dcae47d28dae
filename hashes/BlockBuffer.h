#pragma once
// The buffering every algorithm class shares: the bit count, the absorbing
// loop of Update and the wipe of Burn. Each class keeps its own fields, in
// its own order; these helpers take them by reference.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "HashComponent.h"

// LenHi:LenLo += Size * 8 modulo 2^64, in two 32-bit halves: Size shifted
// right by 29 goes to the high half, and a wrap of the low half carries one.
inline void CountMessageBits(uint32_t& LenHi, uint32_t& LenLo, uint32_t Size) {
  const uint32_t Bits = Size << 3;
  LenHi += Size >> 29;
  LenLo += Bits;
  if (LenLo < Bits) ++LenHi;
}

// Moves Size bytes into HashBuffer at Index and runs Compress each time the
// buffer is full (Compress leaves Index at 0 and the buffer zeroed), so that
// every block, whole and aligned or not, passes through the buffer.
template <std::size_t BlockSize, class TCompress>
inline void AbsorbBytes(uint8_t (&HashBuffer)[BlockSize], uint32_t& Index, const void* Buffer,
                        uint32_t Size, TCompress&& Compress) {
  const uint8_t* Bytes = static_cast<const uint8_t*>(Buffer);
  while (Size > 0) {
    const uint32_t Room = BlockSize - Index;
    if (Size < Room) {
      std::memcpy(HashBuffer + Index, Bytes, Size);
      Index += Size;
      return;
    }
    if (Index == 0) {
      std::memcpy(HashBuffer, Bytes, BlockSize);  // a whole block: a copy of known size
    } else {
      std::memcpy(HashBuffer + Index, Bytes, Room);
    }
    Bytes += Room;
    Size -= Room;
    Compress();
  }
}

// Burn's wipe. It runs from destructors too, where stores to the dying
// object could be dropped as dead: the plain stores come before the calls to
// WipeBytes, which the compiler must assume read them.
template <class TLength, class TWords, std::size_t BlockSize>
inline void WipeHashState(bool& Initialized, TLength& LenHi, TLength& LenLo, uint32_t& Index,
                          TWords& CurrentHash, uint8_t (&HashBuffer)[BlockSize]) {
  Initialized = false;
  LenHi = 0;
  LenLo = 0;
  Index = 0;
  WipeBytes(CurrentHash, sizeof(CurrentHash));
  WipeBytes(HashBuffer, BlockSize);
}

// Final's padding of a message in 64-byte blocks: the 0x80 marker right after
// the last byte (the bytes after it are already zero), an extra block when
// fewer than 8 bytes are left for the length, then the 64-bit bit count in
// the last 8 bytes, in the algorithm's byte order, and the last compression.
// MD5 writes the count little-endian, low half first; the SHA family
// big-endian, high half first.
enum class TByteOrder { Little, Big };

template <class TCompress>
inline void PadWithBitCount(uint8_t (&HashBuffer)[64], uint32_t Index, uint32_t LenHi,
                            uint32_t LenLo, TByteOrder Order, TCompress&& Compress) {
  HashBuffer[Index] = 0x80;
  if (Index >= 56) Compress();
  uint32_t Length[2];
  if (Order == TByteOrder::Little) {
    Length[0] = LenLo;
    Length[1] = LenHi;
  } else {
    Length[0] = __builtin_bswap32(LenHi);
    Length[1] = __builtin_bswap32(LenLo);
  }
  std::memcpy(HashBuffer + 56, Length, sizeof(Length));
  Compress();
}
