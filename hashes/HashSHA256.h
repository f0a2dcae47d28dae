#pragma once
// SHA-256 (FIPS 180-4): 256-bit digest, 64-byte blocks, big-endian words.
// The life cycle and the wiping rules are those of THashComponent.

#include "HashComponent.h"

class THashSHA256 : public THashComponent {
 public:
  THashSHA256() = default;
  ~THashSHA256() override;

  int GetId() const override;
  std::string GetAlgorithm() const override;
  int GetHashSize() const override;
  bool SelfTest() const override;
  void Init() override;
  void Final(void* Digest) override;
  void Burn() override;
  void Update(const void* Buffer, uint32_t Size) override;

  static const THashClass& ClassInfo();

 protected:
  uint32_t LenHi = 0;            // message bits absorbed, high word
  uint32_t LenLo = 0;            // and low word
  uint32_t Index = 0;            // bytes waiting in HashBuffer
  uint32_t CurrentHash[8] = {};  // H0 to H7, as numbers
  uint8_t HashBuffer[64] = {};

 private:
  void CompressBlock();
};
