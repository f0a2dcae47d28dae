/*
 * Creates, writes, reads and probes files by UTF-16 path through the wide Win32 calls. PutFile
 * makes the folders above its file before it opens it, and GetFile reads a whole file back for
 * WideLogLines to split. Trouble in PutFile and WideLogLines shows up as a test failure, while
 * GetFile answers with a marker text and MakeFolders ignores what its calls return.
 */
#include "WideFiles.h"

#include <gtest/gtest.h>

#include "CaseFiles.h"
#include "Utf8.h"

namespace {

// The extended form takes a path of any length.
TWideText Extended(const TWideText& Path) {
  // A path already in extended form must not get a second prefix. Win32 does no clean-up on
  // extended paths, so callers have to pass absolute paths with backslashes and no "." or ".."
  // parts.
  return Path.rfind(u"\\\\?\\", 0) == 0 ? Path : u"\\\\?\\" + Path;
}

}  // namespace

std::wstring AsWide(const TWideText& Text) { return std::wstring(Text.begin(), Text.end()); }
TWideText FromUtf8(std::string_view Utf8) { return DecodeStrictUtf8(Utf8); }
std::string ToUtf8(const TWideText& Text) { return EncodeUtf8(Text); }

TWideText WideScratchFolder(const std::string& Name) {
  const std::string Folder = ScratchFolder(Name);
  return TWideText(Folder.begin(), Folder.end());
}

void MakeFolders(const TWideText& Path) {
  // CreateDirectoryW makes one level at a time, so parents come first. Starting at index 3 skips
  // the root: "C:\a\b" creates "C:\a" here and "C:\a\b" after the loop. A folder that already
  // exists makes the call fail, which does no harm.
  for (std::size_t At = Path.find(u'\\', 3); At != TWideText::npos; At = Path.find(u'\\', At + 1)) {
    CreateDirectoryW(AsWide(Extended(Path.substr(0, At))).c_str(), nullptr);
  }
  CreateDirectoryW(AsWide(Extended(Path)).c_str(), nullptr);
}

void PutFile(const TWideText& Path, std::string_view Bytes) {
  MakeFolders(Path.substr(0, Path.rfind(u'\\')));
  HANDLE File = CreateFileW(AsWide(Extended(Path)).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE) << ToUtf8(Path);
  DWORD Written = 0;
  // Empty content skips WriteFile, and Written stays 0, which still equals the size checked below.
  const bool Wrote =
      Bytes.empty() || WriteFile(File, Bytes.data(), DWORD(Bytes.size()), &Written, nullptr);
  // Closed before the check, because a failing ASSERT_TRUE returns at once and would leave the
  // handle open.
  CloseHandle(File);
  ASSERT_TRUE(Wrote && Written == Bytes.size()) << ToUtf8(Path);
}

std::string GetFile(const TWideText& Path) {
  HANDLE File = CreateFileW(AsWide(Extended(Path)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return "(missing)";
  std::string Bytes;
  char Buffer[65536];
  DWORD Read = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, so both conditions are needed to stop.
  while (ReadFile(File, Buffer, sizeof Buffer, &Read, nullptr) && Read > 0) {
    Bytes.append(Buffer, Read);
  }
  CloseHandle(File);
  return Bytes;
}

bool FileThere(const TWideText& Path) {
  return GetFileAttributesW(AsWide(Extended(Path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> WideLogLines(const TWideText& LogPath) {
  std::string Bytes = GetFile(LogPath);
  std::vector<std::string> Lines;
  // A missing log also ends up here, since GetFile's "(missing)" does not start with the mark.
  if (Bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    ADD_FAILURE() << "the log has no UTF-8 mark: " << Bytes.substr(0, 40);
    return Lines;
  }
  Bytes.erase(0, 3);
  std::size_t At = 0;
  while (At < Bytes.size()) {
    const std::size_t End = Bytes.find("\r\n", At);
    if (End == std::string::npos) {
      ADD_FAILURE() << "text after the last CR LF: " << Bytes.substr(At);
      break;
    }
    const std::string Line = Bytes.substr(At, End - At);
    const std::size_t Stamp = Line.find("]:");
    EXPECT_TRUE(Line[0] == '[' && Stamp != std::string::npos) << Line;
    // Stamp is the index of the "]", so "[time]: text" is kept as ": text".
    Lines.push_back(Stamp == std::string::npos ? Line : Line.substr(Stamp + 1));
    At = End + 2;
  }
  return Lines;
}
