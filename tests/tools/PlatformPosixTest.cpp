// The list maker's open of a file on Linux: judged by what it opened, never
// waiting for a FIFO, and a last link refused where it is not to be followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Platform.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of the test's own below the system's temporary folder.
fs::path FreshFolder(const std::string& Name) {
  const fs::path Folder =
      fs::temp_directory_path() / ("quorvik-platform-" + Name + "-" + std::to_string(getpid()));
  fs::remove_all(Folder);
  fs::create_directories(Folder);
  return Folder;
}

void Put(const fs::path& Path, const std::string& Bytes) {
  std::ofstream(Path, std::ios::binary) << Bytes;
}

std::atomic<bool> TimedOut{false};
void OnAlarm(int) { TimedOut = true; }

// Opens Path, or gives up after a second: an open that waits is ended by the
// alarm (the handler does not restart it), and TimedOut tells.
TInputFile::TOpen OpenWithinASecond(TInputFile& File, const fs::path& Path, bool Follow = true) {
  struct sigaction Action {};
  Action.sa_handler = OnAlarm;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGALRM, &Action, nullptr);
  alarm(1);
  const TInputFile::TOpen Result = File.Open(Path, Follow);
  alarm(0);
  return Result;
}

TEST(InputFile, AFifoIsUnreadableAtOnceAndAFolderMissing) {
  const fs::path Folder = FreshFolder("fifo");
  ASSERT_EQ(mkfifo((Folder / "fifo").c_str(), 0600), 0);
  TimedOut = false;
  TInputFile Fifo;
  EXPECT_EQ(OpenWithinASecond(Fifo, Folder / "fifo"), TInputFile::TOpen::Unreadable);
  EXPECT_FALSE(TimedOut) << "the open waited for a writer";
  TInputFile Directory;
  EXPECT_EQ(Directory.Open(Folder), TInputFile::TOpen::Missing);
  fs::remove_all(Folder);
}

// A FIFO and a file take turns under one name while it is opened again and
// again: a test of the name followed by an open of it would meet the FIFO
// in between and wait there for a writer that never comes.
TEST(InputFile, ANameThatBecomesAFifoIsNeverWaitedFor) {
  const fs::path Folder = FreshFolder("swap");
  const fs::path Name = Folder / "x", Fifo = Folder / "fifo", File = Folder / "file";
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  Put(File, "abc");
  std::atomic<bool> Stop{false};
  std::thread Swapper([&] {
    while (!Stop) {
      rename(File.c_str(), Name.c_str());
      rename(Name.c_str(), File.c_str());
      rename(Fifo.c_str(), Name.c_str());
      rename(Name.c_str(), Fifo.c_str());
    }
  });
  TimedOut = false;
  int Opened = 0;
  for (int I = 0; I < 20000 && !TimedOut; ++I) {
    TInputFile Input;
    if (OpenWithinASecond(Input, Name) == TInputFile::TOpen::Opened) {
      ++Opened;
      uint8_t Buffer[8];
      EXPECT_EQ(Input.Read(Buffer, sizeof Buffer), 3) << "what opened is the file";
    }
  }
  Stop = true;
  Swapper.join();
  EXPECT_FALSE(TimedOut) << "an open waited on the FIFO";
  EXPECT_GT(Opened, 0) << "the file was met too";
  fs::remove_all(Folder);
}

// Where the walk found a file, a link put there since is refused, not read
// through; where it found a link, the link is followed.
TEST(InputFile, ALastLinkIsFollowedOnlyWhenAsked) {
  const fs::path Folder = FreshFolder("link");
  Put(Folder / "target", "secret");
  fs::create_symlink(Folder / "target", Folder / "link");
  TInputFile Refused;
  EXPECT_EQ(Refused.Open(Folder / "link", false), TInputFile::TOpen::Unreadable);
  TInputFile Followed;
  ASSERT_EQ(Followed.Open(Folder / "link", true), TInputFile::TOpen::Opened);
  TInputFile Plain;
  EXPECT_EQ(Plain.Open(Folder / "target", false), TInputFile::TOpen::Opened);
  // A link earlier in the path is not the last one.
  fs::create_directories(Folder / "real");
  Put(Folder / "real" / "f", "x");
  fs::create_directory_symlink(Folder / "real", Folder / "dirlink");
  TInputFile Inner;
  EXPECT_EQ(Inner.Open(Folder / "dirlink" / "f", false), TInputFile::TOpen::Opened);
  fs::remove_all(Folder);
}

}  // namespace
