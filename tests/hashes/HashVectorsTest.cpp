// Published vectors and the NIST CAVP message files, each checked in every
// way of feeding it, on every block path.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "HashTestSupport.h"

namespace {

// Text ends at its first NUL, so a vector cannot hold a message with a zero byte inside. Digest is
// hex text that FromHex turns into bytes before the comparison.
struct TVector {
  THashAlgo Algo;
  const char* Text;
  uint32_t Repeat;  // the text is hashed this many times over
  const char* Digest;
};

// 56 bytes, 448 bits. With the 0x80 byte and the 8-byte length the padding needs 65 bytes, one
// more than a 64-byte block holds, so this short text already takes two blocks.
const char Alphabet448[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// The same case for the 128-byte blocks of SHA-384 and SHA-512: 112 bytes, one padding byte and a
// 16-byte length make 129. The two literals are joined into one string.
const char Alphabet896[] =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
    "rsmnopqrstnopqrstu";

// Repeat keeps long messages out of the table: "1234567890" eight times is an 80-byte message. A
// million times "a" fills exactly 15625 blocks of 64 bytes, so there the padding gets a block of
// its own, while with 128-byte blocks it starts in the middle of one.
const TVector PublishedVectors[] = {
    // RFC 1321, appendix A.5.
    {THashAlgo::MD5, "", 1, "d41d8cd98f00b204e9800998ecf8427e"},
    {THashAlgo::MD5, "a", 1, "0cc175b9c0f1b6a831c399e269772661"},
    {THashAlgo::MD5, "abc", 1, "900150983cd24fb0d6963f7d28e17f72"},
    {THashAlgo::MD5, "message digest", 1, "f96b697d7cb7938d525a2f31aaf161d0"},
    {THashAlgo::MD5, "abcdefghijklmnopqrstuvwxyz", 1, "c3fcd3d76192e4007dfb496cca67e13b"},
    {THashAlgo::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1,
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {THashAlgo::MD5, "1234567890", 8, "57edf4a22be3c955ac49da2e2107b67a"},
    {THashAlgo::MD5, "a", 1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    // The Secure Hash Standard's examples: empty, one block, two blocks and
    // a million times "a".
    {THashAlgo::SHA1, "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {THashAlgo::SHA1, "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {THashAlgo::SHA1, Alphabet448, 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {THashAlgo::SHA1, "a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {THashAlgo::SHA256, "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {THashAlgo::SHA256, "abc", 1,
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {THashAlgo::SHA256, Alphabet448, 1,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {THashAlgo::SHA256, "a", 1000000,
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {THashAlgo::SHA512, "", 1,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
     "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {THashAlgo::SHA512, "abc", 1,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {THashAlgo::SHA512, Alphabet896, 1,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
     "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
    {THashAlgo::SHA512, "a", 1000000,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
     "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {THashAlgo::SHA384, "", 1,
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be0743"
     "4c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {THashAlgo::SHA384, "abc", 1,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
     "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {THashAlgo::SHA384, Alphabet896, 1,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d2"
     "2fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {THashAlgo::SHA384, "a", 1000000,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f24852"
     "7972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
};

TEST(HashVectors, PublishedExamples) {
  TRng Rng(1321);
  for (const TVector& V : PublishedVectors) {
    const TAlgoCase& Case = AlgoCase(V.Algo);
    // The checks themselves sit in a shared helper, so without this trace a failure would not tell
    // which vector it belongs to.
    SCOPED_TRACE(std::string(Case.Name) + " of \"" + V.Text + "\" x" + std::to_string(V.Repeat));
    std::string Msg;
    // Built once, outside ForEachPath, so that each block path hashes the same bytes and the
    // million appends are not repeated per path.
    for (uint32_t i = 0; i < V.Repeat; ++i) Msg += V.Text;
    ForEachPath(V.Algo,
                [&](const char*) { CheckMessage(Case, AsBytes(Msg), FromHex(V.Digest), Rng); });
  }
}

// The NIST CAVP byte-oriented message files: "Len = <bits>", "Msg = <hex>",
// "MD = <hex>" (a zero length still carries one placeholder byte).
struct TCavpEntry {
  // Length of the message in bits, as the file states it; the reader divides it by 8, so it must
  // stand for whole bytes.
  uint32_t Bits;
  TBytes Msg;
  TBytes Digest;
};

// Collects one entry from three lines that must come in the order Len, Msg, MD: Len starts it, Msg
// is cut to that length, MD completes and stores it. Lines with none of these keys are skipped. An
// unreadable file gives a failure and an empty vector; ADD_FAILURE is used because the fatal
// macros need a function returning void.
std::vector<TCavpEntry> ReadCavp(const std::string& Path) {
  std::ifstream In(Path);
  std::vector<TCavpEntry> Entries;
  if (!In) {
    ADD_FAILURE() << "cannot read " << Path;
    return Entries;
  }
  std::string Line;
  TCavpEntry Entry{};
  while (std::getline(In, Line)) {
    // getline may leave the CR of a CRLF file in place, and it would otherwise end up in the text
    // given to FromHex.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // Gives what follows Key at the start of the line: "Len = 16" with "Len = " yields "16". Empty
    // means either another line or a key without a value, and both are passed over. The view
    // points into Line and holds only until the next getline.
    const auto Value = [&](const char* Key) -> std::string_view {
      const std::string_view L(Line), K(Key);
      return L.substr(0, K.size()) == K ? L.substr(K.size()) : std::string_view();
    };
    if (auto V = Value("Len = "); !V.empty()) {
      // Clears the message and digest of the entry before, so that nothing of it can carry over.
      Entry = {};
      Entry.Bits = static_cast<uint32_t>(std::stoul(std::string(V)));
    } else if (auto M = Value("Msg = "); !M.empty()) {
      Entry.Msg = FromHex(M);
      // For "Len = 0" the line "Msg = 00" decodes to one byte, which this drops; hashing it would
      // give the digest of a one-byte message instead of the empty one. It relies on Bits being
      // set already.
      Entry.Msg.resize(Entry.Bits / 8);
    } else if (auto D = Value("MD = "); !D.empty()) {
      Entry.Digest = FromHex(D);
      Entries.push_back(Entry);
    }
  }
  return Entries;
}

struct TCavpFile {
  THashAlgo Algo;
  const char* File;
  std::size_t MinEntries;  // what each file of the series holds, at least
};

TEST(HashVectors, CavpMessageFiles) {
  const TCavpFile Files[] = {
      {THashAlgo::SHA1, "SHA1/SHA1ShortMsg.rsp", 65},
      {THashAlgo::SHA1, "SHA1/SHA1LongMsg.rsp", 64},
      {THashAlgo::SHA256, "SHA2/SHA256ShortMsg.rsp", 65},
      {THashAlgo::SHA256, "SHA2/SHA256LongMsg.rsp", 64},
      {THashAlgo::SHA512, "SHA2/SHA512ShortMsg.rsp", 129},
      {THashAlgo::SHA512, "SHA2/SHA512LongMsg.rsp", 128},
      {THashAlgo::SHA384, "SHA2/SHA384ShortMsg.rsp", 129},
      {THashAlgo::SHA384, "SHA2/SHA384LongMsg.rsp", 128},
  };
  TRng Rng(1804);
  for (const TCavpFile& F : Files) {
    SCOPED_TRACE(F.File);
    const std::vector<TCavpEntry> Entries = ReadCavp(std::string(QUORVIK_CAVP_DIR) + "/" + F.File);
    // Without this a missing or shortened file would leave the loop below with little or nothing
    // to check, and the test would pass. It ends the whole test, so the files after it are not
    // tried.
    ASSERT_GE(Entries.size(), F.MinEntries);
    const TAlgoCase& Case = AlgoCase(F.Algo);
    ForEachPath(F.Algo, [&](const char*) {
      for (const TCavpEntry& E : Entries) {
        SCOPED_TRACE("Len = " + std::to_string(E.Bits));
        // Inside the lambda a failed ASSERT returns from the lambda only: the remaining entries
        // are skipped for this path, not for the test.
        ASSERT_EQ(E.Digest.size(), Case.DigestSize);
        CheckMessage(Case, E.Msg, E.Digest, Rng);
      }
    });
  }
}

// Every length from 0 to 400 bytes and 1000 (all the padding cases around
// one to three blocks of either size), one call and random pieces each; the
// digests are chained into one, checked against a digest computed outside.
TEST(HashVectors, LengthsAroundBlockBoundaries) {
  // Digest is the hash of all the single digests laid end to end, made with the same algorithm.
  struct TChain {
    THashAlgo Algo;
    const char* Digest;
  };
  const TChain Chains[] = {
      {THashAlgo::MD5, "d2661710e6b86c1f94748ed9e204580e"},
      {THashAlgo::SHA1, "1b1827ddc21cbe1ad6ace37a8844c9b70e602ffb"},
      {THashAlgo::SHA256, "ab8c9701bbbb4b4d6ebd00cae3baf51b7737bdbf2281f7e28cb42bfc3a6662d7"},
      {THashAlgo::SHA512,
       "b68f1ebeb247e9254a94c67aae18ccf6a60435274582081451a34cd43193797484b462a9a089c8dba89728a7f3"
       "2eb8c7ff2e33d2a48690f6091bebeeceb22873"},
      {THashAlgo::SHA384,
       "5f687f95cc22d4a11e422c344de61e3b5d29aa73968bfe593a96397df704f71f4a4dce42d58ecb956f228a1c7de"
       "a"
       "3be0"},
  };
  TRng Rng(55);
  for (const TChain& C : Chains) {
    const TAlgoCase& Case = AlgoCase(C.Algo);
    SCOPED_TRACE(Case.Name);
    ForEachPath(C.Algo, [&](const char*) {
      TBytes Chain;
      // One object serves all the lengths of a path, so a digest also goes wrong if state of the
      // previous message is left in it.
      const auto Hash = Case.NewProbe();
      // Steps by one up to 400, then jumps to 1000 and stays there: 399, 400, 1000, 1000. The
      // condition therefore never turns false, and the break at the end of the body is what ends
      // the loop.
      for (uint32_t Len = 0; Len <= 1000; Len = Len < 400 ? Len + 1 : 1000) {
        TBytes Msg(Len);
        // Adding Len changes the bytes with the length, so a message is not simply the previous
        // one with a byte added. The cast keeps the low eight bits: i = 3 and Len = 250 give 271,
        // stored as 15.
        for (uint32_t i = 0; i < Len; ++i) Msg[i] = static_cast<uint8_t>(i * 7 + Len);
        const TBytes One = DigestInPieces(*Hash, Msg, {});
        const std::vector<uint32_t> Pieces = RandomPieces(Len, Case.BlockSize, Rng);
        EXPECT_EQ(ToHex(DigestInPieces(*Hash, Msg, Pieces)), ToHex(One)) << Len << " bytes";
        // Only the one-call digest goes in, so the chain does not depend on the random pieces. For
        // MD5 it grows to 402 times 16, or 6432 bytes.
        Chain.insert(Chain.end(), One.begin(), One.end());
        if (Len == 1000) break;
      }
      // The only comparison with an outside value here. If it fails while the piecewise checks
      // pass, both ways of feeding agree on a wrong digest, and the chain cannot tell at which
      // length.
      EXPECT_EQ(ToHex(DigestOf(Case, Chain)), C.Digest);
    });
  }
}

}  // namespace
