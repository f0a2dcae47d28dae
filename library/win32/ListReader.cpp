#include "ListReader.h"

#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "WinApi.h"

namespace {

bool DecodeWithCodePage(UINT CodePage, DWORD Flags, const uint8_t* Bytes, std::size_t Size,
                        std::u16string& Text) {
  // The conversion counts in int; a piece beyond that is refused like
  // memory that cannot be had.
  if (Size > static_cast<std::size_t>(INT_MAX)) {
    throw std::bad_alloc();
  }
  const char* Input = reinterpret_cast<const char*>(Bytes);
  const int Length =
      MultiByteToWideChar(CodePage, Flags, Input, static_cast<int>(Size), nullptr, 0);
  if (Length <= 0) {
    return Flags == 0;  // strict UTF-8 that is invalid: a damaged list
  }
  // Written where the text ends, with no copy in between.
  const std::size_t At = Text.size();
  Text.resize(At + static_cast<std::size_t>(Length));
  MultiByteToWideChar(CodePage, Flags, Input, static_cast<int>(Size),
                      reinterpret_cast<wchar_t*>(Text.data() + At), Length);
  return true;
}

bool DecodeWithPlatform(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size,
                        std::u16string& Text) {
  if (Encoding == TListEncoding::Utf8) {
    return DecodeWithCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, Bytes, Size, Text);
  }
  return DecodeWithCodePage(CP_ACP, 0, Bytes, Size, Text);
}

bool LocaleTextEquals(std::u16string_view A, std::u16string_view B) {
  return CompareStringW(LOCALE_USER_DEFAULT, 0, WidePtr(A), static_cast<int>(A.size()), WidePtr(B),
                        static_cast<int>(B.size())) == CSTR_EQUAL;
}

bool AnsiSingleByte() {
  CPINFO Info{};
  return GetCPInfo(CP_ACP, &Info) && Info.MaxCharSize == 1;
}

}  // namespace

TListRead ReadListFile(std::u16string_view OpenPath, std::u16string_view ListPath,
                       TListDialect Dialect) {
  const std::u16string Name(OpenPath);  // CreateFileW needs the terminating NUL
  const TFileHandle File(CreateFileW(WidePtr(Name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) return UnreadableList(GetLastError());
  // What opens but is no file on disk (a pipe, a serial port, the console)
  // may never end a read: refused before the first.
  if (GetFileType(File.Get()) != FILE_TYPE_DISK) return UnreadableList(ERROR_NOT_SUPPORTED);

  LARGE_INTEGER Size{};
  const uint64_t SizeHint = GetFileSizeEx(File.Get(), &Size) ? uint64_t(Size.QuadPart) : 0;
  const TListPlatform Platform{DecodeWithPlatform, AnsiSingleByte(), LocaleTextEquals};
  TListReader Reader(ListPath, Dialect, Platform, SizeHint);
  // The list is read before the first file is checked and not held open
  // while they are; in pieces, so that its bytes are never held beside all
  // of its text.
  constexpr DWORD kPiece = 1 << 20;
  std::vector<uint8_t> Piece(kPiece);
  for (;;) {
    DWORD Read = 0;
    if (!ReadFile(File.Get(), Piece.data(), kPiece, &Read, nullptr)) {
      return UnreadableList(GetLastError());
    }
    if (Read == 0) break;
    Reader.Append(Piece.data(), Read);
  }
  return Reader.Finish();
}
