#pragma once
// Loading Quorvik.dll as a host does and calling its exports through the
// checked shim, plus the files the tests work on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Exports.h"
#include "HostShims.h"
#include "ResultCodes.h"
#include "WinApi.h"

// The built DLL, loaded once per test program with LoadLibraryW.
HMODULE QuorvikDll();
// GetProcAddress on it; nullptr when the export is missing.
const void* QuorvikExport(const char* Name);

// Every export, typed as Exports.h declares it and looked up once, for calls
// straight through its address as a host's compiled call makes them (the
// checked shim below records the machine state instead). A missing export
// is nullptr.
struct TQuorvikExports {
  decltype(&::GetFileHash) GetFileHash;
  decltype(&::CheckFileHash) CheckFileHash;
  decltype(&::CheckHashesFromFile) CheckHashesFromFile;
  decltype(&::GetFileHashW) GetFileHashW;
  decltype(&::CheckFileHashW) CheckFileHashW;
  decltype(&::CheckHashesFromFileW) CheckHashesFromFileW;
};
const TQuorvikExports& QuorvikExports();

// The 12-byte argument slot of an extended float: its ten bytes and two
// zero bytes of padding.
TExtendedArg ExtendedArg(long double Value);

// GetFileHash through the checked shim; expects 12 bytes popped, the
// callee-saved registers kept and ControlWord unchanged.
int32_t CallGetFileHash(const char* FileName, const char** Hash, int32_t HashType,
                        uint16_t ControlWord = CurrentControlWord(), uint32_t StackOffset = 0);
// CheckFileHash through the checked shim with Recorder as the callback;
// expects 32 bytes popped, the registers kept and ControlWord unchanged.
int32_t CallCheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                          TCheckRecorder& Recorder, int32_t HashType,
                          uint16_t ControlWord = CurrentControlWord(), uint16_t Padding = 0);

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
