// Every block path the CPU runs, called directly: the published one-block
// examples, agreement with the portable rounds on random states and blocks
// and on runs of blocks, and no write outside the state (and the buffer).
// In 32-bit code each one-block call is made from a stack 0, 4, 8 and 12
// bytes past a 16-byte boundary, as a host that keeps only 4-byte alignment
// would make it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "BlockFunctions.h"

namespace {

// All block functions take (state, block) and return nothing; at the
// machine level they are one kind of function.
using TAnyBlock = void (*)(void* State, const uint8_t* Block);

#if defined(__i386__)
// Calls Fn(State, Block) with ESP = Skew (mod 16) at the call instruction.
// Arguments go in registers the asm names, so nothing is read relative to
// ESP after it moves; EDI keeps the caller's ESP across the call.
void CallFromSkewedStack(TAnyBlock Fn, void* State, const uint8_t* Block, uint32_t Skew) {
  // Below a 16-byte boundary: room, then the two argument slots so that
  // ESP lands on Skew after they are pushed.
  uint32_t Drop = 16 + ((8 - Skew) & 15);
  asm volatile(
      "movl %%esp, %%edi\n\t"
      "andl $-16, %%esp\n\t"
      "subl %%esi, %%esp\n\t"
      "pushl %%edx\n\t"
      "pushl %%ecx\n\t"
      "call *%%eax\n\t"
      "movl %%edi, %%esp"
      : "+a"(Fn), "+c"(State), "+d"(Block), "+S"(Drop)
      :
      : "edi", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7");
}
const uint32_t Skews[] = {0, 4, 8, 12};

// Records ESP mod 16 as it was at the call (the return address sits on top).
uint32_t SeenSkew;
__attribute__((noinline)) void ProbeSkew(void*, const uint8_t*) {
  const auto Frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // The frame address holds the saved frame pointer, just below the
  // return address: the call's ESP is 8 bytes above it.
  SeenSkew = static_cast<uint32_t>((Frame + 8) % 16);
}
#else
// 64-bit code has no such host; the paths are called the ordinary way.
void CallFromSkewedStack(TAnyBlock Fn, void* State, const uint8_t* Block, uint32_t) {
  Fn(State, Block);
}
const uint32_t Skews[] = {0};
#endif

struct TCase {
  const char* Name;
  THashAlgo Algo;
  uint32_t StateSize;  // bytes
  uint32_t BlockSize;
  bool BigEndian;  // digest words most significant byte first
  uint32_t WordSize;
  const char* Iv;  // state words as the digest would show them
  const char* AbcDigest;
};

const TCase Cases[] = {
    {"MD5", THashAlgo::MD5, 16, 64, false, 4, "0123456789abcdeffedcba9876543210",
     "900150983cd24fb0d6963f7d28e17f72"},
    {"SHA-1", THashAlgo::SHA1, 20, 64, true, 4, "67452301efcdab8998badcfe10325476c3d2e1f0",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA-256", THashAlgo::SHA256, 32, 64, true, 4,
     "6a09e667bb67ae853c6ef372a54ff53a510e527f9b05688c1f83d9ab5be0cd19",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA-512", THashAlgo::SHA512, 64, 128, true, 8,
     "6a09e667f3bcc908bb67ae8584caa73b3c6ef372fe94f82ba54ff53a5f1d36f1"
     "510e527fade682d19b05688c2b3e6c1f1f83d9abfb41bd6b5be0cd19137e2179",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
};

std::vector<uint8_t> FromHex(const std::string& Hex) {
  std::vector<uint8_t> Out;
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2) {
    Out.push_back(static_cast<uint8_t>(std::stoi(Hex.substr(i, 2), nullptr, 16)));
  }
  return Out;
}

// Digest bytes to the state as it sits in memory: the SHA words are numbers
// in little-endian memory, so each word's bytes turn round.
std::vector<uint8_t> DigestToState(const TCase& Case, std::vector<uint8_t> Bytes) {
  if (Case.BigEndian) {
    for (std::size_t i = 0; i < Bytes.size(); i += Case.WordSize) {
      std::reverse(Bytes.begin() + i, Bytes.begin() + i + Case.WordSize);
    }
  }
  return Bytes;
}

// "abc" padded to one block with its bit count (little-endian for MD5).
std::vector<uint8_t> AbcBlock(const TCase& Case) {
  std::vector<uint8_t> Block(Case.BlockSize, 0);
  Block[0] = 'a';
  Block[1] = 'b';
  Block[2] = 'c';
  Block[3] = 0x80;
  if (Case.BigEndian) {
    Block[Case.BlockSize - 1] = 24;
  } else {
    Block[56] = 24;
  }
  return Block;
}

TAnyBlock ActivePointer(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return reinterpret_cast<TAnyBlock>(Md5Block);
    case THashAlgo::SHA1:
      return reinterpret_cast<TAnyBlock>(Sha1Block);
    case THashAlgo::SHA256:
      return reinterpret_cast<TAnyBlock>(Sha256Block);
    case THashAlgo::SHA512:
    case THashAlgo::SHA384:  // on the same paths
      return reinterpret_cast<TAnyBlock>(Sha512Block);
  }
  return nullptr;
}

// The run forms, (state, buffer, input, count), alike at the machine level.
using TAnyBlocks = void (*)(void* State, uint8_t* Buffer, const uint8_t* Input, uint32_t Count);

TAnyBlocks ActiveRunPointer(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return reinterpret_cast<TAnyBlocks>(Md5Blocks);
    case THashAlgo::SHA1:
      return reinterpret_cast<TAnyBlocks>(Sha1Blocks);
    case THashAlgo::SHA256:
      return reinterpret_cast<TAnyBlocks>(Sha256Blocks);
    case THashAlgo::SHA512:
    case THashAlgo::SHA384:  // on the same paths
      return reinterpret_cast<TAnyBlocks>(Sha512Blocks);
  }
  return nullptr;
}

TAnyBlock PortableBlock(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return reinterpret_cast<TAnyBlock>(Md5BlockPortable);
    case THashAlgo::SHA1:
      return reinterpret_cast<TAnyBlock>(Sha1BlockPortable);
    case THashAlgo::SHA256:
      return reinterpret_cast<TAnyBlock>(Sha256BlockPortable);
    case THashAlgo::SHA512:
    case THashAlgo::SHA384:  // on the same paths
      return reinterpret_cast<TAnyBlock>(Sha512BlockPortable);
  }
  return nullptr;
}

// The state, with guard bytes around it that no block function may touch.
// Aligned to its word size but off a 16-byte boundary, as a field of an
// object can be.
struct TStateBox {
  alignas(16) uint8_t Bytes[8 + 64 + 32];
};
constexpr uint8_t Guard = 0xa5;

// Runs Check(Case, Path) with every supported path of every algorithm in
// force, then returns to the automatic choice.
template <class TCheck>
void ForEveryPath(TCheck Check) {
  for (const TCase& Case : Cases) {
    for (const TBlockPath& Path : BlockPaths(Case.Algo)) {
      if (!Path.Supported) continue;
      SCOPED_TRACE(std::string(Case.Name) + " " + Path.Name);
      ASSERT_TRUE(ForceBlockPath(Case.Algo, Path.Name));
      Check(Case, ActivePointer(Case.Algo));
    }
    ASSERT_TRUE(ForceBlockPath(Case.Algo, nullptr));
  }
}

TEST(BlockPaths, PublishedOneBlockExampleFromEveryStackSkew) {
  ForEveryPath([](const TCase& Case, TAnyBlock Fn) {
    const std::vector<uint8_t> Iv = DigestToState(Case, FromHex(Case.Iv));
    const std::vector<uint8_t> Want = DigestToState(Case, FromHex(Case.AbcDigest));
    ASSERT_EQ(Iv.size(), Case.StateSize);
    ASSERT_EQ(Want.size(), Case.StateSize);
    const std::vector<uint8_t> Block = AbcBlock(Case);
    for (uint32_t Skew : Skews) {
      SCOPED_TRACE("stack skew " + std::to_string(Skew));
      TStateBox Box;
      uint8_t* State = Box.Bytes + Case.WordSize;
      std::memset(Box.Bytes, Guard, sizeof(Box.Bytes));
      std::memcpy(State, Iv.data(), Iv.size());
      CallFromSkewedStack(Fn, State, Block.data(), Skew);
      EXPECT_EQ(0, std::memcmp(State, Want.data(), Want.size()));
      for (std::size_t i = 0; i < sizeof(Box.Bytes); ++i) {
        if (i < Case.WordSize || i >= Case.WordSize + Case.StateSize) {
          EXPECT_EQ(Box.Bytes[i], Guard) << "byte " << i;
        }
      }
    }
  });
}

TEST(BlockPaths, AgreeWithThePortableRoundsOnRandomStatesAndBlocks) {
  ForEveryPath([](const TCase& Case, TAnyBlock Fn) {
    std::mt19937 Rng(static_cast<uint32_t>(Case.StateSize * 131 + Case.BlockSize));
    const TAnyBlock Portable = PortableBlock(Case.Algo);
    // Odd offsets: the block arrives unaligned, as any byte of a buffer may.
    std::vector<uint8_t> Data(Case.BlockSize + 3);
    for (int Round = 0; Round < 300; ++Round) {
      alignas(8) uint8_t Want[64];
      alignas(8) uint8_t Got[64];
      for (uint32_t i = 0; i < Case.StateSize; ++i) Want[i] = static_cast<uint8_t>(Rng());
      for (uint8_t& B : Data) B = static_cast<uint8_t>(Rng());
      // All ones and all zeros stress the carries and the boolean functions.
      if (Round == 0) std::memset(Data.data(), 0xff, Data.size());
      if (Round == 1) std::memset(Want, 0xff, Case.StateSize);
      std::memcpy(Got, Want, Case.StateSize);
      const uint8_t* Block = Data.data() + Round % 4;
      Portable(Want, Block);
      CallFromSkewedStack(Fn, Got, Block, Skews[Round % std::size(Skews)]);
      ASSERT_EQ(0, std::memcmp(Got, Want, Case.StateSize)) << "round " << Round;
    }
  });
}

// A run of Count blocks gives the state that Count single blocks give, from
// input at any offset, leaves the last block in the buffer (where the
// component zeroes it), and writes nothing else. Runs of several lengths,
// odd and even: a path may take its blocks in pairs, and in a long run
// prepare the next block's or pair's words in a second array amid the
// current one's rounds (from 16 units on; the third brings the first array
// back, an odd run ends with a lone block).
TEST(BlockPaths, RunsOfBlocksAgreeWithOneBlockAtATime) {
  ForEveryPath([](const TCase& Case, TAnyBlock) {
    const TAnyBlocks Run = ActiveRunPointer(Case.Algo);
    const TAnyBlock Portable = PortableBlock(Case.Algo);
    std::mt19937 Rng(static_cast<uint32_t>(Case.StateSize * 7 + Case.BlockSize));
    for (uint32_t Count : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 16u, 17u, 32u, 33u, 35u}) {
      SCOPED_TRACE("run of " + std::to_string(Count));
      std::vector<uint8_t> Data(Count * Case.BlockSize + 3);
      for (uint8_t& B : Data) B = static_cast<uint8_t>(Rng());
      const uint8_t* Input = Data.data() + Count % 4;
      alignas(8) uint8_t Want[64];
      for (uint32_t i = 0; i < Case.StateSize; ++i) Want[i] = static_cast<uint8_t>(Rng());
      TStateBox Box;
      uint8_t* State = Box.Bytes + Case.WordSize;
      std::memset(Box.Bytes, Guard, sizeof(Box.Bytes));
      std::memcpy(State, Want, Case.StateSize);
      for (uint32_t i = 0; i < Count; ++i) Portable(Want, Input + i * Case.BlockSize);

      // The buffer sits between guard bytes, aligned as a field may be.
      alignas(16) uint8_t Buffer[8 + 128 + 8];
      std::memset(Buffer, Guard, sizeof(Buffer));
      Run(State, Buffer + 8, Input, Count);
      EXPECT_EQ(0, std::memcmp(State, Want, Case.StateSize));
      EXPECT_EQ(0, std::memcmp(Buffer + 8, Input + (Count - 1) * Case.BlockSize, Case.BlockSize))
          << "the last block is not in the buffer";
      for (std::size_t i = 0; i < sizeof(Buffer); ++i) {
        if (i < 8 || i >= 8 + Case.BlockSize) {
          EXPECT_EQ(Buffer[i], Guard) << "buffer byte " << i;
        }
      }
      for (std::size_t i = 0; i < sizeof(Box.Bytes); ++i) {
        if (i < Case.WordSize || i >= Case.WordSize + Case.StateSize) {
          EXPECT_EQ(Box.Bytes[i], Guard) << "state byte " << i;
        }
      }
    }
  });
}

#if defined(__i386__)
TEST(BlockPaths, TrampolineSkewsTheStackAsAsked) {
  for (uint32_t Skew : Skews) {
    SeenSkew = 99;
    CallFromSkewedStack(ProbeSkew, nullptr, nullptr, Skew);
    EXPECT_EQ(SeenSkew, Skew);
  }
}
#endif

}  // namespace
