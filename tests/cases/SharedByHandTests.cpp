// What the tables cannot hold, checked by hand through the DLL that this
// test program was built for (CaseHost()): a sequence of calls across
// exports, a file of 32770 reads, the process's current folder, and names
// that Windows keeps for devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ReadSize.h"
#include "ResultCodes.h"
#include "Utf8.h"

namespace {

// GetFileHashW without a callback, on the Windows path Path.
int32_t WideDigestResult(TCaseHost& Host, const std::string& Path) {
  const std::wstring Name = Wide(Path);
  const char* Hash = nullptr;
  std::vector<TCaseReport> Reports;
  TCaseCallback None;
  None.Present = false;
  return Host.GetFileHashW(reinterpret_cast<const char16_t*>(Name.c_str()), &Hash, 1, None,
                           Reports);
}

// The Windows path Path as UTF-16 text.
std::u16string Utf16(const std::string& Path) {
  const std::wstring Text = Wide(Path);
  return std::u16string(Text.begin(), Text.end());
}

TEST(SharedByHand, HandedOutDigestTextStaysUntilTheNextGetFileHash) {
  TCaseHost& Host = CaseHost();
  const char* First = "unset";
  ASSERT_EQ(Host.GetFileHash(Fixture("abc.bin").c_str(), &First, 8), kResultOk);
  const std::string FirstText = OracleDigest("abc.bin", 8);
  EXPECT_EQ(std::string(First), FirstText);
  // Other exports leave it alone.
  std::vector<TCaseReport> Reports;
  Host.CheckFileHash(Fixture("abc.bin").c_str(), "x", 0, {}, Reports, 1);
  Host.CheckFileHash(Fixture("random-131073.bin").c_str(), "x", 0, {}, Reports, 8);
  EXPECT_EQ(std::string(First), FirstText);
  const char* Second = "unset";
  ASSERT_EQ(Host.GetFileHash(Fixture("random-131071.bin").c_str(), &Second, 1), kResultOk);
  EXPECT_EQ(std::string(Second), OracleDigest("random-131071.bin", 1));
}

TEST(SharedByHand, CheckFileHashOfAFileLargerThanFourGiBHasExactSizeAndProgress) {
  TCaseHost& Host = CaseHost();
  StartSeriesAt(Host, 0);
  const std::string File = "sparse-4295098368.bin";
  const uint64_t Size = 4295098368u;  // 32769 full reads and an empty one
  std::vector<TCaseReport> Reports;
  EXPECT_EQ(
      Host.CheckFileHash(Fixture(File).c_str(), OracleDigest(File, 1).c_str(), 100, {}, Reports, 1),
      kResultOk);
  ASSERT_EQ(Reports.size(), 32770u);
  for (std::size_t I = 0; I < Reports.size(); ++I) {
    const uint64_t Done = std::min<uint64_t>((uint64_t{I} + 1) * kReadSize, Size);
    // Round(Done / Size * 1000) in integers, halves to even.
    const uint64_t Twice = 2 * Done * 1000 / Size, Rest = 2 * Done * 1000 % Size;
    uint64_t Expected = Twice / 2;
    if (Twice % 2 == 1 && (Rest != 0 || Expected % 2 == 1)) ++Expected;
    ASSERT_EQ(Reports[I].FileSize, static_cast<long double>(Size)) << I;
    ASSERT_EQ(Reports[I].FileProgress, static_cast<int32_t>(Expected)) << I;
    ASSERT_EQ(Reports[I].OverallProgress, static_cast<int32_t>(Expected)) << I;
  }
  EXPECT_EQ(OverallNow(Host), 0);
}

// Windows takes a forward slash for a backslash in a path, so the log goes
// into the folder that holds the list, whichever separators its path uses.
TEST(SharedByHand, LogBesideAListWhosePathHasForwardSlashes) {
  const TFolder Folder("shared-slashes");
  Folder.Put("sub\\a.txt", "a");
  Folder.Put("sub\\files.md5", std::string(kAMd5) + " *a.txt\r\n");
  std::string AllForward = Folder.At("sub\\files.md5");
  std::replace(AllForward.begin(), AllForward.end(), '\\', '/');
  const std::string Lists[] = {Folder.Path() + "\\sub/files.md5", AllForward};
  // A log that missed its folder would land in the parent folder or in the
  // current folder of the drive: both are watched.
  const TFolder Current("shared-slashes-current");
  wchar_t Before[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, Before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(Current.Path()).c_str()));
  for (const std::string& List : Lists) {
    SCOPED_TRACE(List);
    for (const std::string& Log :
         {Folder.At("sub\\Hashes.log"), Folder.At("Hashes.log"), Current.At("Hashes.log")}) {
      DeleteFileW(Wide(Log).c_str());
    }
    std::vector<TCaseReport> Reports;
    CaseHost().CheckHashesFromFile(List.c_str(), Folder.At("sub").c_str(), {}, Reports, 1);
    EXPECT_EQ(Reports.size(), 2u);
    EXPECT_TRUE(Folder.Exists("sub\\Hashes.log"));
    EXPECT_FALSE(Folder.Exists("Hashes.log"));
    EXPECT_FALSE(Current.Exists("Hashes.log"));
  }
  SetCurrentDirectoryW(Before);
}

// Names that Windows keeps for devices, and files that are no files on
// disk, through the loaded library. A device's name opens the device: a
// serial port's read waits forever and NUL reads as an empty file, which
// matches the empty file's digest. Such a name is missing without being
// opened; what opens but is not a file on disk (a pipe, a device behind a
// link) cannot be read as a file.
TEST(SharedDeviceNames, AreMissingWithoutAnOpenInEveryExport) {
  TCaseHost& Host = CaseHost();
  // The serial ports first would hang the batch on the old reading; they
  // come after NUL, which the old reading hashed as an empty file.
  const char* const Names[] = {"NUL",        "nul.txt", "Nul .txt", "con",      "CONOUT$",
                               "conin$.log", "lpt1",    "PRN.x.y",  "COM9.",    "LPT0",
                               "AUX",        "aux.c",   "COM1",     "com1.txt", "COM1:"};
  const TFolder Folder("device-names");
  std::string List;
  for (const char* Name : Names) List += std::string(kEmptyMd5) + " *" + Name + "\r\n";
  const std::string ListPath = Folder.Put("files.md5", List);
  std::vector<TCaseReport> Reports;
  Host.CheckHashesFromFile(ListPath.c_str(), Folder.Path().c_str(), {}, Reports, 0);
  ASSERT_EQ(Reports.size(), 2 * std::size(Names));
  for (std::size_t I = 0; I < std::size(Names); ++I) {
    SCOPED_TRACE(Names[I]);
    EXPECT_EQ(Reports[2 * I].Status, kStatusChecking) << "the missing-file report";
    EXPECT_EQ(Reports[2 * I].FileProgress, 0);
    EXPECT_EQ(Reports[2 * I + 1].Status, kResultMissing);
  }
  for (const char* Name : {"AUX", "nul.txt"}) {
    SCOPED_TRACE(Name);
    const char* Hash = nullptr;
    EXPECT_EQ(Host.GetFileHash(Folder.At(Name).c_str(), &Hash, 1), kResultMissing);
    std::vector<TCaseReport> Closing;
    EXPECT_EQ(Host.CheckFileHash(Folder.At(Name).c_str(), kEmptyMd5, 0, {}, Closing, 1),
              kResultMissing);
    EXPECT_EQ(Closing.size(), 1u) << "the closing report alone";
    EXPECT_EQ(WideDigestResult(Host, Folder.At(Name)), kResultMissing) << "the wide export";
  }
}

// Windows 10 and later take COM and LPT with a superscript one, two or three
// for ports too. Wine does not, and makes files of these names: where such a
// file exists, the name still opens the port on Windows, so it is missing,
// unopened, in every export.
TEST(SharedDeviceNames, PortsWithASuperscriptDigitAreMissingWhereAFileOfTheNameExists) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("superscript-ports");
  const std::u16string Base = Utf16(Folder.Path());
  // "LPT\u00B9." makes and names the file LPT\u00B9: Windows drops the dot.
  const std::u16string Names[] = {u"COM\u00B9", u"lpt\u00B2.txt", u"Com\u00B3 .log", u"LPT\u00B9."};
  std::string List = "\xEF\xBB\xBF";
  for (const std::u16string& Name : Names) {
    const std::u16string Path = Base + u"\\" + Name;
    const HANDLE File = CreateFileW(reinterpret_cast<const wchar_t*>(Path.c_str()), GENERIC_WRITE,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(File, INVALID_HANDLE_VALUE) << "an empty file of the name";
    CloseHandle(File);
    List += std::string(kEmptyMd5) + " *" + EncodeUtf8(Name) + "\r\n";
  }
  const std::string ListPath = Folder.Put("files.md5", List);
  const std::u16string WideList = Utf16(ListPath);
  for (const bool WideBatch : {false, true}) {
    SCOPED_TRACE(WideBatch ? "CheckHashesFromFileW" : "CheckHashesFromFile");
    std::vector<TCaseReport> Reports;
    if (WideBatch) {
      EXPECT_EQ(Host.CheckHashesFromFileW(WideList.c_str(), Base.c_str(), {}, Reports, 0),
                static_cast<int32_t>(std::size(Names)))
          << "none of them intact";
    } else {
      Host.CheckHashesFromFile(ListPath.c_str(), Folder.Path().c_str(), {}, Reports, 0);
    }
    ASSERT_EQ(Reports.size(), 2 * std::size(Names)) << "a missing-file and an outcome report each";
    for (std::size_t I = 0; I < std::size(Names); ++I) {
      EXPECT_EQ(Reports[2 * I].Status, kStatusChecking) << I;
      EXPECT_EQ(Reports[2 * I + 1].Status, kResultMissing) << I;
    }
  }
  const std::u16string Port = Base + u"\\COM\u00B9";
  const char* Hash = nullptr;
  std::vector<TCaseReport> Reports;
  TCaseCallback None;
  None.Present = false;
  EXPECT_EQ(Host.GetFileHashW(Port.c_str(), &Hash, 1, None, Reports), kResultMissing);
  EXPECT_EQ(
      Host.CheckFileHashW(Port.c_str(), u"D41D8CD98F00B204E9800998ECF8427E", 0, None, Reports, 1),
      kResultMissing);
}

// A FIFO, and a link to a device under an ordinary name: they open, but
// what they read is no file's content.
TEST(SharedDeviceNames, WhatIsNoFileOnDiskCannotBeOpened) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("not-on-disk");
  const std::string Unix = ScratchUnixDir() + "/not-on-disk";
  ASSERT_EQ(RunUnix({"/usr/bin/mkfifo", Unix + "/pipe.bin"}), 0);
  ASSERT_EQ(RunUnix({"/bin/ln", "-s", "/dev/null", Unix + "/null.bin"}), 0);
  const std::string List = Folder.Put(
      "files.md5", std::string(kEmptyMd5) + " *pipe.bin\r\n" + kEmptyMd5 + " *null.bin\r\n");
  std::vector<TCaseReport> Reports;
  Host.CheckHashesFromFile(List.c_str(), Folder.Path().c_str(), {}, Reports, 1);
  ASSERT_EQ(Reports.size(), 2u) << "no progress report, an outcome report each";
  EXPECT_EQ(Reports[0].Status, kResultCannotOpen);
  EXPECT_EQ(Reports[1].Status, kResultCannotOpen);
  for (const char* Name : {"pipe.bin", "null.bin"}) {
    SCOPED_TRACE(Name);
    const char* Hash = nullptr;
    EXPECT_EQ(Host.GetFileHash(Folder.At(Name).c_str(), &Hash, 1), kResultCannotOpen);
    std::vector<TCaseReport> Closing;
    EXPECT_EQ(Host.CheckFileHash(Folder.At(Name).c_str(), kEmptyMd5, 0, {}, Closing, 1),
              kResultCannotOpen);
    EXPECT_EQ(WideDigestResult(Host, Folder.At(Name)), kResultCannotOpen) << "the wide export";
  }
}

// With an empty base folder (or "\\") an entry's first character follows
// the join's one backslash: "\\?\\Z:\\x" would become another drive's
// extended-length path, "\\.\\pipe\\x" a named pipe (whose server could act
// as the setup's user), "??\\Z:\\x" the object namespace. Such an entry is
// missing without an open in both batches; under a real base folder it
// names a file below that folder, which is not there.
TEST(SharedBaseFolder, AnEntryCannotMakeTheJoinedPathAnotherKind) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("join-kinds");
  const std::string Target = Folder.Put("target.bin", "a");
  std::string Forward = Target;
  std::replace(Forward.begin(), Forward.end(), '\\', '/');
  const std::string Pipe = "quorvik-join-" + std::to_string(GetCurrentProcessId());
  const HANDLE Server = CreateNamedPipeW(Wide("\\\\.\\pipe\\" + Pipe).c_str(), PIPE_ACCESS_DUPLEX,
                                         PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(Server, INVALID_HANDLE_VALUE);
  const std::string Entries[] = {"\\?\\" + Target, "??\\" + Target, "/?/" + Forward,
                                 "\\.\\pipe\\" + Pipe};
  std::string List;
  for (const std::string& Entry : Entries) List += std::string(kAMd5) + " *" + Entry + "\r\n";
  const std::string ListPath = Folder.Put("files.md5", List);
  for (const std::string& Base : {std::string(), std::string("\\"), Folder.Path()}) {
    for (const bool WideBatch : {false, true}) {
      SCOPED_TRACE("base \"" + Base + (WideBatch ? "\", CheckHashesFromFileW" : "\""));
      std::vector<TCaseReport> Reports;
      if (WideBatch) {
        EXPECT_EQ(
            Host.CheckHashesFromFileW(Utf16(ListPath).c_str(), Utf16(Base).c_str(), {}, Reports, 0),
            static_cast<int32_t>(std::size(Entries)))
            << "none of them intact";
      } else {
        Host.CheckHashesFromFile(ListPath.c_str(), Base.c_str(), {}, Reports, 0);
      }
      ASSERT_EQ(Reports.size(), 2 * std::size(Entries)) << "a missing-file and an outcome report";
      for (std::size_t I = 0; I < std::size(Entries); ++I) {
        SCOPED_TRACE(Entries[I]);
        EXPECT_EQ(Reports[2 * I].Status, kStatusChecking);
        EXPECT_EQ(Reports[2 * I + 1].Status, kResultMissing);
      }
    }
  }
  // No batch came through to the pipe's server.
  EXPECT_FALSE(ConnectNamedPipe(Server, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
}

// A list that is no file on disk (a FIFO, a named pipe, a device) may never
// end a read: CheckHashesFromFileW refuses it at once, -5 with no report
// and no log. The FIFO is reached through drive Z:, and a writer holds it
// open without writing; the pipe's server never writes either.
TEST(SharedDeviceNames, AListThatIsNoFileOnDiskIsRefusedAtOnce) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("list-not-on-disk");
  const std::string Unix = ScratchUnixDir() + "/list-not-on-disk";
  ASSERT_EQ(RunUnix({"/usr/bin/mkfifo", Unix + "/quiet.sha256", Unix + "/held.sha256"}), 0);
  // The writer's open waits for the batch's; it then holds the FIFO open
  // and writes nothing until it ends (at the latest after 20 seconds, with
  // nothing of the test's own held).
  ASSERT_EQ(RunUnix({"/bin/sh", "-c",
                     "timeout 20 sh -c 'exec sleep 20 >" + Unix +
                         "/held.sha256' </dev/null >/dev/null 2>&1 &"}),
            0);
  const std::wstring PipeName =
      L"\\\\.\\pipe\\quorvik-list-" + std::to_wstring(GetCurrentProcessId());
  const HANDLE Server =
      CreateNamedPipeW(PipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(Server, INVALID_HANDLE_VALUE);
  const std::vector<std::string> Lists = {Folder.At("quiet.sha256"),
                                          Folder.At("held.sha256"),
                                          std::string(PipeName.begin(), PipeName.end()),
                                          "NUL",
                                          "\\\\.\\NUL",
                                          "CON",
                                          "COM1"};
  for (const std::string& List : Lists) {
    SCOPED_TRACE(List);
    const std::wstring Name = Wide(List);
    const std::wstring Base = Wide(Folder.Path());
    std::vector<TCaseReport> Reports;
    EXPECT_EQ(
        Host.CheckHashesFromFileW(reinterpret_cast<const char16_t*>(Name.c_str()),
                                  reinterpret_cast<const char16_t*>(Base.c_str()), {}, Reports, 1),
        kBatchListUnreadable);
    EXPECT_TRUE(Reports.empty());
    EXPECT_FALSE(Folder.Exists("Hashes.log"));
  }
  CloseHandle(Server);
}

// The version resource as Windows reads it from the DLL under test; its
// original file name is the name it was built and loaded under
// (Quorvik.dll, Quorvik64.dll).
TEST(SharedByHand, TheDllCarriesItsVersionResource) {
  const std::wstring Path = CaseHost().DllPath();
  ASSERT_FALSE(Path.empty());
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeW(Path.c_str(), &Ignored);
  ASSERT_GT(Size, 0u);
  std::vector<uint8_t> Info(Size);
  ASSERT_TRUE(GetFileVersionInfoW(Path.c_str(), 0, Size, Info.data()));

  VS_FIXEDFILEINFO* Fixed = nullptr;
  UINT Length = 0;
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\", reinterpret_cast<void**>(&Fixed), &Length));
  EXPECT_EQ(Fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(Fixed->dwFileVersionMS, (QUORVIK_VERSION_MAJOR << 16u) | QUORVIK_VERSION_MINOR);
  EXPECT_EQ(Fixed->dwProductVersionMS, Fixed->dwFileVersionMS);
  EXPECT_EQ(Fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  for (const wchar_t* Key :
       {L"\\StringFileInfo\\040904B0\\FileDescription", L"\\StringFileInfo\\040904B0\\FileVersion",
        L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
    wchar_t* Text = nullptr;
    ASSERT_TRUE(VerQueryValueW(Info.data(), Key, reinterpret_cast<void**>(&Text), &Length)) << Key;
    EXPECT_GT(std::wstring(Text).size(), 0u) << Key;
  }
  wchar_t* Text = nullptr;
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                             reinterpret_cast<void**>(&Text), &Length));
  EXPECT_EQ(std::wstring(Text), Path.substr(Path.find_last_of(L"\\/") + 1));
}

}  // namespace
