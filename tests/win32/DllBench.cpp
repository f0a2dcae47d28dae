// Throughput of the DLL's exports under Wine, as a host sees it: the whole
// path of a call (open, reads of 128 KiB, the component, the callbacks).
// Prints figures; run by hand:
//   build/win32/wine-run.sh build/win32/tests/win32/quorvik_dll_bench.exe [MiB]
#include <cstdio>
#include <cstdlib>
#include <string>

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
  const auto GetFileHash = reinterpret_cast<TGetFileHash>(QuorvikExport("GetFileHash"));
  if (GetFileHash == nullptr) {
    std::printf("Quorvik.dll not loaded\n");
    return 1;
  }
  const std::string File = ScratchFolder("bench") + "\\data.bin";
  WriteFileBytes(File, PatternBytes(static_cast<std::size_t>(MiB) << 20));

  std::printf("%d MiB file, best of 3\n", MiB);
  const struct {
    int32_t Code;
    const char* Name;
  } Types[] = {{1, "MD5"}, {2, "SHA-1"}, {4, "SHA-256"}, {8, "SHA-512"}};
  for (const auto& Type : Types) {
    double Best = 1e9;
    for (int Round = 0; Round < 3; ++Round) {
      const char* Hash = nullptr;
      const double Start = Seconds();
      if (GetFileHash(File.c_str(), &Hash, Type.Code) != 0) return 1;
      Best = std::min(Best, Seconds() - Start);
    }
    std::printf("GetFileHash %-8s %8.1f MiB/s\n", Type.Name, MiB / Best);
  }

  // CheckFileHash adds a progress report per read, through the thunk and
  // the recording callback, and the control word switches around it.
  double Best = 1e9;
  std::size_t Reports = 0;
  for (int Round = 0; Round < 3; ++Round) {
    TCheckRecorder Recorder;
    const double Start = Seconds();
    CallCheckFileHash(File.c_str(), "", 0, Recorder, 1);
    Best = std::min(Best, Seconds() - Start);
    Reports = Recorder.Reports.size();
  }
  std::printf("CheckFileHash MD5   %8.1f MiB/s (%zu reports)\n", MiB / Best, Reports);
  ReleasedAndDeletable(File);
  return 0;
}
