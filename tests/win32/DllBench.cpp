// Throughput of the DLL's exports under Wine, as a host sees it: the whole
// path of a call (open, reads of 128 KiB, the component, the callbacks), and
// what a progress report adds to a call when the callback itself costs next
// to nothing (a recording callback of the host's convention). Prints
// figures; run by hand:
//   build/win32/wine-run.sh build/win32/tests/win32/quorvik_dll_bench.exe [MiB [ROUNDS]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DllHarness.h"

namespace {

double Seconds() {
  LARGE_INTEGER Now, Frequency;
  QueryPerformanceCounter(&Now);
  QueryPerformanceFrequency(&Frequency);
  return static_cast<double>(Now.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

using TGetFileHash = int32_t(__stdcall*)(const char*, const char**, int32_t);

}  // namespace

int main(int argc, char** argv) {
  const int MiB = argc > 1 ? std::atoi(argv[1]) : 256;
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const auto GetFileHash = reinterpret_cast<TGetFileHash>(QuorvikExport("GetFileHash"));
  if (GetFileHash == nullptr) {
    std::printf("Quorvik.dll not loaded\n");
    return 1;
  }
  const std::string File = ScratchFolder("bench") + "\\data.bin";
  WriteFileBytes(File, PatternBytes(static_cast<std::size_t>(MiB) << 20));

  std::printf("%d MiB file, best of %d, alternating; per report the median difference\n", MiB,
              Rounds);
  const struct {
    int32_t Code;
    const char* Name;
  } Types[] = {{1, "MD5"}, {2, "SHA-1"}, {4, "SHA-256"}, {8, "SHA-512"}};
  for (const auto& Type : Types) {
    double Get = 1e9, Check = 1e9;
    std::vector<double> Differences;
    std::size_t Reports = 0;
    const char* Digest = nullptr;
    for (int Round = 0; Round < Rounds; ++Round) {
      double Start = Seconds();
      if (GetFileHash(File.c_str(), &Digest, Type.Code) != 0) return 1;
      const double OneGet = Seconds() - Start;
      Get = std::min(Get, OneGet);
      // The recorder's own work per report (a copy of the report into a
      // vector whose room is made beforehand) is a fraction of a microsecond.
      TCheckRecorder Recorder;
      Recorder.Reports.reserve(static_cast<std::size_t>(MiB) * 8 + 2);
      const std::string Expected = Digest;
      Start = Seconds();
      if (CallCheckFileHash(File.c_str(), Expected.c_str(), 100, Recorder, Type.Code) != 0) {
        return 1;
      }
      const double OneCheck = Seconds() - Start;
      Check = std::min(Check, OneCheck);
      Differences.push_back(OneCheck - OneGet);
      Reports = Recorder.Reports.size();
    }
    // The median of the pairs' differences: a moment's load moves it less
    // than it moves a difference of two best times.
    std::sort(Differences.begin(), Differences.end());
    const double Median = Differences[Differences.size() / 2];
    std::printf(
        "%-8s GetFileHash %7.1f MiB/s  CheckFileHash %7.1f MiB/s  %zu reports, %+.2f us each\n",
        Type.Name, MiB / Get, MiB / Check, Reports, Median * 1e6 / static_cast<double>(Reports));
  }
  ReleasedAndDeletable(File);
  return 0;
}
