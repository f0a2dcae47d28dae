// Names that Windows keeps for devices, and files that are no files on
// disk, through the loaded library. A device's name opens the device: a
// serial port's read waits forever and NUL reads as an empty file, which
// matches the empty file's digest. Such a name is missing without being
// opened; what opens but is not a file on disk (a pipe, a device behind a
// link) cannot be read as a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchHost.h"

namespace {

constexpr char kEmptyMd5[] = "D41D8CD98F00B204E9800998ECF8427E";

// GetFileHashW without a callback, on the Windows path Path.
int32_t WideDigestResult(const std::string& Path) {
  const std::wstring Name = Wide(Path);
  const char* Hash = nullptr;
  return QuorvikExports().GetFileHashW(reinterpret_cast<const char16_t*>(Name.c_str()), &Hash, 1,
                                       {nullptr, nullptr});
}

TEST(DeviceNames, AreMissingWithoutAnOpenInEveryExport) {
  // The serial ports first would hang the batch on the old reading; they
  // come after NUL, which the old reading hashed as an empty file.
  const char* const Names[] = {"NUL",        "nul.txt", "Nul .txt", "con",      "CONOUT$",
                               "conin$.log", "lpt1",    "PRN.x.y",  "COM9.",    "LPT0",
                               "AUX",        "aux.c",   "COM1",     "com1.txt", "COM1:"};
  const TFolder Folder("device-names");
  std::string List;
  for (const char* Name : Names) List += std::string(kEmptyMd5) + " *" + Name + "\r\n";
  const std::string ListPath = Folder.Put("files.md5", List);
  const TBatchRun Run = RunBatch(ListPath, Folder.Path(), 0);
  ASSERT_EQ(Run.Reports.size(), 2 * std::size(Names));
  for (std::size_t I = 0; I < std::size(Names); ++I) {
    SCOPED_TRACE(Names[I]);
    EXPECT_EQ(Run.Reports[2 * I].Status, kStatusChecking) << "the missing-file report";
    EXPECT_EQ(Run.Reports[2 * I].FileProgress, 0);
    EXPECT_EQ(Run.Reports[2 * I + 1].Status, kResultMissing);
  }
  for (const char* Name : {"AUX", "nul.txt"}) {
    SCOPED_TRACE(Name);
    const char* Hash = nullptr;
    EXPECT_EQ(CallGetFileHash(Folder.At(Name).c_str(), &Hash, 1), kResultMissing);
    TCheckRecorder Recorder;
    EXPECT_EQ(CallCheckFileHash(Folder.At(Name).c_str(), kEmptyMd5, 0, Recorder, 1),
              kResultMissing);
    EXPECT_EQ(Recorder.Reports.size(), 1u) << "the closing report alone";
    EXPECT_EQ(WideDigestResult(Folder.At(Name)), kResultMissing) << "the wide export";
  }
}

// A FIFO, and a link to a device under an ordinary name: they open, but
// what they read is no file's content.
TEST(DeviceNames, WhatIsNoFileOnDiskCannotBeOpened) {
  const TFolder Folder("not-on-disk");
  const std::string Unix = ScratchUnixDir() + "/not-on-disk";
  ASSERT_EQ(RunUnix({"/usr/bin/mkfifo", Unix + "/pipe.bin"}), 0);
  ASSERT_EQ(RunUnix({"/bin/ln", "-s", "/dev/null", Unix + "/null.bin"}), 0);
  const std::string List = Folder.Put(
      "files.md5", std::string(kEmptyMd5) + " *pipe.bin\r\n" + kEmptyMd5 + " *null.bin\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1);
  ASSERT_EQ(Run.Reports.size(), 2u) << "no progress report, an outcome report each";
  EXPECT_EQ(Run.Reports[0].Status, kResultCannotOpen);
  EXPECT_EQ(Run.Reports[1].Status, kResultCannotOpen);
  for (const char* Name : {"pipe.bin", "null.bin"}) {
    SCOPED_TRACE(Name);
    const char* Hash = nullptr;
    EXPECT_EQ(CallGetFileHash(Folder.At(Name).c_str(), &Hash, 1), kResultCannotOpen);
    TCheckRecorder Recorder;
    EXPECT_EQ(CallCheckFileHash(Folder.At(Name).c_str(), kEmptyMd5, 0, Recorder, 1),
              kResultCannotOpen);
    EXPECT_EQ(WideDigestResult(Folder.At(Name)), kResultCannotOpen) << "the wide export";
  }
}

}  // namespace
