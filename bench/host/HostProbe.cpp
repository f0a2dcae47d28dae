// QuorvikProbe.dll: what the host benchmark measures beside Quorvik.dll, in
// the same setup process, so that the DLL's time can be taken apart.
//
//   ProbeReadLoop   the digest pass's open and reads alone, nothing hashed:
//                   the reading share of GetFileHash's time;
//   ProbeReadLoopReporting  the same with a bare report after every read:
//                   what a report costs the host amid the reads;
//   ProbeReadFiles  the open, the reads and the close of each small file,
//                   nothing else: the floor under a batch;
//   ProbeStamps, ProbeLogLines, ProbeSaveLog  a batch's log of that many
//                   lines: its time stamps, its lines, and the lines saved;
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
#include "LogFile.h"
#include "LogLines.h"
#include "ReadSize.h"
#include "ResultCodes.h"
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

// Count time stamps of the verification log, as a batch takes one per
// line: the number of characters made.
QUORVIK_EXPORT int32_t __stdcall ProbeStamps(int32_t Count) {
  TLocalStamps Stamps;
  int32_t Characters = 0;
  for (int32_t Stamp = 0; Stamp < Count; ++Stamp) {
    Characters += static_cast<int32_t>(Stamps().size());
  }
  return Characters;
}

namespace {

void AddLines(TLogLines& Log, int32_t Count) {
  const std::u16string Path = u"Z:\\work\\bench-host\\data\\small\\f00000.bin";
  const std::u16string Digest(64, u'A');
  for (int32_t Line = 0; Line < Count; ++Line) {
    Log.AddFileLine(kResultOk, Path, Digest, Digest);
  }
}

}  // namespace

// Count file lines of the verification log, each with its time stamp, made
// and kept as a batch keeps them: the number of lines.
QUORVIK_EXPORT int32_t __stdcall ProbeLogLines(int32_t Count) {
  TLogLines Log{TLocalStamps()};
  AddLines(Log, Count);
  return static_cast<int32_t>(Log.Lines().size());
}

// The same lines saved as CheckHashesFromFile saves its log, as Hashes.log
// beside ListFileName: the save's own time is this call's less
// ProbeLogLines'. A log that cannot be saved ends the setup's run.
QUORVIK_EXPORT int32_t __stdcall ProbeSaveLog(const char* ListFileName, int32_t Count) {
  TLogLines Log{TLocalStamps()};
  AddLines(Log, Count);
  SaveLog(Log, WideName(ListFileName));
  return static_cast<int32_t>(Log.Lines().size());
}

// The floor of a batch under Wine: open, read and close each of the files
// Base\f00000.bin to Base\f<Count - 1>.bin (the fixture's names) through
// the pass's own open and one buffer, nothing hashed, nothing reported. The
// number of files read.
QUORVIK_EXPORT int32_t __stdcall ProbeReadFiles(const char* Base, int32_t Count) {
  const std::u16string Folder = WideName(Base);
  TReadBuffer Buffer;
  int32_t Done = 0;
  for (int32_t Index = 0; Index < Count; ++Index) {
    std::u16string Digits = u"00000";
    for (int32_t Value = Index, At = 4; At >= 0 && Value > 0; --At, Value /= 10) {
      Digits[static_cast<std::size_t>(At)] = static_cast<char16_t>(u'0' + Value % 10);
    }
    const TFileHandle File(OpenForDigest(Folder + u"\\f" + Digits + u".bin"));
    if (!File.Valid()) continue;
    DWORD Read = 0;
    while (ReadFile(File.Get(), Buffer.Data(), kReadSize, &Read, nullptr)) {
      Buffer.Filled(Read);
      if (Read < kReadSize) break;
    }
    ++Done;
  }
  return Done;
}
