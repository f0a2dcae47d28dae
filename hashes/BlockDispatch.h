#pragma once
// How an algorithm chooses its block function, written once for all four.
// Each algorithm's source holds its own table of paths (fastest first, the
// portable rounds last), its pointer and the dispatch record built from
// them; the accelerated rounds stay in sibling sources, which include none
// of this.
//
// The pointer starts at a resolver that picks the path on the first block,
// so loading the library runs no code of its own; after that a block costs
// one indirect call.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "BlockFunctions.h"
#include "CpuFeatures.h"

template <class TFn>
struct TBlockPathEntry {
  const char* Name;
  TFn Block;
  uint32_t Needs;  // every one of these CPU features
};

// The test hooks' questions about one algorithm, free of its block type.
struct TBlockDispatch {
  std::vector<TBlockPath> (*Paths)();
  const char* (*Active)();  // resolves the pointer if not done yet
  bool (*Force)(const char* Name);
};

extern const TBlockDispatch Md5Dispatch;
extern const TBlockDispatch Sha1Dispatch;
extern const TBlockDispatch Sha256Dispatch;
extern const TBlockDispatch Sha512Dispatch;

namespace BlockDispatch {

inline bool Runs(uint32_t Needs) { return (Needs & ~CpuFeatures()) == 0; }

template <class TFn, std::size_t N>
TFn Best(const TBlockPathEntry<TFn> (&Paths)[N]) {
  for (const TBlockPathEntry<TFn>& Path : Paths) {
    if (Runs(Path.Needs)) return Path.Block;
  }
  return Paths[N - 1].Block;
}

// The pointer's first value: puts the best path in force and runs it.
template <const auto& Paths, auto& Pointer, class... TArgs>
void ResolveOnFirstBlock(TArgs... Args) {
  Pointer = Best(Paths);
  Pointer(Args...);
}

template <const auto& Paths>
std::vector<TBlockPath> List() {
  std::vector<TBlockPath> Result;
  for (const auto& Path : Paths) Result.push_back({Path.Name, Runs(Path.Needs)});
  return Result;
}

template <const auto& Paths, auto& Pointer>
const char* Active() {
  using TFn = std::remove_reference_t<decltype(Pointer)>;
  if (Pointer == static_cast<TFn>(ResolveOnFirstBlock<Paths, Pointer>)) Pointer = Best(Paths);
  for (const auto& Path : Paths) {
    if (Path.Block == Pointer) return Path.Name;
  }
  return "";  // not reached: the pointer only ever holds a listed path
}

// Name nullptr returns to the automatic choice.
template <const auto& Paths, auto& Pointer>
bool Force(const char* Name) {
  using TFn = std::remove_reference_t<decltype(Pointer)>;
  if (Name == nullptr) {
    Pointer = ResolveOnFirstBlock<Paths, Pointer>;
    return true;
  }
  for (const auto& Path : Paths) {
    if (std::strcmp(Path.Name, Name) != 0) continue;
    if (!Runs(Path.Needs)) return false;
    Pointer = static_cast<TFn>(Path.Block);
    return true;
  }
  return false;
}

template <const auto& Paths, auto& Pointer>
constexpr TBlockDispatch Record() {
  return {List<Paths>, Active<Paths, Pointer>, Force<Paths, Pointer>};
}

}  // namespace BlockDispatch
