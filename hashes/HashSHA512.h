#pragma once
// SHA-512 (FIPS 180-4): 512-bit digest, 128-byte blocks, big-endian 64-bit
// words. The life cycle and the wiping rules are those of THashComponent.

#include "HashComponent.h"

// State, buffering, bit counting and wiping of the components with eight
// 64-bit chaining words and 128-byte blocks. It computes no digest by itself
// and is never created on its own.
class THashSHA512Base : public THashComponent {
 public:
  ~THashSHA512Base() override;

  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

 protected:
  THashSHA512Base() = default;

  uint64_t LenHi = 0;            // message bits absorbed, high half of 128
  uint64_t LenLo = 0;            // and low half
  uint32_t Index = 0;            // bytes waiting in HashBuffer
  uint64_t CurrentHash[8] = {};  // H0 to H7, as numbers
  uint8_t HashBuffer[128] = {};

 private:
  friend class THashSHA512;  // its Final compresses the closing blocks
  void CompressBlock();
};

class THashSHA512 : public THashSHA512Base {
 public:
  THashSHA512() = default;

  int GetId() const override;
  std::string GetAlgorithm() const override;
  int GetHashSize() const override;
  bool SelfTest() const override;
  void Init() override;
  void Final(void* Digest) override;

  static const THashClass& ClassInfo();
};
