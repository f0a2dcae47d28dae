/*
 * Supplies the table of algorithms and the drivers that the hash tests loop over. Each table entry
 * pairs expected properties with function pointers that create a probe and reach its protected
 * fields, so the tests need no templates. ForEachAlgoAndPath walks the table and lets ForEachPath
 * force one block path at a time around the test body. The forced path is shared state outside the
 * component, so it is handed back to the automatic choice after each body. Messages go through
 * DigestInPieces, which runs the full Init, Update, Final sequence.
 */
#include "HashTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "HashMD5.h"
#include "HashSHA1.h"
#include "HashSHA256.h"
#include "HashSHA512.h"

namespace {

// Adds access but no data to the algorithm class. The views point into the live object and stay
// meaningful only as long as its storage does.
template <class T>
class TProbe : public T {
 public:
  TFieldViews Fields() const {
    return {View(this->fInitialized), View(this->LenHi),       View(this->LenLo),
            View(this->Index),        View(this->CurrentHash), View(this->HashBuffer)};
  }
  TCounters Counters() const { return {this->LenHi, this->LenLo, this->Index}; }
  // Cut to the width of the field, so a 32-bit counter takes just the low half of Value.
  void SetLenLo(uint64_t Value) { this->LenLo = static_cast<decltype(this->LenLo)>(Value); }

 private:
  template <class F>
  static std::span<const uint8_t> View(const F& Field) {
    return {reinterpret_cast<const uint8_t*>(&Field), sizeof(Field)};
  }
};

// The lambdas capture nothing and so convert to plain function pointers. Their downcasts are
// unchecked: a component passed to them must be a probe made by the same table entry, not one from
// Class.Create().
template <class T>
TAlgoCase MakeCase(const char* Name, THashAlgo Algo, int Id, const char* Algorithm,
                   uint32_t DigestSize, uint32_t BlockSize, uint32_t CounterBits) {
  return {Name,
          Algo,
          T::ClassInfo(),
          Id,
          Algorithm,
          DigestSize,
          BlockSize,
          CounterBits,
          []() -> std::unique_ptr<THashComponent> { return std::make_unique<TProbe<T>>(); },
          [](const THashComponent& P) { return static_cast<const TProbe<T>&>(P).Fields(); },
          [](const THashComponent& P) { return static_cast<const TProbe<T>&>(P).Counters(); },
          [](THashComponent& P, uint64_t V) { static_cast<TProbe<T>&>(P).SetLenLo(V); },
          [](void* Storage) -> THashComponent* { return new (Storage) TProbe<T>(); },
          sizeof(TProbe<T>)};
}

}  // namespace

const std::vector<TAlgoCase>& AlgoCases() {
  // The last three numbers are digest bytes, block bytes and counter bits. SHA-384 shares the
  // 128-byte block and 64-bit counters of SHA-512 and differs in its 48-byte digest.
  static const std::vector<TAlgoCase> Cases = {
      MakeCase<THashMD5>("MD5", THashAlgo::MD5, 16, "MD5", 16, 64, 32),
      MakeCase<THashSHA1>("SHA1", THashAlgo::SHA1, 2, "SHA1", 20, 64, 32),
      MakeCase<THashSHA256>("SHA256", THashAlgo::SHA256, 28, "SHA256", 32, 64, 32),
      MakeCase<THashSHA512>("SHA512", THashAlgo::SHA512, 30, "SHA512", 64, 128, 64),
      MakeCase<THashSHA384>("SHA384", THashAlgo::SHA384, 29, "SHA384", 48, 128, 64),
  };
  return Cases;
}

const TAlgoCase& AlgoCase(THashAlgo Algo) {
  for (const TAlgoCase& Case : AlgoCases()) {
    if (Case.Algo == Algo) return Case;
  }
  throw std::logic_error("no such algorithm");
}

void ForEachPath(THashAlgo Algo, const std::function<void(const char* Path)>& Body) {
  for (const TBlockPath& Path : BlockPaths(Algo)) {
    if (!Path.Supported) continue;
    SCOPED_TRACE(std::string("block path ") + Path.Name);
    ASSERT_TRUE(ForceBlockPath(Algo, Path.Name));
    // Confirms that the forced path is really in force; otherwise the body could pass while
    // testing another one.
    ASSERT_STREQ(ActiveBlockPath(Algo), Path.Name);
    Body(Path.Name);
    ForceBlockPath(Algo, nullptr);
    // A fatal assertion only leaves the function it is in, so Body returns here normally. The
    // check comes after the path is released, so stopping early does not leave it forced.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void ForEachAlgoAndPath(const std::function<void(const TAlgoCase&, const char* Path)>& Body) {
  for (const TAlgoCase& Case : AlgoCases()) {
    SCOPED_TRACE(Case.Name);
    ForEachPath(Case.Algo, [&](const char* Path) { Body(Case, Path); });
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Characters that are not hex digits are skipped, even inside a pair, and an unpaired last digit
// is dropped: "4 A f" gives the single byte 0x4a.
TBytes FromHex(std::string_view Hex) {
  TBytes Out;
  auto Nibble = [](char C) -> int {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  };
  int High = -1;
  for (char C : Hex) {
    const int N = Nibble(C);
    if (N < 0) continue;  // spaces between groups
    if (High < 0) {
      High = N;
    } else {
      Out.push_back(static_cast<uint8_t>(High << 4 | N));
      High = -1;
    }
  }
  return Out;
}

std::string ToHex(std::span<const uint8_t> Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string Out;
  for (uint8_t B : Bytes) {
    Out += Digits[B >> 4];
    Out += Digits[B & 15];
  }
  return Out;
}

// A view, not a copy: Text's characters must outlive the result.
std::span<const uint8_t> AsBytes(std::string_view Text) {
  return {reinterpret_cast<const uint8_t*>(Text.data()), Text.size()};
}

// Init comes first, so one component can be reused for many messages. For 10 bytes and pieces {4,
// 20} the calls are 4, 6 and 0 bytes: sizes are clamped to what is left, and the closing Update is
// made even when nothing remains.
TBytes DigestInPieces(THashComponent& Hash, std::span<const uint8_t> Msg,
                      std::span<const uint32_t> Pieces) {
  Hash.Init();
  std::size_t Done = 0;
  for (uint32_t Piece : Pieces) {
    Piece = static_cast<uint32_t>(std::min<std::size_t>(Piece, Msg.size() - Done));
    Hash.Update(Msg.data() + Done, Piece);
    Done += Piece;
  }
  Hash.Update(Msg.data() + Done, static_cast<uint32_t>(Msg.size() - Done));
  TBytes Digest(static_cast<std::size_t>(Hash.GetHashSize() / 8));
  Hash.Final(Digest.data());
  return Digest;
}

TBytes DigestOf(const TAlgoCase& Case, std::span<const uint8_t> Msg) {
  const auto Hash = Case.NewProbe();
  return DigestInPieces(*Hash, Msg, {});
}

// Length 0 gives an empty list. Pieces of 0 are kept without shortening the rest, so the list may
// hold more entries than there are bytes.
std::vector<uint32_t> RandomPieces(std::size_t Len, uint32_t BlockSize, TRng& Rng) {
  std::vector<uint32_t> Pieces;
  std::size_t Left = Len;
  const uint32_t Special[] = {0, 1, BlockSize - 1, BlockSize, BlockSize + 1, 3 * BlockSize};
  while (Left > 0) {
    uint32_t Piece;
    if (Rng() % 2 == 0) {
      Piece = Special[Rng() % std::size(Special)];
    } else {
      // From 0 to 2 * BlockSize + 1, that is 0 to 129 for a 64-byte block.
      Piece = static_cast<uint32_t>(Rng() % (2 * BlockSize + 2));
    }
    Piece = static_cast<uint32_t>(std::min<std::size_t>(Piece, Left));
    Pieces.push_back(Piece);
    Left -= Piece;
  }
  return Pieces;
}

void CheckMessage(const TAlgoCase& Case, std::span<const uint8_t> Msg,
                  std::span<const uint8_t> Expected, TRng& Rng) {
  const std::string Want = ToHex(Expected);
  const auto Hash = Case.NewProbe();
  EXPECT_EQ(ToHex(DigestInPieces(*Hash, Msg, {})), Want) << "one call, " << Msg.size() << " bytes";

  // The size limits bound the running time. Splitting at every offset costs one full digest per
  // offset, 601 of them for 600 bytes, so its limit is much lower.
  if (Msg.size() <= 20000) {
    const std::vector<uint32_t> Ones(Msg.size(), 1);
    EXPECT_EQ(ToHex(DigestInPieces(*Hash, Msg, Ones)), Want) << "byte by byte";
  }
  if (Msg.size() <= 600) {
    // Offsets 0 and Msg.size() are included, which puts an empty Update before or after the whole
    // message.
    for (uint32_t Offset = 0; Offset <= Msg.size(); ++Offset) {
      const uint32_t Head[] = {Offset};
      EXPECT_EQ(ToHex(DigestInPieces(*Hash, Msg, Head)), Want) << "split at " << Offset;
    }
  }
  for (int Round = 0; Round < 3; ++Round) {
    const std::vector<uint32_t> Pieces = RandomPieces(Msg.size(), Case.BlockSize, Rng);
    EXPECT_EQ(ToHex(DigestInPieces(*Hash, Msg, Pieces)), Want)
        << "random pieces, " << Pieces.size() << " calls";
  }
  const auto ViaClass = Case.Class.Create();
  EXPECT_EQ(ToHex(DigestInPieces(*ViaClass, Msg, {})), Want) << "through the class descriptor";
}
