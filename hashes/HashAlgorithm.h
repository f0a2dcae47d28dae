#pragma once
// The life cycle of HashComponent.h, written once for every algorithm class.
// An algorithm's header names its traits and its class; its source holds
// the rounds, the table of paths, the algorithm's values and the one
// explicit instantiation of THashAlgorithm for it.
//
// Two levels, as a family of algorithms shares one block: THashBlockBase
// holds what depends only on the block (the state fields, the bit count,
// the buffering of Update, Burn, the compression and the closing padding),
// THashAlgorithm what makes one algorithm of the family (the class record,
// the initial state, the digest's length, Init and Final). SHA-384 and
// SHA-512 are two algorithms of one family.
//
// A family is a TBlockFamily (below). An algorithm's traits are a struct
// derived from its family that adds kDigestBytes, what Final writes (the
// first bytes of the chaining state), and kValues, a THashValues that its
// source defines: the class record, the initial state and the self-test's
// vectors.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "BlockFunctions.h"
#include "HashComponent.h"

// Words are moved between memory and numbers with memcpy and a byte swap.
static_assert(std::endian::native == std::endian::little);

enum class TByteOrder { Little, Big };

// A family of algorithms with one block: StateWords words of type TWordT
// in the chaining state, blocks of BlockSize bytes, the bit count LenHi:LenLo
// in two halves of one word's width, words, count and digest in Order, and
// the family's block-function pointers (BlockFunctions.h).
template <class TWordT, uint32_t StateWords, uint32_t BlockSize, TByteOrder Order, auto& BlockFn,
          auto& BlocksFn>
struct TBlockFamily {
  using TFamily = TBlockFamily;
  using TWord = TWordT;
  using TLength = TWordT;
  static constexpr uint32_t kStateWords = StateWords;
  static constexpr uint32_t kBlockSize = BlockSize;
  static constexpr TByteOrder kByteOrder = Order;
  static constexpr auto& Block = BlockFn;
  static constexpr auto& Blocks = BlocksFn;
};

// An algorithm's values, one constant per algorithm.
template <class Traits>
struct THashValues {
  THashClass Class;
  typename Traits::TWord InitialState[Traits::kStateWords];
  const char* TestTexts[2];  // hashed as 8-bit text, one byte per character
  uint8_t TestDigests[2][Traits::kDigestBytes];
};

template <class TFamily>
class THashBlockBase : public THashComponent {
 public:
  ~THashBlockBase() override;

  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 protected:
  using TWord = typename TFamily::TWord;
  using TLength = typename TFamily::TLength;
  static constexpr uint32_t kBlockSize = TFamily::kBlockSize;

  THashBlockBase() = default;

  // Compresses HashBuffer, then leaves Index at 0 and the buffer zeroed.
  void CompressBlock();
  // Final's padding: the 0x80 marker right after the last byte (the bytes
  // after it are already zero), an extra block when the bit count does not
  // fit behind it, then the count LenHi:LenLo in the block's last bytes in
  // the family's byte order (little-endian low half first, big-endian high
  // half first), and the last compression.
  void CloseMessage();
  // A word or a half of the count in the family's byte order.
  template <class TValue>
  static TValue InByteOrder(TValue X);

  TLength LenHi = 0;                             // message bits absorbed, high half
  TLength LenLo = 0;                             // and low half
  uint32_t Index = 0;                            // bytes waiting in HashBuffer
  TWord CurrentHash[TFamily::kStateWords] = {};  // as numbers, until Final
  uint8_t HashBuffer[kBlockSize] = {};
};

template <class Traits>
class THashAlgorithm : public THashBlockBase<typename Traits::TFamily> {
  using TBase = THashBlockBase<typename Traits::TFamily>;

 public:
  THashAlgorithm() = default;

  int GetId() const override { return ClassInfo().Id; }
  std::string GetAlgorithm() const override { return ClassInfo().Algorithm; }
  int GetHashSize() const override { return ClassInfo().HashSize; }
  bool SelfTest() const override { return ClassInfo().SelfTest(); }
  void Init() override;
  void Final(void* Digest) override;

  static const THashClass& ClassInfo() { return Traits::kValues.Class; }

  // The class record of the algorithm with this identifier and name.
  static constexpr THashClass ClassRecord(int Id, const char* Algorithm) {
    return {Id, Algorithm, 8 * Traits::kDigestBytes, ClassSelfTest, ClassCreate};
  }

 private:
  static bool ClassSelfTest();
  static std::unique_ptr<THashComponent> ClassCreate();

  static_assert(Traits::kDigestBytes <= Traits::kStateWords * sizeof(typename Traits::TWord));
};

// Definitions. Each algorithm's source instantiates THashAlgorithm once;
// its header declares that instantiation extern, so that no other unit
// builds a copy.

template <class TFamily>
THashBlockBase<TFamily>::~THashBlockBase() {
  if (this->fInitialized) THashBlockBase::Burn();
}

// Burn's wipe runs from the destructor too, where stores to the dying
// object could be dropped as dead: the plain stores come before the calls to
// WipeBytes, which the compiler must assume read them.
template <class TFamily>
void THashBlockBase<TFamily>::Burn() {
  this->fInitialized = false;
  LenHi = 0;
  LenLo = 0;
  Index = 0;
  WipeBytes(CurrentHash, sizeof(CurrentHash));
  WipeBytes(HashBuffer, sizeof(HashBuffer));
}

template <class TFamily>
void THashBlockBase<TFamily>::Update(const void* Buffer, uint32_t Size) {
  if (!this->fInitialized) [[unlikely]]
    RaiseNotInitialized();
  // LenHi:LenLo += Size * 8 modulo the count's width. The product needs up
  // to 35 bits: with 32-bit halves its top 3 bits go to the high half, and a
  // wrap of the low half carries one.
  const TLength Bits = static_cast<TLength>(uint64_t(Size) << 3);
  if constexpr (sizeof(TLength) == 4) LenHi += Size >> 29;
  LenLo += Bits;
  if (LenLo < Bits) ++LenHi;

  if (Size == 0) return;  // Buffer may then be null, which memcpy may not see
  // A block completed in the buffer is compressed there; the whole blocks
  // that follow go as one run to the path's run form, which passes each
  // through the buffer, and the buffer is zeroed after it. Every block,
  // whole and aligned or not, passes through the buffer.
  const uint8_t* Bytes = static_cast<const uint8_t*>(Buffer);
  if (Index > 0) {
    const uint32_t Room = kBlockSize - Index;
    if (Size < Room) {
      std::memcpy(HashBuffer + Index, Bytes, Size);
      Index += Size;
      return;
    }
    std::memcpy(HashBuffer + Index, Bytes, Room);
    Bytes += Room;
    Size -= Room;
    CompressBlock();
  }
  if (const uint32_t Whole = Size / kBlockSize; Whole > 0) {
    TFamily::Blocks(CurrentHash, HashBuffer, Bytes, Whole);
    std::memset(HashBuffer, 0, kBlockSize);
    Bytes += Whole * kBlockSize;
    Size -= Whole * kBlockSize;
  }
  if (Size > 0) std::memcpy(HashBuffer, Bytes, Size);
  Index = Size;
}

template <class TFamily>
void THashBlockBase<TFamily>::CompressBlock() {
  TFamily::Block(CurrentHash, HashBuffer);
  Index = 0;
  std::memset(HashBuffer, 0, sizeof(HashBuffer));
}

template <class TFamily>
template <class TValue>
TValue THashBlockBase<TFamily>::InByteOrder(TValue X) {
  static_assert(sizeof(TValue) == 4 || sizeof(TValue) == 8);
  if constexpr (TFamily::kByteOrder == TByteOrder::Little) {
    return X;
  } else if constexpr (sizeof(TValue) == 4) {
    return __builtin_bswap32(X);
  } else {
    return __builtin_bswap64(X);
  }
}

template <class TFamily>
void THashBlockBase<TFamily>::CloseMessage() {
  constexpr uint32_t kLengthAt = kBlockSize - 2 * sizeof(TLength);
  HashBuffer[Index] = 0x80;
  if (Index >= kLengthAt) CompressBlock();
  const TLength Length[2] = {
      InByteOrder(TFamily::kByteOrder == TByteOrder::Little ? LenLo : LenHi),
      InByteOrder(TFamily::kByteOrder == TByteOrder::Little ? LenHi : LenLo)};
  std::memcpy(HashBuffer + kLengthAt, Length, sizeof(Length));
  CompressBlock();
}

template <class Traits>
void THashAlgorithm<Traits>::Init() {
  this->Burn();
  std::memcpy(this->CurrentHash, Traits::kValues.InitialState, sizeof(this->CurrentHash));
  this->fInitialized = true;
}

template <class Traits>
void THashAlgorithm<Traits>::Final(void* Digest) {
  if (!this->fInitialized) [[unlikely]]
    THashComponent::RaiseNotInitialized();
  this->CloseMessage();
  for (auto& H : this->CurrentHash) H = TBase::InByteOrder(H);
  std::memcpy(Digest, this->CurrentHash, Traits::kDigestBytes);
  this->Burn();
}

// Both vectors are always computed; true only if both digests are equal.
template <class Traits>
bool THashAlgorithm<Traits>::ClassSelfTest() {
  THashAlgorithm Hash;
  bool Passed = true;
  for (int i = 0; i < 2; ++i) {
    uint8_t Digest[Traits::kDigestBytes];
    Hash.Init();
    Hash.UpdateStr(std::string_view(Traits::kValues.TestTexts[i]));
    Hash.Final(Digest);
    Passed = std::memcmp(Digest, Traits::kValues.TestDigests[i], sizeof(Digest)) == 0 && Passed;
  }
  return Passed;
}

template <class Traits>
std::unique_ptr<THashComponent> THashAlgorithm<Traits>::ClassCreate() {
  return std::make_unique<THashAlgorithm>();
}
