// Hostile and odd lists through the DLL that this test program was built
// for (CaseHost()): each ends as an ordinary batch, with its reports, its
// log and no handle left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ResourceProbe.h"  // and <windows.h>
#include "ResultCodes.h"

namespace {

std::string Md5Of(TCaseHost& Host, const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(Host.GetFileHash(File.c_str(), &Hash, 1), kResultOk) << File;
  return Hash != nullptr ? Hash : "";
}

struct TListRun {
  std::vector<TCaseReport> Reports;
  std::string Log;
  uint64_t PeakGrowth = 0;  // memory at the call's peak above what the process had before
};

TListRun RunHostileList(TCaseHost& Host, const std::string& Dir, const std::string& List,
                        const std::string& Base) {
  const TResourceSnapshot Before = TakeResourceSnapshot();
  TListRun Run;
  Host.CheckHashesFromFile(List.c_str(), Base.c_str(), {}, Run.Reports, 1);
  const TCaseRaised& Raised = Host.LastRaised();
  EXPECT_FALSE(Raised.Raised) << "exception " << std::hex << Raised.Code;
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

TEST(SharedHostileList, TwoHundredMegabytesInAMillionLines) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-big");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string List = Dir + "\\big.md5";
  constexpr int Lines = 1000000, Width = 200;
  WriteBigList(List, Lines, Width, 100000, Md5Of(Host, Dir + "\\b.txt") + " *b.txt");
  const TListRun Run = RunHostileList(Host, Dir, List, Dir);
  ASSERT_EQ(Run.Reports.size(),
            20u);  // ten entries: a progress and an outcome report each
  EXPECT_EQ(Run.Reports[19].FilesDone, 10);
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

TEST(SharedHostileList, OneLineOfTenMegabytes) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-line");
  const std::string List = Dir + "\\line.md5";
  const std::string Name(10 << 20, 'n');
  WriteFileText(List, "0CC175B9C0F1B6A831C399E269772661 *" + Name);
  const TListRun Run = RunHostileList(Host, Dir, List, Dir);
  // A name far beyond what a path can hold does not denote a file.
  ASSERT_EQ(Run.Reports.size(), 2u);
  EXPECT_EQ(Run.Reports[0].Name.size(), Name.size());
  EXPECT_EQ(Run.Reports[1].Status, kResultMissing);
  EXPECT_GT(Run.Log.size(), Name.size());
  EXPECT_EQ(LogSummaryOf(Run.Log),
            "Total Files:  1  Files Processed:  1  Ok:  0  Missing:  1  Bad:  0");
}

TEST(SharedHostileList, OddListsEndAsTheirTextSays) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-odd");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string Entry = Md5Of(Host, Dir + "\\b.txt") + " *b.txt";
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
    const TListRun Run = RunHostileList(Host, Dir, List, Dir);
    EXPECT_EQ(Run.Reports.size(), 2 * Case.Entries);
    const std::string N = std::to_string(Case.Entries);
    EXPECT_EQ(LogSummaryOf(Run.Log), "Total Files:  " + N + "  Files Processed:  " + N +
                                         "  Ok:  " + N + "  Missing:  0  Bad:  0");
  }
}

TEST(SharedHostileList, BaseFolderOfAThousandCharacters) {
  TCaseHost& Host = CaseHost();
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
  WriteFileText(List, Md5Of(Host, Base + "\\b.txt") +
                          " *b.txt\r\n"
                          "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n");
  const TListRun Run = RunHostileList(Host, Dir, List, Base);
  // Wine sets no MAX_PATH limit on these paths: the file is found and read.
  ASSERT_EQ(Run.Reports.size(), 4u);
  EXPECT_EQ(Run.Reports[0].Name, "b.txt");
  EXPECT_EQ(Run.Reports[1].Status, kResultOk);
  EXPECT_EQ(Run.Reports[3].Status, kResultMissing);
  EXPECT_NE(Run.Log.find("[" + Base + "\\b.txt]"), std::string::npos);
  EXPECT_TRUE(OpenableForWriting(Base + "\\b.txt"));
}

}  // namespace
