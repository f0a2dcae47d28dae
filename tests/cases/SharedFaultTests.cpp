// Structured exceptions raised by a script's callback, through the DLL that
// this test program was built for (CaseHost()), in every export that takes
// a callback: the script's handler gets the exception as it was raised, no
// callback follows it, no file or handle is left behind, no log is written,
// and the next call works as if nothing had happened, the series of
// CheckFileHash calls included. And the batch's failures that have no
// result code, which reach the script the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "FailureCodes.h"
#include "ResourceProbe.h"  // and <windows.h>
#include "ResultCodes.h"

namespace {

// What a script's callback can raise instead of answering: the host's own
// exception as a script's raise makes it (noncontinuable, seven
// parameters), a continuable one of two parameters, and an access
// violation, as a fault in the script's code makes it.
struct TFaultKind {
  const char* Label;
  bool WriteFault;
  uint32_t Code, Flags;
  std::vector<uintptr_t> Parameters;

  TCaseRaise At(std::size_t Number) const {
    return {.At = Number,
            .WriteFault = WriteFault,
            .Code = Code,
            .Flags = Flags,
            .Parameters = Parameters,
            .FaultAddress = kFaultAddress};
  }
  static constexpr uintptr_t kFaultAddress = 0x30;
};

const TFaultKind kFaultKinds[] = {
    {"host exception",
     false,
     0x0EEDFADE,
     EXCEPTION_NONCONTINUABLE,
     {0x00401234, 0x5C21F7, 1, 2, 3, 4, 0x0019FF00}},
    {"continuable exception", false, 0x0BADC0DE, 0, {0x0BADF00D, 0x5C21F7}},
    {"access violation", true, 0, 0, {}},
};

void ExpectRaised(const TCaseRaised& Got, const TCaseRaise& Raise) {
  ASSERT_TRUE(Got.Raised) << "no exception reached the script's handler";
  if (Raise.WriteFault) {
    EXPECT_EQ(Got.Code, uint32_t{EXCEPTION_ACCESS_VIOLATION}) << std::hex << Got.Code;
    const std::vector<uintptr_t> Write = {1, Raise.FaultAddress};  // a write, and where
    EXPECT_EQ(Got.Parameters, Write);
    return;
  }
  EXPECT_EQ(Got.Code, Raise.Code) << std::hex << Got.Code;
  EXPECT_EQ(Got.Flags & EXCEPTION_NONCONTINUABLE, Raise.Flags & EXCEPTION_NONCONTINUABLE);
  EXPECT_EQ(Got.Parameters, Raise.Parameters);
}

// The 8-bit export or its wide twin, with the same ASCII paths.
enum class TForm { Ansi, Wide };
const TForm kForms[] = {TForm::Ansi, TForm::Wide};
const char* FormName(TForm Form) { return Form == TForm::Ansi ? "8-bit" : "wide"; }

int32_t CheckFile(TCaseHost& Host, TForm Form, const std::string& File, const std::string& Expected,
                  long double Weight, const TCaseCallback& Callback,
                  std::vector<TCaseReport>& Reports, int32_t HashType) {
  if (Form == TForm::Ansi) {
    return Host.CheckFileHash(File.c_str(), Expected.c_str(), Weight, Callback, Reports, HashType);
  }
  const TWideText WideFile = FromUtf8(File), WideExpected = FromUtf8(Expected);
  return Host.CheckFileHashW(WideFile.c_str(), WideExpected.c_str(), Weight, Callback, Reports,
                             HashType);
}

void CheckList(TCaseHost& Host, TForm Form, const std::string& List, const std::string& Base,
               const TCaseCallback& Callback, std::vector<TCaseReport>& Reports) {
  if (Form == TForm::Ansi) {
    Host.CheckHashesFromFile(List.c_str(), Base.c_str(), Callback, Reports, 1);
    return;
  }
  const TWideText WideList = FromUtf8(List), WideBase = FromUtf8(Base);
  Host.CheckHashesFromFileW(WideList.c_str(), WideBase.c_str(), Callback, Reports, 1);
}

std::string Md5Of(TCaseHost& Host, const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(Host.GetFileHash(File.c_str(), &Hash, 1), kResultOk) << File;
  return Hash != nullptr ? Hash : "";
}

constexpr char kEarlierLog[] = "an earlier log\r\n";

// A folder with a list of three entries: a file of three reads, a missing
// file and a file of one read. With the callback always going on the list
// callback makes 8 reports, numbered from 1:
//   1-3 progress reports of a.bin (437, 874, 1000), 4 its outcome report,
//   5 the missing-file report, 6 its outcome report,
//   7 the progress report of b.txt, 8 its outcome report.
struct TBatchFolder {
  std::string Dir, A, B, List, Log;

  TBatchFolder(TCaseHost& Host, const std::string& Name) {
    Dir = ScratchFolder(Name);
    A = Dir + "\\a.bin";
    B = Dir + "\\b.txt";
    List = Dir + "\\files.md5";
    Log = Dir + "\\Hashes.log";
    WriteFileBytes(A, PatternBytes(300000));
    WriteFileText(B, "abc");
    WriteFileText(List, Md5Of(Host, A) + " *a.bin\r\n" + kAMd5 + " *missing.bin\r\n" +
                            Md5Of(Host, B) + " *b.txt\r\n");
    WriteFileText(Log, kEarlierLog);
  }

  // No handle of the library's is left on any of the files.
  void ExpectAllReleased() const {
    for (const std::string* File : {&A, &B, &List, &Log}) {
      EXPECT_TRUE(OpenableForWriting(*File)) << *File;
    }
  }

  // A plain run that goes on everywhere: its reports and log as in a run
  // that never met a fault.
  void ExpectNextRunWorks(TCaseHost& Host, TForm Form) const {
    std::vector<TCaseReport> Plain;
    CheckList(Host, Form, List, Dir, {}, Plain);
    ASSERT_EQ(Plain.size(), 8u);
    EXPECT_EQ(Plain[3].Status, kResultOk);
    EXPECT_EQ(Plain[5].Status, kResultMissing);
    EXPECT_EQ(Plain[7].Status, kResultOk);
    EXPECT_EQ(Plain[7].FilesDone, 3);
    EXPECT_EQ(LogSummaryOf(ReadFileText(Log)),
              "Total Files:  3  Files Processed:  3  Ok:  2  Missing:  1  Bad:  0");
  }
};

// --- Raised by the list progress callback.

struct TListRaiseCase {
  const char* Label;
  std::size_t RaiseAt;  // the report that raises, numbered from 1
  int32_t Status;       // of the raising report
  int32_t FilesDone;
  int32_t FileProgress;
};

const TListRaiseCase kListRaiseCases[] = {
    {"progress report", 2, kStatusChecking, 0, 874},
    {"outcome report", 4, kResultOk, 1, 1000},
    {"missing-file report", 5, kStatusChecking, 1, 0},
    {"last outcome report, before the log", 8, kResultOk, 3, 1000},
};

TEST(SharedFaults, ListCallbackRaisesAndNothingIsLeftBehind) {
  TCaseHost& Host = CaseHost();
  int Serial = 0;
  for (const TForm Form : kForms) {
    for (const TFaultKind& Kind : kFaultKinds) {
      for (const TListRaiseCase& Case : kListRaiseCases) {
        SCOPED_TRACE(std::string(FormName(Form)) + ", " + Kind.Label + ", " + Case.Label);
        const TBatchFolder Folder(Host, "fault-list-" + std::to_string(++Serial));
        const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
        TCaseCallback Callback;
        Callback.Raise = Kind.At(Case.RaiseAt);
        std::vector<TCaseReport> Reports;
        CheckList(Host, Form, Folder.List, Folder.Dir, Callback, Reports);
        ExpectRaised(Host.LastRaised(), Callback.Raise);
        ASSERT_EQ(Reports.size(), Case.RaiseAt) << "no callback call after the exception";
        EXPECT_EQ(Reports.back().Status, Case.Status);
        EXPECT_EQ(Reports.back().FilesDone, Case.FilesDone);
        EXPECT_EQ(Reports.back().FileProgress, Case.FileProgress);
        EXPECT_EQ(ReadFileText(Folder.Log), kEarlierLog) << "no log written";
        Folder.ExpectAllReleased();
        EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
        Folder.ExpectNextRunWorks(Host, Form);
      }
    }
  }
}

// --- Raised by the check progress callback. Each case starts a series at
// P = 0 and checks a file of weight 40 that raises; the share counts all the
// same, so a file of weight 60 read whole then reports 1000 and ends the
// series.

struct TCheckRaiseCase {
  const char* Label;
  const char* File;  // in the case's folder; "held.bin" is held open for writing
  int32_t HashType;
  std::size_t StopAt;    // the report answered stop, numbered from 1; 0: none
  std::size_t RaiseAt;   // the report that raises, numbered from 1
  int32_t Overall;       // OverallProgress of the raising report
  int32_t FileProgress;  // its FileProgress
};

const TCheckRaiseCase kCheckRaiseCases[] = {
    {"first progress report", "a.bin", 1, 0, 1, 175, 437},
    {"last progress report, before the comparison", "a.bin", 1, 0, 3, 400, 1000},
    {"closing report after a stop", "a.bin", 1, 1, 2, 400, 1000},
    {"closing report of a missing file", "missing.bin", 1, 0, 1, 400, 1000},
    {"closing report of an unknown hash type", "a.bin", 3, 0, 1, 400, 1000},
    {"closing report of a file that cannot be opened", "held.bin", 1, 0, 1, 400, 1000},
};

TEST(SharedFaults, CheckCallbackRaisesAndTheShareStillCounts) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("fault-check");
  const std::string A = Dir + "\\a.bin";
  const std::string Held = Dir + "\\held.bin";
  const std::string Empty = Dir + "\\empty.bin";
  WriteFileBytes(A, PatternBytes(300000));
  WriteFileText(Held, "held");
  WriteFileText(Empty, "");
  const std::string DigestA = Md5Of(Host, A);
  for (const TForm Form : kForms) {
    for (const TFaultKind& Kind : kFaultKinds) {
      for (const TCheckRaiseCase& Case : kCheckRaiseCases) {
        SCOPED_TRACE(std::string(FormName(Form)) + ", " + Kind.Label + ", " + Case.Label);
        StartSeriesAt(Host, 0);
        const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
        TCaseCallback Callback;
        if (Case.StopAt != 0) {
          Callback.Answer = [Stop = Case.StopAt](const TCaseReport&, std::size_t Number) {
            return Number != Stop;
          };
        }
        Callback.Raise = Kind.At(Case.RaiseAt);
        std::vector<TCaseReport> Reports;
        {
          std::optional<THeldForWriting> Writer;
          const std::string File = Dir + "\\" + Case.File;
          if (File == Held) Writer.emplace(Held);
          CheckFile(Host, Form, File, DigestA, 40, Callback, Reports, Case.HashType);
        }
        ExpectRaised(Host.LastRaised(), Callback.Raise);
        ASSERT_EQ(Reports.size(), Case.RaiseAt) << "no callback call after the exception";
        EXPECT_EQ(Reports.back().OverallProgress, Case.Overall);
        EXPECT_EQ(Reports.back().FileProgress, Case.FileProgress);
        EXPECT_TRUE(OpenableForWriting(A));
        EXPECT_TRUE(OpenableForWriting(Held));
        EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";

        // The next calls work, and P went on from the interrupted share.
        std::vector<TCaseReport> Next;
        EXPECT_EQ(CheckFile(Host, Form, Empty, "d41d8cd98f00b204e9800998ecf8427e", 60, {}, Next, 1),
                  kResultOk);
        ASSERT_EQ(Next.size(), 1u);
        EXPECT_EQ(Next[0].OverallProgress, 1000) << "P after the interrupted check of weight 40";
        std::vector<TCaseReport> After;
        EXPECT_EQ(CheckFile(Host, Form, A, DigestA, 10, {}, After, 1), kResultOk);
        ASSERT_EQ(After.size(), 3u);
        EXPECT_EQ(After[2].OverallProgress, 100) << "the series ended at 1000 and P went back to 0";
      }
    }
  }
}

// --- Raised by GetFileHashW's callback: at a progress report, at the last
// report of a file read whole (its three reads report 437, 874 and 1000)
// and at the closing report of a missing file.

struct TDigestRaiseCase {
  const char* Label;
  const char* File;
  std::size_t RaiseAt;  // numbered from 1
  int32_t FileProgress;
};

const TDigestRaiseCase kDigestRaiseCases[] = {
    {"progress report", "a.bin", 2, 874},
    {"last report of the file read whole", "a.bin", 3, 1000},
    {"closing report of a missing file", "missing.bin", 1, 1000},
};

TEST(SharedFaults, DigestCallbackRaisesAndTheNextDigestIsRight) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("fault-digest");
  const std::string A = Dir + "\\a.bin";
  WriteFileBytes(A, PatternBytes(300000));
  const std::string DigestA = Md5Of(Host, A);
  const TWideText WideA = FromUtf8(A);
  for (const TFaultKind& Kind : kFaultKinds) {
    for (const TDigestRaiseCase& Case : kDigestRaiseCases) {
      SCOPED_TRACE(std::string(Kind.Label) + ", " + Case.Label);
      const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
      TCaseCallback Callback;
      Callback.Raise = Kind.At(Case.RaiseAt);
      std::vector<TCaseReport> Reports;
      const TWideText File = FromUtf8(Dir + "\\" + Case.File);
      const char* Hash = nullptr;
      Host.GetFileHashW(File.c_str(), &Hash, 1, Callback, Reports);
      ExpectRaised(Host.LastRaised(), Callback.Raise);
      ASSERT_EQ(Reports.size(), Case.RaiseAt) << "no callback call after the exception";
      EXPECT_EQ(Reports.back().FileProgress, Case.FileProgress);
      EXPECT_TRUE(OpenableForWriting(A));
      EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";

      std::vector<TCaseReport> Next;
      const char* NextHash = nullptr;
      EXPECT_EQ(Host.GetFileHashW(WideA.c_str(), &NextHash, 1, {}, Next), kResultOk);
      ASSERT_NE(NextHash, nullptr);
      EXPECT_EQ(std::string(NextHash), DigestA);
      EXPECT_EQ(Next.size(), 3u);
    }
  }
}

// --- Failures without a result code reach the script as structured
// exceptions with their own codes, after the clean-up.

TEST(SharedFaults, FailureWithoutResultReachesTheScriptWithItsCodeAndNothingIsLeftBehind) {
  TCaseHost& Host = CaseHost();
  const TBatchFolder Folder(Host, "fault-no-result");
  CreateDirectoryW(Wide(Folder.Dir + "\\folder.md5").c_str(), nullptr);
  const struct {
    const char* Label;
    uint32_t Code;
    uint32_t SystemError;  // 0: any
    std::size_t Reports;   // list callback reports before the failure
    std::string List;
    std::string Held;         // held open for writing by another handle
    bool HoldLogExclusively;  // Hashes.log open elsewhere, no sharing
  } Cases[] = {
      {"missing list", kFailureListUnreadable, ERROR_FILE_NOT_FOUND, 0,
       Folder.Dir + "\\no-such.md5", "", false},
      {"list that is a folder", kFailureListUnreadable, 0, 0, Folder.Dir + "\\folder.md5", "",
       false},
      {"list held open for writing", kFailureListUnreadable, ERROR_SHARING_VIOLATION, 0,
       Folder.List, Folder.List, false},
      // No file on disk: refused before a first read, which could wait for
      // ever. The FIFO (make-fixtures.sh's) is reached through drive Z:.
      {"list that is a FIFO", kFailureListUnreadable, ERROR_NOT_SUPPORTED, 0, Fixture("fifo.md5"),
       "", false},
      {"list that is the null device", kFailureListUnreadable, ERROR_NOT_SUPPORTED, 0, "NUL", "",
       false},
      {"log open elsewhere", kFailureLogCreate, ERROR_ACCESS_DENIED, 8, Folder.List, "", true},
  };
  TCaseCallback Callback;
  Callback.MayFail = true;
  // A process's first structured exception leaves Wine a handle for good
  // (the first case fails on its own and passes after any test that
  // raised one): one failure before the handles are counted.
  {
    std::vector<TCaseReport> First;
    CheckList(Host, TForm::Ansi, Folder.Dir + "\\no-such.md5", Folder.Dir, Callback, First);
  }
  for (const auto& Row : Cases) {
    SCOPED_TRACE(Row.Label);
    const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
    std::vector<TCaseReport> Reports;
    {
      THeldForWriting Writer(Row.Held.empty() ? Folder.Dir + "\\unused" : Row.Held);
      HANDLE LogHolder = INVALID_HANDLE_VALUE;
      if (Row.HoldLogExclusively) {
        LogHolder = CreateFileW(Wide(Folder.Log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(LogHolder, INVALID_HANDLE_VALUE);
      }
      CheckList(Host, TForm::Ansi, Row.List, Folder.Dir, Callback, Reports);
      if (LogHolder != INVALID_HANDLE_VALUE) CloseHandle(LogHolder);
    }
    const TCaseRaised& Raised = Host.LastRaised();
    ASSERT_TRUE(Raised.Raised) << "the call returned";
    EXPECT_EQ(Raised.Code, Row.Code) << std::hex << Raised.Code;
    EXPECT_EQ(Raised.Flags & EXCEPTION_NONCONTINUABLE, uint32_t{EXCEPTION_NONCONTINUABLE});
    ASSERT_EQ(Raised.Parameters.size(), 1u);
    if (Row.SystemError != 0) {
      EXPECT_EQ(Raised.Parameters[0], Row.SystemError);
    } else {
      EXPECT_NE(Raised.Parameters[0], 0u);
    }
    EXPECT_EQ(Reports.size(), Row.Reports);
    EXPECT_EQ(ReadFileText(Folder.Log), kEarlierLog) << "the earlier log stays";
    Folder.ExpectAllReleased();
    EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
  }
  Folder.ExpectNextRunWorks(Host, TForm::Ansi);
}

}  // namespace
