// Random messages against libcrypto's digests, used here as an oracle only.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "HashTestSupport.h"

namespace {

const EVP_MD* OracleFor(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return EVP_md5();
    case THashAlgo::SHA1:
      return EVP_sha1();
    case THashAlgo::SHA256:
      return EVP_sha256();
    case THashAlgo::SHA512:
      return EVP_sha512();
    case THashAlgo::SHA384:
      return EVP_sha384();
  }
  return nullptr;
}

TBytes OracleDigest(THashAlgo Algo, const TBytes& Msg) {
  TBytes Out(EVP_MAX_MD_SIZE);
  unsigned int Len = 0;
  if (EVP_Digest(Msg.data(), Msg.size(), Out.data(), &Len, OracleFor(Algo), nullptr) != 1) {
    ADD_FAILURE() << "EVP_Digest failed";
  }
  Out.resize(Len);
  return Out;
}

// A few thousand messages of 0 to 2400 bytes (beyond 2 KiB by several
// blocks of either size), each fed in random pieces that include 0,
// block - 1, block and block + 1 bytes.
TEST(HashDifferential, RandomMessagesInRandomPieces) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    TRng Rng(20240 + static_cast<unsigned>(Case.Algo));
    const auto Hash = Case.NewProbe();
    for (int i = 0; i < 3000; ++i) {
      TBytes Msg(Rng() % 2401);
      for (uint8_t& B : Msg) B = static_cast<uint8_t>(Rng());
      const std::vector<uint32_t> Pieces = RandomPieces(Msg.size(), Case.BlockSize, Rng);
      ASSERT_EQ(ToHex(DigestInPieces(*Hash, Msg, Pieces)), ToHex(OracleDigest(Case.Algo, Msg)))
          << "message " << i << " of " << Msg.size() << " bytes in " << Pieces.size() << " pieces";
    }
  });
}

}  // namespace
