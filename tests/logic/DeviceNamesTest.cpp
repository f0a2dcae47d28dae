/*
 * Checks the recognition of reserved device names, first on single names and then on whole paths,
 * with near misses beside the real matches.
 */
#include <gtest/gtest.h>

#include "DeviceNames.h"

namespace {

TEST(DeviceNames, KnowsEveryReservedNameInEveryFormWindowsAccepts) {
  // Letter case, extensions and trailing blanks or dots make no difference: "CON  .txt" and "com1
  // . " still count.
  const char16_t* const Reserved[] = {
      u"CON",        u"con",  u"Prn",       u"AUX",    u"NUL",     u"COM0",
      u"com9",       u"LPT0", u"lpt5",      u"CONIN$", u"conout$", u"nul.txt",
      u"CON.tar.gz", u"AUX ", u"CON  .txt", u"aux.",   u"NUL...",  u"com1 . ",
  };
  for (const char16_t* Name : Reserved) {
    EXPECT_TRUE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
  // A leading blank does count, COM and LPT need exactly one digit, and CONIN needs its dollar
  // sign.
  const char16_t* const Ordinary[] = {
      u"",     u"CONS",  u"ACON",  u"COM",   u"COM10",  u"LPT",     u"COMA", u" CON",
      u"CON_", u"NUL-x", u"x.CON", u"CONIN", u"CONOUT", u"CONIN$$", u"PRN1",
  };
  for (const char16_t* Name : Ordinary) {
    EXPECT_FALSE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
}

TEST(DeviceNames, ThePathsLastElementDecides) {
  // Slashes of both kinds and the drive's colon start a new element; colons at the end do not hide
  // a device.
  const char16_t* const Devices[] = {
      u"C:\\dir\\AUX", u"Z:\\x\\com1.txt", u"dir/nul", u"C:NUL",         u"\\\\?\\C:\\dir\\CON",
      u"dir\\COM1:",   u"COM1::",          u"NUL",     u"a/b\\Nul .log",
  };
  for (const char16_t* Path : Devices) {
    EXPECT_TRUE(EndsInReservedDeviceName(Path)) << testing::PrintToString(std::u16string(Path));
  }
  // A device name in the middle does not count, and "nul\\" ends in an empty element.
  const char16_t* const Files[] = {
      u"C:\\aux\\file.txt", u"C:\\dir\\console.txt", u"", u"C:\\", u"nul\\", u"C:\\dir\\COM10",
  };
  for (const char16_t* Path : Files) {
    EXPECT_FALSE(EndsInReservedDeviceName(Path)) << testing::PrintToString(std::u16string(Path));
  }
}

}  // namespace
