// Hashes.log as a batch replaces it, through Quorvik.dll as a host loads it:
// a link of that name is replaced itself and its target never written; a
// log that cannot be written leaves the earlier log byte for byte and no
// file of the library's beside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "DllHarness.h"  // and <windows.h>
#include "FailureCodes.h"
#include "StructuredCatch.h"

namespace {

using ::testing::ElementsAreArray;

constexpr char kAMd5[] = "0CC175B9C0F1B6A831C399E269772661";
constexpr char kEarlierLog[] = "an earlier log\r\n";
constexpr char kPrecious[] = "another file's bytes\r\n";

struct TLogRun {
  TCatch C;
  std::size_t Reports = 0;
};

// CheckHashesFromFile(List, Base, a recording callback that goes on, WriteLog
// set), under a catcher standing for the script's try ... except.
TLogRun RunWithLog(const std::string& List, const std::string& Base) {
  const auto Check = QuorvikExports().CheckHashesFromFile;
  TListRecorder Recorder;
  TLogRun Run;
  if (Check == nullptr) {
    ADD_FAILURE() << "CheckHashesFromFile is not exported";
    return Run;
  }
  auto Body = [&] { Check(List.c_str(), Base.c_str(), {Recorder.Code(), Recorder.Context()}, 1); };
  Run.C = Catching(Body);
  Run.Reports = Recorder.Reports.size();
  return Run;
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> NamesIn(const std::string& Dir) {
  std::vector<std::string> Names;
  WIN32_FIND_DATAA Entry;
  HANDLE Search = FindFirstFileA((Dir + "\\*").c_str(), &Entry);
  if (Search == INVALID_HANDLE_VALUE) return Names;
  do {
    const std::string Name = Entry.cFileName;
    if (Name != "." && Name != "..") Names.push_back(Name);
  } while (FindNextFileA(Search, &Entry));
  FindClose(Search);
  std::sort(Names.begin(), Names.end());
  return Names;
}

constexpr char kOneOk[] = "Total Files:  1  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0";

// A list's folder: the list, its log and, in a fresh one, the one file it
// names.
struct TLogFolders {
  std::string Unix, Dir, List, Log;

  // The folder Unix (a Unix path), which exists.
  explicit TLogFolders(const std::string& UnixDir)
      : Unix(UnixDir),
        Dir(WindowsPath(UnixDir)),
        List(Dir + "\\files.md5"),
        Log(Dir + "\\Hashes.log") {}

  // A fresh scratch folder Name with a.txt and a list naming it.
  static TLogFolders Fresh(const std::string& Name) {
    ScratchFolder(Name);
    TLogFolders Folders(ScratchUnixDir() + "/" + Name);
    WriteFileText(Folders.Dir + "\\a.txt", "a");
    WriteFileText(Folders.List, std::string(kAMd5) + " *a.txt\r\n");
    return Folders;
  }
};

// What the list's folder holds after a batch: nothing of the library's but
// the log.
const std::vector<std::string> kListFolderNames = {"Hashes.log", "a.txt", "files.md5"};

// A symbolic link, or a file with another name (a hard link), seen from
// the Linux side: Wine shows neither to Windows programs.
bool IsLink(const std::string& UnixPath) {
  return RunUnix({"/bin/sh", "-c", "test -L $0 || test `stat -c %h $0` -gt 1", UnixPath}) == 0;
}

// --- A link named Hashes.log: the new log takes the link's place; what the
// link led to keeps its bytes, and nothing appears where a dangling one
// pointed.

TEST(LogThroughLinks, TheLinkIsReplacedAndItsTargetKeepsItsBytes) {
  struct TCase {
    const char* Label;
    const char* Ln;     // "-s" for a symbolic link, "" for a hard link
    bool TargetExists;  // outside/target.txt exists before the batch
  };
  const TCase Cases[] = {
      {"symbolic link to a file", "-s", true},
      {"dangling symbolic link", "-s", false},
      {"hard link", "", true},
  };
  int Serial = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::string Name = std::string("log-link-").append(std::to_string(++Serial));
    const TLogFolders Folders = TLogFolders::Fresh(Name);
    const std::string Outside = ScratchFolder(Name + "-outside");
    const std::string Target = Outside + "\\target.txt";
    const std::string UnixTarget = ScratchUnixDir() + "/" + Name + "-outside/target.txt";
    if (Case.TargetExists) WriteFileText(Target, kPrecious);
    std::vector<std::string> Ln = {"/bin/ln"};
    if (*Case.Ln != '\0') Ln.push_back(Case.Ln);
    Ln.push_back(UnixTarget);
    Ln.push_back(Folders.Unix + "/Hashes.log");
    ASSERT_EQ(RunUnix(Ln), 0);
    ASSERT_TRUE(IsLink(Folders.Unix + "/Hashes.log"));

    const TLogRun Run = RunWithLog(Folders.List, Folders.Dir);
    EXPECT_FALSE(Run.C.Caught) << "exception " << std::hex << Run.C.Seen.Code;
    EXPECT_EQ(Run.Reports, 2u);
    if (Case.TargetExists) {
      EXPECT_EQ(ReadFileText(Target), kPrecious) << "the link's target was written";
    } else {
      EXPECT_THAT(NamesIn(Outside), ::testing::IsEmpty())
          << "the dangling link's target was created";
    }
    EXPECT_FALSE(IsLink(Folders.Unix + "/Hashes.log")) << "Hashes.log is still the link";
    EXPECT_EQ(LogSummaryOf(ReadFileText(Folders.Log)), kOneOk);
    EXPECT_THAT(NamesIn(Folders.Dir), ElementsAreArray(kListFolderNames));
  }
}

// --- A log that cannot be replaced: the failure reaches the script with its
// code after every report, the earlier log keeps its bytes and no temporary
// file stays behind.

void ExpectEarlierLogKept(const TLogRun& Run, const TLogFolders& Folders, uint32_t Code,
                          std::size_t Reports = 2,
                          const std::vector<std::string>& Names = kListFolderNames) {
  ASSERT_TRUE(Run.C.Caught) << "the call returned";
  EXPECT_EQ(Run.C.Seen.Code, Code) << std::hex << Run.C.Seen.Code;
  EXPECT_EQ(Run.C.Seen.Flags & EXCEPTION_NONCONTINUABLE, uint32_t{EXCEPTION_NONCONTINUABLE});
  EXPECT_EQ(Run.C.Seen.ParameterCount, 1u);
  EXPECT_EQ(Run.Reports, Reports) << "every report was made before the log";
  const std::string Log = ReadFileText(Folders.Log);
  EXPECT_TRUE(Log == kEarlierLog) << "the earlier log changed: " << Log.size()
                                  << " bytes now, beginning " << Log.substr(0, 60);
  EXPECT_THAT(NamesIn(Folders.Dir), ElementsAreArray(Names)) << "a file was left beside the log";
}

TEST(LogNotReplaced, TheEarlierLogStaysByteForByte) {
  struct TCase {
    const char* Label;
    std::function<void(const TLogFolders&, std::function<void()>)> Around;
    uint32_t SystemError;
  };
  const TCase Cases[] = {
      // Another program has it open and shares nothing.
      {"log held open",
       [](const TLogFolders& F, std::function<void()> Run) {
         HANDLE Held = CreateFileW(Wide(F.Log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
         ASSERT_NE(Held, INVALID_HANDLE_VALUE);
         Run();
         CloseHandle(Held);
       },
       ERROR_ACCESS_DENIED},
      {"read-only log",
       [](const TLogFolders& F, std::function<void()> Run) {
         ASSERT_TRUE(SetFileAttributesW(Wide(F.Log).c_str(), FILE_ATTRIBUTE_READONLY));
         Run();
         SetFileAttributesW(Wide(F.Log).c_str(), FILE_ATTRIBUTE_NORMAL);
       },
       ERROR_ACCESS_DENIED},
  };
  int Serial = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TLogFolders Folders =
        TLogFolders::Fresh(std::string("log-kept-").append(std::to_string(++Serial)));
    WriteFileText(Folders.Log, kEarlierLog);
    TLogRun Run;
    Case.Around(Folders, [&] { Run = RunWithLog(Folders.List, Folders.Dir); });
    ExpectEarlierLogKept(Run, Folders, kFailureLogCreate);
    EXPECT_EQ(Run.C.Seen.Parameters[0], Case.SystemError);
  }
}

// A disk that fills while the log is written. Runs only in its own run
// (run-disk-full.sh), which hands over a folder where little fits: a small
// tmpfs mounted there, or a file-size limit on this process.
TEST(LogDiskFull, TheEarlierLogStaysByteForByte) {
  const char* Full = std::getenv("QUORVIK_DISK_FULL_DIR");
  if (Full == nullptr) GTEST_SKIP() << "needs a folder where the disk is full (run-disk-full.sh)";
  const TLogFolders Folders(Full);
  // Short entries whose log lines are long: the name of the base folder,
  // which does not exist, fills each line, so that the log is far larger
  // than what fits (64 KiB).
  std::string List;
  for (int I = 0; I < 64; ++I) List += std::string(kAMd5) + " *missing.txt\r\n";
  WriteFileText(Folders.List, List);
  WriteFileText(Folders.Log, kEarlierLog);
  const std::string Base = Folders.Dir + "\\" + std::string(8000, 'b');

  const TLogRun Run = RunWithLog(Folders.List, Base);
  ExpectEarlierLogKept(Run, Folders, kFailureLogWrite, 2 * 64, {"Hashes.log", "files.md5"});
  EXPECT_NE(Run.C.Seen.Parameters[0], 0u) << "the Windows error of the failed write";
}

}  // namespace
