#pragma once
// The Windows header with its macros tamed, and the one place where the
// library's UTF-16 text (char16_t) meets the API's wchar_t, which is the same
// 16-bit code unit on Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* WidePtr(std::u16string_view Text) {
  return reinterpret_cast<const wchar_t*>(Text.data());
}
inline wchar_t* WidePtr(std::u16string& Text) { return reinterpret_cast<wchar_t*>(Text.data()); }

// Closes its handle when it goes out of scope, on every path.
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE Handle) : fHandle(Handle) {}
  ~TFileHandle() {
    if (Valid()) CloseHandle(fHandle);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  bool Valid() const { return fHandle != INVALID_HANDLE_VALUE && fHandle != nullptr; }
  HANDLE Get() const { return fHandle; }

 private:
  HANDLE fHandle;
};
