/*
 * Supplies the file work of the tests under Wine: scratch folders, test data, logs, sharing
 * probes, Unix commands and the digest oracle. Paths start as Unix paths from the environment or
 * the build, become Z: paths through WindowsPath, and are widened by Wide just before a Win32
 * call. TFolder builds on these functions, and its scratch folders are cleared by Unix programs
 * that RunUnix starts and waits for. Failures mostly surface as test failures where they occur,
 * while the probes return false.
 */
#include "CaseFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* Name, const char* Default) {
  const char* Value = std::getenv(Name);
  return Value != nullptr && *Value != '\0' ? Value : Default;
}

}  // namespace

std::wstring Wide(const std::string& Ansi) {
  // MultiByteToWideChar fails for a length of 0, so empty text is settled here.
  if (Ansi.empty()) return {};
  // The first call only measures. With the length passed explicitly, no terminator is counted or
  // written.
  const int Size =
      MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), nullptr, 0);
  std::wstring Text(static_cast<std::size_t>(Size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), Text.data(), Size);
  return Text;
}

std::wstring ModulePath(HMODULE Module) {
  wchar_t Path[MAX_PATH];
  const DWORD Length = GetModuleFileNameW(Module, Path, MAX_PATH);
  // GetModuleFileNameW returns 0 on failure and the buffer size when the path was cut off; both
  // give an empty string, never a partial path.
  return std::wstring(Path, Length < MAX_PATH ? Length : 0);
}

// Wine's Z: drive stands for the Unix root, so the path must be absolute: "/a/b" becomes "Z:\a\b".
std::string WindowsPath(const std::string& UnixPath) {
  std::string Path = "Z:" + UnixPath;
  for (char& C : Path) {
    if (C == '/') C = '\\';
  }
  return Path;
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
    // Writes at most 1 MiB at a time, which also keeps the size within a DWORD: 2.5 MiB goes out
    // as 1, 1 and 0.5.
    const DWORD Part = static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - Done, 1 << 20));
    if (!WriteFile(File, Bytes.data() + Done, Part, &Written, nullptr) || Written == 0) break;
    Done += Written;
  }
  CloseHandle(File);
  // Checked after CloseHandle, because a failing ASSERT returns at once and would leave the file
  // open.
  ASSERT_EQ(Done, Bytes.size()) << Path;
}

void WriteFileText(const std::string& Path, std::string_view Bytes) {
  WriteFileBytes(Path, std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

std::string ReadFileText(const std::string& Path) {
  // Sharing only reads makes the open fail while another handle can still write to the file.
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot read " << Path;
    // The caller gets the same empty text as for an empty file; only the recorded failure tells
    // them apart.
    return {};
  }
  std::string Bytes;
  char Chunk[65536];
  DWORD Got = 0;
  while (ReadFile(File, Chunk, sizeof Chunk, &Got, nullptr) && Got > 0) Bytes.append(Chunk, Got);
  CloseHandle(File);
  return Bytes;
}

// The same Seed gives the same bytes, and a longer run begins with the shorter one. The state
// wraps at 32 bits, and its top byte is used because the low bits repeat soonest. Seed 0 starts at
// state 1, steps to 1015568748 and yields 60 first.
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
  // Moving the end sets the size without writing any data, so large sizes need no buffer.
  const bool Ok = SetFilePointerEx(File, End, nullptr, FILE_BEGIN) && SetEndOfFile(File);
  CloseHandle(File);
  ASSERT_TRUE(Ok) << Path;
}

// Takes the last line that ends in CR LF and drops its stamp: "[t]:  a\r\n[t]:  b\r\n" gives "b".
// A line without "]:  " comes back whole.
std::string LogSummaryOf(const std::string& Log) {
  const std::size_t End = Log.rfind("\r\n");
  if (End == std::string::npos) return "<no line in: " + Log + ">";
  // With End at 0, End - 1 would wrap and the search would find the same line end again.
  const std::size_t Start = End == 0 ? std::string::npos : Log.rfind("\r\n", End - 1);
  const std::size_t First = Start == std::string::npos ? 0 : Start + 2;
  const std::string Line = Log.substr(First, End - First);
  const std::size_t Text = Line.find("]:  ");
  return Text == std::string::npos ? Line : Line.substr(Text + 4);
}

// A share mode of 0 makes the open fail while another handle to the file is in use. A missing file
// gives false as well.
bool OpenableForWriting(const std::string& Path) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return false;
  CloseHandle(File);
  return true;
}

// Deletes the file when it succeeds, so a second call returns false. The probe's own handle is
// closed before the deletion.
bool ReleasedAndDeletable(const std::string& Path) {
  return OpenableForWriting(Path) && DeleteFileW(Wide(Path).c_str()) != 0;
}

// Share decides which other opens of the file can succeed while this handle stays open.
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
  // The marker needs this folder; if it already exists, the call fails without effect.
  CreateDirectoryW(Wide(WindowsPath(ScratchUnixDir())).c_str(), nullptr);
  // The process id and the serial number keep the markers of different runs apart.
  const std::string Marker = ScratchUnixDir() + "/.unix-done-" +
                             std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++Serial);
  // The first argument becomes $0 and the rest "$@". The code goes to a .tmp file that is then
  // renamed, so the poll cannot read a half-written marker. Marker stands unquoted, so the scratch
  // path must hold no blanks or shell characters.
  std::string Command = "/bin/sh -c \"\\\"$0\\\" \\\"$@\\\"; echo $? > " + Marker + ".tmp; mv " +
                        Marker + ".tmp " + Marker + "\"";
  // Arguments are quoted but not escaped, so none may contain a double quote.
  for (const std::string& Arg : Argv) Command += " \"" + Arg + "\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring Line = Wide(Command);
  if (!CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                      &Process)) {
    return -1;
  }
  if (Process.hThread != nullptr) CloseHandle(Process.hThread);
  if (Process.hProcess != nullptr) CloseHandle(Process.hProcess);
  const std::wstring MarkerPath = Wide(WindowsPath(Marker));
  // 3000 tries of 10 ms wait at least 30 seconds. A timeout returns -1, just as a failed start
  // does.
  for (int Tries = 0; Tries < 3000; ++Tries) {
    std::ifstream In(MarkerPath.c_str());
    int Code = 0;
    if (In >> Code) {
      // The stream is closed first, since an open handle can block the deletion.
      In.close();
      DeleteFileW(MarkerPath.c_str());
      return Code;
    }
    Sleep(10);
  }
  return -1;
}

// Reads the table once, on the first call. Fields are split at blanks, so file names in it cannot
// contain any; lines that do not parse are skipped, and a repeated key keeps its last digest. An
// unknown key returns a text that names the file and matches no digest.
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

TFolder::TFolder(const std::string& Name) : fPath(ScratchFolder(Name)) {}

// Wraps the path as it is, without the clearing that the other constructor does.
TFolder TFolder::Existing(std::string Path) {
  TFolder Folder;
  Folder.fPath = std::move(Path);
  return Folder;
}

std::string TFolder::At(std::string_view Relative) const {
  return fPath + "\\" + std::string(Relative);
}

std::string TFolder::Put(std::string_view Relative, std::string_view Bytes) const {
  // Creates each parent in turn: "a\b\c.txt" makes "a", then "a\b". Results are ignored because a
  // folder may already exist; one that is really missing makes the write fail.
  for (std::size_t Slash = Relative.find('\\'); Slash != std::string_view::npos;
       Slash = Relative.find('\\', Slash + 1)) {
    CreateDirectoryW(Wide(At(Relative.substr(0, Slash))).c_str(), nullptr);
  }
  const std::string Path = At(Relative);
  WriteFileText(Path, Bytes);
  return Path;
}

std::string TFolder::Read(std::string_view Relative) const { return ReadFileText(At(Relative)); }

bool TFolder::Exists(std::string_view Relative) const {
  return GetFileAttributesW(Wide(At(Relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> LogLines(const std::string& Bytes) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Bytes.find("\r\n", Start)) != std::string::npos; Start = End + 2) {
    Lines.push_back(Bytes.substr(Start, End - Start));
  }
  // Text without a closing CR LF is reported as a failure and left out of the lines.
  if (Start != Bytes.size()) {
    ADD_FAILURE() << "log text after the last CR LF: " << Bytes.substr(Start);
  }
  return Lines;
}

std::string WithoutStamp(const std::string& Line) {
  const std::size_t Close = Line.find(']');
  if (Line.empty() || Line[0] != '[' || Close == std::string::npos) {
    ADD_FAILURE() << "no time stamp in: " << Line;
    return Line;
  }
  // Keeps everything after the bracket, including the colon and blanks that LogSummaryOf drops.
  return Line.substr(Close + 1);
}

std::string StampOf(const std::string& Line) {
  const std::size_t Close = Line.find(']');
  return Close == std::string::npos ? std::string() : Line.substr(0, Close + 1);
}

// 6 is the length of "{base}". Base must not contain the token itself, or the loop never ends.
std::string Expand(std::string Text, const std::string& Base) {
  for (std::size_t At; (At = Text.find("{base}")) != std::string::npos;) {
    Text.replace(At, 6, Base);
  }
  return Text;
}
