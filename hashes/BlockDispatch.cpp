// Choice of block functions. Each pointer starts at a resolver that picks
// the path on first use, so loading the library runs no code of its own;
// after that a block costs one indirect call.

#include <cstddef>
#include <cstring>

#include "BlockAccel.h"
#include "BlockFunctions.h"
#include "CpuFeatures.h"

namespace {

using namespace CpuFeature;

template <class TFn>
struct TPath {
  const char* Name;
  TFn Block;
  uint32_t Needs;  // every one of these features
};

// Fastest first, the portable rounds last. The SHA-512 vector paths rank by
// the instructions a round takes in 32-bit code; the AVX bit is listed with
// AVX2 so that an OS that does not save YMM rules out both.
const TPath<TMd5Block> Md5Paths[] = {
    {"portable", Md5BlockPortable, 0},
};
const TPath<TSha1Block> Sha1Paths[] = {
    {"shani", Sha1BlockShani, SHA | SSSE3 | SSE41},
    {"portable", Sha1BlockPortable, 0},
};
const TPath<TSha256Block> Sha256Paths[] = {
    {"shani", Sha256BlockShani, SHA | SSSE3 | SSE41},
    {"portable", Sha256BlockPortable, 0},
};
const TPath<TSha512Block> Sha512Paths[] = {
    {"avx512", Sha512BlockAvx512, AVX | AVX2 | AVX512VL},
    {"avx2", Sha512BlockAvx2, AVX | AVX2},
    {"ssse3", Sha512BlockSsse3, SSSE3},
    {"portable", Sha512BlockPortable, 0},
};

bool Runs(uint32_t Needs) { return (Needs & ~CpuFeatures()) == 0; }

template <class TFn, std::size_t N>
TFn Best(const TPath<TFn> (&Paths)[N]) {
  for (const TPath<TFn>& Path : Paths) {
    if (Runs(Path.Needs)) return Path.Block;
  }
  return Paths[N - 1].Block;
}

void Md5Resolve(uint32_t State[4], const uint8_t Block[64]) {
  Md5Block = Best(Md5Paths);
  Md5Block(State, Block);
}
void Sha1Resolve(uint32_t State[5], const uint8_t Block[64]) {
  Sha1Block = Best(Sha1Paths);
  Sha1Block(State, Block);
}
void Sha256Resolve(uint32_t State[8], const uint8_t Block[64]) {
  Sha256Block = Best(Sha256Paths);
  Sha256Block(State, Block);
}
void Sha512Resolve(uint64_t State[8], const uint8_t Block[128]) {
  Sha512Block = Best(Sha512Paths);
  Sha512Block(State, Block);
}

template <class TFn, std::size_t N>
std::vector<TBlockPath> List(const TPath<TFn> (&Paths)[N]) {
  std::vector<TBlockPath> Result;
  for (const TPath<TFn>& Path : Paths) Result.push_back({Path.Name, Runs(Path.Needs)});
  return Result;
}

template <class TFn, std::size_t N>
const char* Active(const TPath<TFn> (&Paths)[N], TFn& Pointer, TFn Resolver) {
  if (Pointer == Resolver) Pointer = Best(Paths);
  for (const TPath<TFn>& Path : Paths) {
    if (Path.Block == Pointer) return Path.Name;
  }
  return "";  // not reached: the pointer only ever holds a listed path
}

template <class TFn, std::size_t N>
bool Force(const TPath<TFn> (&Paths)[N], TFn& Pointer, TFn Resolver, const char* Name) {
  if (Name == nullptr) {
    Pointer = Resolver;
    return true;
  }
  for (const TPath<TFn>& Path : Paths) {
    if (std::strcmp(Path.Name, Name) != 0) continue;
    if (!Runs(Path.Needs)) return false;
    Pointer = Path.Block;
    return true;
  }
  return false;
}

}  // namespace

TMd5Block Md5Block = Md5Resolve;
TSha1Block Sha1Block = Sha1Resolve;
TSha256Block Sha256Block = Sha256Resolve;
TSha512Block Sha512Block = Sha512Resolve;

std::vector<TBlockPath> BlockPaths(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return List(Md5Paths);
    case THashAlgo::SHA1:
      return List(Sha1Paths);
    case THashAlgo::SHA256:
      return List(Sha256Paths);
    case THashAlgo::SHA512:
      return List(Sha512Paths);
  }
  return {};
}

const char* ActiveBlockPath(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return Active(Md5Paths, Md5Block, &Md5Resolve);
    case THashAlgo::SHA1:
      return Active(Sha1Paths, Sha1Block, &Sha1Resolve);
    case THashAlgo::SHA256:
      return Active(Sha256Paths, Sha256Block, &Sha256Resolve);
    case THashAlgo::SHA512:
      return Active(Sha512Paths, Sha512Block, &Sha512Resolve);
  }
  return "";
}

bool ForceBlockPath(THashAlgo Algo, const char* Name) {
  switch (Algo) {
    case THashAlgo::MD5:
      return Force(Md5Paths, Md5Block, &Md5Resolve, Name);
    case THashAlgo::SHA1:
      return Force(Sha1Paths, Sha1Block, &Sha1Resolve, Name);
    case THashAlgo::SHA256:
      return Force(Sha256Paths, Sha256Block, &Sha256Resolve, Name);
    case THashAlgo::SHA512:
      return Force(Sha512Paths, Sha512Block, &Sha512Resolve, Name);
  }
  return false;
}
