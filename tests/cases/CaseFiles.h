#pragma once
// The files that the DLL tests of both builds work on, made and read through
// Wine's own API: the fixtures that make-fixtures.sh made with their oracle
// digests, scratch folders, files held open as another program holds them,
// the log's lines, and Unix programs for what Wine cannot make itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WinApi.h"

// Paths. Unix paths are seen from Windows through drive Z:.
std::string WindowsPath(const std::string& UnixPath);
// The folder make-fixtures.sh filled (Unix path).
std::string FixtureDir();
// The fixture's Windows path of Name.
std::string Fixture(const std::string& Name);
// The Unix path of the folder the tests may write into.
std::string ScratchUnixDir();
// A fresh empty folder for one test (Windows path, no trailing backslash).
std::string ScratchFolder(const std::string& Name);

std::wstring Wide(const std::string& Ansi);
// The file a loaded module came from.
std::wstring ModulePath(HMODULE Module);
// Writes Bytes to a new file (Windows path); fails the test on error.
void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes);
void WriteFileText(const std::string& Path, std::string_view Bytes);
// The whole file's bytes; a file that cannot be opened fails the test and
// reads as empty.
std::string ReadFileText(const std::string& Path);
// Size bytes of a fixed pseudo-random pattern.
std::vector<uint8_t> PatternBytes(std::size_t Size, uint32_t Seed = 1);
// Extends a new file to Size bytes without writing them (sparse on Linux).
void MakeSparseFile(const std::string& Path, uint64_t Size);

// The last line of a log (its summary line) after its time stamp and the
// ":  " that follows it.
std::string LogSummaryOf(const std::string& Log);

// True when nothing holds the file open: it opens for writing with no
// sharing at all.
bool OpenableForWriting(const std::string& Path);
// True when nothing holds the file open any more: it opens for writing with
// no sharing and can then be deleted.
bool ReleasedAndDeletable(const std::string& Path);

// Holds an existing file open the way another program would, with the
// access and the sharing given, until destroyed.
class THeldFile {
 public:
  THeldFile(const std::string& Path, uint32_t Access, uint32_t Share);
  ~THeldFile();
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  bool Held() const { return fHandle != INVALID_HANDLE_VALUE; }

 private:
  HANDLE fHandle;
};

// Holds a file open for writing, letting others read and write it.
class THeldForWriting : public THeldFile {
 public:
  explicit THeldForWriting(const std::string& Path)
      : THeldFile(Path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE) {}
};

// Runs a Unix program (Wine starts ELF binaries from CreateProcess) and
// waits for it; its exit code, or -1 when it could not be started. Used for
// what Wine's own API cannot make, such as symbolic links:
// RunUnix({"/bin/ln", "-s", Target, Link}).
int RunUnix(const std::vector<std::string>& Argv);

// The digests of the fixture files computed outside Wine by the system's
// own tools: uppercase digest text of Name for a hash type code.
std::string OracleDigest(const std::string& Name, int HashType);

// A fresh scratch folder for one test. Relative names use backslashes.
class TFolder {
 public:
  explicit TFolder(const std::string& Name);
  // A folder that exists already, as it is.
  static TFolder Existing(std::string Path);
  const std::string& Path() const { return fPath; }  // Windows path, no trailing backslash
  std::string At(std::string_view Relative) const;   // Path() + "\" + Relative
  // Writes Bytes to Relative, making its folders; answers its path.
  std::string Put(std::string_view Relative, std::string_view Bytes) const;
  std::string Read(std::string_view Relative) const;
  bool Exists(std::string_view Relative) const;

 private:
  TFolder() = default;
  std::string fPath;
};

// The log's lines; text after the last CR LF fails the test.
std::vector<std::string> LogLines(const std::string& Bytes);
// A log line from just behind its "[...]" time stamp (so from its ":").
std::string WithoutStamp(const std::string& Line);
// The "[...]" time stamp at the start of a log line.
std::string StampOf(const std::string& Line);
// Text with every "{base}" replaced by Base.
std::string Expand(std::string Text, const std::string& Base);
