// The version resource as Windows reads it from the built DLL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DllHarness.h"

namespace {

TEST(VersionResource, CarriesFileAndProductVersionAndDescription) {
  wchar_t Path[MAX_PATH];
  ASSERT_NE(QuorvikDll(), nullptr);
  ASSERT_GT(GetModuleFileNameW(QuorvikDll(), Path, MAX_PATH), 0u);
  DWORD Ignored = 0;
  // The buffer's size must be asked first. The second argument is a leftover of the API that is
  // only ever set to zero.
  const DWORD Size = GetFileVersionInfoSizeW(Path, &Ignored);
  ASSERT_GT(Size, 0u);
  std::vector<uint8_t> Info(Size);
  ASSERT_TRUE(GetFileVersionInfoW(Path, 0, Size, Info.data()));

  VS_FIXEDFILEINFO* Fixed = nullptr;
  UINT Length = 0;
  // The root block comes back as a pointer into Info, not a copy, so Info has to outlive Fixed.
  ASSERT_TRUE(VerQueryValueW(Info.data(), L"\\", reinterpret_cast<void**>(&Fixed), &Length));
  EXPECT_EQ(Fixed->dwSignature, 0xFEEF04BDu);
  // Major sits in the high 16 bits and minor in the low: 2.5 would read 0x00020005.
  EXPECT_EQ(Fixed->dwFileVersionMS, (QUORVIK_VERSION_MAJOR << 16u) | QUORVIK_VERSION_MINOR);
  EXPECT_EQ(Fixed->dwProductVersionMS, Fixed->dwFileVersionMS);
  EXPECT_EQ(Fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

  // The string table's key is language and code page in hex: 04B0 is 1200, UTF-16.
  for (const wchar_t* Key :
       {L"\\StringFileInfo\\040904B0\\FileDescription", L"\\StringFileInfo\\040904B0\\FileVersion",
        L"\\StringFileInfo\\040904B0\\ProductVersion"}) {
    wchar_t* Text = nullptr;
    ASSERT_TRUE(VerQueryValueW(Info.data(), Key, reinterpret_cast<void**>(&Text), &Length));
    EXPECT_GT(std::wstring(Text).size(), 0u);
  }
}

}  // namespace
