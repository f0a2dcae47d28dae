// Hashes.log replaced while another process holds it or replaces it too,
// through the DLL that this test program was built for (CaseHost()). The
// replace waits a moment for the other process; a log held for longer than
// that is not written, as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ResultCodes.h"

namespace {

// The wide batch with its log over the list of Folder, the callback always
// answering "go on".
int32_t LoggedBatch(const TFolder& Folder) {
  const std::wstring List = Wide(Folder.At("files.md5"));
  const std::wstring Base = Wide(Folder.Path());
  std::vector<TCaseReport> Reports;
  return CaseHost().CheckHashesFromFileW(reinterpret_cast<const char16_t*>(List.c_str()),
                                         reinterpret_cast<const char16_t*>(Base.c_str()), {},
                                         Reports, 1);
}

void PutList(const TFolder& Folder) {
  Folder.Put("a.txt", "a");
  Folder.Put("files.md5", std::string(kAMd5) + " *a.txt\r\n");
}

// Names in Folder that the batch writes and leaves: the log, the list and
// its file, nothing else (no temporary log).
std::vector<std::string> NamesIn(const TFolder& Folder) {
  std::vector<std::string> Names;
  WIN32_FIND_DATAW Found;
  const HANDLE Find = FindFirstFileW(Wide(Folder.At("*")).c_str(), &Found);
  if (Find == INVALID_HANDLE_VALUE) return Names;
  do {
    const std::wstring Name = Found.cFileName;
    if (Name != L"." && Name != L"..") Names.emplace_back(Name.begin(), Name.end());
  } while (FindNextFileW(Find, &Found));
  FindClose(Find);
  std::sort(Names.begin(), Names.end());
  return Names;
}

// Closes the THeldFile Held a moment after it starts.
DWORD WINAPI ReleaseSoon(void* Held) {
  Sleep(60);
  delete static_cast<THeldFile*>(Held);
  return 0;
}

// Another program reads the earlier log at the moment the batch replaces it,
// and lets go of it a moment later: the batch's log replaces it then.
TEST(SharedLogReplace, WaitsForAMomentaryHolderOfTheLog) {
  const TFolder Folder("log-held-briefly");
  PutList(Folder);
  const std::string Log = Folder.Put("Hashes.log", "earlier log\r\n");
  // Let go of from a thread of its own (the compiler's thread library is
  // not in every MinGW build), while the batch runs on this one.
  THeldFile* Holder = new THeldFile(Log, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(Holder->Held());
  const HANDLE Release = CreateThread(nullptr, 0, ReleaseSoon, Holder, 0, nullptr);
  ASSERT_NE(Release, nullptr);
  const int32_t Result = LoggedBatch(Folder);
  WaitForSingleObject(Release, INFINITE);
  CloseHandle(Release);
  EXPECT_EQ(Result, 0) << "the log was written once the holder let go";
  EXPECT_EQ(LogSummaryOf(Folder.Read("Hashes.log")),
            "Total Files:  1  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0");
  EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{"Hashes.log", "a.txt", "files.md5"}));
}

// A log held for the whole call is not written: the batch answers as it
// always did, after its short wait, and the earlier log is as it was.
TEST(SharedLogReplace, GivesUpOnALogHeldForLonger) {
  const TFolder Folder("log-held-long");
  PutList(Folder);
  const std::string Log = Folder.Put("Hashes.log", "earlier log\r\n");
  const THeldFile Holder(Log, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(Holder.Held());
  EXPECT_EQ(LoggedBatch(Folder), kBatchLogNotWritten);
  EXPECT_EQ(Folder.Read("Hashes.log"), "earlier log\r\n");
  EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{"Hashes.log", "a.txt", "files.md5"}));
}

// The folder that the processes of the concurrent test share, handed to
// them in this variable; without it the child's part is skipped.
constexpr const char* kRaceFolder = "QUORVIK_LOG_RACE_FOLDER";
constexpr int kRaceRounds = 12;

// One process of the race: its batches into the shared folder, each of
// which must write its log.
TEST(SharedLogReplace, RaceChild) {
  const char* Folder = std::getenv(kRaceFolder);
  if (Folder == nullptr) GTEST_SKIP() << "run by ConcurrentBatchesEachWriteTheLog";
  const TFolder Shared = TFolder::Existing(Folder);
  for (int Round = 0; Round < kRaceRounds; ++Round) {
    EXPECT_EQ(LoggedBatch(Shared), 0) << "round " << Round;
  }
}

// Starts Program's RaceChild in a process of its own.
HANDLE StartRaceChild(const std::wstring& Program) {
  std::wstring Line =
      L"\"" + Program + L"\" --gtest_brief=1 --gtest_filter=SharedLogReplace.RaceChild";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  if (!CreateProcessW(Program.c_str(), Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &Startup, &Process)) {
    return nullptr;
  }
  CloseHandle(Process.hThread);
  return Process.hProcess;
}

// Batches in several processes at once, 32- and 64-bit when the other
// build's test program is named in QUORVIK_PEER_CASE_HOST (a Unix path),
// write their logs into one folder: each one's replace meets the others'.
// Every batch writes its log, none is torn, no temporary log is left.
TEST(SharedLogReplace, ConcurrentBatchesEachWriteTheLog) {
  const TFolder Folder("log-race");
  PutList(Folder);
  SetEnvironmentVariableW(Wide(kRaceFolder).c_str(), Wide(Folder.Path()).c_str());
  std::vector<std::wstring> Programs(3, ModulePath(nullptr));
  if (const char* Peer = std::getenv("QUORVIK_PEER_CASE_HOST")) {
    const std::wstring PeerPath = Wide(WindowsPath(Peer));
    if (GetFileAttributesW(PeerPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
      Programs.insert(Programs.end(), 3, PeerPath);
    } else {
      std::printf("note: no peer test program at %s; one build's processes only\n", Peer);
    }
  }
  std::vector<HANDLE> Children;
  for (const std::wstring& Program : Programs) {
    const HANDLE Child = StartRaceChild(Program);
    ASSERT_NE(Child, nullptr) << "a child process";
    Children.push_back(Child);
  }
  SetEnvironmentVariableW(Wide(kRaceFolder).c_str(), nullptr);
  for (const HANDLE Child : Children) {
    ASSERT_EQ(WaitForSingleObject(Child, 120000), WAIT_OBJECT_0);
    DWORD Code = 1;
    GetExitCodeProcess(Child, &Code);
    CloseHandle(Child);
    EXPECT_EQ(Code, 0u) << "a child whose batch did not write its log";
  }
  EXPECT_EQ(LogSummaryOf(Folder.Read("Hashes.log")),
            "Total Files:  1  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0");
  EXPECT_EQ(NamesIn(Folder), (std::vector<std::string>{"Hashes.log", "a.txt", "files.md5"}));
}

}  // namespace
