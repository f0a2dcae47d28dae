/*
 * Checks that ExtendedLengthForm puts the long-path prefix before full drive paths, and turns the
 * two leading backslashes of a share path into the UNC form. Paths already prefixed, device paths,
 * relative ones and the empty string must come back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "ExtendedLengthForm.h"

TEST(ExtendedLengthForm, PrefixesDriveAndUncPathsOnly) {
  struct TCase {
    std::u16string Full;
    std::u16string Extended;
  };
  const TCase Cases[] = {
      {u"C:\\app\\справка.html", u"\\\\?\\C:\\app\\справка.html"},
      {u"z:\\", u"\\\\?\\z:\\"},
      {u"\\\\server\\share\\a.txt", u"\\\\?\\UNC\\server\\share\\a.txt"},
      {u"\\\\?\\C:\\a", u"\\\\?\\C:\\a"},
      {u"\\\\?\\UNC\\s\\x", u"\\\\?\\UNC\\s\\x"},
      {u"\\??\\C:\\a", u"\\??\\C:\\a"},
      {u"\\\\.\\NUL", u"\\\\.\\NUL"},
      {u"C:relative", u"C:relative"},
      {u"\\rooted", u"\\rooted"},
      {u"\\\\", u"\\\\"},
      {u"", u""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Full));
    EXPECT_EQ(ExtendedLengthForm(Case.Full), Case.Extended);
  }
}
