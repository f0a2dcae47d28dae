// Files, lists and folders that deny access, through Quorvik.dll as a host
// loads it. Root reads and writes everything, so these run only in their
// own run as a user without privileges (run-unprivileged.sh); elsewhere
// they are skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DllHarness.h"  // and <windows.h>
#include "FailureCodes.h"
#include "StructuredCatch.h"

namespace {

using TCheckHashesFromFile = void(__stdcall*)(const char*, const char*, const void*, void*,
                                              uint32_t);

constexpr char kAMd5[] = "0CC175B9C0F1B6A831C399E269772661";
constexpr char kEarlierLog[] = "an earlier log\r\n";

// Set by run-unprivileged.sh, which runs this program as such a user.
bool Unprivileged() { return std::getenv("QUORVIK_UNPRIVILEGED") != nullptr; }
constexpr char kNeedsUser[] =
    "needs a user without privileges (run-unprivileged.sh): root reads every file";

// A fresh folder in the scratch folder, by its Windows and its Unix path.
struct TPermFolder {
  std::string Dir, Unix;
  explicit TPermFolder(const std::string& Name)
      : Dir(ScratchFolder(Name)), Unix(ScratchUnixDir() + "/" + Name) {}
  std::string At(const std::string& Name) const { return Dir + "\\" + Name; }
  // chmod MODE on Name ("" for the folder itself), from the Linux side.
  void Chmod(const char* Mode, const std::string& Name = "") const {
    ASSERT_EQ(RunUnix({"/bin/chmod", Mode, Name.empty() ? Unix : Unix + "/" + Name}), 0);
  }
};

struct TBatch {
  TCatch C;
  TListRecorder Recorder;
};

void RunBatch(const std::string& List, const std::string& Base, TBatch& Run) {
  const auto Check = reinterpret_cast<TCheckHashesFromFile>(QuorvikExport("CheckHashesFromFile"));
  ASSERT_NE(Check, nullptr);
  auto Body = [&] {
    Check(List.c_str(), Base.c_str(), Run.Recorder.Code(), Run.Recorder.Context(), 1);
  };
  Run.C = Catching(Body);
}

// A listed file without read permission: -5 from every export, and an
// "Error General" line in the log; the batch goes on.
TEST(Unprivileged, AFileWithoutReadPermissionCannotBeOpened) {
  if (!Unprivileged()) GTEST_SKIP() << kNeedsUser;
  const TPermFolder Folder("perm-file");
  WriteFileText(Folder.At("a.txt"), "a");
  WriteFileText(Folder.At("secret.txt"), "a");
  Folder.Chmod("000", "secret.txt");
  HANDLE Probe = CreateFileW(Wide(Folder.At("secret.txt")).c_str(), GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (Probe != INVALID_HANDLE_VALUE) CloseHandle(Probe);
  ASSERT_EQ(Probe, INVALID_HANDLE_VALUE) << "this user reads a file of mode 000";

  const char* Hash = nullptr;
  EXPECT_EQ(CallGetFileHash(Folder.At("secret.txt").c_str(), &Hash, 1), kResultCannotOpen);
  EXPECT_STREQ(Hash, "");
  TCheckRecorder Check;
  EXPECT_EQ(CallCheckFileHash(Folder.At("secret.txt").c_str(), kAMd5, 0, Check, 1),
            kResultCannotOpen);
  ASSERT_EQ(Check.Reports.size(), 1u);  // the closing report
  EXPECT_EQ(Check.Reports[0].FileProgress, 1000);

  const std::string List = Folder.At("files.md5");
  WriteFileText(List, std::string(kAMd5) + " *secret.txt\r\n" + kAMd5 + " *a.txt\r\n");
  TBatch Run;
  RunBatch(List, Folder.Dir, Run);
  EXPECT_FALSE(Run.C.Caught) << "exception " << std::hex << Run.C.Seen.Code;
  ASSERT_EQ(Run.Recorder.Reports.size(), 3u);
  EXPECT_EQ(Run.Recorder.Reports[0].Status, kResultCannotOpen);
  EXPECT_EQ(Run.Recorder.Reports[2].Status, kResultOk);
  const std::string Log = ReadFileText(Folder.At("Hashes.log"));
  const std::string Line = std::string("[").append(Folder.At("secret.txt")) +
                           "]  Expected Hash:  [" + kAMd5 +
                           "]  Calculated Hash:  [Null]  Status:  [Error General]\r\n";
  EXPECT_NE(Log.find(Line), std::string::npos) << Log;
  EXPECT_NE(Log.find("]:  Total Files:  2  Files Processed:  2  Ok:  1  Missing:  0  Bad:  0\r\n"),
            std::string::npos)
      << Log;
}

// A list without read permission: the list's failure with the Windows error
// "access denied", before any callback and without a log.
TEST(Unprivileged, AListWithoutReadPermissionFailsWithAccessDenied) {
  if (!Unprivileged()) GTEST_SKIP() << kNeedsUser;
  const TPermFolder Folder("perm-list");
  WriteFileText(Folder.At("a.txt"), "a");
  WriteFileText(Folder.At("files.md5"), std::string(kAMd5) + " *a.txt\r\n");
  Folder.Chmod("000", "files.md5");
  TBatch Run;
  RunBatch(Folder.At("files.md5"), Folder.Dir, Run);
  ASSERT_TRUE(Run.C.Caught) << "the call returned";
  EXPECT_EQ(Run.C.Seen.Code, kFailureListUnreadable) << std::hex << Run.C.Seen.Code;
  ASSERT_EQ(Run.C.Seen.ParameterCount, 1u);
  EXPECT_EQ(Run.C.Seen.Parameters[0], uintptr_t{ERROR_ACCESS_DENIED});
  EXPECT_TRUE(Run.Recorder.Reports.empty());
  EXPECT_EQ(GetFileAttributesW(Wide(Folder.At("Hashes.log")).c_str()), INVALID_FILE_ATTRIBUTES);
}

// A log folder that this user may not write: the log's failure with "access
// denied" after every report, the earlier log as it was and nothing added.
TEST(Unprivileged, AReadOnlyLogFolderKeepsTheEarlierLog) {
  if (!Unprivileged()) GTEST_SKIP() << kNeedsUser;
  const TPermFolder Folder("perm-folder");
  WriteFileText(Folder.At("a.txt"), "a");
  WriteFileText(Folder.At("files.md5"), std::string(kAMd5) + " *a.txt\r\n");
  WriteFileText(Folder.At("Hashes.log"), kEarlierLog);
  Folder.Chmod("555");
  TBatch Run;
  RunBatch(Folder.At("files.md5"), Folder.Dir, Run);
  Folder.Chmod("755");
  ASSERT_TRUE(Run.C.Caught) << "the call returned";
  EXPECT_EQ(Run.C.Seen.Code, kFailureLogCreate) << std::hex << Run.C.Seen.Code;
  ASSERT_EQ(Run.C.Seen.ParameterCount, 1u);
  EXPECT_EQ(Run.C.Seen.Parameters[0], uintptr_t{ERROR_ACCESS_DENIED});
  EXPECT_EQ(Run.Recorder.Reports.size(), 2u);
  EXPECT_EQ(ReadFileText(Folder.At("Hashes.log")), kEarlierLog);
  WIN32_FIND_DATAA Entry;
  HANDLE Search = FindFirstFileA(Folder.At("*").c_str(), &Entry);
  int Names = 0;
  if (Search != INVALID_HANDLE_VALUE) {
    do {
      ++Names;
    } while (FindNextFileA(Search, &Entry));
    FindClose(Search);
  }
  EXPECT_EQ(Names, 5) << "., .., a.txt, files.md5 and Hashes.log, nothing else";
}

}  // namespace
