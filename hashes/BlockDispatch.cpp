// Choice of block functions. Only the portable rounds exist so far; each
// pointer starts at a resolver that picks the path on first use, so loading
// the library runs no code of its own.
#include <cstring>

#include "BlockFunctions.h"

namespace {

void Md5Resolve(uint32_t State[4], const uint8_t Block[64]);
void Sha1Resolve(uint32_t State[5], const uint8_t Block[64]);
void Sha256Resolve(uint32_t State[8], const uint8_t Block[64]);
void Sha512Resolve(uint64_t State[8], const uint8_t Block[128]);

void Md5Resolve(uint32_t State[4], const uint8_t Block[64]) {
  Md5Block = Md5BlockPortable;
  Md5Block(State, Block);
}
void Sha1Resolve(uint32_t State[5], const uint8_t Block[64]) {
  Sha1Block = Sha1BlockPortable;
  Sha1Block(State, Block);
}
void Sha256Resolve(uint32_t State[8], const uint8_t Block[64]) {
  Sha256Block = Sha256BlockPortable;
  Sha256Block(State, Block);
}
void Sha512Resolve(uint64_t State[8], const uint8_t Block[128]) {
  Sha512Block = Sha512BlockPortable;
  Sha512Block(State, Block);
}

}  // namespace

TMd5Block Md5Block = Md5Resolve;
TSha1Block Sha1Block = Sha1Resolve;
TSha256Block Sha256Block = Sha256Resolve;
TSha512Block Sha512Block = Sha512Resolve;

std::vector<TBlockPath> BlockPaths(THashAlgo) { return {{"portable", true}}; }

const char* ActiveBlockPath(THashAlgo) { return "portable"; }

bool ForceBlockPath(THashAlgo, const char* Name) {
  return Name == nullptr || std::strcmp(Name, "portable") == 0;
}
