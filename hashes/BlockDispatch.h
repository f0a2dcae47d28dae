#pragma once
// How an algorithm chooses its block functions, written once for all four.
// Each algorithm's source holds its own table of paths (fastest first, the
// portable rounds last), its two pointers (one block, a run of blocks) and
// the dispatch record built from them; the accelerated rounds stay in
// sibling sources, which include none of this.
//
// The pointers start at resolvers that pick the path on the first block, so
// loading the library runs no code of its own; after that a block costs one
// indirect call. Both pointers always name the same path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "BlockFunctions.h"
#include "CpuFeatures.h"

template <class TBlockFn, class TBlocksFn>
struct TBlockPathEntry {
  const char* Name;
  TBlockFn Block;
  TBlocksFn Blocks;
  uint32_t Needs;  // every one of these CPU features
};

// The test hooks' questions about one algorithm, free of its block types.
struct TBlockDispatch {
  std::vector<TBlockPath> (*Paths)();
  const char* (*Active)();  // resolves the pointers if not done yet
  bool (*Force)(const char* Name);
};

extern const TBlockDispatch Md5Dispatch;
extern const TBlockDispatch Sha1Dispatch;
extern const TBlockDispatch Sha256Dispatch;
extern const TBlockDispatch Sha512Dispatch;

namespace BlockDispatch {

inline bool Runs(uint32_t Needs) { return (Needs & ~CpuFeatures()) == 0; }

// The run form of a path whose rounds take one block at a time.
template <auto Block, std::size_t BlockSize, class TWord>
void ThroughBuffer(TWord* State, uint8_t* Buffer, const uint8_t* Input, uint32_t Count) {
  for (; Count > 0; --Count, Input += BlockSize) {
    std::memcpy(Buffer, Input, BlockSize);
    Block(State, Buffer);
  }
}

// The choice among Paths, kept in the pointers Block and Blocks.
template <const auto& Paths, auto& Block, auto& Blocks>
class TChoice {
  using TBlockFn = std::remove_reference_t<decltype(Block)>;
  using TEntry = std::remove_cvref_t<decltype(Paths[0])>;

 public:
  // The pointers' first values: each puts the best path in force and runs it.
  template <class... TArgs>
  static void FirstBlock(TArgs... Args) {
    Put(Best());
    Block(Args...);
  }
  template <class... TArgs>
  static void FirstBlocks(TArgs... Args) {
    Put(Best());
    Blocks(Args...);
  }

  static constexpr TBlockDispatch Record() { return {List, Active, Force}; }

 private:
  static const TEntry& Best() {
    for (const TEntry& Path : Paths) {
      if (Runs(Path.Needs)) return Path;
    }
    return Paths[std::size(Paths) - 1];
  }
  static void Put(const TEntry& Path) {
    Block = Path.Block;
    Blocks = Path.Blocks;
  }

  static std::vector<TBlockPath> List() {
    std::vector<TBlockPath> Result;
    for (const TEntry& Path : Paths) Result.push_back({Path.Name, Runs(Path.Needs)});
    return Result;
  }

  static const char* Active() {
    if (Block == static_cast<TBlockFn>(FirstBlock)) Put(Best());
    for (const TEntry& Path : Paths) {
      if (Path.Block == Block) return Path.Name;
    }
    return "";  // not reached: the pointer only ever holds a listed path
  }

  // Name nullptr returns to the automatic choice.
  static bool Force(const char* Name) {
    if (Name == nullptr) {
      Block = FirstBlock;
      Blocks = FirstBlocks;
      return true;
    }
    for (const TEntry& Path : Paths) {
      if (std::strcmp(Path.Name, Name) != 0) continue;
      if (!Runs(Path.Needs)) return false;
      Put(Path);
      return true;
    }
    return false;
  }
};

}  // namespace BlockDispatch
