// QuorvikProbe.dll: what the host benchmark measures beside Quorvik.dll, in
// the same setup process, so that the DLL's time can be taken apart.
//
//   ProbeReadLoop   the digest pass's open and reads alone, nothing hashed:
//                   the reading share of GetFileHash's time;
//   ProbeReadLoopReporting  the same with a bare report after every read:
//                   what a report costs the host amid the reads;
//   ProbeCheckCalls Count bare calls of a check progress callback, and
//   ProbeListCalls  of a list progress callback: the host's own cost of a
//                   report of each shape, with nothing of the library's
//                   around the call (no guard frame, no control word).
//
// Never shipped; the setup carries it beside the DLL and loads it the same
// way.
#include <cstdint>
#include <cstring>
#include <string>

#include "Exports.h"
#include "FileDigestPass.h"
#include "FileOpen.h"
#include "ReadSize.h"
#include "WinApi.h"

// The library's own call thunks (HostCallback.cpp), called straight, as the
// raw convention the host's callbacks are made with.
extern "C" int32_t QuorvikInvokeCheck(void* Code, void* Context, const char* Name,
                                      int32_t OverallProgress, const uint8_t* SizeSlot,
                                      int32_t FileProgress);
extern "C" int32_t QuorvikInvokeList(void* Code, void* Context, const char* Name,
                                     int32_t FileProgress, const uint8_t* SizeSlot,
                                     int32_t TotalFiles, int32_t FilesDone, int32_t Status);

namespace {

// A size slot as a report carries it: an extended value, two zero bytes.
struct TSizeSlot {
  uint8_t Bytes[12] = {};
  explicit TSizeSlot(long double Value) { std::memcpy(Bytes, &Value, 10); }
};

constexpr char kName[] = "big.bin";

std::u16string WideName(const char* FileName) {
  const int Length = MultiByteToWideChar(CP_ACP, 0, FileName, -1, nullptr, 0);
  if (Length <= 1) return {};
  std::u16string Wide(static_cast<std::size_t>(Length - 1), u'\0');
  MultiByteToWideChar(CP_ACP, 0, FileName, -1, WidePtr(Wide), Length);
  return Wide;
}

// The pass's open and reads: the number of reads, the last (short or empty)
// one included; -1 when the file does not open. With a callback, a bare
// check progress report after every read, as CheckFileHash makes one.
int32_t ReadLoop(const char* FileName, void* Code, void* Context) {
  const TFileHandle File(OpenForDigest(WideName(FileName)));
  if (!File.Valid()) return -1;
  TReadBuffer Buffer;
  const TSizeSlot Size(static_cast<long double>(OpenFileSize(File.Get())));
  int32_t Reads = 0;
  for (;;) {
    DWORD Read = 0;
    if (!ReadFile(File.Get(), Buffer.Data(), kReadSize, &Read, nullptr)) break;
    Buffer.Filled(Read);
    ++Reads;
    if (Code != nullptr) QuorvikInvokeCheck(Code, Context, kName, 500, Size.Bytes, 500);
    if (Read < kReadSize) break;
  }
  return Reads;
}

}  // namespace

QUORVIK_EXPORT int32_t __stdcall ProbeReadLoop(const char* FileName) {
  return ReadLoop(FileName, nullptr, nullptr);
}

QUORVIK_EXPORT int32_t __stdcall ProbeReadLoopReporting(const char* FileName, void* Code,
                                                        void* Context) {
  return ReadLoop(FileName, Code, Context);
}

// The number of calls answered go on.
QUORVIK_EXPORT int32_t __stdcall ProbeCheckCalls(void* Code, void* Context, int32_t Count) {
  const TSizeSlot Size(268435456.0L);
  int32_t GoOn = 0;
  for (int32_t Call = 0; Call < Count; ++Call) {
    GoOn += QuorvikInvokeCheck(Code, Context, kName, 500, Size.Bytes, 500) != 0;
  }
  return GoOn;
}

QUORVIK_EXPORT int32_t __stdcall ProbeListCalls(void* Code, void* Context, int32_t Count) {
  const TSizeSlot Size(4096.0L);
  int32_t GoOn = 0;
  for (int32_t Call = 0; Call < Count; ++Call) {
    GoOn += QuorvikInvokeList(Code, Context, kName, 1000, Size.Bytes, Count, Call, 1) != 0;
  }
  return GoOn;
}
