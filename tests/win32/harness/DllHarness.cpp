#include "DllHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

std::string EnvOr(const char* Name, const char* Default) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0' ? Value : Default;
}

}  // namespace

std::wstring Wide(const std::string& Ansi) {
  if (Ansi.empty()) return {};
  const int Size =
      MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), nullptr, 0);
  std::wstring Text(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), Text.data(), Size);
  return Text;
}

std::string WindowsPath(const std::string& UnixPath) {
  std::string Path = "Z:" + UnixPath;
  for (char& C : Path) {
    if (C == '/') C = '\\';
  }
  return Path;
}

HMODULE QuorvikDll() {
  static HMODULE Module = [] {
    const std::string Path = WindowsPath(EnvOr("QUORVIK_DLL", QUORVIK_DLL_UNIX_PATH));
    return LoadLibraryW(Wide(Path).c_str());
  }();
  return Module;
}

const void* QuorvikExport(const char* Name) {
  HMODULE Module = QuorvikDll();
  if (Module == nullptr) return nullptr;
  return reinterpret_cast<const void*>(GetProcAddress(Module, Name));
}

const TQuorvikExports& QuorvikExports() {
  static const TQuorvikExports Exports = [] {
    TQuorvikExports Found{};
    Found.GetFileHash = reinterpret_cast<decltype(Found.GetFileHash)>(QuorvikExport("GetFileHash"));
    Found.CheckFileHash =
        reinterpret_cast<decltype(Found.CheckFileHash)>(QuorvikExport("CheckFileHash"));
    Found.CheckHashesFromFile =
        reinterpret_cast<decltype(Found.CheckHashesFromFile)>(QuorvikExport("CheckHashesFromFile"));
    Found.GetFileHashW =
        reinterpret_cast<decltype(Found.GetFileHashW)>(QuorvikExport("GetFileHashW"));
    Found.CheckFileHashW =
        reinterpret_cast<decltype(Found.CheckFileHashW)>(QuorvikExport("CheckFileHashW"));
    Found.CheckHashesFromFileW = reinterpret_cast<decltype(Found.CheckHashesFromFileW)>(
        QuorvikExport("CheckHashesFromFileW"));
    return Found;
  }();
  return Exports;
}

TExtendedArg ExtendedArg(long double Value) {
  TExtendedArg Arg{};
  std::memcpy(Arg.Bytes, &Value, 10);
  return Arg;
}

int32_t CallGetFileHash(const char* FileName, const char** Hash, int32_t HashType,
                        uint16_t ControlWord, uint32_t StackOffset) {
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().GetFileHash);
  if (Code == nullptr) {
    ADD_FAILURE() << "GetFileHash is not exported";
    return 1;
  }
  TStackArgs Args;
  Args.Ptr(FileName).Ptr(Hash).Int(HashType);
  const TCallState State = CallChecked(Code, Args, ControlWord, StackOffset);
  ExpectCleanCall(State, 12);
  return static_cast<int32_t>(State.Eax);
}

int32_t CallCheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                          TCheckRecorder& Recorder, int32_t HashType, uint16_t ControlWord,
                          uint16_t Padding) {
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().CheckFileHash);
  if (Code == nullptr) {
    ADD_FAILURE() << "CheckFileHash is not exported";
    return 1;
  }
  TStackArgs Args;
  Args.Ptr(FileName).Ptr(ExpectedHash).Extended(Weight, Padding);
  Args.Ptr(Recorder.Code()).Ptr(Recorder.Context()).Int(HashType);
  const TCallState State = CallChecked(Code, Args, ControlWord);
  ExpectCleanCall(State, 32);
  return static_cast<int32_t>(State.Eax);
}

std::string FixtureDir() { return EnvOr("QUORVIK_FIXTURES", QUORVIK_FIXTURES_UNIX_PATH); }

std::string Fixture(const std::string& Name) { return WindowsPath(FixtureDir() + "/" + Name); }

std::string ScratchUnixDir() { return EnvOr("QUORVIK_SCRATCH", QUORVIK_SCRATCH_UNIX_PATH); }

std::string ScratchFolder(const std::string& Name) {
  const std::string Unix = ScratchUnixDir() + "/" + Name;
  // Whatever an earlier run left there goes first.
  RunUnix({"/bin/rm", "-rf", Unix});
  RunUnix({"/bin/mkdir", "-p", Unix});
  return WindowsPath(Unix);
}

void WriteFileBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE) << Path;
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    DWORD Written = 0;
    const DWORD Part = static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - Done, 1 << 20));
    if (!WriteFile(File, Bytes.data() + Done, Part, &Written, nullptr) || Written == 0) break;
    Done += Written;
  }
  CloseHandle(File);
  ASSERT_EQ(Done, Bytes.size()) << Path;
}

void WriteFileText(const std::string& Path, std::string_view Bytes) {
  WriteFileBytes(Path, std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

std::string ReadFileText(const std::string& Path) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot read " << Path;
    return {};
  }
  std::string Bytes;
  char Chunk[65536];
  DWORD Got = 0;
  while (ReadFile(File, Chunk, sizeof Chunk, &Got, nullptr) && Got > 0) Bytes.append(Chunk, Got);
  CloseHandle(File);
  return Bytes;
}

std::vector<uint8_t> PatternBytes(std::size_t Size, uint32_t Seed) {
  std::vector<uint8_t> Bytes(Size);
  uint32_t State = Seed * 2654435761u + 1;
  for (auto& B : Bytes) {
    State = State * 1664525u + 1013904223u;
    B = static_cast<uint8_t>(State >> 24);
  }
  return Bytes;
}

void MakeSparseFile(const std::string& Path, uint64_t Size) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE) << Path;
  LARGE_INTEGER End;
  End.QuadPart = static_cast<LONGLONG>(Size);
  const bool Ok = SetFilePointerEx(File, End, nullptr, FILE_BEGIN) && SetEndOfFile(File);
  CloseHandle(File);
  ASSERT_TRUE(Ok) << Path;
}

std::string LogSummaryOf(const std::string& Log) {
  const std::size_t End = Log.rfind("\r\n");
  if (End == std::string::npos) return "<no line in: " + Log + ">";
  const std::size_t Start = End == 0 ? std::string::npos : Log.rfind("\r\n", End - 1);
  const std::size_t First = Start == std::string::npos ? 0 : Start + 2;
  const std::string Line = Log.substr(First, End - First);
  const std::size_t Text = Line.find("]:  ");
  return Text == std::string::npos ? Line : Line.substr(Text + 4);
}

bool OpenableForWriting(const std::string& Path) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return false;
  CloseHandle(File);
  return true;
}

bool ReleasedAndDeletable(const std::string& Path) {
  return OpenableForWriting(Path) && DeleteFileW(Wide(Path).c_str()) != 0;
}

THeldFile::THeldFile(const std::string& Path, uint32_t Access, uint32_t Share)
    : fHandle(CreateFileW(Wide(Path).c_str(), Access, Share, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

THeldFile::~THeldFile() {
  if (Held()) CloseHandle(fHandle);
}

int RunUnix(const std::vector<std::string>& Argv) {
  // Wine starts the Unix program but hands back no handle to wait on, so
  // the program's shell writes its exit code into a marker file that is
  // polled for.
  static int Serial = 0;
  CreateDirectoryW(Wide(WindowsPath(ScratchUnixDir())).c_str(), nullptr);
  const std::string Marker = ScratchUnixDir() + "/.unix-done-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Serial);
  std::string Command = "/bin/sh -c \"\\\"$0\\\" \\\"$@\\\"; echo $? > " + Marker + ".tmp; mv " +
                        Marker + ".tmp " + Marker + "\"";
  for (const std::string& Arg : Argv) Command += " \"" + Arg + "\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  std::wstring Line = Wide(Command);
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                      &Process)) {
    return -1;
  }
  if (Process.hThread != nullptr) CloseHandle(Process.hThread);
  if (Process.hProcess != nullptr) CloseHandle(Process.hProcess);
  const std::wstring MarkerPath = Wide(WindowsPath(Marker));
  for (int Tries = 0; Tries < 3000; ++Tries) {
    std::ifstream In(MarkerPath.c_str());
    int Code = 0;
    if (In >> Code) {
      In.close();
      DeleteFileW(MarkerPath.c_str());
      return Code;
    }
    Sleep(10);
  }
  return -1;
}

std::string OracleDigest(const std::string& Name, int HashType) {
  static const std::map<std::pair<std::string, int>, std::string> Table = [] {
    std::map<std::pair<std::string, int>, std::string> Rows;
    std::ifstream In(Wide(Fixture("oracle.txt")).c_str());
    std::string Line;
    while (std::getline(In, Line)) {
      std::istringstream Fields(Line);
      std::string File, Digest;
      int Type = 0;
      if (Fields >> File >> Type >> Digest) Rows[{File, Type}] = Digest;
    }
    return Rows;
  }();
  const auto Row = Table.find({Name, HashType});
  return Row != Table.end() ? Row->second : std::string("<no oracle digest for ") + Name + ">";
}
