#include "ListReader.h"

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "BatchFailure.h"
#include "HashTypeTable.h"
#include "ListText.h"
#include "PathNames.h"
#include "WinApi.h"

namespace {

// The list is small next to the files it names, so it is read in one piece
// before the first file is checked and not held open while they are.
std::vector<uint8_t> ReadWholeFile(std::u16string_view Path) {
  const std::u16string Name(Path);  // CreateFileW needs the terminating NUL
  const TFileHandle File(CreateFileW(WidePtr(Name), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) {
    FailBatch(kFailureListUnreadable);
  }
  std::vector<uint8_t> Bytes;
  constexpr DWORD Chunk = 65536;
  for (;;) {
    const std::size_t Have = Bytes.size();
    Bytes.resize(Have + Chunk);
    DWORD Read = 0;
    if (!ReadFile(File.Get(), Bytes.data() + Have, Chunk, &Read, nullptr)) {
      FailBatch(kFailureListUnreadable);
    }
    Bytes.resize(Have + Read);
    if (Read == 0) {
      break;
    }
  }
  return Bytes;
}

std::u16string DecodeWithCodePage(UINT CodePage, DWORD Flags, const uint8_t* Bytes,
                                  std::size_t Size) {
  if (Size == 0) {
    return {};
  }
  // The conversion counts in int; a list beyond that is refused like memory
  // that cannot be had.
  if (Size > static_cast<std::size_t>(INT_MAX)) {
    throw std::bad_alloc();
  }
  const char* Text = reinterpret_cast<const char*>(Bytes);
  const int Length = MultiByteToWideChar(CodePage, Flags, Text, static_cast<int>(Size), nullptr, 0);
  if (Length <= 0) {
    return {};  // strict UTF-8 that is invalid: a list without lines
  }
  std::u16string Result(static_cast<std::size_t>(Length), u'\0');
  MultiByteToWideChar(CodePage, Flags, Text, static_cast<int>(Size),
                      reinterpret_cast<wchar_t*>(Result.data()), Length);
  return Result;
}

std::u16string DecodeWithPlatform(TListEncoding Encoding, const uint8_t* Bytes, std::size_t Size) {
  if (Encoding == TListEncoding::Utf8) {
    return DecodeWithCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, Bytes, Size);
  }
  return DecodeWithCodePage(CP_ACP, 0, Bytes, Size);
}

bool LocaleTextEquals(std::u16string_view A, std::u16string_view B) {
  return CompareStringW(LOCALE_USER_DEFAULT, 0, WidePtr(A), static_cast<int>(A.size()), WidePtr(B),
                        static_cast<int>(B.size())) == CSTR_EQUAL;
}

}  // namespace

std::vector<uint8_t> ReadListFile(std::u16string_view ListPath) { return ReadWholeFile(ListPath); }

std::vector<std::u16string> ReadListLines(std::u16string_view ListPath) {
  const std::vector<uint8_t> Bytes = ReadWholeFile(ListPath);
  TListLines Read = ListLinesFromBytes(Bytes.data(), Bytes.size(), DecodeWithPlatform);
  if (Read.Damaged) FailBatch(kFailureListDamaged, 0);
  return std::move(Read.Lines);
}

int ListTypeOf(std::u16string_view ListPath) {
  return AnsiExportsHashType(SelectListType(ListPath, LocaleTextEquals));
}
