#pragma once
// What quorvik-list needs of the operating system, with one implementation
// for Linux (PlatformPosix.cpp) and one for Windows (PlatformWin32.cpp).
// Text crosses this boundary as UTF-8 on both; a path as std::filesystem's,
// which is wide on Windows, so any name that the file system holds arrives
// unchanged.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TStandardStream { Out, Err };

// The command line as UTF-8 texts, the program's name left out.
using TArguments = std::vector<std::string>;

// A path from a UTF-8 text, and back; a name that is not well-formed UTF-8
// (a lone surrogate on Windows) comes back in a form that ListNameOf refuses.
std::filesystem::path PathFromUtf8(std::string_view Text);
std::string Utf8FromPath(const std::filesystem::path& Path);

// Where a list's entry lies: Base, a folder separator, then the entry's
// name, whose backslashes separate folders (as the library joins them; on
// Linux they become '/'); empty, which names no file, when the entry would
// make it a path of another kind than Base's (PathNames.h).
std::filesystem::path EntryPath(const std::filesystem::path& Base, std::u16string_view FilePath);

// Writes Text to the stream: to a console as its characters, elsewhere as
// the UTF-8 bytes. False when the write failed.
bool WriteText(TStandardStream Stream, std::string_view Text);
bool IsTerminal(TStandardStream Stream);
// Columns of the terminal that the stream writes to, or 80 when unknown.
std::size_t TerminalColumns(TStandardStream Stream);
// What ends a progress line drawn over the previous one: the bar is drawn
// after a carriage return and then cleared up to the line's end, with the
// terminal's own control where there is one.
std::string RedrawnLine(std::string_view Line, std::size_t Columns);
std::string ClearedLine(std::size_t Columns);

// One file opened for reading, with read sharing only, as the library opens
// the files it hashes.
class TInputFile {
 public:
  TInputFile() = default;
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;
  ~TInputFile();

  enum class TOpen { Opened, Missing, Unreadable };
  // Missing: no such file, a folder, or a name that cannot denote a file.
  // Unreadable: also what is no file on a disk (a FIFO, a device), found
  // without waiting for it, and with FollowLastLink false a link in Path's
  // last place.
  TOpen Open(const std::filesystem::path& Path, bool FollowLastLink = true);
  // Bytes read into Buffer, 0 at the end; -1 on a failure, with Error set.
  long long Read(uint8_t* Buffer, std::size_t Size);
  const std::string& Error() const { return fError; }

 private:
  intptr_t fHandle = -1;
  std::string fError;
};

// A file written under a temporary name beside its place and then renamed
// over it, so that a reader finds the earlier file or the whole new one.
// The temporary name is one that nothing in the folder has: it is created
// new (an existing file, or a link, is never opened, let alone written
// through) and removed again unless it became the file: on a failure, when
// the program ends with std::exit, and when it is interrupted (Ctrl-C, a
// signal to end). One such file at a time.
class TOutputFile {
 public:
  TOutputFile() = default;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;
  ~TOutputFile();

  // Creates the temporary file for Final; false with Error set.
  bool Create(const std::filesystem::path& Final);
  bool Write(std::string_view Bytes);
  // Flushes it to the disk, closes it and renames it over Final.
  bool Commit();
  const std::string& Error() const { return fError; }

 private:
  void Discard();
  intptr_t fHandle = -1;
  std::filesystem::path fFinal;
  std::filesystem::path fTemporary;
  std::string fError;
};

unsigned CoreCount();
void SleepMilliseconds(unsigned Milliseconds);

// Returns once the process that started this one has ended (at once when
// it cannot be found).
void WaitForParentToEnd();

// Runs Work on Count threads of their own; the calling thread runs
// WhileWaiting every few milliseconds until all of them have returned.
void RunOnThreads(unsigned Count, const std::function<void()>& Work,
                  const std::function<void()>& WhileWaiting);
