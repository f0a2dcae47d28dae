// The wide exports through the loaded library: names in every alphabet,
// long paths, the batch's result codes, the list formats of the common
// tools, the UTF-8 log, and calls made from inside a callback. Run under
// code pages 1252 and 932 (QUORVIK_EXPECT_ACP names the one expected).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HostShims.h"
#include "ReadSize.h"
#include "WideHost.h"

namespace {

using ::testing::ElementsAreArray;

constexpr char kAbcMd5[] = "900150983CD24FB0D6963F7D28E17F72";
constexpr char kAbcSha256[] = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
constexpr char16_t kAbcSha256W[] =
    u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";

// One name per alphabet the library must keep: Cyrillic, Polish, Greek,
// CJK, and an emoji (a surrogate pair, outside the BMP).
const TWideText kCyrillic = u"справка.html";
const TWideText kPolish = u"Przeglądarka Łódź";
const TWideText kGreek = u"Ελληνικά αρχεία";
const TWideText kCjk = u"中文フォルダ";
const TWideText kEmoji = u"😀 smile.txt";

// An export's address, for the checked shim.
template <typename TFn>
const void* CodeOf(TFn Function) {
  return reinterpret_cast<const void*>(Function);
}

// The report as one comparable line.
std::string Line(const TWideReport& R, bool List) {
  std::string Text = ToUtf8(R.Name) + (R.NameIsHostString ? "" : " (not a host string)") + ", " +
                     std::to_string(R.A) + ", " + std::to_string(static_cast<double>(R.FileSize)) +
                     ", " + std::to_string(R.B);
  if (List) Text += ", " + std::to_string(R.FilesDone) + ", " + std::to_string(R.Status);
  return Text;
}

std::vector<std::string> CheckLines(const TWideRecorder& Recorder) {
  std::vector<std::string> Lines;
  for (const TWideReport& R : Recorder.Reports) Lines.push_back(Line(R, false));
  return Lines;
}

std::vector<std::string> ListLines(const TWideRecorder& Recorder) {
  std::vector<std::string> Lines;
  for (const TWideReport& R : Recorder.Reports) Lines.push_back(Line(R, true));
  return Lines;
}

std::string Check(const TWideText& Name, int32_t Overall, double Size, int32_t File) {
  return ToUtf8(Name) + ", " + std::to_string(Overall) + ", " + std::to_string(Size) + ", " +
         std::to_string(File);
}

std::string List(const TWideText& Name, int32_t File, double Size, int32_t Total, int32_t Done,
                 int32_t Status) {
  return ToUtf8(Name) + ", " + std::to_string(File) + ", " + std::to_string(Size) + ", " +
         std::to_string(Total) + ", " + std::to_string(Done) + ", " + std::to_string(Status);
}

std::string FileLine(const TWideText& Path, const std::string& Expected,
                     const std::string& Calculated, const std::string& Status) {
  return ":  [" + ToUtf8(Path) + "]  Expected Hash:  [" + Expected + "]  Calculated Hash:  [" +
         Calculated + "]  Status:  [" + Status + "]";
}

std::string Summary(int Total, int Processed, int Ok, int Missing, int Bad) {
  return ":  Total Files:  " + std::to_string(Total) +
         "  Files Processed:  " + std::to_string(Processed) + "  Ok:  " + std::to_string(Ok) +
         "  Missing:  " + std::to_string(Missing) + "  Bad:  " + std::to_string(Bad);
}

std::string Lower(std::string Text) {
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// A folder whose full path is exactly Length code units, made of parts of
// at most 80 (every file system below Wine takes 255 bytes a part, and a
// CJK letter is three).
TWideText FolderOfLength(const TWideText& Base, std::size_t Length) {
  TWideText Path = Base;
  const TWideText Letters = u"Łódź中文" + kGreek;
  while (Path.size() < Length) {
    TWideText Part;
    const std::size_t Left = Length - Path.size() - 1;
    for (std::size_t I = 0; I < std::min<std::size_t>(Left, 80); ++I) {
      Part.push_back(Letters[I % Letters.size()]);
    }
    // No part may end with a blank, which Windows drops.
    if (Part.back() == u' ') Part.back() = u'x';
    Path += u"\\" + Part;
  }
  MakeFolders(Path);
  return Path;
}

TEST(WideCodePage, IsTheOneThisRunWasStartedFor) {
  const char* Expected = std::getenv("QUORVIK_EXPECT_ACP");
  if (Expected == nullptr) GTEST_SKIP() << "runs with LC_ALL set by CTest";
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(Expected)));
}

TEST(WideExports, AreCalledAsTheHostCallsThem) {
  const TWideText Folder = WideScratchFolder("wide-conventions");
  const TWideText File = Folder + u"\\" + kCyrillic;
  PutFile(File, "abc");
  TWideRecorder Recorder;
  const char* Hash = nullptr;
  TStackArgs Get;
  Get.Ptr(File.c_str()).Ptr(&Hash).Int(4).Ptr(Recorder.CheckCode()).Ptr(&Recorder);
  const TCallState GetState =
      CallChecked(CodeOf(QuorvikExports().GetFileHashW), Get, kHostControlWord);
  ExpectCleanCall(GetState, 20);
  EXPECT_EQ(static_cast<int32_t>(GetState.Eax), kResultOk);
  EXPECT_STREQ(Hash, kAbcSha256);

  TStackArgs Check;
  Check.Ptr(File.c_str()).Ptr(kAbcSha256W).Extended(100, 0xA5A5).Ptr(Recorder.CheckCode());
  Check.Ptr(&Recorder).Int(4);
  const TCallState CheckState =
      CallChecked(CodeOf(QuorvikExports().CheckFileHashW), Check, kHostControlWord);
  ExpectCleanCall(CheckState, 32);
  EXPECT_EQ(static_cast<int32_t>(CheckState.Eax), kResultOk);

  const TWideText ListFile = Folder + u"\\files.sha256";
  PutFile(ListFile, ToUtf8(kAbcSha256W + (u" *" + kCyrillic)));
  TStackArgs Batch;
  Batch.Ptr(ListFile.c_str()).Ptr(Folder.c_str()).Ptr(Recorder.ListCode()).Ptr(&Recorder);
  Batch.Int(0x100);  // only the lowest byte is the flag: no log
  const TCallState BatchState =
      CallChecked(CodeOf(QuorvikExports().CheckHashesFromFileW), Batch, kHostControlWord);
  ExpectCleanCall(BatchState, 20);
  EXPECT_EQ(BatchState.Eax, 0u);
  EXPECT_FALSE(FileThere(Folder + u"\\Hashes.log"));
}

TEST(WideExports, KeepEveryAlphabetInFoldersAndNames) {
  const TWideText Base = WideScratchFolder("wide-alphabets");
  for (const TWideText& Folder : {kPolish, kGreek, kCjk, kCyrillic}) {
    for (const TWideText& Name : {kCyrillic, kEmoji, TWideText(u"ŁUKASZ.txt")}) {
      const TWideText Path = Base + u"\\" + Folder + u"\\" + Name;
      SCOPED_TRACE(ToUtf8(Path));
      PutFile(Path, "abc");
      const char* Hash = nullptr;
      TWideRecorder Recorder;
      EXPECT_EQ(GetFileHashW(Path, &Hash, 1, &Recorder), kResultOk);
      EXPECT_STREQ(Hash, kAbcMd5);
      EXPECT_THAT(CheckLines(Recorder), ElementsAreArray({Check(Name, 1000, 3, 1000)}));
      TWideRecorder CheckRecorder;
      EXPECT_EQ(CheckFileHashW(Path, FromUtf8(kAbcMd5), 100, CheckRecorder, 1), kResultOk);
      EXPECT_THAT(CheckLines(CheckRecorder), ElementsAreArray({Check(Name, 1000, 3, 1000)}));
    }
  }
}

TEST(GetFileHashW, ReportsEachReadAndStopsAtHalf) {
  const TWideText Folder = WideScratchFolder("wide-get-progress");
  const TWideText Path = Folder + u"\\" + kGreek + u".bin";
  PutFile(Path, std::string(4 * kReadSize, 'x'));
  TWideRecorder Recorder;
  const char* Hash = nullptr;
  ASSERT_EQ(GetFileHashW(Path, &Hash, 8, &Recorder), kResultOk);
  EXPECT_EQ(std::string(Hash).size(), 128u);
  const TWideText Name = kGreek + u".bin";
  const double Size = 4 * kReadSize;
  EXPECT_THAT(CheckLines(Recorder),
              ElementsAreArray({Check(Name, 250, Size, 250), Check(Name, 500, Size, 500),
                                Check(Name, 750, Size, 750), Check(Name, 1000, Size, 1000),
                                Check(Name, 1000, Size, 1000)}));

  // Stop at 50 %: the closing report follows, Hash stays empty.
  TWideRecorder Stopper;
  Stopper.Answer = [](const TWideReport& R, std::size_t) { return R.B < 500; };
  Hash = "unset";
  EXPECT_EQ(GetFileHashW(Path, &Hash, 8, &Stopper), kResultCancelled);
  EXPECT_STREQ(Hash, "");
  EXPECT_THAT(CheckLines(Stopper),
              ElementsAreArray({Check(Name, 250, Size, 250), Check(Name, 500, Size, 500),
                                Check(Name, 1000, 0, 1000)}));

  // No callback: no reports, the digest all the same.
  EXPECT_EQ(GetFileHashW(Path, &Hash, 8, nullptr), kResultOk);
  EXPECT_EQ(std::string(Hash).size(), 128u);
}

TEST(GetFileHashW, ClosesWithAReportOnEveryEarlyEnd) {
  const TWideText Folder = WideScratchFolder("wide-get-early");
  struct TCase {
    TWideText Name;
    int32_t HashType;
    int32_t Result;
  };
  PutFile(Folder + u"\\" + kCyrillic, "abc");
  const TCase Cases[] = {{kCyrillic, 3, kResultBadHashType},
                         {u"missing " + kEmoji, 1, kResultMissing},
                         {u"", 1, kResultMissing}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(ToUtf8(Case.Name));
    TWideRecorder Recorder;
    Recorder.Answer = [](const TWideReport&, std::size_t) { return false; };
    const char* Hash = "unset";
    const TWideText Path = Case.Name.empty() ? TWideText() : Folder + u"\\" + Case.Name;
    EXPECT_EQ(GetFileHashW(Path, &Hash, Case.HashType, &Recorder), Case.Result);
    EXPECT_STREQ(Hash, "");
    EXPECT_THAT(CheckLines(Recorder), ElementsAreArray({Check(Case.Name, 1000, 0, 1000)}));
  }
}

TEST(CheckFileHashW, IgnoresBlanksAroundTheDigestAndSharesTheSeries) {
  const TWideText Folder = WideScratchFolder("wide-check");
  const TWideText Path = Folder + u"\\" + kPolish + u".txt";
  PutFile(Path, "abc");
  const TWideText Md5 = FromUtf8(kAbcMd5);
  struct TCase {
    TWideText Expected;
    int32_t Result;
  };
  const TCase Cases[] = {
      {Md5, kResultOk},
      {u" \t" + Md5 + u"\r\n", kResultOk},
      {FromUtf8(Lower(kAbcMd5)) + u"\n", kResultOk},
      {u"\r\n\t " + Md5 + u" x", kResultMismatch},
      {Md5.substr(1), kResultMismatch},
      {u"", kResultMismatch},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(ToUtf8(Case.Expected));
    TWideRecorder Recorder;
    EXPECT_EQ(CheckFileHashW(Path, Case.Expected, 100, Recorder, 1), Case.Result);
  }

  // One series across both exports: 40 % through CheckFileHash, 60 % through
  // CheckFileHashW, which ends it at 1000 and so starts the next from 0.
  const std::string Ascii = ScratchFolder("wide-check-ascii") + "\\abc.txt";
  WriteFileBytes(Ascii, {'a', 'b', 'c'});
  TWideRecorder First, Second, Third;
  EXPECT_EQ(CheckFileHashA(Ascii, kAbcMd5, 40, First, 1), kResultOk);
  EXPECT_EQ(CheckFileHashW(Path, Md5, 60, Second, 1), kResultOk);
  EXPECT_EQ(CheckFileHashW(Path, Md5, 10, Third, 1), kResultOk);
  ASSERT_EQ(First.Reports.size(), 1u);
  EXPECT_EQ(First.Reports[0].A, 400);
  EXPECT_THAT(CheckLines(Second), ElementsAreArray({Check(kPolish + u".txt", 1000, 3, 1000)}));
  EXPECT_THAT(CheckLines(Third), ElementsAreArray({Check(kPolish + u".txt", 100, 3, 1000)}));
  // Leave the series at 0 for the tests after this one.
  TWideRecorder Last;
  EXPECT_EQ(CheckFileHashW(Path, Md5, 90, Last, 1), kResultOk);
}

TEST(WideExports, WorkOnFullPathsOf300And1000Characters) {
  for (std::size_t Length : {300u, 1000u}) {
    SCOPED_TRACE(Length);
    const TWideText Base = WideScratchFolder("wide-long-" + std::to_string(Length));
    const TWideText Folder = FolderOfLength(Base, Length - 1 - kCyrillic.size());
    const TWideText Path = Folder + u"\\" + kCyrillic;
    ASSERT_EQ(Path.size(), Length);
    PutFile(Path, "abc");
    const char* Hash = nullptr;
    EXPECT_EQ(GetFileHashW(Path, &Hash, 4, nullptr), kResultOk);
    EXPECT_STREQ(Hash, kAbcSha256);
    TWideRecorder Check;
    EXPECT_EQ(CheckFileHashW(Path, kAbcSha256W, 100, Check, 4), kResultOk);

    // The list, its log and the base folder all that deep.
    const TWideText ListFile = Folder + u"\\files.sha256";
    PutFile(ListFile, ToUtf8(kAbcSha256W + (u" *" + kCyrillic)));
    TWideRecorder Batch;
    EXPECT_EQ(CheckHashesFromFileW(ListFile, Folder, Batch, true), 0);
    EXPECT_THAT(ListLines(Batch), ElementsAreArray({List(kCyrillic, 1000, 3, 1, 0, kStatusChecking),
                                                    List(kCyrillic, 1000, 3, 1, 1, kResultOk)}));
    EXPECT_THAT(WideLogLines(Folder + u"\\Hashes.log"),
                ElementsAreArray(
                    {FileLine(Path, kAbcSha256, kAbcSha256, "Hash OK"), Summary(1, 1, 1, 0, 0)}));
  }
}

// A folder as a setup installs it, with a list of every line format.
struct TInstalled {
  TWideText App;  // the base folder, with Polish letters
  TWideText ListFile;
  std::vector<TWideText> Paths;  // as the list gives them, '\' between folders
};

TInstalled Install(const std::string& Name, const TWideText& ListName, const std::string& Mark,
                   bool Utf16) {
  TInstalled Setup;
  Setup.App = WideScratchFolder(Name) + u"\\" + kPolish;
  Setup.Paths = {kCyrillic, kPolish + u"\\" + kEmoji, kGreek + u"\\" + kCjk + u"\\a.txt",
                 u"locales\\fr\\help.html", u"back\\slash\\x.txt"};
  for (const TWideText& Path : Setup.Paths) PutFile(Setup.App + u"\\" + Path, "abc");
  const TWideText Sha(kAbcSha256W);
  TWideText Text = u"# made by sha256sum and friends\r\n";
  Text += Sha + u" *" + Setup.Paths[0] + u"\r\n";                            // the library's own
  Text += Sha + u"  " + kPolish + u"/" + kEmoji + u"\n";                     // GNU, '/'
  Text += u"SHA256 (" + kGreek + u"/" + kCjk + u"/a.txt) = " + Sha + u"\n";  // BSD
  Text += FromUtf8(Lower(kAbcSha256)) + u" *locales\\fr\\help.html\r\n";     // lower case
  Text += u"\\" + Sha + u"  back\\\\slash\\\\x.txt\n";                       // GNU escaped
  Setup.ListFile = Setup.App + u"\\" + ListName;
  if (Utf16) {
    std::string Bytes = "\xFF\xFE";
    for (char16_t C : Text) Bytes += {static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
    PutFile(Setup.ListFile, Bytes);
  } else {
    PutFile(Setup.ListFile, Mark + ToUtf8(Text));
  }
  return Setup;
}

std::vector<std::string> IntactReports(const TInstalled& Setup) {
  std::vector<std::string> Want;
  const int32_t Total = static_cast<int32_t>(Setup.Paths.size());
  for (int32_t K = 0; K < Total; ++K) {
    Want.push_back(List(Setup.Paths[K], 1000, 3, Total, K, kStatusChecking));
    Want.push_back(List(Setup.Paths[K], 1000, 3, Total, K + 1, kResultOk));
  }
  return Want;
}

TEST(CheckHashesFromFileW, VerifiesListsOfEveryFormatAndEncoding) {
  struct TCase {
    const char* Label;
    TWideText ListName;
    std::string Mark;
    bool Utf16;
  };
  const TCase Cases[] = {
      {"UTF-8 with its mark", u"files.sha256", "\xEF\xBB\xBF", false},
      {"UTF-8 without a mark", u"SHA256SUMS", "", false},
      {"UTF-16", u"payload.sha256sum", "", true},
  };
  int Run = 0;
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TInstalled Setup =
        Install("wide-formats-" + std::to_string(++Run), Case.ListName, Case.Mark, Case.Utf16);
    TWideRecorder Recorder;
    EXPECT_EQ(CheckHashesFromFileW(Setup.ListFile, Setup.App, Recorder, true), 0);
    EXPECT_THAT(ListLines(Recorder), ElementsAreArray(IntactReports(Setup)));
    std::vector<std::string> Log;
    for (std::size_t K = 0; K < Setup.Paths.size(); ++K) {
      const std::string Expected = K == 3 ? Lower(kAbcSha256) : kAbcSha256;
      Log.push_back(FileLine(Setup.App + u"\\" + Setup.Paths[K], Expected, kAbcSha256, "Hash OK"));
    }
    Log.push_back(Summary(5, 5, 5, 0, 0));
    EXPECT_THAT(WideLogLines(Setup.App + u"\\Hashes.log"), ElementsAreArray(Log));
  }
}

TEST(CheckHashesFromFileW, CountsWhatIsNotIntactAndReportsUnknownLines) {
  const TWideText Base = WideScratchFolder("wide-not-intact") + u"\\" + kCjk;
  PutFile(Base + u"\\ok.txt", "abc");
  PutFile(Base + u"\\" + kCyrillic, "abd");
  const TWideText Sha(kAbcSha256W);
  const TWideText Unknown = u"this is no line of a list";
  PutFile(Base + u"\\list.sha256", ToUtf8(Sha + u"  ok.txt\n" + Sha + u"  " + kCyrillic + u"\n" +
                                          Sha + u"  gone " + kEmoji + u"\n" + Unknown + u"\n"));
  TWideRecorder Recorder;
  EXPECT_EQ(CheckHashesFromFileW(Base + u"\\list.sha256", Base + u"\\", Recorder, true), 3);
  EXPECT_THAT(ListLines(Recorder),
              ElementsAreArray({List(u"ok.txt", 1000, 3, 4, 0, kStatusChecking),
                                List(u"ok.txt", 1000, 3, 4, 1, kResultOk),
                                List(kCyrillic, 1000, 3, 4, 1, kStatusChecking),
                                List(kCyrillic, 1000, 3, 4, 2, kResultMismatch),
                                List(u"gone " + kEmoji, 0, 0, 4, 2, kStatusChecking),
                                List(u"gone " + kEmoji, 0, 0, 4, 3, kResultMissing),
                                List(Unknown, 0, 0, 4, 3, kStatusChecking),
                                List(Unknown, 0, 0, 4, 4, kResultMissing)}));
  const char* Calculated = nullptr;
  ASSERT_EQ(GetFileHashW(Base + u"\\" + kCyrillic, &Calculated, 4, nullptr), kResultOk);
  EXPECT_THAT(
      WideLogLines(Base + u"\\Hashes.log"),
      ElementsAreArray({FileLine(Base + u"\\ok.txt", kAbcSha256, kAbcSha256, "Hash OK"),
                        FileLine(Base + u"\\" + kCyrillic, kAbcSha256, Calculated, "Bad File Hash"),
                        FileLine(Base + u"\\gone " + kEmoji, kAbcSha256, "Null", "File Not Found"),
                        FileLine(Base + u"\\" + Unknown, "", "Null", "File Not Found"),
                        Summary(4, 4, 1, 2, 1)}));
}

TEST(CheckHashesFromFileW, ResultCodes) {
  const TWideText Base = WideScratchFolder("wide-codes") + u"\\" + kGreek;
  PutFile(Base + u"\\a.txt", "abc");
  const std::string Entry = ToUtf8(kAbcSha256W + TWideText(u"  a.txt\n"));
  const std::string Earlier = "an earlier log\r\n";
  struct TCase {
    const char* Label;
    TWideText ListName;
    std::string Bytes;  // "(none)": no list at all
    int32_t Result;
    std::size_t Reports;
    bool LogWritten;
  };
  const TCase Cases[] = {
      {"intact", u"l.sha256", Entry, 0, 2, true},
      {"no list", u"none.sha256", "(none)", kBatchListUnreadable, 0, false},
      {"invalid UTF-8", u"l.sha256", Entry + "\xC3(\n", kBatchListUnreadable, 0, false},
      {"a NUL inside", u"l.sha256", Entry + std::string(1, '\0') + Entry, kBatchListUnreadable, 0,
       false},
      {"comments only", u"l.sha256", "# nothing\n; here\n\n", kBatchNoEntries, 0, true},
      {"no list type", u"files.sha256.txt", Entry, kBatchNoEntries, 0, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TWideText ListFile = Base + u"\\" + Case.ListName;
    if (Case.Bytes != "(none)") PutFile(ListFile, Case.Bytes);
    PutFile(Base + u"\\Hashes.log", Earlier);
    TWideRecorder Recorder;
    EXPECT_EQ(CheckHashesFromFileW(ListFile, Base, Recorder, true), Case.Result);
    EXPECT_EQ(Recorder.Reports.size(), Case.Reports);
    if (Case.LogWritten) {
      EXPECT_NE(GetFile(Base + u"\\Hashes.log"), Earlier);
    } else {
      EXPECT_EQ(GetFile(Base + u"\\Hashes.log"), Earlier);
    }
  }

  // Stopped: -1, the log with its interruption line.
  PutFile(Base + u"\\l.sha256", Entry + Entry);
  TWideRecorder Stopper;
  Stopper.Answer = [](const TWideReport&, std::size_t Number) { return Number != 1; };
  EXPECT_EQ(CheckHashesFromFileW(Base + u"\\l.sha256", Base, Stopper, true), kBatchStopped);
  EXPECT_THAT(WideLogLines(Base + u"\\Hashes.log"),
              ElementsAreArray({std::string(":  Check of files has been interrupted!"),
                                Summary(2, 0, 0, 0, 0)}));

  // The log cannot be written (a folder is in its place): -7 after every
  // report.
  DeleteFileW(AsWide(Base + u"\\Hashes.log").c_str());
  MakeFolders(Base + u"\\Hashes.log");
  TWideRecorder Blocked;
  EXPECT_EQ(CheckHashesFromFileW(Base + u"\\l.sha256", Base, Blocked, true), kBatchLogNotWritten);
  EXPECT_EQ(Blocked.Reports.size(), 4u);
  // Without the log the same list is intact.
  TWideRecorder NoLog;
  EXPECT_EQ(CheckHashesFromFileW(Base + u"\\l.sha256", Base, NoLog, false), 0);

  // No callback (a null code pointer): no reports, the same result.
  const auto Batch = QuorvikExports().CheckHashesFromFileW;
  const TWideText List = Base + u"\\l.sha256";
  EXPECT_EQ(Batch(List.c_str(), Base.c_str(), {nullptr, nullptr}, 0), 0);
  PutFile(Base + u"\\l.sha256", Entry + ToUtf8(kAbcSha256W + TWideText(u"  gone.txt\n")));
  EXPECT_EQ(Batch(List.c_str(), Base.c_str(), {nullptr, nullptr}, 0), 1);
}

// Calls of every export from inside the outer batch's callback, at an
// outcome report and at a progress report: the outer reports and log must
// be exactly those of a run without them.
TEST(NestedCalls, LeaveTheOuterBatchAsItWouldBe) {
  // ASCII names, so that the 8-bit export can be the outer call too.
  const TWideText Outer = WideScratchFolder("wide-nested-outer");
  const TWideText Inner = WideScratchFolder("wide-nested-inner") + u"\\" + kCjk;
  PutFile(Outer + u"\\a.txt", "abc");
  PutFile(Outer + u"\\big.bin", std::string(300000, 'q'));
  PutFile(Inner + u"\\b.txt", "other");
  const TWideText Sha(kAbcSha256W);
  PutFile(Outer + u"\\list.sha256",
          ToUtf8(Sha + u" *a.txt\r\n" + Sha + u" *big.bin\r\n" + Sha + u" *gone.txt\r\n"));
  PutFile(Inner + u"\\inner.sha256", ToUtf8(Sha + u"  b.txt\n" + Sha + u"  nothing.txt\n"));
  const std::string InnerAnsi = ScratchFolder("wide-nested-ansi");
  WriteFileBytes(InnerAnsi + "\\c.txt", {'x', 'y'});
  const std::string AnsiList(ToUtf8(Sha) + " *c.txt\r\n");
  WriteFileBytes(InnerAnsi + "\\inner.sha256",
                 std::vector<uint8_t>(AnsiList.begin(), AnsiList.end()));

  auto Nest = [&] {
    TWideRecorder A, B, C, D;
    CheckHashesFromFileW(Inner + u"\\inner.sha256", Inner, A, true);
    CheckHashesFromFileA(InnerAnsi + "\\inner.sha256", InnerAnsi, B, true);
    const char* Hash = nullptr;
    GetFileHashW(Inner + u"\\b.txt", &Hash, 4, &C);
    CheckFileHashW(Inner + u"\\b.txt", Sha, 0, D, 4);
  };
  for (bool Ansi : {false, true}) {
    SCOPED_TRACE(Ansi ? "outer CheckHashesFromFile" : "outer CheckHashesFromFileW");
    auto RunOuter = [&](bool Nested) {
      TWideRecorder Recorder;
      if (Nested) {
        Recorder.During = [&](const TWideReport& R, std::size_t Number) {
          // An outcome report and a progress report in the middle of a file.
          if (R.Status != 1 || Number == 4) Nest();
        };
      }
      if (Ansi) {
        const std::string Path = ToUtf8(Outer);
        CheckHashesFromFileA(Path + "\\list.sha256", Path, Recorder, true);
      } else {
        CheckHashesFromFileW(Outer + u"\\list.sha256", Outer, Recorder, true);
      }
      std::vector<std::string> Lines = ListLines(Recorder);
      const std::string Log = GetFile(Outer + u"\\Hashes.log");
      Lines.push_back(Log.substr(Log.find("]:")));  // from behind the first stamp
      for (std::size_t At = Lines.back().find("\r\n["); At != std::string::npos;
           At = Lines.back().find("\r\n[", At + 2)) {
        Lines.back().erase(At + 2, Lines.back().find("]:", At) - At - 2);
      }
      return Lines;
    };
    const std::vector<std::string> Alone = RunOuter(false);
    EXPECT_THAT(RunOuter(true), ElementsAreArray(Alone));
    ASSERT_GE(Alone.size(), 8u);
  }
}

}  // namespace
