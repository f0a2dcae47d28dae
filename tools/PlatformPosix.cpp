#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "PathNames.h"
#include "Platform.h"
#include "Utf8.h"

namespace {

int Descriptor(TStandardStream Stream) {
  return Stream == TStandardStream::Out ? STDOUT_FILENO : STDERR_FILENO;
}

bool WriteAllOf(int File, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = write(File, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view Text) {
  return std::filesystem::path(std::string(Text));
}

std::string Utf8FromPath(const std::filesystem::path& Path) { return Path.string(); }

std::filesystem::path EntryPath(const std::filesystem::path& Base, std::u16string_view FilePath) {
  std::string Name = EncodeUtf8(FilePath);
  std::replace(Name.begin(), Name.end(), '\\', '/');
  // Joined as text, not with operator/, which would drop Base if Name began with '/'.
  return std::filesystem::path(Base.native() + "/" + Name);
}

bool WriteText(TStandardStream Stream, std::string_view Text) {
  return WriteAllOf(Descriptor(Stream), Text);
}

bool IsTerminal(TStandardStream Stream) { return isatty(Descriptor(Stream)) == 1; }

std::size_t TerminalColumns(TStandardStream Stream) {
  winsize Size{};
  if (ioctl(Descriptor(Stream), TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0) return Size.ws_col;
  return 80;
}

std::string RedrawnLine(std::string_view Line, std::size_t) {
  std::string Text = "\r";
  Text += Line;
  // Clears what a longer earlier line left to the right of the cursor.
  Text += "\x1b[K";
  return Text;
}

std::string ClearedLine(std::size_t) { return "\r\x1b[K"; }

TInputFile::~TInputFile() {
  if (fHandle >= 0) close(static_cast<int>(fHandle));
}

TInputFile::TOpen TInputFile::Open(const std::filesystem::path& Path, bool FollowLastLink) {
  if (Path.empty()) return TOpen::Missing;
  // Opened first and judged by what was opened: a name tested first and
  // opened afterwards could be a FIFO by then. The open does not wait (a
  // FIFO's would, for a writer) and follows a last link only when asked.
  const int File = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY |
                                          (FollowLastLink ? 0 : O_NOFOLLOW));
  if (File < 0) {
    const int Error = errno;
    fError = std::strerror(Error);
    if (Error == ELOOP && !FollowLastLink) {
      fError = "a link where a file was listed";
      return TOpen::Unreadable;
    }
    return Error == ENOENT || Error == ENOTDIR || Error == ENAMETOOLONG || Error == ELOOP
               ? TOpen::Missing
               : TOpen::Unreadable;
  }
  fHandle = File;
  struct stat Status;
  if (fstat(File, &Status) != 0) {
    fError = std::strerror(errno);
    return TOpen::Unreadable;
  }
  if (S_ISDIR(Status.st_mode)) return TOpen::Missing;
  // A FIFO or a device would block or never end: only regular files are
  // read, as the library reads only disk files.
  if (!S_ISREG(Status.st_mode)) {
    fError = "not a regular file";
    return TOpen::Unreadable;
  }
  // A regular file's reads wait for nothing; they are made blocking again
  // all the same.
  const int Flags = fcntl(File, F_GETFL);
  if (Flags < 0 || fcntl(File, F_SETFL, Flags & ~O_NONBLOCK) != 0) {
    fError = std::strerror(errno);
    return TOpen::Unreadable;
  }
  return TOpen::Opened;
}

long long TInputFile::Read(uint8_t* Buffer, std::size_t Size) {
  for (;;) {
    const ssize_t Count = read(static_cast<int>(fHandle), Buffer, Size);
    if (Count >= 0) return Count;
    // A signal may interrupt read before a byte arrives; that is no failure.
    if (errno == EINTR) continue;
    fError = std::strerror(errno);
    return -1;
  }
}

namespace {

// The temporary output file that an interruption or an exit removes: its
// path in a buffer that a signal handler may read, empty when there is none.
char gPendingOutput[4096];
volatile sig_atomic_t gOutputPending = 0;

void RemovePendingOutput() {
  if (gOutputPending) unlink(gPendingOutput);
  gOutputPending = 0;
}

void OnEndingSignal(int Signal) {
  RemovePendingOutput();
  // Ended as the signal would have ended the program.
  signal(Signal, SIG_DFL);
  raise(Signal);
}

void RemoveOnInterruptionAndExit(const std::string& Path) {
  static bool Installed = false;
  if (!Installed) {
    Installed = true;
    std::atexit(RemovePendingOutput);
    for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
      struct sigaction Action {};
      Action.sa_handler = OnEndingSignal;
      sigemptyset(&Action.sa_mask);
      sigaction(Signal, &Action, nullptr);
    }
  }
  gOutputPending = 0;
  std::snprintf(gPendingOutput, sizeof gPendingOutput, "%s", Path.c_str());
  gOutputPending = Path.size() < sizeof gPendingOutput;
}

}  // namespace

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Create(const std::filesystem::path& Final) {
  fFinal = Final;
  // A few names; another file of the same name is the only reason to try
  // the next.
  uint32_t Unique =
      static_cast<uint32_t>(getpid()) * 2654435761u ^
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int Attempt = 0; Attempt < 16; ++Attempt, Unique = Unique * 1664525u + 1013904223u) {
    const std::string Suffix = EncodeUtf8(TemporaryNameSuffix(Unique));
    fTemporary = std::filesystem::path(Final.native() + Suffix);
    // Registered before it exists: an interruption right after the create
    // removes it too.
    RemoveOnInterruptionAndExit(fTemporary.native());
    const int File =
        open(fTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (File >= 0) {
      fHandle = File;
      return true;
    }
    gOutputPending = 0;
    if (errno != EEXIST) break;
  }
  fError = std::strerror(errno);
  fTemporary.clear();
  return false;
}

bool TOutputFile::Write(std::string_view Bytes) {
  if (WriteAllOf(static_cast<int>(fHandle), Bytes)) return true;
  fError = std::strerror(errno);
  return false;
}

bool TOutputFile::Commit() {
  const int File = static_cast<int>(fHandle);
  fHandle = -1;
  bool Done = fsync(File) == 0;
  if (!Done) fError = std::strerror(errno);
  if (close(File) != 0 && Done) {
    Done = false;
    fError = std::strerror(errno);
  }
  if (Done && rename(fTemporary.c_str(), fFinal.c_str()) != 0) {
    Done = false;
    fError = std::strerror(errno);
  }
  if (!Done) {
    Discard();
    return false;
  }
  gOutputPending = 0;
  fTemporary.clear();
  return true;
}

void TOutputFile::Discard() {
  if (fHandle >= 0) close(static_cast<int>(fHandle));
  fHandle = -1;
  if (!fTemporary.empty()) {
    gOutputPending = 0;
    unlink(fTemporary.c_str());
    fTemporary.clear();
  }
}

unsigned CoreCount() {
  // hardware_concurrency may answer 0 when it cannot tell.
  const unsigned Count = std::thread::hardware_concurrency();
  return Count == 0 ? 1 : Count;
}

void SleepMilliseconds(unsigned Milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

// The parent cannot be waited for: once it ends, this process is given
// another one.
void WaitForParentToEnd() {
  const pid_t Parent = getppid();
  while (getppid() == Parent) SleepMilliseconds(100);
}

void RunOnThreads(unsigned Count, const std::function<void()>& Work,
                  const std::function<void()>& WhileWaiting) {
  std::mutex Lock;
  std::condition_variable Ended;
  unsigned Running = Count;
  std::vector<std::thread> Threads;
  Threads.reserve(Count);
  for (unsigned I = 0; I < Count; ++I) {
    Threads.emplace_back([&] {
      Work();
      // Counted down under the lock, so the last thread's notice cannot fall between the waiter's
      // test of Running and its sleep.
      const std::lock_guard<std::mutex> Guard(Lock);
      if (--Running == 0) Ended.notify_one();
    });
  }
  std::unique_lock<std::mutex> Guard(Lock);
  // Woken at once when the last one ends, so that waiting adds nothing to
  // the run's time.
  while (!Ended.wait_for(Guard, std::chrono::milliseconds(50), [&] { return Running == 0; })) {
    // Released so that finishing threads can count themselves out while WhileWaiting draws and
    // reports.
    Guard.unlock();
    WhileWaiting();
    Guard.lock();
  }
  Guard.unlock();
  for (std::thread& Thread : Threads) Thread.join();
}
