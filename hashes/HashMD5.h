#pragma once
// MD5 (RFC 1321): 128-bit digest, 64-byte blocks, little-endian throughout.
// The life cycle and the wiping rules are those of THashComponent.

#include "HashComponent.h"

class THashMD5 : public THashComponent {
 public:
  THashMD5() = default;
  ~THashMD5() override;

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
  uint32_t CurrentHash[4] = {};  // A, B, C, D
  uint8_t HashBuffer[64] = {};

 private:
  void CompressBlock();
};
