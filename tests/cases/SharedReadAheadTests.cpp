// CheckHashesFromFileExW through the DLL that this test program was built
// for (CaseHost()): with any Threads it gives what CheckHashesFromFileW
// gives (the result, every report with its figures in the same order, the
// log's lines), also when the callback stops the batch or raises while
// workers are reading ahead, and every worker has ended and every file is
// closed when it returns.
#include <gtest/gtest.h>

// After the Windows header (CaseFiles.h brings it).
#include "CaseChecks.h"
#include "Exports.h"
#include "ResourceProbe.h"
#include "ResultCodes.h"
// After windows.h.
#include <tlhelp32.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t kThreadsTried[] = {1, 2, 0};

std::string ThreadsName(int32_t Threads) { return "threads" + std::to_string(Threads); }

// The threads of this process, from a snapshot of the system's.
int ThreadCount() {
  const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (Snapshot == INVALID_HANDLE_VALUE) return -1;
  int Count = 0;
  THREADENTRY32 Entry{};
  Entry.dwSize = sizeof Entry;
  for (BOOL More = Thread32First(Snapshot, &Entry); More; More = Thread32Next(Snapshot, &Entry)) {
    if (Entry.th32OwnerProcessID == GetCurrentProcessId()) ++Count;
  }
  CloseHandle(Snapshot);
  return Count;
}

// The threads of this process once GoogleTest's per-thread trace is in use:
// its first SCOPED_TRACE on a thread starts a watcher thread of its own.
int ThreadsOnceTraced() {
  { SCOPED_TRACE("the trace in use"); }
  return ThreadCount();
}

TWideText W(const std::string& Ascii) { return FromUtf8(Ascii); }

// --- The shared tables through the new export.

std::vector<TWideCase> WideBatchCases() {
  std::vector<TWideCase> Rows;
  for (const TWideCase& Case : WideCases()) {
    for (const TWideCall& Call : Case.Calls) {
      if (Call.Export == TWideExport::CheckHashesFromFileW) {
        Rows.push_back(Case);
        break;
      }
    }
  }
  return Rows;
}

class ReadAheadWideTable : public ::testing::TestWithParam<std::tuple<TWideCase, int32_t>> {};

TEST_P(ReadAheadWideTable, AsTheTableSays) {
  RunWideCase(std::get<0>(GetParam()), CaseHost(), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAheadWideTable,
                         ::testing::Combine(::testing::ValuesIn(WideBatchCases()),
                                            ::testing::ValuesIn(kThreadsTried)),
                         [](const ::testing::TestParamInfo<std::tuple<TWideCase, int32_t>>& Info) {
                           return CaseName(std::get<0>(Info.param).Label) + "_" +
                                  ThreadsName(std::get<1>(Info.param));
                         });

class ReadAheadBatchTable : public ::testing::TestWithParam<std::tuple<TBatchCase, int32_t>> {};

TEST_P(ReadAheadBatchTable, AsCheckHashesFromFileW) {
  RunBatchCaseThreaded(std::get<0>(GetParam()), CaseHost(), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAheadBatchTable,
                         ::testing::Combine(::testing::ValuesIn(BatchCases()),
                                            ::testing::ValuesIn(kThreadsTried)),
                         [](const ::testing::TestParamInfo<std::tuple<TBatchCase, int32_t>>& Info) {
                           return CaseName(std::get<0>(Info.param).Label) + "_" +
                                  ThreadsName(std::get<1>(Info.param));
                         });

// --- A list with workers in flight.

std::string Md5Of(const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(CaseHost().GetFileHash(File.c_str(), &Hash, 1), kResultOk) << File;
  return Hash != nullptr ? Hash : "";
}

// A list of every kind of entry, with files of several reads among files
// of one, so that at any report of one file the workers are reading
// others: empty, one read, exactly one full read, several reads, a
// mismatch, a missing file, a line in no list format, a file that cannot
// be opened (held for writing). Its reports, in order, hold progress
// reports (first, middle and last reads), missing-file reports and outcome
// reports.
struct TMixedList {
  std::string Dir, List;
  std::vector<std::string> Files;
  std::optional<THeldForWriting> Held;

  explicit TMixedList(const std::string& Name) {
    Dir = ScratchFolder(Name);
    List = Dir + "\\files.md5";
    std::string Lines;
    auto Add = [&](const std::string& File, std::size_t Size, bool Intact) {
      const std::string Path = Dir + "\\" + File;
      WriteFileBytes(Path, PatternBytes(Size));
      Files.push_back(Path);
      Lines += (Intact ? Md5Of(Path) : std::string(kAMd5)) + " *" + File + "\r\n";
    };
    Add("empty.bin", 0, true);
    Add("big1.bin", 700000, true);
    Add("one.bin", 1000, true);
    Add("full.bin", 131072, true);
    Lines += std::string(kAMd5) + " *missing.bin\r\n";
    Add("big2.bin", 900000, false);
    Add("held.bin", 10, true);
    Lines += "this line is in no list format\r\n";
    Add("big3.bin", 500000, true);
    Add("small.bin", 5000, false);
    Add("big4.bin", 1100000, true);
    WriteFileText(List, Lines);
    Held.emplace(Dir + "\\held.bin");
    EXPECT_TRUE(Held->Held());
  }

  TWideBatchRun Run(const TCaseCallback& Callback, std::optional<int32_t> Threads) const {
    return RunWideBatch(CaseHost(), W(List), W(Dir), Callback, 1, Threads);
  }

  // No handle of the library's is left on any file (held.bin is ours).
  void ExpectReleased() const {
    for (const std::string& File : Files) {
      if (File != Dir + "\\held.bin") {
        EXPECT_TRUE(OpenableForWriting(File)) << File;
      }
    }
    EXPECT_TRUE(OpenableForWriting(List));
  }
};

TEST(ReadAhead, TheMixedListGivesEveryKindOfReport) {
  const TMixedList Mixed("readahead-kinds");
  const TWideBatchRun Plain = Mixed.Run({}, std::nullopt);
  bool Progress = false, Missing = false, Outcome = false;
  for (const TCaseReport& R : Plain.Reports) {
    if (R.Status != kStatusChecking) Outcome = true;
    if (R.Status == kStatusChecking && R.FileSize == 0 && R.FileProgress == 0) Missing = true;
    if (R.Status == kStatusChecking && R.FileProgress > 0 && R.FileProgress < 1000) Progress = true;
  }
  EXPECT_TRUE(Progress && Missing && Outcome);
  EXPECT_EQ(Plain.Result, 5);  // two mismatches, two missing, one that cannot be opened
}

// A stop at each report in turn, with Threads 3: the reports up to the
// stop, the stop's outcome report and the log as CheckHashesFromFileW's;
// the workers ended and the files closed when the call returns.
TEST(ReadAhead, StopAtEveryReportEndsLikeTheSequentialBatch) {
  const TMixedList Mixed("readahead-stop");
  const std::size_t Reports = Mixed.Run({}, std::nullopt).Reports.size();
  ASSERT_GT(Reports, 30u);
  const int ThreadsBefore = ThreadsOnceTraced();
  for (std::size_t At = 1; At <= Reports; ++At) {
    SCOPED_TRACE("stop at report " + std::to_string(At));
    TCaseCallback Stop;
    Stop.Answer = [At](const TCaseReport&, std::size_t Number) { return Number != At; };
    const TWideBatchRun Want = Mixed.Run(Stop, std::nullopt);
    const TWideBatchRun Got = Mixed.Run(Stop, 3);
    ExpectSameBatch(Got, Want);
    EXPECT_EQ(ThreadCount(), ThreadsBefore) << "a worker outlived the call";
    Mixed.ExpectReleased();
  }
}

// The host's exception raised at each kind of report: it reaches the
// caller as itself after the same reports, with no log written, no worker
// left and no file held.
TEST(ReadAhead, AnExceptionAtEveryKindOfReportLeavesNothingBehind) {
  const TMixedList Mixed("readahead-raise");
  const std::vector<TCaseReport> Plain = Mixed.Run({}, std::nullopt).Reports;
  const int ThreadsBefore = ThreadsOnceTraced();
  // Counted after the first raise, which sets up what the process keeps for
  // every later one.
  std::optional<DWORD> HandlesBefore;
  // The first report, a middle read, a last read, a missing-file report,
  // an outcome report, the last report.
  std::vector<std::size_t> Picks = {1, Plain.size()};
  for (std::size_t I = 0; I < Plain.size(); ++I) {
    const TCaseReport& R = Plain[I];
    if (R.Status != kStatusChecking && Picks.size() < 3) Picks.push_back(I + 1);
    if (R.Status == kStatusChecking && R.FileProgress > 0 && R.FileProgress < 1000 &&
        Picks.size() < 4)
      Picks.push_back(I + 1);
    if (R.Status == kStatusChecking && R.FileProgress == 1000 && R.FileSize > 131072 &&
        Picks.size() < 5)
      Picks.push_back(I + 1);
    if (R.Status == kStatusChecking && R.FileProgress == 0 && R.FileSize == 0 && Picks.size() < 6)
      Picks.push_back(I + 1);
  }
  ASSERT_EQ(Picks.size(), 6u);
  for (const std::size_t At : Picks) {
    SCOPED_TRACE("raise at report " + std::to_string(At));
    TCaseCallback Raise;
    Raise.Raise.At = At;
    Raise.Raise.Code = 0x0EEDFADE;
    Raise.Raise.Flags = EXCEPTION_NONCONTINUABLE;
    Raise.Raise.Parameters = {0x00401234, 7};
    const TWideBatchRun Want = Mixed.Run(Raise, std::nullopt);
    const TCaseRaised WantRaised = CaseHost().LastRaised();
    const TWideBatchRun Got = Mixed.Run(Raise, 4);
    const TCaseRaised& GotRaised = CaseHost().LastRaised();
    ASSERT_TRUE(GotRaised.Raised);
    EXPECT_EQ(GotRaised.Code, WantRaised.Code);
    EXPECT_EQ(GotRaised.Parameters, WantRaised.Parameters);
    ExpectSameBatch(Got, Want);
    EXPECT_FALSE(Got.LogWritten);
    EXPECT_EQ(ThreadCount(), ThreadsBefore) << "a worker outlived the call";
    Mixed.ExpectReleased();
    if (!HandlesBefore) HandlesBefore = CountOpenHandles();
  }
  EXPECT_LE(CountOpenHandles(), *HandlesBefore);
}

TEST(ReadAhead, ANegativeThreadsIsRefusedBeforeTheListIsRead) {
  const TMixedList Mixed("readahead-negative");
  for (const int32_t Threads : {-1, -2, INT32_MIN}) {
    const TWideBatchRun Run = Mixed.Run({}, Threads);
    EXPECT_EQ(Run.Result, kBatchBadThreads);
    EXPECT_TRUE(Run.Reports.empty());
    EXPECT_FALSE(Run.LogWritten);
  }
}

// More threads than any limit, and as many as the list has files or more:
// the same batch.
TEST(ReadAhead, AnyThreadsGivesTheSameBatch) {
  const TMixedList Mixed("readahead-counts");
  const TWideBatchRun Want = Mixed.Run({}, std::nullopt);
  for (const int32_t Threads : {3, 11, 12, 100, INT32_MAX}) {
    SCOPED_TRACE(ThreadsName(Threads));
    ExpectSameBatch(Mixed.Run({}, Threads), Want);
  }
}

// --- Lists of one file, of many small files, of files beyond 4 GiB.

TEST(ReadAhead, AListOfOneFile) {
  const std::string Dir = ScratchFolder("readahead-one");
  WriteFileText(Dir + "\\a.txt", "abc");
  WriteFileText(Dir + "\\files.md5", std::string(kAbcMd5) + " *a.txt\r\n");
  const TWideBatchRun Want =
      RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), {}, 1, std::nullopt);
  ASSERT_EQ(Want.Result, 0);
  for (const int32_t Threads : kThreadsTried) {
    ExpectSameBatch(RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), {}, 1, Threads), Want);
  }
}

TEST(ReadAhead, AListOfTenThousandFiles) {
  const std::string Dir = ScratchFolder("readahead-many");
  // Every file holds the same three bytes; every 97th listed file is
  // missing, every 89th listed with another digest. The files are written
  // by one Unix shell: ten thousand writes through Wine take seconds.
  ASSERT_EQ(RunUnix({"/bin/sh", "-c",
                     "cd \"$0\" && i=0; while [ $i -lt 10000 ]; do"
                     " [ $((i % 97)) -ne 0 ] && printf abc > f$i.txt; i=$((i + 1)); done; exit 0",
                     ScratchUnixDir() + "/readahead-many"}),
            0);
  std::string List;
  for (int I = 0; I < 10000; ++I) {
    List += (I % 89 == 0 ? kAMd5 : kAbcMd5);
    List += " *f" + std::to_string(I) + ".txt\r\n";
  }
  WriteFileText(Dir + "\\files.md5", List);
  const TWideBatchRun Want =
      RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), {}, 1, std::nullopt);
  ASSERT_EQ(Want.Reports.size(), 20000u);
  ASSERT_EQ(Want.LogLines.size(), 10001u);
  ExpectSameBatch(RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), {}, 1, 0), Want);
}

// Two entries naming one sparse file of 4 GiB and 128 KiB, read by two
// workers at once: sizes beyond 32 bits in every report, progress to the
// last of its 32769 reads, and the digest of the whole file.
TEST(ReadAhead, FilesLargerThanFourGiB) {
  const std::string Dir = ScratchFolder("readahead-large");
  ASSERT_EQ(RunUnix({"/bin/ln", "-sf", FixtureDir() + "/sparse-4295098368.bin",
                     ScratchUnixDir() + "/readahead-large/big.bin"}),
            0);
  const std::string Digest = OracleDigest("sparse-4295098368.bin", 1);
  WriteFileText(Dir + "\\files.md5", Digest + " *big.bin\r\n" + Digest + " *big.bin\r\n");
  const TWideBatchRun Run = RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), {}, 1, 2);
  EXPECT_EQ(Run.Result, 0);
  // 32769 full reads and an empty one, and the outcome, for each entry.
  ASSERT_EQ(Run.Reports.size(), 2u * 32771);
  for (std::size_t File = 0; File < 2; ++File) {
    const std::size_t First = File * 32771;
    EXPECT_EQ(Run.Reports[First].FileProgress, 0);  // 131072 of 4295098368 bytes
    EXPECT_EQ(Run.Reports[First + 16384].FileProgress, 500);
    const TCaseReport& Last = Run.Reports[First + 32769];
    EXPECT_EQ(Last.FileProgress, 1000);
    EXPECT_EQ(Last.FileSize, 4295098368.0L);
    const TCaseReport& Outcome = Run.Reports[First + 32770];
    EXPECT_EQ(Outcome.Status, kResultOk);
    EXPECT_EQ(Outcome.FilesDone, static_cast<int32_t>(File + 1));
  }
}

// --- Files that change under a worker.

// At the first report of the first file, a later file of several reads is
// cut short, deleted, or locked by another process's region lock while a
// worker may already be reading it. Whichever comes first, the batch ends
// as a sequential batch would at one moment or the other: that file's
// progress runs up to 1000 and never back, its outcome is one of the
// outcomes of the two moments, and nothing is left open.
TEST(ReadAhead, AFileThatChangesWhileAWorkerReadsIt) {
  enum class TChange { Shrinks, Vanishes, Locked };
  for (const TChange Change : {TChange::Shrinks, TChange::Vanishes, TChange::Locked}) {
    SCOPED_TRACE(static_cast<int>(Change));
    const std::string Dir = ScratchFolder("readahead-change");
    const std::string A = Dir + "\\a.bin", B = Dir + "\\b.bin";
    WriteFileBytes(A, PatternBytes(131072 * 4));
    WriteFileBytes(B, PatternBytes(131072 * 64));
    WriteFileText(Dir + "\\files.md5", Md5Of(A) + " *a.bin\r\n" + Md5Of(B) + " *b.bin\r\n");
    const std::string UnixB = ScratchUnixDir() + "/readahead-change/b.bin";
    HANDLE Locker = INVALID_HANDLE_VALUE;
    TCaseCallback Callback;
    Callback.Answer = [&](const TCaseReport&, std::size_t Number) {
      if (Number != 1) return true;
      if (Change == TChange::Shrinks) {
        EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "200000", UnixB}), 0);
      } else if (Change == TChange::Vanishes) {
        EXPECT_EQ(RunUnix({"/bin/rm", UnixB}), 0);
      } else {
        Locker = CreateFileW(Wide(B).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             0, nullptr);
        OVERLAPPED Region{};
        Region.Offset = 131072 * 32;
        EXPECT_TRUE(LockFileEx(Locker, LOCKFILE_EXCLUSIVE_LOCK, 0, 131072 * 32, 0, &Region));
      }
      return true;
    };
    const TWideBatchRun Run =
        RunWideBatch(CaseHost(), W(Dir + "\\files.md5"), W(Dir), Callback, 1, 2);
    std::vector<TCaseReport> OfB;
    for (const TCaseReport& R : Run.Reports) {
      if (R.Name == "b.bin") OfB.push_back(R);
    }
    ASSERT_FALSE(OfB.empty());
    const int32_t Status = OfB.back().Status;
    int32_t Before = 0;
    for (std::size_t I = 0; I + 1 < OfB.size(); ++I) {
      EXPECT_GE(OfB[I].FileProgress, Before);
      EXPECT_LE(OfB[I].FileProgress, 1000);
      Before = OfB[I].FileProgress;
    }
    switch (Change) {
      case TChange::Shrinks:  // read whole before the cut, or cut short
        EXPECT_TRUE(Status == kResultOk || Status == kResultMismatch) << Status;
        EXPECT_EQ(Before, 1000);
        break;
      case TChange::Vanishes:  // open before the deletion, or missing
        EXPECT_TRUE(Status == kResultOk || Status == kResultMissing) << Status;
        break;
      case TChange::Locked:  // read whole before the lock, or a read refused
        EXPECT_TRUE(Status == kResultOk || Status == kResultCannotOpen) << Status;
        break;
    }
    if (Locker != INVALID_HANDLE_VALUE) CloseHandle(Locker);
    EXPECT_TRUE(OpenableForWriting(A));
    if (Change != TChange::Vanishes) {
      EXPECT_TRUE(OpenableForWriting(B));
    }
  }
}

// --- What a process keeps after many calls.

TEST(ReadAhead, ThreadsAndHandlesAfterAThousandCalls) {
  const TMixedList Mixed("readahead-thousand");
  const TWideBatchRun Want = Mixed.Run({}, std::nullopt);
  // One call first, so that what the first call sets up once (the locale's
  // settings) is in place before the count.
  ExpectSameBatch(Mixed.Run({}, 4), Want);
  const int ThreadsBefore = ThreadCount();
  const DWORD HandlesBefore = CountOpenHandles();
  const TResourceSnapshot MemoryBefore = TakeResourceSnapshot();
  for (int Call = 0; Call < 1000; ++Call) {
    std::vector<TCaseReport> Reports;
    const TWideText List = W(Mixed.List), Base = W(Mixed.Dir);
    ASSERT_EQ(CaseHost().CheckHashesFromFileExW(List.c_str(), Base.c_str(), {}, Reports, 0,
                                                Call % 2 == 0 ? 4 : 0),
              Want.Result);
    ASSERT_EQ(Reports.size(), Want.Reports.size());
  }
  EXPECT_EQ(ThreadCount(), ThreadsBefore);
  EXPECT_EQ(CountOpenHandles(), HandlesBefore);
  EXPECT_LT(TakeResourceSnapshot().PrivateBytes, MemoryBefore.PrivateBytes + 4 * 1024 * 1024);
  Mixed.ExpectReleased();
}

// A setup may unload the DLL as soon as the call returns (UnloadDLL): no
// thread of the DLL's may still run its code then. A copy of the DLL,
// loaded and called without callback and unloaded at once, fifty times,
// over a list whose files keep workers busy to the end.
TEST(ReadAhead, UnloadedRightAfterTheCall) {
  const TMixedList Mixed("readahead-unload");
  const std::string Copy = ScratchFolder("readahead-unload-dll") + "\\QuorvikCopy.dll";
  ASSERT_TRUE(CopyFileW(CaseHost().DllPath().c_str(), Wide(Copy).c_str(), FALSE));
  const TWideText List = W(Mixed.List), Base = W(Mixed.Dir);
  const int32_t Want = Mixed.Run({}, std::nullopt).Result;
  const int ThreadsBefore = ThreadsOnceTraced();
  for (int Round = 0; Round < 50; ++Round) {
    const HMODULE Dll = LoadLibraryW(Wide(Copy).c_str());
    ASSERT_NE(Dll, nullptr);
    const auto Export = reinterpret_cast<decltype(&::CheckHashesFromFileExW)>(
        reinterpret_cast<void*>(GetProcAddress(Dll, "CheckHashesFromFileExW")));
    ASSERT_NE(Export, nullptr);
    EXPECT_EQ(Export(List.c_str(), Base.c_str(), TCallbackPair{nullptr, nullptr}, 0, 4), Want);
    ASSERT_TRUE(FreeLibrary(Dll));
    EXPECT_EQ(GetModuleHandleW(Wide(Copy).c_str()), nullptr) << "the copy is still loaded";
    EXPECT_EQ(ThreadCount(), ThreadsBefore) << "a thread outlived the call";
  }
  Mixed.ExpectReleased();
}

}  // namespace
