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

// Moves Size bytes into HashBuffer at Index. A block completed in the buffer
// goes to Compress (which leaves Index at 0 and the buffer zeroed); the whole
// blocks that follow go as one run to CompressRun(Input, Count), which passes
// each through the buffer, and the buffer is zeroed after it. Every block,
// whole and aligned or not, passes through the buffer.
template <std::size_t BlockSize, class TCompress, class TCompressRun>
inline void AbsorbBytes(uint8_t (&HashBuffer)[BlockSize], uint32_t& Index, const void* Buffer,
                        uint32_t Size, TCompress&& Compress, TCompressRun&& CompressRun) {
  if (Size == 0) return;  // Buffer may then be null, which memcpy may not see
  const uint8_t* Bytes = static_cast<const uint8_t*>(Buffer);
  if (Index > 0) {
    const uint32_t Room = BlockSize - Index;
    if (Size < Room) {
      std::memcpy(HashBuffer + Index, Bytes, Size);
      Index += Size;
      return;
    }
    std::memcpy(HashBuffer + Index, Bytes, Room);
    Bytes += Room;
    Size -= Room;
    Compress();
  }
  if (const uint32_t Whole = Size / BlockSize; Whole > 0) {
    CompressRun(Bytes, Whole);
    std::memset(HashBuffer, 0, BlockSize);
    Bytes += Whole * BlockSize;
    Size -= Whole * BlockSize;
  }
  if (Size > 0) std::memcpy(HashBuffer, Bytes, Size);
  Index = Size;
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
