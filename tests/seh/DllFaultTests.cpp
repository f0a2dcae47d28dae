// Faults from the host and the platform, through Quorvik.dll as a host
// loads it: exceptions raised inside the progress callbacks, failures that
// have no result code, hostile lists, and many calls in one process.
//
// Tests run as root under Wine, where Unix permissions never deny a read:
// a file or list without read permission cannot be made here, so that case
// is not tested. A log write on a full disk is LogReplacementTests.cpp's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "FailureCodes.h"
#include "ResourceProbe.h"
#include "StructuredCatch.h"

namespace {

// --- The exports, called straight through their addresses as a host's
// compiled call does.

struct TExtended {
  uint8_t Bytes[12];
};
TExtended Extended(long double Value) {
  TExtended E{};
  std::memcpy(E.Bytes, &Value, 10);
  return E;
}

using TGetFileHash = int32_t(__stdcall*)(const char*, const char**, int32_t);
using TCheckFileHash = int32_t(__stdcall*)(const char*, const char*, TExtended, const void*, void*,
                                           int32_t);
using TCheckHashesFromFile = void(__stdcall*)(const char*, const char*, const void*, void*,
                                              uint32_t);

template <class T>
T Export(const char* Name) {
  return reinterpret_cast<T>(QuorvikExport(Name));
}

// --- A setup script's callbacks, in the host's register convention, that
// raise where they are told to. Nothing on their path allocates, so that a
// raise leaves nothing of the script's behind either.

enum class TFault { Host, AccessViolation };

constexpr DWORD HostCode = 0x0EEDFADE;
volatile uintptr_t FaultAddress = 0x30;

struct TCall {
  int32_t Progress;      // check: OverallProgress; list: FileProgress
  int32_t FileProgress;  // check only
  int32_t FilesDone;     // list only
  int32_t Status;        // list only
  uint32_t NameLength;
};

struct TScript {
  int Calls = 0;
  int RaiseAt = 0;  // the call (from 1) that raises; 0: none
  int StopAt = 0;   // the call (from 1) answered stop; 0: none
  TFault Fault = TFault::Host;
  uintptr_t Tag = 0x5C21F7;  // carried in the host exception's parameters
  static constexpr int Kept = 64;
  TCall Log[Kept] = {};

  const TCall& At(int Call) const { return Log[Call - 1]; }

  uint32_t Answer(const TCall& Call) {
    ++Calls;
    if (Calls <= Kept) Log[Calls - 1] = Call;
    if (Calls == RaiseAt) {
      if (Fault == TFault::Host) {
        const ULONG_PTR P[7] = {0x00401234, Tag, 1, 2, 3, 4, 0x0019FF00};
        RaiseException(HostCode, EXCEPTION_NONCONTINUABLE, 7, P);
      } else {
        *reinterpret_cast<volatile int*>(FaultAddress) = 1;
      }
    }
    // Garbage above AL: only AL carries the answer.
    return Calls == StopAt ? 0xFFFFFF00u : 0xFFFFFF01u;
  }
};

void ExpectScriptFault(const TCatch& C, const TScript& Script) {
  ASSERT_TRUE(C.Caught) << "no exception reached the script's handler";
  if (Script.Fault == TFault::Host) {
    EXPECT_EQ(C.Seen.Code, HostCode);
    EXPECT_EQ(C.Seen.Flags & EXCEPTION_NONCONTINUABLE, uint32_t{EXCEPTION_NONCONTINUABLE});
    const uintptr_t Expected[7] = {0x00401234, Script.Tag, 1, 2, 3, 4, 0x0019FF00};
    ASSERT_EQ(C.Seen.ParameterCount, 7u);
    for (int I = 0; I < 7; ++I) EXPECT_EQ(C.Seen.Parameters[I], Expected[I]) << "parameter " << I;
  } else {
    EXPECT_EQ(C.Seen.Code, uint32_t{EXCEPTION_ACCESS_VIOLATION});
    ASSERT_EQ(C.Seen.ParameterCount, 2u);
    EXPECT_EQ(C.Seen.Parameters[0], 1u);  // a write
    EXPECT_EQ(C.Seen.Parameters[1], uintptr_t{FaultAddress});
  }
}

}  // namespace

extern "C" {
uint32_t SehScriptCheck(TScript* Script, const char* Name, int32_t Overall, const int32_t* Stack) {
  return Script->Answer({Overall, Stack[0], 0, 0, static_cast<uint32_t>(std::strlen(Name))});
}
uint32_t SehScriptList(TScript* Script, const char* Name, int32_t FileProgress,
                       const int32_t* Stack) {
  return Script->Answer(
      {FileProgress, 0, Stack[1], Stack[0], static_cast<uint32_t>(std::strlen(Name))});
}
void SehCheckCallback();
void SehListCallback();
}

// Context in EAX, Name in EDX, the third argument in ECX, the rest on the
// stack; the callee pops 16 (check) or 24 (list) bytes and keeps EBX, ESI,
// EDI and EBP.
__asm__(
    ".text\n"
    ".globl _SehCheckCallback\n"
    "_SehCheckCallback:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  leal 8(%ebp), %esi\n"
    "  pushl %esi\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl %eax\n"
    "  call _SehScriptCheck\n"
    "  addl $16, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret $16\n"
    ".globl _SehListCallback\n"
    "_SehListCallback:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  leal 8(%ebp), %esi\n"
    "  pushl %esi\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl %eax\n"
    "  call _SehScriptList\n"
    "  addl $16, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret $24\n");

namespace {

int32_t CheckFile(const std::string& File, const std::string& Expected, long double Weight,
                  TScript& Script, int32_t HashType) {
  return Export<TCheckFileHash>("CheckFileHash")(File.c_str(), Expected.c_str(), Extended(Weight),
                                                 reinterpret_cast<const void*>(&SehCheckCallback),
                                                 &Script, HashType);
}

void CheckList(const std::string& List, const std::string& Base, TScript& Script,
               uint32_t WriteLog) {
  Export<TCheckHashesFromFile>("CheckHashesFromFile")(
      List.c_str(), Base.c_str(), reinterpret_cast<const void*>(&SehListCallback), &Script,
      WriteLog);
}

std::string Md5Of(const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(Export<TGetFileHash>("GetFileHash")(File.c_str(), &Hash, 1), 0) << File;
  return Hash;
}

std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

std::string ReadText(const std::string& Path) {
  std::string Text;
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return "<cannot open " + Path + ">";
  char Buffer[65536];
  DWORD Read = 0;
  while (ReadFile(File, Buffer, sizeof Buffer, &Read, nullptr) && Read > 0) {
    Text.append(Buffer, Read);
  }
  CloseHandle(File);
  return Text;
}

// Nothing holds the file open: it opens for writing with no sharing at all.
bool OpenableForWriting(const std::string& Path) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return false;
  CloseHandle(File);
  return true;
}

// The last line of a log (its summary line), without the time stamp.
std::string SummaryOf(const std::string& Log) {
  const size_t End = Log.rfind("\r\n");
  if (End == std::string::npos) return "<no line>";
  const size_t Start = Log.rfind("\r\n", End == 0 ? 0 : End - 1);
  const std::string Line = Log.substr(Start == std::string::npos ? 0 : Start + 2,
                                      End - (Start == std::string::npos ? 0 : Start + 2));
  const size_t Text = Line.find("]:  ");
  return Text == std::string::npos ? Line : Line.substr(Text + 4);
}

constexpr const char* EarlierLog = "an earlier log\r\n";

// A folder with a list of three entries: a file of three reads, a missing
// file and a file of one read. With the callback always going on the list
// callback is called 8 times:
//   1-3 progress reports of a.bin (437, 874, 1000), 4 its outcome report,
//   5 the missing-file report, 6 its outcome report,
//   7 the progress report of b.txt, 8 its outcome report.
struct TBatchFolder {
  std::string Dir, A, B, List, Log;

  explicit TBatchFolder(const std::string& Name) {
    Dir = ScratchFolder(Name);
    A = Dir + "\\a.bin";
    B = Dir + "\\b.txt";
    List = Dir + "\\files.md5";
    Log = Dir + "\\Hashes.log";
    WriteFileBytes(A, PatternBytes(300000));
    WriteFileBytes(B, Bytes("abc"));
    WriteFileBytes(List, Bytes(Md5Of(A) +
                               " *a.bin\r\n0CC175B9C0F1B6A831C399E269772661 "
                               "*missing.bin\r\n" +
                               Md5Of(B) + " *b.txt\r\n"));
    WriteFileBytes(Log, Bytes(EarlierLog));
  }

  // No handle of the library's is left on any of the files.
  void ExpectAllReleased() const {
    for (const std::string* File : {&A, &B, &List, &Log}) {
      EXPECT_TRUE(OpenableForWriting(*File)) << *File;
    }
  }

  // A plain run that goes on everywhere; its reports and log as in a run
  // that never met a fault.
  void ExpectNextRunWorks() const {
    TScript Plain;
    CheckList(List, Dir, Plain, 1);
    EXPECT_EQ(Plain.Calls, 8);
    EXPECT_EQ(Plain.At(4).Status, 0);
    EXPECT_EQ(Plain.At(6).Status, -3);
    EXPECT_EQ(Plain.At(8).Status, 0);
    EXPECT_EQ(Plain.At(8).FilesDone, 3);
    EXPECT_EQ(SummaryOf(ReadText(Log)),
              "Total Files:  3  Files Processed:  3  Ok:  2  Missing:  1  Bad:  0");
  }
};

// --- Exceptions raised by the list progress callback.

struct TListRaiseCase {
  const char* Label;
  int RaiseAt;
  int32_t Status;     // of the raising report
  int32_t FilesDone;  // of the raising report
  int32_t Progress;   // its FileProgress
};

const TListRaiseCase ListRaiseCases[] = {
    {"progress report", 2, 1, 0, 874},
    {"outcome report", 4, 0, 1, 1000},
    {"missing-file report", 5, 1, 1, 0},
    {"last outcome report, before the log", 8, 0, 3, 1000},
};

TEST(ListCallbackRaises, TheScriptGetsItsExceptionAndNothingIsLeftBehind) {
  int Serial = 0;
  for (const TFault Fault : {TFault::Host, TFault::AccessViolation}) {
    for (const TListRaiseCase& Case : ListRaiseCases) {
      SCOPED_TRACE(std::string(Case.Label) +
                   (Fault == TFault::Host ? ", host exception" : ", access violation"));
      const TBatchFolder Folder("seh-list-raise-" + std::to_string(++Serial));
      const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
      TScript Script;
      Script.RaiseAt = Case.RaiseAt;
      Script.Fault = Fault;
      auto Run = [&] { CheckList(Folder.List, Folder.Dir, Script, 1); };
      const TCatch C = Catching(Run);
      ExpectScriptFault(C, Script);
      EXPECT_EQ(Script.Calls, Case.RaiseAt) << "no callback call after the exception";
      EXPECT_EQ(Script.At(Case.RaiseAt).Status, Case.Status);
      EXPECT_EQ(Script.At(Case.RaiseAt).FilesDone, Case.FilesDone);
      EXPECT_EQ(Script.At(Case.RaiseAt).Progress, Case.Progress);
      EXPECT_EQ(ReadText(Folder.Log), EarlierLog) << "no log written";
      Folder.ExpectAllReleased();
      EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
      Folder.ExpectNextRunWorks();
    }
  }
}

// --- Exceptions raised by the check progress callback. Each case starts a
// series at P = 0 and checks a file of weight 40 that raises; the share
// counts all the same, so a file of weight 60 read whole then reports 1000
// and ends the series.

struct TCheckRaiseCase {
  const char* Label;
  const char* File;  // in the case's folder; "held" is held open for writing
  int32_t HashType;
  int StopAt;
  int RaiseAt;
  int32_t Overall;       // OverallProgress of the raising report
  int32_t FileProgress;  // its FileProgress
};

const TCheckRaiseCase CheckRaiseCases[] = {
    {"first progress report", "a.bin", 1, 0, 1, 175, 437},
    {"last progress report, before the comparison", "a.bin", 1, 0, 3, 400, 1000},
    {"closing report after a stop", "a.bin", 1, 1, 2, 400, 1000},
    {"closing report of a missing file", "missing.bin", 1, 0, 1, 400, 1000},
    {"closing report of an unknown hash type", "a.bin", 3, 0, 1, 400, 1000},
    {"closing report of a file that cannot be opened", "held.bin", 1, 0, 1, 400, 1000},
};

// Ends whatever series an earlier test left: a weight of 100 always takes P
// to 1000 or beyond for a file that is read, which resets it to 0.
void StartSeries(const std::string& Empty) {
  TScript Plain;
  EXPECT_EQ(CheckFile(Empty, "D41D8CD98F00B204E9800998ECF8427E", 100, Plain, 1), 0);
}

TEST(CheckCallbackRaises, TheScriptGetsItsExceptionAndTheShareStillCounts) {
  const std::string Dir = ScratchFolder("seh-check-raise");
  const std::string A = Dir + "\\a.bin";
  const std::string Held = Dir + "\\held.bin";
  const std::string Empty = Dir + "\\empty.bin";
  WriteFileBytes(A, PatternBytes(300000));
  WriteFileBytes(Held, Bytes("held"));
  WriteFileBytes(Empty, {});
  const std::string DigestA = Md5Of(A);
  for (const TFault Fault : {TFault::Host, TFault::AccessViolation}) {
    for (const TCheckRaiseCase& Case : CheckRaiseCases) {
      SCOPED_TRACE(std::string(Case.Label) +
                   (Fault == TFault::Host ? ", host exception" : ", access violation"));
      StartSeries(Empty);
      const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
      TScript Script;
      Script.RaiseAt = Case.RaiseAt;
      Script.StopAt = Case.StopAt;
      Script.Fault = Fault;
      {
        const bool HoldIt = std::string(Case.File) == "held.bin";
        THeldForWriting Writer(HoldIt ? Held : Empty + ".unused");
        const std::string File = Dir + "\\" + Case.File;
        auto Run = [&] { CheckFile(File, DigestA, 40, Script, Case.HashType); };
        const TCatch C = Catching(Run);
        ExpectScriptFault(C, Script);
      }
      EXPECT_EQ(Script.Calls, Case.RaiseAt) << "no callback call after the exception";
      EXPECT_EQ(Script.At(Case.RaiseAt).Progress, Case.Overall);
      EXPECT_EQ(Script.At(Case.RaiseAt).FileProgress, Case.FileProgress);
      EXPECT_TRUE(OpenableForWriting(A));
      EXPECT_TRUE(OpenableForWriting(Held));
      EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";

      // The next calls work, and P went on from the interrupted share.
      TScript Next;
      EXPECT_EQ(CheckFile(Empty, "d41d8cd98f00b204e9800998ecf8427e", 60, Next, 1), 0);
      EXPECT_EQ(Next.Calls, 1);
      EXPECT_EQ(Next.At(1).Progress, 1000) << "P after the interrupted check of weight 40";
      TScript After;
      EXPECT_EQ(CheckFile(A, DigestA, 10, After, 1), 0);
      EXPECT_EQ(After.At(3).Progress, 100) << "the series ended at 1000 and P went back to 0";
    }
  }
}

// --- Failures without a result code reach the script as structured
// exceptions with their own codes, after the clean-up.

struct TNoResultCase {
  const char* Label;
  uint32_t Code;
  uint32_t SystemError;  // 0: any
  int Calls;             // list callback calls before the failure
};

TEST(FailureWithoutResult, ReachesTheScriptWithItsCodeAndNothingIsLeftBehind) {
  const TBatchFolder Folder("seh-no-result");
  CreateDirectoryW(Wide(Folder.Dir + "\\folder.md5").c_str(), nullptr);
  const struct {
    TNoResultCase Case;
    std::string List;
    std::string Held;         // held open for writing by another handle
    bool HoldLogExclusively;  // Hashes.log open elsewhere, no sharing
  } Cases[] = {
      {{"missing list", kFailureListUnreadable, ERROR_FILE_NOT_FOUND, 0},
       Folder.Dir + "\\no-such.md5",
       "",
       false},
      {{"list that is a folder", kFailureListUnreadable, 0, 0},
       Folder.Dir + "\\folder.md5",
       "",
       false},
      {{"list held open for writing", kFailureListUnreadable, ERROR_SHARING_VIOLATION, 0},
       Folder.List,
       Folder.List,
       false},
      {{"log open elsewhere", kFailureLogCreate, ERROR_ACCESS_DENIED, 8}, Folder.List, "", true},
  };
  for (const auto& Row : Cases) {
    SCOPED_TRACE(Row.Case.Label);
    const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
    TScript Script;
    TCatch C;
    {
      THeldForWriting Writer(Row.Held.empty() ? Folder.Dir + "\\unused" : Row.Held);
      HANDLE LogHolder = INVALID_HANDLE_VALUE;
      if (Row.HoldLogExclusively) {
        LogHolder = CreateFileW(Wide(Folder.Log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(LogHolder, INVALID_HANDLE_VALUE);
      }
      auto Run = [&] { CheckList(Row.List, Folder.Dir, Script, 1); };
      C = Catching(Run);
      if (LogHolder != INVALID_HANDLE_VALUE) CloseHandle(LogHolder);
    }
    ASSERT_TRUE(C.Caught) << "the call returned";
    EXPECT_EQ(C.Seen.Code, Row.Case.Code) << std::hex << C.Seen.Code;
    EXPECT_EQ(C.Seen.Flags & EXCEPTION_NONCONTINUABLE, uint32_t{EXCEPTION_NONCONTINUABLE});
    ASSERT_EQ(C.Seen.ParameterCount, 1u);
    if (Row.Case.SystemError != 0) {
      EXPECT_EQ(C.Seen.Parameters[0], Row.Case.SystemError);
    } else {
      EXPECT_NE(C.Seen.Parameters[0], 0u);
    }
    EXPECT_EQ(Script.Calls, Row.Case.Calls);
    EXPECT_EQ(ReadText(Folder.Log), EarlierLog) << "the earlier log stays";
    Folder.ExpectAllReleased();
    EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
  }
  Folder.ExpectNextRunWorks();
}

// --- Hostile and odd lists. Each ends as an ordinary batch: its reports,
// its log, no handle left.

struct TListRun {
  TScript Script;
  std::string Log;
};

TListRun RunHostileList(const std::string& Dir, const std::string& List, const std::string& Base) {
  const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
  TListRun Run;
  auto Call = [&] { CheckList(List, Base, Run.Script, 1); };
  const TCatch C = Catching(Call);
  EXPECT_FALSE(C.Caught) << "exception " << std::hex << C.Seen.Code;
  Run.Log = ReadText(Dir + "\\Hashes.log");
  EXPECT_TRUE(OpenableForWriting(List));
  EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
  return Run;
}

// Writes Count lines of Width bytes each (CR LF included) through one
// handle: every Every-th line (from the first) is Entry padded with blanks,
// the others are comments.
void WriteBigList(const std::string& Path, int Count, int Width, int Every,
                  const std::string& Entry) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE);
  std::string Comment = ";" + std::string(Width - 3, 'c') + "\r\n";
  std::string Padded = Entry + std::string(Width - 2 - Entry.size(), ' ') + "\r\n";
  std::string Chunk;
  for (int I = 0; I < Count; ++I) {
    Chunk += (I % Every == 0) ? Padded : Comment;
    if (Chunk.size() >= (1u << 20) || I + 1 == Count) {
      DWORD Written = 0;
      ASSERT_TRUE(WriteFile(File, Chunk.data(), Chunk.size(), &Written, nullptr));
      Chunk.clear();
    }
  }
  CloseHandle(File);
}

TEST(HostileList, TwoHundredMegabytesInAMillionLines) {
  const std::string Dir = ScratchFolder("seh-hostile-big");
  WriteFileBytes(Dir + "\\b.txt", Bytes("abc"));
  const std::string List = Dir + "\\big.md5";
  WriteBigList(List, 1000000, 200, 100000, Md5Of(Dir + "\\b.txt") + " *b.txt");
  const TListRun Run = RunHostileList(Dir, List, Dir);
  EXPECT_EQ(Run.Script.Calls, 20);  // ten entries: a progress and an outcome report each
  EXPECT_EQ(Run.Script.At(20).FilesDone, 10);
  EXPECT_EQ(SummaryOf(Run.Log),
            "Total Files:  10  Files Processed:  10  Ok:  10  Missing:  0  Bad:  0");
  DeleteFileW(Wide(List).c_str());
}

TEST(HostileList, OneLineOfTenMegabytes) {
  const std::string Dir = ScratchFolder("seh-hostile-line");
  const std::string List = Dir + "\\line.md5";
  const std::string Name(10 << 20, 'n');
  WriteFileBytes(List, Bytes("0CC175B9C0F1B6A831C399E269772661 *" + Name));
  const TListRun Run = RunHostileList(Dir, List, Dir);
  // A name far beyond what a path can hold does not denote a file.
  ASSERT_EQ(Run.Script.Calls, 2);
  EXPECT_EQ(Run.Script.At(1).NameLength, Name.size());
  EXPECT_EQ(Run.Script.At(2).Status, -3);
  EXPECT_GT(Run.Log.size(), Name.size());
  EXPECT_EQ(SummaryOf(Run.Log),
            "Total Files:  1  Files Processed:  1  Ok:  0  Missing:  1  Bad:  0");
}

TEST(HostileList, OddListsEndAsTheirTextSays) {
  const std::string Dir = ScratchFolder("seh-hostile-odd");
  WriteFileBytes(Dir + "\\b.txt", Bytes("abc"));
  const std::string Entry = Md5Of(Dir + "\\b.txt") + " *b.txt";
  std::vector<uint8_t> Utf16 = {0xFF, 0xFE};
  for (char Ch : Entry + "\r\n" + Entry) {
    Utf16.push_back(static_cast<uint8_t>(Ch));
    Utf16.push_back(0);
  }
  Utf16.push_back('x');  // the odd last byte, dropped
  const struct {
    const char* Label;
    std::vector<uint8_t> Bytes;
    int Entries;
  } Cases[] = {
      {"full of NUL bytes", std::vector<uint8_t>(1 << 20, 0), 0},
      {"NUL bytes after a first entry",
       [&] {
         std::vector<uint8_t> B = Bytes(Entry + "\r\n");
         B.resize(B.size() + 4096, 0);
         const std::vector<uint8_t> More = Bytes(Entry + "\r\n");
         B.insert(B.end(), More.begin(), More.end());
         return B;
       }(),
       1},
      {"odd-length UTF-16", Utf16, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::string List = Dir + "\\odd.md5";
    WriteFileBytes(List, Case.Bytes);
    const TListRun Run = RunHostileList(Dir, List, Dir);
    EXPECT_EQ(Run.Script.Calls, 2 * Case.Entries);
    const std::string N = std::to_string(Case.Entries);
    EXPECT_EQ(SummaryOf(Run.Log), "Total Files:  " + N + "  Files Processed:  " + N +
                                      "  Ok:  " + N + "  Missing:  0  Bad:  0");
  }
}

TEST(HostileList, BaseFolderOfAThousandCharacters) {
  const std::string Dir = ScratchFolder("seh-hostile-base");
  // Nested folders of 200 characters each, until the base folder's Windows
  // path is exactly 1,000 characters long.
  std::string Base = Dir;
  while (Base.size() < 1000) {
    const size_t Room = 1000 - Base.size() - 1;
    Base.push_back('\\');
    Base.append(std::min<size_t>(Room, 200), 'd');
    ASSERT_TRUE(CreateDirectoryW(Wide(Base).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_EQ(Base.size(), 1000u);
  WriteFileBytes(Base + "\\b.txt", Bytes("abc"));
  const std::string List = Dir + "\\long.md5";
  WriteFileBytes(
      List, Bytes(Md5Of(Base + "\\b.txt") + " *b.txt\r\n"
                                            "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n"));
  const TListRun Run = RunHostileList(Dir, List, Base);
  // Wine sets no MAX_PATH limit on these paths: the file is found and read.
  ASSERT_EQ(Run.Script.Calls, 4);
  EXPECT_EQ(Run.Script.At(1).NameLength, 5u);  // b.txt
  EXPECT_EQ(Run.Script.At(2).Status, 0);
  EXPECT_EQ(Run.Script.At(4).Status, -3);
  EXPECT_NE(Run.Log.find("[" + Base + "\\b.txt]"), std::string::npos);
  EXPECT_TRUE(OpenableForWriting(Base + "\\b.txt"));
}

// --- Each export 10,000 times in one process with mixed results, some of
// the calls ending in an exception from the callback: the process's private
// bytes and handles do not grow, and every file is free afterwards.

struct TStabilityFolder {
  std::string Dir, Good, Held, Missing, Log;
  std::string GoodDigest;

  TStabilityFolder() {
    Dir = ScratchFolder("seh-stability");
    Good = Dir + "\\good.bin";
    Held = Dir + "\\held.bin";
    Missing = Dir + "\\missing.bin";
    Log = Dir + "\\Hashes.log";
    WriteFileBytes(Good, PatternBytes(1000));
    WriteFileBytes(Held, Bytes("held"));
    GoodDigest = Md5Of(Good);
  }

  // A list of one entry in the folder, for each result of the batch.
  std::string List(const std::string& Name, const std::string& Digest,
                   const std::string& File) const {
    const std::string Path = Dir + "\\" + Name;
    WriteFileBytes(Path, Bytes(Digest + " *" + File + "\r\n"));
    return Path;
  }

  void ExpectAllReleased() const {
    for (const std::string* File : {&Good, &Held}) {
      EXPECT_TRUE(OpenableForWriting(*File)) << *File;
    }
  }
};

// Runs Once(I) for I in [0, Count) after a warm-up and compares the process
// before and after.
template <class TOnce>
void ExpectStable(int Count, TOnce&& Once) {
  for (int I = 0; I < 100; ++I) {
    if (!Once(I)) {
      ADD_FAILURE() << "warm-up call " << I << " ended wrong";
      return;
    }
  }
  const TResourceSnapshot Before = TakeResourceSnapshot();
  for (int I = 0; I < Count; ++I) {
    if (!Once(I)) {
      ADD_FAILURE() << "call " << I << " ended wrong";
      return;
    }
  }
  const TResourceSnapshot After = TakeResourceSnapshot();
  ASSERT_NE(Before.PrivateBytes, 0u);
  EXPECT_LT(After.PrivateBytes, Before.PrivateBytes + 1024 * 1024)
      << Before.PrivateBytes << " -> " << After.PrivateBytes;
  EXPECT_EQ(After.HandleCount, Before.HandleCount);
  EXPECT_TRUE(NextHandleSettlesAt(Before.NextHandle)) << "handles were left open";
}

TEST(ResourceStability, GetFileHashTenThousandTimes) {
  const TStabilityFolder Folder;
  const TGetFileHash GetFileHash = Export<TGetFileHash>("GetFileHash");
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      const char* Hash = nullptr;
      switch (I % 4) {
        case 0:
          return GetFileHash(Folder.Good.c_str(), &Hash, 1) == 0 && Folder.GoodDigest == Hash;
        case 1:
          return GetFileHash(Folder.Missing.c_str(), &Hash, 1) == -3 && *Hash == '\0';
        case 2:
          return GetFileHash(Folder.Good.c_str(), &Hash, 3) == -4 && *Hash == '\0';
        default:
          return GetFileHash(Folder.Held.c_str(), &Hash, 1) == -5 && *Hash == '\0';
      }
    });
  }
  Folder.ExpectAllReleased();
}

TEST(ResourceStability, CheckFileHashTenThousandTimes) {
  const TStabilityFolder Folder;
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      TScript Script;
      switch (I % 7) {
        case 0:
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Script, 1) == 0;
        case 1:
          return CheckFile(Folder.Good, "0CC175B9C0F1B6A831C399E269772661", 10, Script, 1) == -2;
        case 2:
          return CheckFile(Folder.Missing, Folder.GoodDigest, 10, Script, 1) == -3;
        case 3:
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Script, 16) == -4;
        case 4:
          return CheckFile(Folder.Held, Folder.GoodDigest, 10, Script, 1) == -5;
        case 5:
          Script.StopAt = 1;
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Script, 1) == -1 &&
                 Script.Calls == 2;
        default: {
          Script.RaiseAt = 1;
          auto Run = [&] { CheckFile(Folder.Good, Folder.GoodDigest, 10, Script, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == HostCode && Script.Calls == 1;
        }
      }
    });
  }
  Folder.ExpectAllReleased();
}

TEST(ResourceStability, CheckHashesFromFileTenThousandTimes) {
  const TStabilityFolder Folder;
  const std::string Ok = Folder.List("ok.md5", Folder.GoodDigest, "good.bin");
  const std::string Bad = Folder.List("bad.md5", "0CC175B9C0F1B6A831C399E269772661", "good.bin");
  const std::string Missing = Folder.List("missing.md5", Folder.GoodDigest, "missing.bin");
  const std::string Held = Folder.List("held.md5", Folder.GoodDigest, "held.bin");
  const std::string NoList = Folder.Dir + "\\no-such.md5";
  // The outcome report of a list of one entry, with the callback going on.
  auto Outcome = [&](const std::string& List, uint32_t WriteLog, int Calls) {
    TScript Script;
    CheckList(List, Folder.Dir, Script, WriteLog);
    return Script.Calls == Calls ? Script.At(Calls).Status : 99;
  };
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      switch (I % 7) {
        case 0:
          return Outcome(Ok, 1, 2) == 0;
        case 1:
          return Outcome(Bad, 0, 2) == -2;
        case 2:
          return Outcome(Missing, 1, 2) == -3;
        case 3:
          return Outcome(Held, 0, 1) == -5;
        case 4: {
          TScript Script;
          Script.StopAt = 1;
          CheckList(Ok, Folder.Dir, Script, 1);
          return Script.Calls == 2 && Script.At(2).Status == -1;
        }
        case 5: {
          TScript Script;
          Script.RaiseAt = 1;
          auto Run = [&] { CheckList(Ok, Folder.Dir, Script, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == HostCode && Script.Calls == 1;
        }
        default: {
          TScript Script;
          auto Run = [&] { CheckList(NoList, Folder.Dir, Script, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == kFailureListUnreadable && Script.Calls == 0;
        }
      }
    });
  }
  Folder.ExpectAllReleased();
  for (const std::string* List : {&Ok, &Bad, &Missing, &Held, &Folder.Log}) {
    EXPECT_TRUE(OpenableForWriting(*List)) << *List;
  }
}

}  // namespace
