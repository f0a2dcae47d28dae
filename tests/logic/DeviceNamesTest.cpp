/*
 * Checks the recognition of Windows device names such as CON or COM1 at two levels:
 * IsReservedDeviceName takes a single name, EndsInReservedDeviceName a path whose last element
 * counts. Each test pairs accepted spellings with near misses, so that a rule made too loose fails
 * as surely as one made too strict.
 */
#include <gtest/gtest.h>

#include "DeviceNames.h"

namespace {

TEST(DeviceNames, KnowsEveryReservedNameInEveryFormWindowsAccepts) {
  // Case does not matter, and neither does anything from the first dot on or blanks before it:
  // "CON  .txt" and "com1 . " both come down to the device.
  const char16_t* const Reserved[] = {
      u"CON",        u"con",  u"Prn",       u"AUX",    u"NUL",     u"COM0",
      u"com9",       u"LPT0", u"lpt5",      u"CONIN$", u"conout$", u"nul.txt",
      u"CON.tar.gz", u"AUX ", u"CON  .txt", u"aux.",   u"NUL...",  u"com1 . ",
  };
  for (const char16_t* Name : Reserved) {
    EXPECT_TRUE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
  // Each is one step away from a device: a second digit (COM10), no digit (COM), a blank in front,
  // the device as the extension (x.CON), a missing or doubled dollar sign.
  const char16_t* const Ordinary[] = {
      u"",     u"CONS",  u"ACON",  u"COM",   u"COM10",  u"LPT",     u"COMA", u" CON",
      u"CON_", u"NUL-x", u"x.CON", u"CONIN", u"CONOUT", u"CONIN$$", u"PRN1",
  };
  for (const char16_t* Name : Ordinary) {
    EXPECT_FALSE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
}

TEST(DeviceNames, ThePathsLastElementDecides) {
  // An element can start after a backslash, a slash or a drive's colon (C:NUL), and colons at its
  // end do not hide the device.
  const char16_t* const Devices[] = {
      u"C:\\dir\\AUX", u"Z:\\x\\com1.txt", u"dir/nul", u"C:NUL",         u"\\\\?\\C:\\dir\\CON",
      u"dir\\COM1:",   u"COM1::",          u"NUL",     u"a/b\\Nul .log",
  };
  for (const char16_t* Path : Devices) {
    EXPECT_TRUE(EndsInReservedDeviceName(Path)) << testing::PrintToString(std::u16string(Path));
  }
  // A device name as a directory in the middle does not count, and "nul\" ends in a separator, so
  // its last element is empty.
  const char16_t* const Files[] = {
      u"C:\\aux\\file.txt", u"C:\\dir\\console.txt", u"", u"C:\\", u"nul\\", u"C:\\dir\\COM10",
  };
  for (const char16_t* Path : Files) {
    EXPECT_FALSE(EndsInReservedDeviceName(Path)) << testing::PrintToString(std::u16string(Path));
  }
}

// Windows 10 and later take COM and LPT with a superscript one, two or three
// for ports too, in the same forms as the others; other superscripts stay
// ordinary names.
TEST(DeviceNames, KnowsThePortsWithASuperscriptDigit) {
  const char16_t* const Ports[] = {
      u"COM\u00B9",     u"com\u00B2",      u"Com\u00B3",  u"LPT\u00B9",
      u"lpt\u00B2.txt", u"LPT\u00B3 .log", u"com\u00B9.", u"COM\u00B2 . ",
  };
  for (const char16_t* Name : Ports) {
    EXPECT_TRUE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
  for (const char16_t* Path : {u"C:\\dir\\COM\u00B9", u"dir/lpt\u00B3.txt", u"x\\Com\u00B2:"}) {
    EXPECT_TRUE(EndsInReservedDeviceName(Path)) << testing::PrintToString(std::u16string(Path));
  }
  // Superscript zero, four and nine are refused, as are two superscripts in a row, the one-half
  // sign U+00BD and a superscript after AUX, which takes no digit.
  const char16_t* const Ordinary[] = {
      u"COM\u2070", u"COM\u2074", u"LPT\u2079",   u"COM\u00B9\u00B9",
      u"AUX\u00B9", u"COM\u00BD", u"x.COM\u00B9",
  };
  for (const char16_t* Name : Ordinary) {
    EXPECT_FALSE(IsReservedDeviceName(Name)) << testing::PrintToString(std::u16string(Name));
  }
}

}  // namespace
