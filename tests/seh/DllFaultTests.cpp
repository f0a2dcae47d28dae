// Faults from the host and the platform, through Quorvik.dll as a host
// loads it: failures that have no result code, hostile lists, and many
// calls in one process, some of them ended by an exception from the
// callback. The exceptions raised inside the progress callbacks of every
// export are the shared cases' (tests/cases/SharedFaultTests.cpp), run
// through both DLLs.
//
// Tests run as root under Wine, where Unix permissions never deny a read:
// files, lists and folders that deny access are PermissionTests.cpp's, run
// as a user without privileges. A log write on a full disk is
// LogReplacementTests.cpp's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "DllHarness.h"  // and <windows.h>
#include "FailureCodes.h"
#include "ResourceProbe.h"
#include "StructuredCatch.h"

namespace {

// --- The exports called straight through their addresses, as a host's
// compiled call makes them, with the harness's recording callbacks, which
// raise where they are told to.

int32_t CheckFile(const std::string& File, const std::string& Expected, long double Weight,
                  TCheckRecorder& Recorder, int32_t HashType) {
  return QuorvikExports().CheckFileHash(File.c_str(), Expected.c_str(), ExtendedArg(Weight),
                                        {Recorder.Code(), Recorder.Context()}, HashType);
}

void CheckList(const std::string& List, const std::string& Base, TListRecorder& Recorder,
               uint32_t WriteLog) {
  QuorvikExports().CheckHashesFromFile(List.c_str(), Base.c_str(),
                                       {Recorder.Code(), Recorder.Context()}, WriteLog);
}

std::string Md5Of(const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(QuorvikExports().GetFileHash(File.c_str(), &Hash, 1), kResultOk) << File;
  return Hash;
}

constexpr const char* EarlierLog = "an earlier log\r\n";

// A folder with a list of three entries: a file of three reads, a missing
// file and a file of one read. With the callback always going on the list
// callback makes 8 reports, counted from 0:
//   0-2 progress reports of a.bin (437, 874, 1000), 3 its outcome report,
//   4 the missing-file report, 5 its outcome report,
//   6 the progress report of b.txt, 7 its outcome report.
struct TBatchFolder {
  std::string Dir, A, B, List, Log;

  explicit TBatchFolder(const std::string& Name) {
    Dir = ScratchFolder(Name);
    A = Dir + "\\a.bin";
    B = Dir + "\\b.txt";
    List = Dir + "\\files.md5";
    Log = Dir + "\\Hashes.log";
    WriteFileBytes(A, PatternBytes(300000));
    WriteFileText(B, "abc");
    WriteFileText(List, Md5Of(A) +
                            " *a.bin\r\n0CC175B9C0F1B6A831C399E269772661 "
                            "*missing.bin\r\n" +
                            Md5Of(B) + " *b.txt\r\n");
    WriteFileText(Log, EarlierLog);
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
    TListRecorder Plain;
    CheckList(List, Dir, Plain, 1);
    ASSERT_EQ(Plain.Reports.size(), 8u);
    EXPECT_EQ(Plain.Reports[3].Status, kResultOk);
    EXPECT_EQ(Plain.Reports[5].Status, kResultMissing);
    EXPECT_EQ(Plain.Reports[7].Status, kResultOk);
    EXPECT_EQ(Plain.Reports[7].FilesDone, 3);
    EXPECT_EQ(LogSummaryOf(ReadFileText(Log)),
              "Total Files:  3  Files Processed:  3  Ok:  2  Missing:  1  Bad:  0");
  }
};

// --- Failures without a result code reach the script as structured
// exceptions with their own codes, after the clean-up.

struct TNoResultCase {
  const char* Label;
  uint32_t Code;
  uint32_t SystemError;  // 0: any
  std::size_t Reports;   // list callback reports before the failure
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
    TListRecorder Recorder;
    TCatch C;
    {
      THeldForWriting Writer(Row.Held.empty() ? Folder.Dir + "\\unused" : Row.Held);
      HANDLE LogHolder = INVALID_HANDLE_VALUE;
      if (Row.HoldLogExclusively) {
        LogHolder = CreateFileW(Wide(Folder.Log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(LogHolder, INVALID_HANDLE_VALUE);
      }
      auto Run = [&] { CheckList(Row.List, Folder.Dir, Recorder, 1); };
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
    EXPECT_EQ(Recorder.Reports.size(), Row.Case.Reports);
    EXPECT_EQ(ReadFileText(Folder.Log), EarlierLog) << "the earlier log stays";
    Folder.ExpectAllReleased();
    EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
  }
  Folder.ExpectNextRunWorks();
}

// --- Hostile and odd lists. Each ends as an ordinary batch: its reports,
// its log, no handle left.

struct TListRun {
  TListRecorder Recorder;
  std::string Log;
  uint64_t PeakGrowth = 0;  // memory at the call's peak above what the process had before
};

TListRun RunHostileList(const std::string& Dir, const std::string& List, const std::string& Base) {
  const TResourceSnapshot Before = TakeResourceSnapshot();
  TListRun Run;
  auto Call = [&] { CheckList(List, Base, Run.Recorder, 1); };
  const TCatch C = Catching(Call);
  EXPECT_FALSE(C.Caught) << "exception " << std::hex << C.Seen.Code;
  const TResourceSnapshot After = TakeResourceSnapshot();
  // An upper bound of the call's own peak, exact when the call set the
  // process's high-water mark, which the hostile lists do.
  if (After.PeakWorkingSet > Before.WorkingSet) {
    Run.PeakGrowth = After.PeakWorkingSet - Before.WorkingSet;
  }
  Run.Log = ReadFileText(Dir + "\\Hashes.log");
  EXPECT_TRUE(OpenableForWriting(List));
  EXPECT_TRUE(NextHandleSettlesAt(Before.NextHandle)) << "a handle was left open";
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
  std::string Comment(1, ';');
  Comment.append(Width - 3, 'c').append("\r\n");
  std::string Padded = Entry;
  Padded.append(Width - 2 - Entry.size(), ' ').append("\r\n");
  std::string Chunk;
  bool Written = true;
  for (int I = 0; I < Count && Written; ++I) {
    Chunk += (I % Every == 0) ? Padded : Comment;
    if (Chunk.size() >= (1u << 20) || I + 1 == Count) {
      DWORD Done = 0;
      Written = WriteFile(File, Chunk.data(), Chunk.size(), &Done, nullptr) && Done == Chunk.size();
      Chunk.clear();
    }
  }
  CloseHandle(File);
  ASSERT_TRUE(Written) << Path;
}

TEST(HostileList, TwoHundredMegabytesInAMillionLines) {
  const std::string Dir = ScratchFolder("seh-hostile-big");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string List = Dir + "\\big.md5";
  constexpr int Lines = 1000000, Width = 200;
  WriteBigList(List, Lines, Width, 100000, Md5Of(Dir + "\\b.txt") + " *b.txt");
  const TListRun Run = RunHostileList(Dir, List, Dir);
  ASSERT_EQ(Run.Recorder.Reports.size(),
            20u);  // ten entries: a progress and an outcome report each
  EXPECT_EQ(Run.Recorder.Reports[19].FilesDone, 10);
  EXPECT_EQ(LogSummaryOf(Run.Log),
            "Total Files:  10  Files Processed:  10  Ok:  10  Missing:  0  Bad:  0");
  // The list is read whole, and at its peak it is held three times over: its
  // bytes, its UTF-16 text (twice as large) and its lines (as large again).
  // About five times its size, then, in a 32-bit process whose 2 GB the
  // setup shares: more would shrink the largest list a setup can check.
  EXPECT_GT(Run.PeakGrowth, 0u) << "no peak measured";
  EXPECT_LT(Run.PeakGrowth, 6ull * Lines * Width);
  DeleteFileW(Wide(List).c_str());
}

TEST(HostileList, OneLineOfTenMegabytes) {
  const std::string Dir = ScratchFolder("seh-hostile-line");
  const std::string List = Dir + "\\line.md5";
  const std::string Name(10 << 20, 'n');
  WriteFileText(List, "0CC175B9C0F1B6A831C399E269772661 *" + Name);
  const TListRun Run = RunHostileList(Dir, List, Dir);
  // A name far beyond what a path can hold does not denote a file.
  ASSERT_EQ(Run.Recorder.Reports.size(), 2u);
  EXPECT_EQ(Run.Recorder.Reports[0].Name.size(), Name.size());
  EXPECT_EQ(Run.Recorder.Reports[1].Status, kResultMissing);
  EXPECT_GT(Run.Log.size(), Name.size());
  EXPECT_EQ(LogSummaryOf(Run.Log),
            "Total Files:  1  Files Processed:  1  Ok:  0  Missing:  1  Bad:  0");
}

TEST(HostileList, OddListsEndAsTheirTextSays) {
  const std::string Dir = ScratchFolder("seh-hostile-odd");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string Entry = Md5Of(Dir + "\\b.txt") + " *b.txt";
  std::string Utf16 = "\xFF\xFE";
  for (char Ch : Entry + "\r\n" + Entry) {
    Utf16.push_back(Ch);
    Utf16.push_back('\0');
  }
  Utf16.push_back('x');  // the odd last byte, dropped
  const struct {
    const char* Label;
    std::string Bytes;
    std::size_t Entries;
  } Cases[] = {
      {"full of NUL bytes", std::string(1 << 20, '\0'), 0},
      // NUL bytes with an entry after them are a damaged list: DamagedListTests.cpp.
      {"NUL bytes after a first entry", Entry + "\r\n" + std::string(4096, '\0'), 1},
      {"odd-length UTF-16", Utf16, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::string List = Dir + "\\odd.md5";
    WriteFileText(List, Case.Bytes);
    const TListRun Run = RunHostileList(Dir, List, Dir);
    EXPECT_EQ(Run.Recorder.Reports.size(), 2 * Case.Entries);
    const std::string N = std::to_string(Case.Entries);
    EXPECT_EQ(LogSummaryOf(Run.Log), "Total Files:  " + N + "  Files Processed:  " + N +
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
  WriteFileText(Base + "\\b.txt", "abc");
  const std::string List = Dir + "\\long.md5";
  WriteFileText(List, Md5Of(Base + "\\b.txt") +
                          " *b.txt\r\n"
                          "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n");
  const TListRun Run = RunHostileList(Dir, List, Base);
  // Wine sets no MAX_PATH limit on these paths: the file is found and read.
  ASSERT_EQ(Run.Recorder.Reports.size(), 4u);
  EXPECT_EQ(Run.Recorder.Reports[0].Name, "b.txt");
  EXPECT_EQ(Run.Recorder.Reports[1].Status, kResultOk);
  EXPECT_EQ(Run.Recorder.Reports[3].Status, kResultMissing);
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
    WriteFileText(Held, "held");
    GoodDigest = Md5Of(Good);
  }

  // A list of one entry in the folder, for each result of the batch.
  std::string List(const std::string& Name, const std::string& Digest,
                   const std::string& File) const {
    const std::string Path = Dir + "\\" + Name;
    WriteFileText(Path, Digest + " *" + File + "\r\n");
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
  const DWORD HandlesBefore = HandleCount();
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
  ASSERT_NE(HandlesBefore, 0u) << "no handle count to compare";
  EXPECT_EQ(HandleCount(), HandlesBefore);
  EXPECT_TRUE(NextHandleSettlesAt(Before.NextHandle)) << "handles were left open";
}

// The handle count that ExpectStable compares sees a handle left open.
TEST(ResourceStability, TheHandleCountSeesAHandleLeftOpen) {
  const DWORD Before = HandleCount();
  HANDLE Left = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(Left, nullptr);
  const DWORD During = HandleCount();
  CloseHandle(Left);
  ASSERT_NE(Before, 0u);
  EXPECT_EQ(During, Before + 1);
  EXPECT_EQ(HandleCount(), Before);
}

TEST(ResourceStability, GetFileHashTenThousandTimes) {
  const TStabilityFolder Folder;
  const auto GetFileHash = QuorvikExports().GetFileHash;
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      const char* Hash = nullptr;
      switch (I % 4) {
        case 0:
          return GetFileHash(Folder.Good.c_str(), &Hash, 1) == kResultOk &&
                 Folder.GoodDigest == Hash;
        case 1:
          return GetFileHash(Folder.Missing.c_str(), &Hash, 1) == kResultMissing && *Hash == '\0';
        case 2:
          return GetFileHash(Folder.Good.c_str(), &Hash, 3) == kResultBadHashType && *Hash == '\0';
        default:
          return GetFileHash(Folder.Held.c_str(), &Hash, 1) == kResultCannotOpen && *Hash == '\0';
      }
    });
  }
  Folder.ExpectAllReleased();
}

TEST(ResourceStability, CheckFileHashTenThousandTimes) {
  const TStabilityFolder Folder;
  const std::string Other = "0CC175B9C0F1B6A831C399E269772661";
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      TCheckRecorder Recorder;
      switch (I % 7) {
        case 0:
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Recorder, 1) == kResultOk;
        case 1:
          return CheckFile(Folder.Good, Other, 10, Recorder, 1) == kResultMismatch;
        case 2:
          return CheckFile(Folder.Missing, Folder.GoodDigest, 10, Recorder, 1) == kResultMissing;
        case 3:
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Recorder, 16) == kResultBadHashType;
        case 4:
          return CheckFile(Folder.Held, Folder.GoodDigest, 10, Recorder, 1) == kResultCannotOpen;
        case 5:
          Recorder.StopAt(0);
          return CheckFile(Folder.Good, Folder.GoodDigest, 10, Recorder, 1) == kResultCancelled &&
                 Recorder.Reports.size() == 2;
        default: {
          Recorder.RaiseAt(0);
          auto Run = [&] { CheckFile(Folder.Good, Folder.GoodDigest, 10, Recorder, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == kHostExceptionCode && Recorder.Reports.size() == 1;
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
  auto Outcome = [&](const std::string& List, uint32_t WriteLog, std::size_t Reports) {
    TListRecorder Recorder;
    CheckList(List, Folder.Dir, Recorder, WriteLog);
    return Recorder.Reports.size() == Reports ? Recorder.Reports.back().Status : 99;
  };
  {
    THeldForWriting Writer(Folder.Held);
    ExpectStable(10000, [&](int I) {
      switch (I % 7) {
        case 0:
          return Outcome(Ok, 1, 2) == kResultOk;
        case 1:
          return Outcome(Bad, 0, 2) == kResultMismatch;
        case 2:
          return Outcome(Missing, 1, 2) == kResultMissing;
        case 3:
          return Outcome(Held, 0, 1) == kResultCannotOpen;
        case 4: {
          TListRecorder Recorder;
          Recorder.StopAt(0);
          CheckList(Ok, Folder.Dir, Recorder, 1);
          return Recorder.Reports.size() == 2 && Recorder.Reports[1].Status == kResultCancelled;
        }
        case 5: {
          TListRecorder Recorder;
          Recorder.RaiseAt(0);
          auto Run = [&] { CheckList(Ok, Folder.Dir, Recorder, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == kHostExceptionCode && Recorder.Reports.size() == 1;
        }
        default: {
          TListRecorder Recorder;
          auto Run = [&] { CheckList(NoList, Folder.Dir, Recorder, 1); };
          const TCatch C = Catching(Run);
          return C.Caught && C.Seen.Code == kFailureListUnreadable && Recorder.Reports.empty();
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
