#pragma once
// Block functions: the compression of one block, run by each component's
// CompressBlock on its HashBuffer. The portable written-out rounds and the
// choice of path live in the algorithm's own source; accelerated rounds live
// in sibling sources. Which one runs is decided once, on first use, from the
// running CPU, and kept in a function pointer; tests can force any
// supported path.

#include <cstdint>
#include <vector>

using TMd5Block = void (*)(uint32_t State[4], const uint8_t Block[64]);
using TSha1Block = void (*)(uint32_t State[5], const uint8_t Block[64]);
using TSha256Block = void (*)(uint32_t State[8], const uint8_t Block[64]);
using TSha512Block = void (*)(uint64_t State[8], const uint8_t Block[128]);

// The portable rounds. Each wipes its own message schedule before it
// returns.
void Md5BlockPortable(uint32_t State[4], const uint8_t Block[64]);
void Sha1BlockPortable(uint32_t State[5], const uint8_t Block[64]);
void Sha256BlockPortable(uint32_t State[8], const uint8_t Block[64]);
void Sha512BlockPortable(uint64_t State[8], const uint8_t Block[128]);

// Runs of whole blocks, which Update meets in every large buffer: Count
// consecutive blocks of Input, each copied into Buffer (the component's
// HashBuffer) and compressed from there. A path that can keeps the chaining
// state in registers from one block to the next, which saves its trip
// through memory on every block. Buffer holds the last block on return; the
// caller zeroes it as after any block.
using TMd5Blocks = void (*)(uint32_t State[4], uint8_t Buffer[64], const uint8_t* Input,
                            uint32_t Count);
using TSha1Blocks = void (*)(uint32_t State[5], uint8_t Buffer[64], const uint8_t* Input,
                             uint32_t Count);
using TSha256Blocks = void (*)(uint32_t State[8], uint8_t Buffer[64], const uint8_t* Input,
                               uint32_t Count);
using TSha512Blocks = void (*)(uint64_t State[8], uint8_t Buffer[128], const uint8_t* Input,
                               uint32_t Count);

// The block function in force for each algorithm (resolved on first call),
// and its form for runs, which always belongs to the same path.
extern TMd5Block Md5Block;
extern TSha1Block Sha1Block;
extern TSha256Block Sha256Block;
extern TSha512Block Sha512Block;
extern TMd5Blocks Md5Blocks;
extern TSha1Blocks Sha1Blocks;
extern TSha256Blocks Sha256Blocks;
extern TSha512Blocks Sha512Blocks;

// SHA-384 runs on the paths of SHA-512, whose rounds it shares.
enum class THashAlgo { MD5, SHA1, SHA256, SHA512, SHA384 };

struct TBlockPath {
  const char* Name;  // "portable", and the accelerated ones by their feature
  bool Supported;    // the running CPU (and OS) can run it
};

// Every path known for Algo, fastest first, the portable one last.
std::vector<TBlockPath> BlockPaths(THashAlgo Algo);
// The name of the path in force (resolving it if not done yet).
const char* ActiveBlockPath(THashAlgo Algo);
// Test hook: puts the named path in force; nullptr returns to the automatic
// choice. False, and nothing changed, when the path is unknown or the CPU
// cannot run it.
bool ForceBlockPath(THashAlgo Algo, const char* Name);
