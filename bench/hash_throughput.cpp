// Update throughput of the hash components beside libcrypto's EVP digests,
// in 128 KiB calls over a warm buffer, as the library reads files. Prints
// one row per algorithm and implementation: MB/s, the ratio ours/libcrypto
// and the ratio this build must reach: the portable rounds' (targets set
// for 32-bit code against libcrypto without its SHA extensions) and, in
// 64-bit code against libcrypto as it is, the path chosen for this CPU's.
//
// Plain std::chrono rather than a benchmark framework: the 32-bit build,
// whose figures describe the DLL's code, has no i386 framework library.
//
// The 64-bit Windows build (Quorvik64.dll's code, run under wine64) has no
// libcrypto to link: scripts/bench.sh runs it right after the 64-bit native
// run and hands it the figures that run measured for libcrypto
// (--peer-rates), which it prints its ratios against.
//
// To add an implementation: push another TContender in Contenders().

#if QUORVIK_BENCH_LIBCRYPTO
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BlockFunctions.h"
#include "HashMD5.h"
#include "HashSHA1.h"
#include "HashSHA256.h"
#include "HashSHA512.h"

namespace {

constexpr uint32_t ChunkSize = 128 * 1024;

struct TAlgoInfo {
  THashAlgo Algo;
  const char* Name;
  const THashClass& Class;
  const char* OracleName;  // libcrypto's name of the digest
  double Target;    // ours/libcrypto the portable rounds must reach (32-bit, no SHA extensions)
  double Target64;  // ours/libcrypto the chosen path must reach (64-bit, libcrypto as it is)
};

// SHA-384 runs on SHA-512's rounds and should run at its speed.
const TAlgoInfo Algos[] = {
    {THashAlgo::MD5, "MD5", THashMD5::ClassInfo(), "MD5", 0.9, 0.95},
    {THashAlgo::SHA1, "SHA-1", THashSHA1::ClassInfo(), "SHA1", 0.6, 0.95},
    {THashAlgo::SHA256, "SHA-256", THashSHA256::ClassInfo(), "SHA256", 0.6, 0.95},
    {THashAlgo::SHA512, "SHA-512", THashSHA512::ClassInfo(), "SHA512", 0.4, 0.9},
    {THashAlgo::SHA384, "SHA-384", THashSHA384::ClassInfo(), "SHA384", 0.4, 0.9},
};

// One way of digesting: Setup runs before a timed run (outside the clock),
// Run absorbs Chunks chunks of Data and finishes.
struct TContender {
  THashAlgo Algo;
  std::string Name;
  bool IsReference;  // libcrypto: the denominator of the ratios
  bool IsChosen;     // the path the dispatch picks for this CPU
  std::function<void()> Setup;
  std::function<void(const uint8_t* Data, uint32_t Chunks)> Run;
};

std::vector<TContender> Contenders(const std::string& Only) {
  std::vector<TContender> List;
  for (const TAlgoInfo& I : Algos) {
    const THashAlgo Algo = I.Algo;
    if (!Only.empty() && Only != I.Name) continue;
    ForceBlockPath(Algo, nullptr);
    const std::string Chosen = ActiveBlockPath(Algo);
    for (const TBlockPath& Path : BlockPaths(Algo)) {
      if (!Path.Supported) continue;
      const std::string PathName = Path.Name;
      List.push_back({Algo, "ours " + PathName, false, PathName == Chosen,
                      [Algo, PathName] { ForceBlockPath(Algo, PathName.c_str()); },
                      [&I](const uint8_t* Data, uint32_t Chunks) {
                        const std::unique_ptr<THashComponent> Hash = I.Class.Create();
                        uint8_t Digest[64];
                        Hash->Init();
                        for (uint32_t c = 0; c < Chunks; ++c) Hash->Update(Data, ChunkSize);
                        Hash->Final(Digest);
                      }});
    }
#if QUORVIK_BENCH_LIBCRYPTO
    List.push_back({Algo, "libcrypto EVP", true, false, [] {},
                    [&I](const uint8_t* Data, uint32_t Chunks) {
                      EVP_MD_CTX* Ctx = EVP_MD_CTX_new();
                      uint8_t Digest[EVP_MAX_MD_SIZE];
                      unsigned int Len = 0;
                      EVP_DigestInit_ex(Ctx, EVP_get_digestbyname(I.OracleName), nullptr);
                      for (uint32_t c = 0; c < Chunks; ++c) EVP_DigestUpdate(Ctx, Data, ChunkSize);
                      EVP_DigestFinal_ex(Ctx, Digest, &Len);
                      EVP_MD_CTX_free(Ctx);
                    }});
#endif
  }
  return List;
}

// Seconds for one run of Chunks chunks.
double TimeRun(const TContender& C, const uint8_t* Data, uint32_t Chunks) {
  using Clock = std::chrono::steady_clock;
  C.Setup();
  const auto Start = Clock::now();
  C.Run(Data, Chunks);
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

// MB/s (10^6 bytes) of each contender: the fastest of many short runs of
// one chunk each, taken in turns. On a shared machine a run is slowed by
// whatever else runs meanwhile and never sped up, so the fastest of many
// runs a tenth of a millisecond long is the figure that others' work leaves
// alone; taking turns lets a machine that gets busier or quieter affect
// both sides of a ratio alike.
constexpr int Runs = 1500;

std::vector<double> MeasureAll(const std::vector<TContender>& List, const uint8_t* Data) {
  std::vector<double> Best(List.size(), 1e30);
  // The first runs warm the caches and resolve the block paths.
  for (const TContender& C : List) TimeRun(C, Data, 8);
  for (int Round = 0; Round < Runs; ++Round) {
    for (std::size_t i = 0; i < List.size(); ++i) {
      Best[i] = std::min(Best[i], TimeRun(List[i], Data, 1));
    }
  }
  std::vector<double> Rates(List.size());
  for (std::size_t i = 0; i < List.size(); ++i) Rates[i] = double(ChunkSize) / Best[i] / 1e6;
  return Rates;
}

}  // namespace

// "MD5=624,SHA-1=1550": libcrypto's MB/s by the names this table prints.
bool ParsePeerRates(const char* Text, std::map<std::string, double>& Rates) {
  std::string Rest = Text;
  while (!Rest.empty()) {
    const std::size_t Comma = Rest.find(',');
    const std::string Item = Rest.substr(0, Comma);
    Rest = Comma == std::string::npos ? "" : Rest.substr(Comma + 1);
    const std::size_t Equals = Item.find('=');
    if (Equals == std::string::npos) return false;
    char* End = nullptr;
    const double Rate = std::strtod(Item.c_str() + Equals + 1, &End);
    if (*End != '\0' || !(Rate > 0)) return false;
    Rates[Item.substr(0, Equals)] = Rate;
  }
  return true;
}

// Options: --label TEXT puts TEXT in a first column (scripts/bench.sh
// names each build and libcrypto setting there); --rows-only leaves out the
// heading, for tables that join several runs; --peer-rates LIST gives a
// build without libcrypto the figures to compare against; --only NAME
// measures one algorithm ("SHA-512"), for repeated runs of one figure.
int main(int argc, char** argv) {
  std::string Label;
  bool RowsOnly = false;
  std::map<std::string, double> PeerRates;
  std::string Only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--label") == 0 && i + 1 < argc) {
      Label = argv[++i];
    } else if (std::strcmp(argv[i], "--rows-only") == 0) {
      RowsOnly = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      Only = argv[++i];
    } else if (std::strcmp(argv[i], "--peer-rates") == 0 && i + 1 < argc &&
               ParsePeerRates(argv[i + 1], PeerRates)) {
      ++i;
    } else {
      std::fprintf(
          stderr,
          "usage: %s [--label TEXT] [--rows-only] [--peer-rates ALGO=MBPS,...] [--only ALGO]\n",
          argv[0]);
      return 2;
    }
  }
  if (Label.empty()) {
    const char* Cap = std::getenv("OPENSSL_ia32cap");
    Label = std::to_string(sizeof(void*) * 8) + "-bit" + (Cap ? std::string(" cap=") + Cap : "");
  }

  std::vector<uint8_t> Data(ChunkSize);
  std::mt19937 Rng(128);
  for (uint8_t& B : Data) B = static_cast<uint8_t>(Rng());

  if (!RowsOnly) {
#if QUORVIK_BENCH_LIBCRYPTO
    std::printf("Update throughput in 128 KiB calls; ratio = ours / libcrypto (%s)\n",
                OpenSSL_version(OPENSSL_VERSION));
#else
    std::printf("Update throughput in 128 KiB calls; ratio = ours / libcrypto's given rate\n");
#endif
    std::printf("%-28s %-8s %-18s %8s %7s %7s\n", "build", "algo", "implementation", "MB/s",
                "ratio", "target");
  }

  const bool Is64Bit = sizeof(void*) == 8;
  const bool LibcryptoAsItIs = std::getenv("OPENSSL_ia32cap") == nullptr;
  const std::vector<TContender> List = Contenders(Only);
  const std::vector<double> Rates = MeasureAll(List, Data.data());
  for (const TAlgoInfo& I : Algos) {
    const THashAlgo Algo = I.Algo;
    if (!Only.empty() && Only != I.Name) continue;
    double Reference = 0;
    for (std::size_t i = 0; i < List.size(); ++i) {
      if (List[i].Algo == Algo && List[i].IsReference) Reference = Rates[i];
    }
    if (Reference == 0) {
      const auto Given = PeerRates.find(I.Name);
      if (Given == PeerRates.end()) {
        std::fprintf(stderr, "no libcrypto here: give its rate for %s with --peer-rates\n", I.Name);
        return 2;
      }
      Reference = Given->second;
      std::printf("%-28s %-8s %-18s %8.0f\n", Label.c_str(), I.Name, "libcrypto (given)",
                  Reference);
    }
    for (std::size_t i = 0; i < List.size(); ++i) {
      if (List[i].Algo != Algo) continue;
      std::printf("%-28s %-8s %-18s %8.0f", Label.c_str(), I.Name, List[i].Name.c_str(), Rates[i]);
      if (List[i].IsReference) {
        std::printf("\n");
      } else if (List[i].IsChosen && Is64Bit && LibcryptoAsItIs) {
        std::printf(" %6.2fx %6.2fx\n", Rates[i] / Reference, I.Target64);
      } else if (List[i].Name == "ours portable") {
        std::printf(" %6.2fx %6.2fx\n", Rates[i] / Reference, I.Target);
      } else {
        std::printf(" %6.2fx\n", Rates[i] / Reference);
      }
    }
  }
  std::fflush(stdout);
  for (const TAlgoInfo& I : Algos) ForceBlockPath(I.Algo, nullptr);
  return 0;
}
