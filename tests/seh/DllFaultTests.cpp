// Many calls in one process through Quorvik.dll as a host loads it, some
// of them ended by an exception from the callback: nothing grows. The
// exceptions raised inside the progress callbacks of every export and the
// failures that have no result code are the shared cases'
// (tests/cases/SharedFaultTests.cpp), as are the hostile lists
// (SharedHostileListTests.cpp), run through both DLLs; these 30,000 calls
// stay with this DLL alone, for the time they take (half a minute).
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
