#pragma once
// Shared by the component tests: the table of the four algorithms, probes
// that read the protected state, and helpers to feed messages in pieces.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BlockFunctions.h"
#include "HashComponent.h"

using TBytes = std::vector<uint8_t>;
using TRng = std::mt19937;

TBytes FromHex(std::string_view Hex);
std::string ToHex(std::span<const uint8_t> Bytes);

// Raw views of a component's fields, in declaration order: fInitialized,
// LenHi, LenLo, Index, CurrentHash, HashBuffer.
using TFieldViews = std::vector<std::span<const uint8_t>>;

// Counter values as the probes read and write them (64-bit words for SHA-512).
struct TCounters {
  uint64_t LenHi, LenLo;
  uint32_t Index;
};

struct TAlgoCase {
  const char* Name;
  THashAlgo Algo;
  const THashClass& Class;
  int Id;
  const char* Algorithm;
  uint32_t DigestSize;
  uint32_t BlockSize;
  uint32_t CounterBits;  // width of LenHi and LenLo
  // A probe instance: the algorithm class itself, seen through a subclass
  // that can read and set the protected fields.
  std::unique_ptr<THashComponent> (*NewProbe)();
  TFieldViews (*Fields)(const THashComponent& Probe);
  TCounters (*GetCounters)(const THashComponent& Probe);
  void (*SetLenLo)(THashComponent& Probe, uint64_t LenLo);
  // Constructs a probe in Storage (placement), for inspecting the bytes
  // after its destructor has run.
  THashComponent* (*PlaceProbe)(void* Storage);
  std::size_t ProbeSize;
};

const std::vector<TAlgoCase>& AlgoCases();
const TAlgoCase& AlgoCase(THashAlgo Algo);

// Runs Body once for every block path the CPU supports, with that path in
// force, then returns to the automatic choice.
void ForEachPath(THashAlgo Algo, const std::function<void(const char* Path)>& Body);
// Runs Body for every algorithm and, inside, for every supported path.
void ForEachAlgoAndPath(const std::function<void(const TAlgoCase&, const char* Path)>& Body);

// Digest of Msg fed to Hash in pieces of the given sizes (the last piece
// takes whatever is left; an empty list is one call).
TBytes DigestInPieces(THashComponent& Hash, std::span<const uint8_t> Msg,
                      std::span<const uint32_t> Pieces);
TBytes DigestOf(const TAlgoCase& Case, std::span<const uint8_t> Msg);
// Piece sizes covering Len bytes: random, with 0, block - 1, block and
// block + 1 mixed in.
std::vector<uint32_t> RandomPieces(std::size_t Len, uint32_t BlockSize, TRng& Rng);

std::span<const uint8_t> AsBytes(std::string_view Text);

// Checks one message against its expected digest fed in every way: one
// call, one byte at a time, split in two at every offset (for short
// messages), in random pieces, and through the class descriptor's instance.
void CheckMessage(const TAlgoCase& Case, std::span<const uint8_t> Msg,
                  std::span<const uint8_t> Expected, TRng& Rng);
