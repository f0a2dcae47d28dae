// The life cycle and the contract of the component base, run for every
// algorithm and every block path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "HashComponent.h"
#include "HashTestSupport.h"

namespace {

// An empty list of views counts as all zero, so a check that must not pass by accident first
// proves that the fields were not zero.
bool AllZero(const TFieldViews& Fields) {
  for (std::span<const uint8_t> F : Fields) {
    if (std::any_of(F.begin(), F.end(), [](uint8_t B) { return B != 0; })) return false;
  }
  return true;
}

// Expects Call to raise EHashError with exactly the component's message.
template <class F>
void ExpectNotInitialized(F&& Call, const char* What) {
  // A missing exception and one of the wrong type are recorded as non-fatal failures, so the
  // caller carries on with its remaining checks. What names the call in each report.
  try {
    Call();
    ADD_FAILURE() << What << " did not raise";
  } catch (const EHashError& E) {
    EXPECT_STREQ(E.what(), "Hash not initialized") << What;
  } catch (...) {
    ADD_FAILURE() << What << " raised something other than EHashError";
  }
}

// Absorbs a message that leaves bytes waiting in the buffer and a counter
// that is not zero.
void AbsorbSome(THashComponent& Hash, const TAlgoCase& Case) {
  // With a 64-byte block this is 133 bytes: two blocks are compressed and 5 bytes stay in the
  // buffer. Starting the pattern at 1 keeps those 5 bytes from being zero, also for a 128-byte
  // block, where i = 256 to 260 truncates to 1 to 5.
  TBytes Msg(Case.BlockSize * 2 + 5);
  for (std::size_t i = 0; i < Msg.size(); ++i) Msg[i] = static_cast<uint8_t>(i + 1);
  Hash.Update(Msg.data(), static_cast<uint32_t>(Msg.size()));
}

// Each turn first checks the uninitialised component and then runs it through a digest that ends
// in the state the next turn examines. One object serves all three stages, so leftovers from an
// earlier stage would show up in the later ones.
TEST(HashLifeCycle, MisuseRaisesAndChangesNothing) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    const uint8_t Byte = 1;
    // Larger than the longest digest, 64 bytes, so the pattern check below also covers bytes past
    // the end of a digest.
    uint8_t Digest[80];
    // New, then after Final, then after Burn: uninitialised every time.
    for (int Stage = 0; Stage < 3; ++Stage) {
      SCOPED_TRACE(Stage == 0 ? "new" : Stage == 1 ? "after Final" : "after Burn");
      EXPECT_FALSE(Hash->Initialized());
      // An Update of nothing must raise as well: the check for initialisation may not be skipped
      // because the size is 0.
      ExpectNotInitialized([&] { Hash->Update(&Byte, 0); }, "Update of 0 bytes");
      ExpectNotInitialized([&] { Hash->Update(&Byte, 1); }, "Update");
      ExpectNotInitialized([&] { Hash->UpdateStr(std::string_view()); }, "UpdateStr of \"\"");
      // The pattern is laid down again on every turn, because the Final at the end of the first
      // turn overwrites part of it with a real digest.
      std::memset(Digest, 0xa5, sizeof(Digest));
      ExpectNotInitialized([&] { Hash->Final(Digest); }, "Final");
      EXPECT_TRUE(std::all_of(std::begin(Digest), std::end(Digest), [](uint8_t B) {
        return B == 0xa5;
      })) << "Final wrote to the caller's buffer";
      // The rejected calls must not have touched any field, neither the counters nor the buffer.
      EXPECT_TRUE(AllZero(Case.Fields(*Hash)));
      Hash->Init();
      AbsorbSome(*Hash, Case);
      // Stage 0 ends in Final, which sets up "after Final"; stage 1 ends in Burn, which sets up
      // "after Burn". The Burn at the end of stage 2 has no check after it.
      if (Stage == 0) {
        Hash->Final(Digest);
      } else {
        Hash->Burn();
      }
    }
  });
}

// Both ways of ending a digest must clear the flag, the counters, the chaining value and the
// buffer. The probe's raw views make this visible, since the fields are protected.
TEST(HashLifeCycle, FinalAndBurnLeaveEveryFieldZero) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    uint8_t Digest[64];
    Hash->Init();
    AbsorbSome(*Hash, Case);
    // Without this the zero checks below would also pass for a component that had never absorbed
    // anything.
    EXPECT_FALSE(AllZero(Case.Fields(*Hash)));
    Hash->Final(Digest);
    EXPECT_FALSE(Hash->Initialized());
    EXPECT_TRUE(AllZero(Case.Fields(*Hash))) << "after Final";

    Hash->Init();
    AbsorbSome(*Hash, Case);
    Hash->Burn();
    EXPECT_FALSE(Hash->Initialized());
    EXPECT_TRUE(AllZero(Case.Fields(*Hash))) << "after Burn";
    Hash->Burn();  // never raises, also when there is nothing to wipe
    EXPECT_TRUE(AllZero(Case.Fields(*Hash)));
  });
}

// The probe is built in a local array so that its bytes can still be read once the destructor has
// run; with a heap object the memory would be gone by then.
TEST(HashLifeCycle, ReleaseWhileInitialisedWipes) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    alignas(16) uint8_t Storage[512];
    // Fatal on purpose: constructing a probe larger than Storage would write past the array.
    ASSERT_LE(Case.ProbeSize, sizeof(Storage));
    THashComponent* Hash = Case.PlaceProbe(Storage);
    Hash->Init();
    AbsorbSome(*Hash, Case);
    const TFieldViews Fields = Case.Fields(*Hash);  // views into Storage
    ASSERT_FALSE(AllZero(Fields));
    // The destructor is called directly because placement new allocated nothing that could be
    // deleted. It runs while the digest is still open, with no Final or Burn before it.
    Hash->~THashComponent();
    EXPECT_TRUE(AllZero(Fields)) << "message state left behind by the release";
  });
}

// A second Init without Final must drop the unfinished message completely. The counters are
// checked at once, and the digest of "abc" then shows that the chaining value was reset too.
TEST(HashLifeCycle, InitRestartsADigestInProgress) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    TBytes Restarted(Case.DigestSize), Fresh(Case.DigestSize);
    Hash->Init();
    AbsorbSome(*Hash, Case);
    Hash->Init();
    const TCounters C = Case.GetCounters(*Hash);
    EXPECT_EQ(C.LenHi, 0u);
    EXPECT_EQ(C.LenLo, 0u);
    EXPECT_EQ(C.Index, 0u);
    Hash->UpdateStr(std::string_view("abc"));
    Hash->Final(Restarted.data());
    EXPECT_EQ(ToHex(Restarted), ToHex(DigestOf(Case, AsBytes("abc"))));
  });
}

// Final directly after Init is valid and gives the digest of the empty message. The tail check
// matters most for SHA-384, whose 64-byte state is longer than its 48-byte digest: bytes 48 to 95
// of Out must keep the pattern.
TEST(HashLifeCycle, FinalWritesExactlyTheDigestSize) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    uint8_t Out[96];
    std::memset(Out, 0xa5, sizeof(Out));
    Hash->Init();
    Hash->Final(Out);
    EXPECT_TRUE(
        std::all_of(Out + Case.DigestSize, std::end(Out), [](uint8_t B) { return B == 0xa5; }));
    // GetHashSize counts bits while DigestSize counts bytes, so SHA-384 gives 8 * 48 = 384.
    EXPECT_EQ(Hash->GetHashSize(), static_cast<int>(8 * Case.DigestSize));
  });
}

// The block arrives as 7 bytes and then the rest, 57 for a 64-byte block, so it has to pass
// through the buffer. Reaching the block size must compress at once, not wait for the next Update
// or for Final.
TEST(HashLifeCycle, BufferFilledExactlyIsCompressedAtOnce) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    TBytes Msg(Case.BlockSize, 0x5a);
    Hash->Init();
    Hash->Update(Msg.data(), 7);
    EXPECT_EQ(Case.GetCounters(*Hash).Index, 7u);
    Hash->Update(Msg.data() + 7, Case.BlockSize - 7);
    EXPECT_EQ(Case.GetCounters(*Hash).Index, 0u);
    const TFieldViews Fields = Case.Fields(*Hash);
    // This relies on the probe listing HashBuffer last; a field added behind it in Fields() would
    // make the test look at the wrong bytes.
    const std::span<const uint8_t> Buffer = Fields.back();
    EXPECT_TRUE(std::all_of(Buffer.begin(), Buffer.end(), [](uint8_t B) { return B == 0; }))
        << "the compressed block is still in HashBuffer";
    TBytes Digest(Case.DigestSize);
    Hash->Final(Digest.data());
    // Wiping the buffer must not lose the block: the digest still has to match the one from a
    // single call.
    EXPECT_EQ(ToHex(Digest), ToHex(DigestOf(Case, Msg)));
  });
}

// Counts and lengths through the protected fields: a single Update whose bit
// count needs more than 32 bits, and a low count word that wraps.
TEST(HashCounters, UpdateOfMoreThan2To29Bytes) {
  struct TBig {
    THashAlgo Algo;
    const char* Digest;  // of 2^29 + 3 zero bytes
  };
  const TBig Cases[] = {
      {THashAlgo::MD5, "f477dd2300ffb741b990c4eac208d915"},
      {THashAlgo::SHA1, "b28134b042220c2b14020c385afce20377858cf2"},
      {THashAlgo::SHA256, "403a955183d83bd37bd31dde74eb3b713fcf99b6ba1a87fa91aa5befe4f51280"},
      {THashAlgo::SHA512,
       "3bafe8be7ad46f6d84f47f4d1da9a72b58fc01332b644444456f01e6bd632fa7e7d2b8e81133ccb641f71c50"
       "3204b1bd5ff6bb35410709e5493bcd16ec978066"},
      {THashAlgo::SHA384,
       "a417e6ab6b984c4da6e72e9e338762aff91be4d01a4007614163a8e7cf9062d085395afe3cf537d198fc08e061c"
       "7"
       "b0c2"},
  };
  // 2^29 + 3 bytes are 2^32 + 24 bits, the smallest kind of size at which Size * 8 no longer fits
  // in 32 bits; the 3 extra bytes also leave a partial block.
  const uint32_t Size = (1u << 29) + 3;
  // calloc hands out untouched zero pages: no 512 MiB of real memory.
  const std::unique_ptr<uint8_t, decltype(&std::free)> Zeros(
      static_cast<uint8_t*>(std::calloc(Size, 1)), &std::free);
  ASSERT_NE(Zeros, nullptr);
  for (const TBig& B : Cases) {
    const TAlgoCase& Case = AlgoCase(B.Algo);
    SCOPED_TRACE(Case.Name);
    ForEachPath(B.Algo, [&](const char*) {
      const auto Hash = Case.NewProbe();
      Hash->Init();
      Hash->Update(Zeros.get(), Size);
      const TCounters C = Case.GetCounters(*Hash);
      // With 32-bit words, 2^32 + 24 splits into LenHi = 1 and LenLo = 24. A 64-bit low word holds
      // the whole 4294967320, so nothing is carried.
      if (Case.CounterBits == 32) {
        EXPECT_EQ(C.LenHi, 1u);
        EXPECT_EQ(C.LenLo, 24u);
      } else {
        EXPECT_EQ(C.LenHi, 0u);
        EXPECT_EQ(C.LenLo, uint64_t(Size) * 8);
      }
      TBytes Digest(Case.DigestSize);
      Hash->Final(Digest.data());
      EXPECT_EQ(ToHex(Digest), B.Digest);
    });
  }
}

// The low word is set by hand, since reaching the wrap with real data is out of the question for
// 64-bit counters. In the 32-bit case it starts at 0xfffffff8; "abc" adds 24 bits, which gives
// 0x100000010, so LenHi = 1 and LenLo = 16. Only the count is altered: Index remains 0.
TEST(HashCounters, LowWordWrapsIntoHighWord) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    const auto Hash = Case.NewProbe();
    const uint64_t Top = Case.CounterBits == 64 ? ~uint64_t(0) : 0xffffffffu;
    Hash->Init();
    Case.SetLenLo(*Hash, Top - 7);  // one byte short of the wrap
    Hash->UpdateStr(std::string_view("abc"));
    const TCounters C = Case.GetCounters(*Hash);
    EXPECT_EQ(C.LenHi, 1u);
    EXPECT_EQ(C.LenLo, 16u);
  });
}

// For SHA-512 the high count word is what Final writes to bytes 112 to 119:
// the digest must be that of the block "abc", padding, LenHi = 1, LenLo = 16
// compressed from the initial value.
TEST(HashCounters, Sha512WritesTheCarriedHighWord) {
  const TAlgoCase& Case = AlgoCase(THashAlgo::SHA512);
  ForEachPath(THashAlgo::SHA512, [&](const char*) {
    const auto Hash = Case.NewProbe();
    Hash->Init();
    Case.SetLenLo(*Hash, ~uint64_t(0) - 7);
    Hash->UpdateStr(std::string_view("abc"));
    TBytes Digest(64);
    Hash->Final(Digest.data());

    // The elements not listed are zero, which supplies the rest of the padding. Both length words
    // are big-endian, so their small values sit in the last byte of each: 119 for the high word
    // and 127 for the low one.
    uint8_t Block[128] = {'a', 'b', 'c', 0x80};
    Block[119] = 1;   // LenHi
    Block[127] = 16;  // LenLo
    uint64_t State[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                         0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                         0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};
    Sha512Block(State, Block);
    TBytes Expected;
    // The digest is the state written most significant byte first, hence the shifts from 56 down
    // to 0.
    for (uint64_t W : State) {
      for (int Shift = 56; Shift >= 0; Shift -= 8) Expected.push_back(uint8_t(W >> Shift));
    }
    EXPECT_EQ(ToHex(Digest), ToHex(Expected));
    // The ordinary digest of "abc" is built with counts 0 and 24; a different result shows that
    // the altered counters really entered the last block.
    EXPECT_NE(ToHex(Digest), ToHex(DigestOf(Case, AsBytes("abc"))));
  });
}

// A stream over a byte string that records what it is asked for.
class TByteStream : public TStream {
 public:
  explicit TByteStream(TBytes Data) : fData(std::move(Data)) {}
  uint32_t Read(void* Buffer, uint32_t Count) override {
    Requests.push_back(Count);
    // Reads come up short at the end of the data and return 0 from then on. fPos never passes the
    // size, so the subtraction cannot wrap.
    const uint32_t N = std::min<uint32_t>(Count, static_cast<uint32_t>(fData.size() - fPos));
    std::memcpy(Buffer, fData.data() + fPos, N);
    fPos += N;
    return N;
  }
  std::vector<uint32_t> Requests;

 private:
  TBytes fData;
  std::size_t fPos = 0;
};

// Records the sizes that reach Update, forwarding them to the algorithm.
class TRecordingHash : public THashComponent {
 public:
  // Takes ownership of the wrapped algorithm. UpdateStream and UpdateStr are not overridden, so
  // the inherited code runs and its calls to Update land in the override below.
  explicit TRecordingHash(std::unique_ptr<THashComponent> Inner) : fInner(std::move(Inner)) {}
  void Init() override { fInner->Init(); }
  void Final(void* Digest) override { fInner->Final(Digest); }
  void Update(const void* Buffer, uint32_t Size) override {
    // Sizes and Bytes grow over the whole life of the object and Init does not clear them, so the
    // tests build a new recorder for each case.
    Sizes.push_back(Size);
    Bytes.insert(Bytes.end(), static_cast<const uint8_t*>(Buffer),
                 static_cast<const uint8_t*>(Buffer) + Size);
    fInner->Update(Buffer, Size);
  }
  std::vector<uint32_t> Sizes;
  TBytes Bytes;

 private:
  std::unique_ptr<THashComponent> fInner;
};

TEST(HashStreamAndText, UpdateStreamReadPattern) {
  struct TStreamCase {
    uint32_t StreamBytes, Size;
    std::vector<uint32_t> Requests, Updates;
  };
  // Reads are at most 8192 bytes: 20000 = 8192 + 8192 + 3616. In the second row the stream ends
  // after 10000 bytes, yet the third request is still 3616: the remaining size drops by what was
  // asked for, not by what was read, and the empty read still reaches Update as 0 bytes. Size 0
  // never touches the stream.
  const TStreamCase Cases[] = {
      {20000, 20000, {8192, 8192, 3616}, {8192, 8192, 3616}},
      {10000, 20000, {8192, 8192, 3616}, {8192, 1808, 0}},
      {20000, 16384, {8192, 8192}, {8192, 8192}},
      {20000, 0, {}, {}},
  };
  ForEachAlgoAndPath([&](const TAlgoCase& Case, const char*) {
    for (const TStreamCase& S : Cases) {
      SCOPED_TRACE("stream of " + std::to_string(S.StreamBytes) + ", Size " +
                   std::to_string(S.Size));
      TBytes Data(S.StreamBytes);
      for (std::size_t i = 0; i < Data.size(); ++i) Data[i] = static_cast<uint8_t>(i * 13);
      TByteStream Stream(Data);
      TRecordingHash Hash(Case.NewProbe());
      TBytes Digest(Case.DigestSize);
      Hash.Init();
      Hash.UpdateStream(Stream, S.Size);
      Hash.Final(Digest.data());
      EXPECT_EQ(Stream.Requests, S.Requests);
      EXPECT_EQ(Hash.Sizes, S.Updates);
      // What should have been absorbed is the shorter of stream and Size: 10000 bytes in the
      // second row, 16384 in the third.
      Data.resize(std::min(S.StreamBytes, S.Size));
      EXPECT_EQ(Hash.Bytes, Data);
      EXPECT_EQ(ToHex(Digest), ToHex(DigestOf(Case, Data)));
    }
  });
}

// Text is hashed as it lies in memory, without conversion: three UTF-16 units become 6 bytes, low
// byte first, in a single Update.
TEST(HashStreamAndText, UpdateStrAbsorbsTheTextsBytes) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    struct TTextCase {
      bool Wide;
      std::vector<uint32_t> Sizes;
      TBytes Bytes;
    };
    const TTextCase Cases[] = {
        {false, {3}, {0x61, 0x62, 0x63}},
        {true, {6}, {0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
    };
    for (const TTextCase& T : Cases) {
      SCOPED_TRACE(T.Wide ? "UTF-16" : "8-bit");
      TRecordingHash Hash(Case.NewProbe());
      TBytes Digest(Case.DigestSize);
      Hash.Init();
      if (T.Wide) {
        Hash.UpdateStr(std::u16string_view(u"abc"));
      } else {
        Hash.UpdateStr(std::string_view("abc"));
      }
      Hash.Final(Digest.data());
      EXPECT_EQ(Hash.Sizes, T.Sizes);
      EXPECT_EQ(Hash.Bytes, T.Bytes);
      EXPECT_EQ(ToHex(Digest), ToHex(DigestOf(Case, T.Bytes)));
    }
    // Empty text is still passed on as an Update of 0 bytes, once per call. That is how UpdateStr
    // of "" can raise on an uninitialised component.
    TRecordingHash Empty(Case.NewProbe());
    TBytes Digest(Case.DigestSize);
    Empty.Init();
    Empty.UpdateStr(std::u16string_view());
    Empty.UpdateStr(std::string_view());
    Empty.Final(Digest.data());
    EXPECT_EQ(Empty.Sizes, (std::vector<uint32_t>{0, 0}));
  });
}

TEST(HashClass, SelfTestAndClassLevelQueries) {
  ForEachAlgoAndPath([](const TAlgoCase& Case, const char*) {
    // Because this runs inside the path loop, the self-test is exercised with each supported block
    // path in force.
    EXPECT_TRUE(Case.Class.SelfTest());
    EXPECT_EQ(Case.Class.Id, Case.Id);
    EXPECT_STREQ(Case.Class.Algorithm, Case.Algorithm);
    EXPECT_EQ(Case.Class.HashSize, static_cast<int>(8 * Case.DigestSize));

    // Uses the descriptor's own factory rather than a probe, so the instance that users of the
    // class get is covered as well.
    const auto Hash = Case.Class.Create();
    ASSERT_NE(Hash, nullptr);
    EXPECT_FALSE(Hash->Initialized());
    EXPECT_TRUE(Hash->SelfTest());
    EXPECT_EQ(Hash->GetId(), Case.Id);
    EXPECT_EQ(Hash->GetAlgorithm(), Case.Algorithm);
    EXPECT_EQ(Hash->GetHashSize(), static_cast<int>(8 * Case.DigestSize));
    // Published properties: read through the class, writes change nothing.
    Hash->SetId(12345);
    Hash->SetAlgorithm("other");
    Hash->SetHashSize(8);
    EXPECT_EQ(Hash->Id(), Case.Id);
    EXPECT_EQ(Hash->Algorithm(), Case.Algorithm);
    EXPECT_EQ(Hash->HashSize(), static_cast<int>(8 * Case.DigestSize));
  });
}

// The base describes no algorithm: -1 and an empty name stand for "none", and its self-test
// reports false. Create must still return a usable object.
TEST(HashClass, BaseIsANeutralPlaceholder) {
  const THashClass& Base = THashComponent::ClassInfo();
  EXPECT_EQ(Base.Id, -1);
  EXPECT_STREQ(Base.Algorithm, "");
  EXPECT_EQ(Base.HashSize, -1);
  EXPECT_FALSE(Base.SelfTest());
  const auto Hash = Base.Create();
  EXPECT_EQ(Hash->Id(), -1);
  EXPECT_EQ(Hash->Algorithm(), "");
  EXPECT_EQ(Hash->HashSize(), -1);
  EXPECT_FALSE(Hash->SelfTest());
  // Its operations neither check nor raise.
  uint8_t Digest[4] = {1, 2, 3, 4};
  // None of these calls is preceded by Init, which would raise in a real algorithm. Here Final
  // leaves the first byte of the caller's buffer alone, and even Init does not make the object
  // count as initialised.
  Hash->Update(Digest, 4);
  Hash->Final(Digest);
  Hash->Burn();
  Hash->Init();
  EXPECT_FALSE(Hash->Initialized());
  EXPECT_EQ(Digest[0], 1);
}

}  // namespace
