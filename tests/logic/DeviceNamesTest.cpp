#include <gtest/gtest.h>

#include "DeviceNames.h"

namespace {

TEST(DeviceNames, KnowsEveryReservedNameInEveryFormWindowsAccepts) {
  const char16_t* const Reserved[] = {
      u"CON",        u"con",  u"Prn",       u"AUX",    u"NUL",     u"COM0",
      u"com9",       u"LPT0", u"lpt5",      u"CONIN$", u"conout$", u"nul.txt",
      u"CON.tar.gz", u"AUX ", u"CON  .txt", u"aux.",   u"NUL...",  u"com1 . ",
  };
  for (const char16_t* Name : Reserved) {
    EXPECT_TRUE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
  const char16_t* const Ordinary[] = {
      u"",     u"CONS",  u"ACON",  u"COM",   u"COM10",  u"LPT",     u"COMA", u" CON",
      u"CON_", u"NUL-x", u"x.CON", u"CONIN", u"CONOUT", u"CONIN$$", u"PRN1",
  };
  for (const char16_t* Name : Ordinary) {
    EXPECT_FALSE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
}

}  // namespace
