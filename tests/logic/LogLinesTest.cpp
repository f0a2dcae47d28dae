/*
 * Pins the exact text of a batch's log and of the stamps that open its lines. A TLogLines gets its
 * stamps from a callable; here that is a lambda around TStampSequence, which plays back fixed
 * moments so that the whole text can be compared. The lambdas hold the sequence by reference, so
 * it is declared before the logs that use it. The later tests leave the log out and call
 * ComposeStamp, ComposeTime and SameStampMoment with tables of moments and settings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogLines.h"
#include "ResultCodes.h"

namespace {

// The fields go by position: separator, leading zero on the hour, 12-hour clock, designator before
// the time, then the morning and afternoon designators. A swapped pair of flags would still
// compile.
const TTimeSettings Russian{u":", true, false, false, u"", u""};
const TTimeSettings American{u":", false, true, false, u"AM", u"PM"};
const TTimeSettings Korean{u":", false, true, true, u"\uC624\uC804", u"\uC624\uD6C4"};

// One stamp per line, in the order the lines ask for them, at the moments
// given (under a 24-hour clock with leading zeros and a day-first date),
// the last moment repeated once they run out.
class TStampSequence {
 public:
  explicit TStampSequence(std::vector<TLocalTime> Moments) : fMoments(std::move(Moments)) {}
  std::u16string operator()() {
    // Needs at least one moment: with an empty vector, size() - 1 wraps to the largest index and
    // at() throws. With {At07}, the first call and the later ones all read index 0.
    const TLocalTime& Moment = fMoments.at(fCalls < fMoments.size() ? fCalls : fMoments.size() - 1);
    // Goes on counting after the moments run out, so Calls() tells how many stamps were asked for,
    // not how many moments were used.
    ++fCalls;
    return ComposeStamp(Moment, u"19.12.2024", Russian);
  }
  std::size_t Calls() const { return fCalls; }

 private:
  std::vector<TLocalTime> fMoments;
  std::size_t fCalls = 0;
};

// Year, month, day, hour, minute, second, millisecond. The 250 milliseconds are not printed, so
// the stamp reads 05:13:07.
constexpr TLocalTime At07{2024, 12, 19, 5, 13, 7, 250};
constexpr TLocalTime At08{2024, 12, 19, 5, 13, 8, 10};

}  // namespace

TEST(LogLines, WorkedExampleCharacterForCharacter) {
  TStampSequence Stamps({At07, At07, At07, At08, At08, At08});
  // Captured by reference so that the count checked below is that of this object; a copy in the
  // lambda would leave Stamps.Calls() at 0.
  TLogLines Log([&Stamps] { return Stamps(); });
  Log.AddFileLine(kResultOk, u"C:\\Data\\empty.txt", u"D41D8CD98F00B204E9800998ECF8427E",
                  u"D41D8CD98F00B204E9800998ECF8427E");
  // The expected hash is in lower case and the calculated one in upper case: each is logged in the
  // case given, and the status follows the result code passed in.
  Log.AddFileLine(kResultOk, u"C:\\Data\\docs\\abc.txt", u"900150983cd24fb0d6963f7d28e17f72",
                  u"900150983CD24FB0D6963F7D28E17F72");
  Log.AddFileLine(kResultMismatch, u"C:\\Data\\b.txt", u"0CC175B9C0F1B6A831C399E269772661",
                  u"92EB5FFEE6AE2FEC3AD71C777531578F");
  // The calculated text of a file not read is never shown.
  Log.AddFileLine(kResultMissing, u"C:\\Data\\missing.txt", u"0CC175B9C0F1B6A831C399E269772661",
                  u"92EB5FFEE6AE2FEC3AD71C777531578F");
  // This result is logged as a general error and enters none of the three counts, so the summary's
  // 2 ok, 1 missing and 1 bad add up to 4 of the 5 files processed.
  Log.AddFileLine(kResultCannotOpen, u"C:\\Data\\locked.dat", u"D41D8CD98F00B204E9800998ECF8427E",
                  u"92EB5FFEE6AE2FEC3AD71C777531578F");
  // The arguments are the total and the number processed. The ok, missing and bad counts come from
  // the lines added earlier, so the summary has to be added last.
  Log.AddSummary(5, 5);

  // Five file lines and one summary: a second request for any line would make this 7 and would
  // also shift the later lines to the wrong moment.
  EXPECT_EQ(Stamps.Calls(), 6u);
  EXPECT_EQ(
      Log.Text(),
      u"[19.12.2024 05:13:07]:  [C:\\Data\\empty.txt]  Expected Hash:  "
      u"[D41D8CD98F00B204E9800998ECF8427E]  Calculated Hash:  [D41D8CD98F00B204E9800998ECF8427E]  "
      u"Status:  [Hash OK]\r\n"
      u"[19.12.2024 05:13:07]:  [C:\\Data\\docs\\abc.txt]  Expected Hash:  "
      u"[900150983cd24fb0d6963f7d28e17f72]  Calculated Hash:  [900150983CD24FB0D6963F7D28E17F72]  "
      u"Status:  [Hash OK]\r\n"
      u"[19.12.2024 05:13:07]:  [C:\\Data\\b.txt]  Expected Hash:  "
      u"[0CC175B9C0F1B6A831C399E269772661]  Calculated Hash:  [92EB5FFEE6AE2FEC3AD71C777531578F]  "
      u"Status:  [Bad File Hash]\r\n"
      u"[19.12.2024 05:13:08]:  [C:\\Data\\missing.txt]  Expected Hash:  "
      u"[0CC175B9C0F1B6A831C399E269772661]  Calculated Hash:  [Null]  Status:  [File Not Found]\r\n"
      u"[19.12.2024 05:13:08]:  [C:\\Data\\locked.dat]  Expected Hash:  "
      u"[D41D8CD98F00B204E9800998ECF8427E]  Calculated Hash:  [Null]  Status:  [Error General]\r\n"
      u"[19.12.2024 05:13:08]:  Total Files:  5  Files Processed:  5  Ok:  2  Missing:  1  Bad:  "
      u"1\r\n");
  // Text() ends each line with \r\n, the last one too, yet that adds no empty seventh entry here.
  EXPECT_EQ(Log.Lines().size(), 6u);
}

TEST(LogLines, StoppedBatchAndEmptyList) {
  // A single moment is enough for the three logs of this test, as the sequence repeats it for
  // every later call.
  TStampSequence Stamps({At07});
  TLogLines Stopped([&Stamps] { return Stamps(); });
  Stopped.AddFileLine(kResultOk, u"C:\\Data\\empty.txt", u"D41D8CD98F00B204E9800998ECF8427E",
                      u"D41D8CD98F00B204E9800998ECF8427E");
  // The interruption gets a stamped line of its own but changes no count: the summary still says 1
  // ok, 0 missing, 0 bad.
  Stopped.AddInterruption();
  Stopped.AddSummary(5, 1);
  EXPECT_EQ(Stopped.Text(),
            u"[19.12.2024 05:13:07]:  [C:\\Data\\empty.txt]  Expected Hash:  "
            u"[D41D8CD98F00B204E9800998ECF8427E]  Calculated Hash:  "
            u"[D41D8CD98F00B204E9800998ECF8427E]  Status:  [Hash OK]\r\n"
            u"[19.12.2024 05:13:07]:  Check of files has been interrupted!\r\n"
            u"[19.12.2024 05:13:07]:  Total Files:  5  Files Processed:  1  Ok:  1  Missing:  0  "
            u"Bad:  0\r\n");

  // A new log starts its counts at zero, although it shares the stamp source with the stopped one.
  // A summary with no file lines before it is valid.
  TLogLines Empty([&Stamps] { return Stamps(); });
  Empty.AddSummary(0, 0);
  EXPECT_EQ(Empty.Text(),
            u"[19.12.2024 05:13:07]:  Total Files:  0  Files Processed:  0  Ok:  0  Missing:  0  "
            u"Bad:  0\r\n");

  // Nothing is quoted: brackets and any text go in as they stand, and the
  // counts have as many digits as they need.
  TLogLines Odd([&Stamps] { return Stamps(); });
  Odd.AddFileLine(kResultMismatch, u"\\[a]\\", u"", u"0A");
  // Both numbers are printed as given and are not checked against the single line added, while
  // Bad: 1 does come from that line.
  Odd.AddSummary(1234567890, 1000000);
  // ASSERT rather than EXPECT: it leaves the test when the size is wrong, before the indexing
  // below could run past the end.
  ASSERT_EQ(Odd.Lines().size(), 2u);
  // Entries of Lines() carry no \r\n; only Text() shows the line ends.
  EXPECT_EQ(Odd.Lines()[0],
            u"[19.12.2024 05:13:07]:  [\\[a]\\]  Expected Hash:  []  Calculated Hash:  [0A]  "
            u"Status:  [Bad File Hash]");
  EXPECT_EQ(Odd.Lines()[1],
            u"[19.12.2024 05:13:07]:  Total Files:  1234567890  Files Processed:  1000000  Ok:  0  "
            u"Missing:  0  Bad:  1");
}

TEST(LogLines, StampsFollowTheRegionalSettings) {
  struct TCase {
    const char* Name;
    TLocalTime Time;
    // The date arrives as finished text and is copied into the stamp, so its format is independent
    // of Time and of Settings.
    const char16_t* Date;
    TTimeSettings Settings;
    const char16_t* Stamp;
  };
  // The designators are filled in although the clock is a 24-hour one, to show that they then stay
  // out of the stamp.
  const TTimeSettings Japanese{u":", false, false, false, u"\u5348\u524D", u"\u5348\u5F8C"};
  const TTimeSettings TwelveWithZero{u":", true, true, false, u"AM", u"PM"};
  const TTimeSettings DotSeparated{u".", true, false, false, u"", u""};
  // At exactly midnight, milliseconds included, the stamp is the date alone; one millisecond later
  // it has 00:00:00 or 12:00:00 AM. On a 12-hour clock hours 0 and 12 both print as 12, hour 13 as
  // 1 and hour 23 as 11, with the afternoon designator from 12 on. The leading-zero flag concerns
  // the hour alone: minutes and seconds have two digits throughout, as in 5:03:07.
  const TCase Cases[] = {
      {"24-hour with leading zero",
       {2024, 12, 19, 5, 13, 7, 0},
       u"19.12.2024",
       Russian,
       u"[19.12.2024 05:13:07]"},
      {"12-hour, designator after",
       {2024, 12, 19, 5, 13, 7, 0},
       u"12/19/2024",
       American,
       u"[12/19/2024 5:13:07 AM]"},
      {"12-hour, designator before",
       {2024, 12, 19, 17, 13, 7, 0},
       u"2024. 12. 19.",
       Korean,
       u"[2024. 12. 19. \uC624\uD6C4 5:13:07]"},
      {"24-hour without leading zero",
       {2024, 12, 19, 5, 3, 7, 0},
       u"2024/12/19",
       Japanese,
       u"[2024/12/19 5:03:07]"},
      {"24-hour without leading zero, two-digit hour",
       {2024, 12, 19, 13, 0, 9, 0},
       u"2024/12/19",
       Japanese,
       u"[2024/12/19 13:00:09]"},
      {"midnight exactly", {2024, 12, 19, 0, 0, 0, 0}, u"19.12.2024", Russian, u"[19.12.2024]"},
      {"midnight exactly, 12-hour",
       {2024, 12, 19, 0, 0, 0, 0},
       u"12/19/2024",
       American,
       u"[12/19/2024]"},
      {"one millisecond after midnight",
       {2024, 12, 19, 0, 0, 0, 1},
       u"19.12.2024",
       Russian,
       u"[19.12.2024 00:00:00]"},
      {"one millisecond after midnight, 12-hour",
       {2024, 12, 19, 0, 0, 0, 1},
       u"12/19/2024",
       American,
       u"[12/19/2024 12:00:00 AM]"},
      {"one second after midnight",
       {2024, 12, 19, 0, 0, 1, 0},
       u"19.12.2024",
       Russian,
       u"[19.12.2024 00:00:01]"},
      {"noon, 12-hour",
       {2024, 12, 19, 12, 0, 0, 0},
       u"12/19/2024",
       American,
       u"[12/19/2024 12:00:00 PM]"},
      {"hour 13, 12-hour",
       {2024, 12, 19, 13, 5, 59, 0},
       u"12/19/2024",
       American,
       u"[12/19/2024 1:05:59 PM]"},
      {"hour 11, 12-hour",
       {2024, 12, 19, 11, 59, 59, 999},
       u"12/19/2024",
       American,
       u"[12/19/2024 11:59:59 AM]"},
      {"hour 23, 12-hour",
       {2024, 12, 19, 23, 59, 59, 999},
       u"12/19/2024",
       American,
       u"[12/19/2024 11:59:59 PM]"},
      {"hour 0, 12-hour, designator before",
       {2024, 12, 19, 0, 30, 0, 0},
       u"2024. 12. 19.",
       Korean,
       u"[2024. 12. 19. \uC624\uC804 12:30:00]"},
      {"12-hour with leading zero",
       {2024, 12, 19, 13, 5, 0, 0},
       u"12/19/2024",
       TwelveWithZero,
       u"[12/19/2024 01:05:00 PM]"},
      {"other separator",
       {2024, 12, 19, 23, 4, 5, 0},
       u"19.12.2024",
       DotSeparated,
       u"[19.12.2024 23.04.05]"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ComposeStamp(Case.Time, Case.Date, Case.Settings), Case.Stamp);
  }
}

TEST(LogLines, TimeAloneCarriesNoDate) {
  // ComposeTime prints midnight in full; leaving it out is something ComposeStamp does. Code that
  // needs a time at any moment must call this one.
  EXPECT_EQ(ComposeTime({2024, 12, 19, 0, 0, 0, 0}, Russian), u"00:00:00");
  EXPECT_EQ(ComposeTime({2024, 12, 19, 0, 0, 0, 0}, American), u"12:00:00 AM");
  EXPECT_EQ(ComposeTime({2024, 12, 19, 5, 13, 7, 0}, Korean), u"\uC624\uC804 5:13:07");
}

// A batch makes a stamp's text again only when SameStampMoment says no.
TEST(LogLines, StampMomentsDifferOnlyWhereTheStampDoes) {
  // Milliseconds matter in one place: 0 and 1 at 00:00:00 differ, because the first stamp has no
  // time part, while 1 and 999 in that same second give equal stamps.
  const struct {
    const char* Name;
    TLocalTime A, B;
    bool Same;
  } Cases[] = {
      {"milliseconds apart", {2024, 12, 19, 5, 13, 7, 1}, {2024, 12, 19, 5, 13, 7, 999}, true},
      {"the next second", {2024, 12, 19, 5, 13, 7, 999}, {2024, 12, 19, 5, 13, 8, 0}, false},
      {"the next minute", {2024, 12, 19, 5, 13, 7, 0}, {2024, 12, 19, 5, 14, 7, 0}, false},
      {"the next hour", {2024, 12, 19, 5, 13, 7, 0}, {2024, 12, 19, 6, 13, 7, 0}, false},
      {"the next day", {2024, 12, 19, 5, 13, 7, 0}, {2024, 12, 20, 5, 13, 7, 0}, false},
      {"the next month", {2024, 11, 19, 5, 13, 7, 0}, {2024, 12, 19, 5, 13, 7, 0}, false},
      {"the next year", {2023, 12, 19, 5, 13, 7, 0}, {2024, 12, 19, 5, 13, 7, 0}, false},
      {"midnight and a millisecond later",
       {2024, 12, 19, 0, 0, 0, 0},
       {2024, 12, 19, 0, 0, 0, 1},
       false},
      {"within midnight's first second",
       {2024, 12, 19, 0, 0, 0, 1},
       {2024, 12, 19, 0, 0, 0, 999},
       true},
      {"midnight twice", {2024, 12, 19, 0, 0, 0, 0}, {2024, 12, 19, 0, 0, 0, 0}, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(SameStampMoment(Case.A, Case.B), Case.Same);
    // Asked both ways round, since the answer must not depend on which moment came first.
    EXPECT_EQ(SameStampMoment(Case.B, Case.A), Case.Same);
    // Where the moments are the same, so are their stamps under any settings.
    if (Case.Same) {
      // The rows marked different are left out here, as their stamps may still be equal: the date
      // text below is fixed, so two moments a day apart would compose alike.
      for (const TTimeSettings* Settings : {&Russian, &American, &Korean}) {
        EXPECT_EQ(ComposeStamp(Case.A, u"19.12.2024", *Settings),
                  ComposeStamp(Case.B, u"19.12.2024", *Settings));
      }
    }
  }
}
