// The wide exports: names in every alphabet in folders and files, the
// reports of every read and every early end, blanks around the expected
// digest and one series with the 8-bit export, full paths of 300 and 1000
// characters, the list formats of the common tools in every encoding, what
// is not intact, and the batch's result codes.
#include <string>

#include "CaseTables.h"
#include "ReadSize.h"
#include "ResultCodes.h"

namespace {

// One name per alphabet the library must keep: Cyrillic, Polish, Greek,
// CJK, and an emoji (a surrogate pair, outside the BMP).
const TWideText kCyrillic = u"справка.html";
const TWideText kPolish = u"Przeglądarka Łódź";
const TWideText kGreek = u"Ελληνικά αρχεία";
const TWideText kCjk = u"中文フォルダ";
const TWideText kEmoji = u"😀 smile.txt";

// Goes in front of the paths in a case's files, calls and expected log lines alike. All three have
// to name the same place, so the functions below build a path from it once and reuse it.
const TWideText kFolder = u"{folder}";

// The report of a single-file export. Progress is in thousandths, Overall for the series and File
// for this file. The batch's fields (TotalFiles, FilesDone, Status) keep their defaults, so a
// batch report has to come from ListReport instead.
TCaseReport CheckReport(const TWideText& Name, int32_t Overall, long double Size, int32_t File) {
  return {.Name = ToUtf8(Name), .OverallProgress = Overall, .FileSize = Size, .FileProgress = File};
}

// The report of a batch. Status is kStatusChecking while a file is being read and the file's
// result in its outcome report. Done goes up only with the outcome: a list of one file gives Done
// 0 while checking, then 1. OverallProgress is left at its default.
TCaseReport ListReport(const TWideText& Name, int32_t File, long double Size, int32_t Total,
                       int32_t Done, int32_t Status) {
  return {.Name = ToUtf8(Name),
          .FileSize = Size,
          .FileProgress = File,
          .TotalFiles = Total,
          .FilesDone = Done,
          .Status = Status};
}

std::string Lower(std::string Text) {
  // std::tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

std::string FileLineW(const TWideText& Path, const std::string& Expected,
                      const std::string& Calculated, const std::string& Status) {
  // Expected log lines are kept as UTF-8, so the path is converted here, while digests and status
  // are plain 8-bit text already.
  return LogFileLine(ToUtf8(Path), Expected, Calculated, Status);
}

// Get, Check and Batch fill in only what the export takes and the result. Reports, digest, answer
// and log expectations stay at their defaults until the caller sets them on the returned call.
TWideCall Get(TWideText File, int32_t HashType, int32_t Result) {
  return {.Export = TWideExport::GetFileHashW,
          .File = std::move(File),
          .HashType = HashType,
          .Result = Result};
}

// Weight is the file's share of a series in percent. With 100 a single call is a whole series: its
// last report has OverallProgress 1000 and the next call starts from 0 again.
TWideCall Check(TWideText File, TWideText Expected, long double Weight, int32_t HashType,
                int32_t Result) {
  return {.Export = TWideExport::CheckFileHashW,
          .File = std::move(File),
          .Expected = std::move(Expected),
          .Weight = Weight,
          .HashType = HashType,
          .Result = Result};
}

// File carries the list and Base the folder that its names are relative to. No hash type is given,
// as the batch takes it from the list's name.
TWideCall Batch(TWideText List, TWideText Base, int32_t Result) {
  return {.Export = TWideExport::CheckHashesFromFileW,
          .File = std::move(List),
          .Base = std::move(Base),
          .Result = Result};
}

void AddAlphabets(std::vector<TWideCase>& Cases) {
  const std::pair<const char*, TWideText> Folders[] = {
      {"Polish", kPolish}, {"Greek", kGreek}, {"CJK", kCjk}, {"Cyrillic", kCyrillic}};
  const std::pair<const char*, TWideText> Names[] = {
      {"Cyrillic", kCyrillic}, {"emoji", kEmoji}, {"Polish capitals", u"ŁUKASZ.txt"}};
  // Four folders by three names give twelve cases, each with a non-ASCII folder and a non-ASCII
  // file name. The label is put together from both ASCII labels, so the cases stay distinct as
  // test names.
  for (const auto& [FolderLabel, Folder] : Folders) {
    for (const auto& [NameLabel, Name] : Names) {
      const TWideText Path = kFolder + u"\\" + Folder + u"\\" + Name;
      TWideCall Digest = Get(Path, 1, kResultOk);
      Digest.Hash = kAbcMd5;
      // "abc" is three bytes, so one short read reaches the end and there is a single report. Name
      // is the bare file name, without its folder.
      Digest.Reports = {CheckReport(Name, 1000, 3, 1000)};
      TWideCall Verify = Check(Path, FromUtf8(kAbcMd5), 100, 1, kResultOk);
      Verify.Reports = {CheckReport(Name, 1000, 3, 1000)};
      Cases.push_back({.Label = std::string("every alphabet ") + NameLabel + " in " + FolderLabel,
                       .Files = {{Path, "abc"}},
                       .Calls = {Digest, Verify}});
    }
  }
}

void AddGetFileHashW(std::vector<TWideCase>& Cases) {
  const TWideText Name = kGreek + u".bin";
  const TWideText Path = kFolder + u"\\" + Name;
  // An exact multiple of the read size does not show its end in the last full read. A fifth, empty
  // read finds it, which is why Each expects 1000 twice after 250, 500 and 750.
  const long double Size = 4 * kReadSize;
  TWideCall Each = Get(Path, 8, kResultOk);
  Each.Reports = {CheckReport(Name, 250, Size, 250), CheckReport(Name, 500, Size, 500),
                  CheckReport(Name, 750, Size, 750), CheckReport(Name, 1000, Size, 1000),
                  CheckReport(Name, 1000, Size, 1000)};
  // Stop at 50 %: the closing report follows, Hash stays empty.
  TWideCall Half = Get(Path, 8, kResultCancelled);
  // The answer is true at 250 and false at 500, so the second report ends the call. The closing
  // report, with size 0 and progress 1000, is answered false as well and must not bring another
  // one.
  Half.Answer = [](const TCaseReport& R, std::size_t, const TCaseFolder&) {
    return R.FileProgress < 500;
  };
  Half.Reports = {CheckReport(Name, 250, Size, 250), CheckReport(Name, 500, Size, 500),
                  CheckReport(Name, 1000, 0, 1000)};
  // No callback: no reports, the digest all the same.
  TWideCall Nil = Get(Path, 8, kResultOk);
  Nil.Callback = false;
  Cases.push_back({.Label = "GetFileHashW reports each read and stops at half",
                   .Files = {{Path, std::string(4 * kReadSize, 'x')}},
                   .Calls = {Each, Half, Nil}});

  // Calls that end before any byte is read. Each still gives exactly one closing report, with size
  // 0 and both progress figures at 1000.
  const struct {
    const char* Label;
    TWideText Name;
    int32_t HashType;
    int32_t Result;
  } Ends[] = {{"a refused type", kCyrillic, 3, kResultBadHashType},
              {"a missing file", u"missing " + kEmoji, 1, kResultMissing},
              {"the empty path", u"", 1, kResultMissing}};
  for (const auto& End : Ends) {
    // The empty path is passed on bare. With the folder in front it would name the folder itself
    // and no longer test an empty argument.
    TWideCall Call =
        Get(End.Name.empty() ? TWideText() : kFolder + u"\\" + End.Name, End.HashType, End.Result);
    // The closing report is answered with a stop, yet the call keeps its own result and does not
    // turn into kResultCancelled.
    Call.Answer = AlwaysStop();
    Call.Reports = {CheckReport(End.Name, 1000, 0, 1000)};
    // The Cyrillic file is written in all three cases, so the refused type is refused although its
    // file exists and could be read.
    Cases.push_back({.Label = std::string("GetFileHashW closes with a report at ") + End.Label,
                     .Files = {{kFolder + u"\\" + kCyrillic, "abc"}},
                     .Calls = {Call}});
  }
}

void AddCheckFileHashW(std::vector<TWideCase>& Cases) {
  const TWideText Path = kFolder + u"\\" + kPolish + u".txt";
  const TWideText Md5 = FromUtf8(kAbcMd5);
  // Blanks, tabs and line breaks are dropped at both ends of the expected text and letter case
  // does not count. What is left has to be the whole digest: a further word, 31 digits instead of
  // 32, or nothing at all is a mismatch and not an error of its own.
  const struct {
    const char* Label;
    TWideText Expected;
    int32_t Result;
  } Forms[] = {
      {"as it is", Md5, kResultOk},
      {"blanks and line breaks around", u" \t" + Md5 + u"\r\n", kResultOk},
      {"lower case and a line break", FromUtf8(Lower(kAbcMd5)) + u"\n", kResultOk},
      {"a word behind", u"\r\n\t " + Md5 + u" x", kResultMismatch},
      {"one digit short", Md5.substr(1), kResultMismatch},
      {"empty", u"", kResultMismatch},
  };
  for (const auto& Form : Forms) {
    TWideCall Call = Check(Path, Form.Expected, 100, 1, Form.Result);
    // The report is the same for a match and a mismatch, because the file is read to its end
    // before the comparison. Only the result tells them apart.
    Call.Reports = {CheckReport(kPolish + u".txt", 1000, 3, 1000)};
    Cases.push_back({.Label = std::string("CheckFileHashW expected digest ") + Form.Label,
                     .Files = {{Path, "abc"}},
                     .Calls = {Call}});
  }

  // One series across both exports: 40 % through CheckFileHash, 60 %
  // through CheckFileHashW, which ends it at 1000 and so starts the next
  // from 0; the last call ends that one too.
  const TWideCall First{.Export = TWideExport::CheckFileHash,
                        .File = kFolder + u"\\abc.txt",
                        .Expected = Md5,
                        .Weight = 40,
                        .Result = kResultOk,
                        .Reports = {CheckReport(u"abc.txt", 400, 3, 1000)}};
  // The first call left the series at 400, and 60 % of 1000 more brings it to 1000. If each export
  // kept a series of its own, this call would end at 600.
  TWideCall Second = Check(Path, Md5, 60, 1, kResultOk);
  Second.Reports = {CheckReport(kPolish + u".txt", 1000, 3, 1000)};
  // A weight of 10 gives 100 only if the series was reset at 1000, so this call proves the
  // restart.
  TWideCall Third = Check(Path, Md5, 10, 1, kResultOk);
  Third.Reports = {CheckReport(kPolish + u".txt", 100, 3, 1000)};
  // 100 and 900 make 1000. The series outlives a call, so a case has to leave it complete, or the
  // next call with a weight in this process would start from a remainder.
  TWideCall Last = Check(Path, Md5, 90, 1, kResultOk);
  Last.Reports = {CheckReport(kPolish + u".txt", 1000, 3, 1000)};
  Cases.push_back({.Label = "CheckFileHashW shares the series with CheckFileHash",
                   .Files = {{Path, "abc"}, {kFolder + u"\\abc.txt", "abc"}},
                   .Calls = {First, Second, Third, Last}});
}

void AddLongPaths(std::vector<TWideCase>& Cases) {
  // 300 is just beyond Windows' classic limit of 260 characters (MAX_PATH), 1000 far beyond it.
  // The file name has 12 characters, so for 300 the folder gets 300 - 1 - 12 = 287. The list's
  // name files.sha256 has 12 characters too, so its path is just as long.
  for (std::size_t Length : {300u, 1000u}) {
    const TWideText Path = u"{deep}\\" + kCyrillic;
    TWideCall Digest = Get(Path, 4, kResultOk);
    Digest.Callback = false;
    Digest.Hash = kAbcSha256;
    TWideCall Verify = Check(Path, kAbcSha256W, 100, 4, kResultOk);
    Verify.Reports = {CheckReport(kCyrillic, 1000, 3, 1000)};
    // The list, its log and the base folder all that deep.
    TWideCall List = Batch(u"{deep}\\files.sha256", u"{deep}", 0);
    List.Reports = {ListReport(kCyrillic, 1000, 3, 1, 0, kStatusChecking),
                    ListReport(kCyrillic, 1000, 3, 1, 1, kResultOk)};
    List.Log = TLogExpect::Lines;
    // The log names the file by its full path, though the list and the reports have only the name
    // relative to the base folder.
    List.LogLines = {FileLineW(Path, kAbcSha256, kAbcSha256, "Hash OK"),
                     LogSummaryLine(1, 1, 1, 0, 0)};
    // The list's only line has no line break at its end and still counts as an entry.
    Cases.push_back(
        {.Label = "full paths of " + std::to_string(Length) + " characters",
         .Files = {{Path, "abc"},
                   {u"{deep}\\files.sha256", ToUtf8(kAbcSha256W + (u" *" + kCyrillic))}},
         .Calls = {Digest, Verify, List},
         // The folder's length, so that the file's full path is Length long.
         .DeepLength = Length - 1 - kCyrillic.size()});
  }
}

// A folder as a setup installs it, with a list of every line format, for
// SHA-256 and for SHA-384 (the wide batch's alone).
void AddListFormats(std::vector<TWideCase>& Cases) {
  const TWideText App = kFolder + u"\\" + kPolish;
  // In the order of the list's lines below, since the loop over K pairs the two by position. The
  // names are written as reports and log give them, with backslashes, also where the list's line
  // has '/'.
  const std::vector<TWideText> Paths = {kCyrillic, kPolish + u"\\" + kEmoji,
                                        kGreek + u"\\" + kCjk + u"\\a.txt",
                                        u"locales\\fr\\help.html", u"back\\slash\\x.txt"};
  const struct {
    const char* Label;  // behind the list's own label
    std::string Digest;
    TWideText Tag, Extension;  // the BSD tag, the list's extension
  } Algorithms[] = {{"", kAbcSha256, u"SHA256", u"sha256"},
                    {" SHA-384", kAbcSha384, u"SHA384", u"sha384"}};
  for (const auto& Algorithm : Algorithms) {
    const TWideText Sha = FromUtf8(Algorithm.Digest);
    // A comment line makes no entry: the list has six lines, but the total in the reports is five.
    TWideText Text = u"# made by sha256sum and friends\r\n";
    Text += Sha + u" *" + Paths[0] + u"\r\n";               // the library's own
    Text += Sha + u"  " + kPolish + u"/" + kEmoji + u"\n";  // GNU, '/'
    Text += Algorithm.Tag + u" (" + kGreek + u"/" + kCjk + u"/a.txt) = " + Sha + u"\n";  // BSD
    Text += FromUtf8(Lower(Algorithm.Digest)) + u" *locales\\fr\\help.html\r\n";  // lower case
    // In the GNU form a backslash in front of the digest says that backslashes in the name are
    // doubled. The four in this literal are two in the list and one in the name, which gives
    // back\slash\x.txt.
    Text += u"\\" + Sha + u"  back\\\\slash\\\\x.txt\n";                          // GNU escaped
    // The mark FF FE and then each unit with its low byte first, which is UTF-16 little-endian.
    // The loop goes over units and not characters, so the emoji's surrogate pair comes out as two
    // units in their order.
    std::string Utf16 = "\xFF\xFE";
    for (char16_t C : Text) Utf16 += {static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
    // Each encoding also comes with another way for a list's name to tell its algorithm:
    // files.sha256, SHA256SUMS and payload.sha256sum, and the same with SHA-384.
    const struct {
      const char* Label;
      TWideText ListName;
      std::string Bytes;
    } Lists[] = {
        {"UTF-8 with its mark", u"files." + Algorithm.Extension, "\xEF\xBB\xBF" + ToUtf8(Text)},
        {"UTF-8 without a mark", Algorithm.Tag + u"SUMS", ToUtf8(Text)},
        {"UTF-16", u"payload." + Algorithm.Extension + u"sum", Utf16},
    };
    for (const auto& List : Lists) {
      TWideCase Case{.Label = std::string("list formats ") + List.Label + Algorithm.Label};
      for (const TWideText& Path : Paths) Case.Files.push_back({App + u"\\" + Path, "abc"});
      Case.Files.push_back({App + u"\\" + List.ListName, List.Bytes});
      TWideCall Call = Batch(App + u"\\" + List.ListName, App, 0);
      const int32_t Total = static_cast<int32_t>(Paths.size());
      for (int32_t K = 0; K < Total; ++K) {
        Call.Reports.push_back(ListReport(Paths[K], 1000, 3, Total, K, kStatusChecking));
        Call.Reports.push_back(ListReport(Paths[K], 1000, 3, Total, K + 1, kResultOk));
        // The expected digest is logged as the list spells it, the calculated one in capitals.
        // Entry 3 is the line with the lower-case digest, so moving a line of the list means
        // changing this index too.
        Call.LogLines.push_back(FileLineW(App + u"\\" + Paths[K],
                                          K == 3 ? Lower(Algorithm.Digest) : Algorithm.Digest,
                                          Algorithm.Digest, "Hash OK"));
      }
      Call.Log = TLogExpect::Lines;
      // The three fives are the entries in total, those done and those intact. They are written
      // out, so a path added above has to be counted here as well.
      Call.LogLines.push_back(LogSummaryLine(5, 5, 5, 0, 0));
      Case.Calls = {Call};
      Cases.push_back(Case);
    }
  }
}

// The list forms that users already have: SHA256SUMS clear-signed as
// projects publish it (its armour no entry; a stray line in it a missing
// file), and the lines of openssl dgst for every algorithm, with the SHA-2
// family's newer tags too.
void AddCommonToolLists(std::vector<TWideCase>& Cases) {
  const TWideText App = kFolder + u"\\" + kGreek;
  const TWideText Sha = FromUtf8(Lower(kAbcSha256));
  // The lines between the signature's marks look like list lines in no known format, which
  // elsewhere count as missing files. Here they must give no entry, or the totals below would be
  // too high.
  const TWideText Signature =
      u"-----BEGIN PGP SIGNATURE-----\n\n"
      u"iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST\n"
      u"=Ab1c\n"
      u"-----END PGP SIGNATURE-----\n";
  // It looks like an armour header, but it stands between two entries in the signed text, so it is
  // taken as the name of a file that does not exist.
  const TWideText Stray = u"Version: 1.0";
  for (const bool WithStray : {false, true}) {
    const TWideText Text = u"-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + Sha +
                           u"  a.txt\n" + (WithStray ? Stray + u"\n" : u"") + Sha + u"  " +
                           kCyrillic + u"/b.txt\n" + Signature;
    std::vector<TWideText> Names = {u"a.txt", kCyrillic + u"\\b.txt"};
    // The stray line stands between the two entries in the list, and reports and log follow the
    // list's order, so it goes in at index 1.
    if (WithStray) Names.insert(Names.begin() + 1, Stray);
    // A result of zero or more is the number of entries that are not intact, so the stray line
    // alone makes it 1.
    TWideCall Call = Batch(App + u"\\SHA256SUMS", App, WithStray ? 1 : 0);
    const int32_t Total = static_cast<int32_t>(Names.size());
    int32_t Ok = 0;
    for (int32_t K = 0; K < Total; ++K) {
      const bool Missing = Names[K] == Stray;
      // A missing file gives one checking report with size 0 and progress 0, then its outcome.
      // Like an intact file it counts as done, so Done goes from K to K + 1 either way.
      Call.Reports.push_back(
          ListReport(Names[K], Missing ? 0 : 1000, Missing ? 0 : 3, Total, K, kStatusChecking));
      Call.Reports.push_back(ListReport(Names[K], Missing ? 0 : 1000, Missing ? 0 : 3, Total, K + 1,
                                        Missing ? kResultMissing : kResultOk));
      // A line in no list format has no digest to expect, so that field is empty, and "Null"
      // stands for the digest that could not be calculated.
      Call.LogLines.push_back(
          Missing ? FileLineW(App + u"\\" + Names[K], "", "Null", "File Not Found")
                  : FileLineW(App + u"\\" + Names[K], Lower(kAbcSha256), kAbcSha256, "Hash OK"));
      if (!Missing) ++Ok;
    }
    Call.Log = TLogExpect::Lines;
    Call.LogLines.push_back(LogSummaryLine(Total, Total, Ok, Total - Ok, 0));
    Cases.push_back({.Label = WithStray ? "a clear-signed SHA256SUMS with a stray line"
                                        : "a clear-signed SHA256SUMS",
                     .Files = {{App + u"\\a.txt", "abc"},
                               {App + u"\\" + kCyrillic + u"\\b.txt", "abc"},
                               {App + u"\\SHA256SUMS", ToUtf8(Text)}},
                     .Calls = {Call}});
  }

  // SHA-2 algorithms have two tags, and both must lead to the same algorithm. Each tag becomes one
  // line of the same list, so these lists have two entries where the MD5 and SHA1 ones have one.
  const struct {
    TWideText Extension;
    std::string Digest;
    std::vector<TWideText> Tags;
  } Algorithms[] = {
      {u"md5", kAbcMd5, {u"MD5"}},
      {u"sha1", kAbcSha1, {u"SHA1"}},
      {u"sha256", kAbcSha256, {u"SHA256", u"SHA2-256"}},
      {u"sha384", kAbcSha384, {u"SHA384", u"SHA2-384"}},
      {u"sha512",
       "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
       "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F",
       {u"SHA512", u"SHA2-512"}},
  };
  for (const auto& Algorithm : Algorithms) {
    TWideText Text;
    std::vector<TWideText> Names;
    for (const TWideText& Tag : Algorithm.Tags) {
      // The tag is part of the file's name, so that the two lines of a list name different files.
      // The name also holds a blank and an emoji, so a parser cannot simply cut the line at its
      // first blank.
      Names.push_back(Tag + u"-" + kEmoji + u".txt");
      // The openssl form has no blank before either the bracket or the equals sign, unlike the BSD
      // form in AddListFormats, which has both.
      Text += Tag + u"(" + Names.back() + u")= " + FromUtf8(Lower(Algorithm.Digest)) + u"\n";
    }
    TWideCase Case{.Label = "openssl lines, " + ToUtf8(Algorithm.Extension)};
    const TWideText List = App + u"\\openssl." + Algorithm.Extension;
    TWideCall Call = Batch(List, App, 0);
    const int32_t Total = static_cast<int32_t>(Names.size());
    for (int32_t K = 0; K < Total; ++K) {
      Case.Files.push_back({App + u"\\" + Names[K], "abc"});
      Call.Reports.push_back(ListReport(Names[K], 1000, 3, Total, K, kStatusChecking));
      Call.Reports.push_back(ListReport(Names[K], 1000, 3, Total, K + 1, kResultOk));
      Call.LogLines.push_back(
          FileLineW(App + u"\\" + Names[K], Lower(Algorithm.Digest), Algorithm.Digest, "Hash OK"));
    }
    Call.Log = TLogExpect::Lines;
    Call.LogLines.push_back(LogSummaryLine(Total, Total, Total, 0, 0));
    Case.Files.push_back({List, ToUtf8(Text)});
    Case.Calls = {Call};
    Cases.push_back(Case);
  }
}

// SHA-384 (type 16) through each wide export: the digest text over the read
// boundaries, the comparison, and the batch's worked example of three files.
void AddSha384(std::vector<TWideCase>& Cases) {
  // Sizes around one read. A file one byte short ends within its first read, while a file of
  // exactly one read needs a second, empty one to find its end. One more byte also takes two
  // reads, and an empty file still takes one.
  const struct {
    std::size_t Size;
    std::size_t Reads;  // the last one short
    const char* Digest;
  } Sizes[] = {
      {0, 1,
       "38B060A751AC96384CD9327EB1B1E36A21FDB71114BE0743"
       "4C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898B95B"},
      {kReadSize - 1, 1,
       "DD46D5F9E44F36DCAE7CD234C921294B0453EB446077AEA4"
       "3980ACEFE2773D14CEB1D0D71D2ACCC46BD77EC2B9272C07"},
      {kReadSize, 2,
       "C6FCBB873878012C03AC75204BA7C1953749EB11FCDD99CE"
       "27E81156DEA4F571907491214D0EDE1A2E40D51F52510683"},
      {kReadSize + 1, 2,
       "E9E5C51EDDC71AC9617ED83D3917363014453C575D982486"
       "E68267FC42A4532C1B90375D11A14BFB0AED536921659AFC"},
  };
  for (const auto& File : Sizes) {
    const TWideText Name = kCyrillic + u".bin";
    const TWideText Path = kFolder + u"\\" + Name;
    const long double Size = static_cast<long double>(File.Size);
    TWideCall Digest = Get(Path, 16, kResultOk);
    Digest.Hash = File.Digest;
    // Every report of a file is the same here. With kReadSize + 1 bytes the first read leaves a
    // single byte, and the progress already rounds up to 1000. The empty file has 1000 as well,
    // although its size offers nothing to divide by.
    Digest.Reports.assign(File.Reads, CheckReport(Name, 1000, Size, 1000));
    // The digest is passed in lower case and the table has it in capitals, so this covers the
    // comparison's indifference to case for the longer digest too.
    TWideCall Verify = Check(Path, FromUtf8(Lower(File.Digest)), 100, 16, kResultOk);
    Verify.Reports = Digest.Reports;
    // The digests in the table belong to files filled with 'q'. Another fill character would need
    // new ones, except for the empty file.
    Cases.push_back({.Label = "SHA-384 of " + std::to_string(File.Size) + " bytes",
                     .Files = {{Path, std::string(File.Size, 'q')}},
                     .Calls = {Digest, Verify}});
  }

  const TWideText Path = kFolder + u"\\" + kGreek + u".txt";
  // A SHA-512 text has 128 digits where SHA-384 has 96. It is a well-formed digest of the same
  // "abc", but of another algorithm, and must be a mismatch.
  const struct {
    const char* Label;
    TWideText Expected;
    int32_t Result;
  } Forms[] = {
      {"the digest of abc", FromUtf8(kAbcSha384), kResultOk},
      {"the digest of abd",
       u"5D15BCEBB965FA77926C23471C96E3A326B363F5F105C3EF"
       u"17CFD033B9734FA46556F81A26BB3044D2DDA50481325EF7",
       kResultMismatch},
      {"SHA-512's text",
       u"DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
       u"2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F",
       kResultMismatch},
  };
  for (const auto& Form : Forms) {
    TWideCall Call = Check(Path, Form.Expected, 100, 16, Form.Result);
    Call.Reports = {CheckReport(kGreek + u".txt", 1000, 3, 1000)};
    Cases.push_back({.Label = std::string("CheckFileHashW SHA-384 against ") + Form.Label,
                     .Files = {{Path, "abc"}},
                     .Calls = {Call}});
  }

  // The batch's worked example as a SHA-384 list: an empty file, one of
  // 300000 bytes read in three pieces, and a missing one.
  const TWideText Base = kFolder + u"\\" + kCjk;
  // Relies on the first row of Sizes being the empty file.
  const std::string Empty = Sizes[0].Digest;
  const std::string Zeros =
      "08DE9D257E962B8E50F47655DC79077A1B99FF2B15E38A18"
      "30A564F7C77BFD680BCF8ECC8DAE85E0B1D0344C3D392732";
  TWideCall Call = Batch(Base + u"\\files.sha384", Base, 1);
  // 131072 of 300000 bytes are 436.9 thousandths, reported as 437, and twice that is 873.8,
  // reported as 874. The third read is short and ends the file, so no empty read follows. The
  // empty and the missing file both have size 0, and their progress tells them apart: 1000 against
  // 0.
  Call.Reports = {ListReport(u"empty.txt", 1000, 0, 3, 0, kStatusChecking),
                  ListReport(u"empty.txt", 1000, 0, 3, 1, kResultOk),
                  ListReport(u"data\\big.bin", 437, 300000, 3, 1, kStatusChecking),
                  ListReport(u"data\\big.bin", 874, 300000, 3, 1, kStatusChecking),
                  ListReport(u"data\\big.bin", 1000, 300000, 3, 1, kStatusChecking),
                  ListReport(u"data\\big.bin", 1000, 300000, 3, 2, kResultOk),
                  ListReport(u"missing.bin", 0, 0, 3, 2, kStatusChecking),
                  ListReport(u"missing.bin", 0, 0, 3, 3, kResultMissing)};
  Call.Log = TLogExpect::Lines;
  // The missing file's line has the digest from the list as expected, unlike a line in no list
  // format, whose expected field is empty.
  Call.LogLines = {FileLineW(Base + u"\\empty.txt", Empty, Empty, "Hash OK"),
                   FileLineW(Base + u"\\data\\big.bin", Zeros, Zeros, "Hash OK"),
                   FileLineW(Base + u"\\missing.bin", kAbcSha384, "Null", "File Not Found"),
                   LogSummaryLine(3, 3, 2, 1, 0)};
  Cases.push_back({.Label = "CheckHashesFromFileW worked example as a SHA-384 list",
                   .Files = {{Base + u"\\empty.txt", ""},
                             {Base + u"\\data\\big.bin", std::string(300000, '\0')},
                             {Base + u"\\files.sha384", Empty + " *empty.txt\r\n" + Zeros +
                                                            " *data\\big.bin\r\n" + kAbcSha384 +
                                                            " *missing.bin\r\n"}},
                   .Calls = {Call}});
}

void AddNotIntact(std::vector<TWideCase>& Cases) {
  const TWideText Base = kFolder + u"\\" + kCjk;
  const TWideText Sha(kAbcSha256W);
  const TWideText Unknown = u"this is no line of a list";
  // The base folder is given with a backslash at its end, and the log's paths below still have
  // only one between folder and name. The result 3 is the sum of one mismatch, one missing file
  // and one unknown line.
  TWideCall Call = Batch(Base + u"\\list.sha256", Base + u"\\", 3);
  Call.Reports = {ListReport(u"ok.txt", 1000, 3, 4, 0, kStatusChecking),
                  ListReport(u"ok.txt", 1000, 3, 4, 1, kResultOk),
                  ListReport(kCyrillic, 1000, 3, 4, 1, kStatusChecking),
                  ListReport(kCyrillic, 1000, 3, 4, 2, kResultMismatch),
                  ListReport(u"gone " + kEmoji, 0, 0, 4, 2, kStatusChecking),
                  ListReport(u"gone " + kEmoji, 0, 0, 4, 3, kResultMissing),
                  ListReport(Unknown, 0, 0, 4, 3, kStatusChecking),
                  ListReport(Unknown, 0, 0, 4, 4, kResultMissing)};
  Call.Log = TLogExpect::Lines;
  // The file with the Cyrillic name holds "abd" and is listed with the digest of "abc", so its
  // line has two different digests. In the summary the figures are 4 entries, 4 done, 1 intact, 2
  // not found and 1 bad.
  Call.LogLines = {FileLineW(Base + u"\\ok.txt", kAbcSha256, kAbcSha256, "Hash OK"),
                   FileLineW(Base + u"\\" + kCyrillic, kAbcSha256, kAbdSha256, "Bad File Hash"),
                   FileLineW(Base + u"\\gone " + kEmoji, kAbcSha256, "Null", "File Not Found"),
                   FileLineW(Base + u"\\" + Unknown, "", "Null", "File Not Found"),
                   LogSummaryLine(4, 4, 1, 2, 1)};
  Cases.push_back(
      {.Label = "CheckHashesFromFileW counts what is not intact and reports unknown lines",
       .Files = {{Base + u"\\ok.txt", "abc"},
                 {Base + u"\\" + kCyrillic, "abd"},
                 {Base + u"\\list.sha256",
                  ToUtf8(Sha + u"  ok.txt\n" + Sha + u"  " + kCyrillic + u"\n" + Sha + u"  gone " +
                         kEmoji + u"\n" + Unknown + u"\n")}},
       .Calls = {Call}});
}

void AddResultCodes(std::vector<TWideCase>& Cases) {
  const TWideText Base = kFolder + u"\\" + kGreek;
  const std::string Entry = ToUtf8(kAbcSha256W + TWideText(u"  a.txt\n"));
  // In the two unreadable lists a good entry comes before the bad bytes, and still no file is
  // reported and the log is left alone: the whole list is checked before its first file. A list
  // without entries, by contrast, replaces the log. The last row's entry is good, but the name
  // ends in .txt, which names no algorithm.
  const struct {
    const char* Label;
    TWideText ListName;
    std::string Bytes;  // "(none)": no list at all
    int32_t Result;
    std::size_t Reports;
    bool LogWritten;
  } Lists[] = {
      {"intact", u"l.sha256", Entry, 0, 2, true},
      {"no list", u"none.sha256", "(none)", kBatchListUnreadable, 0, false},
      {"invalid UTF-8", u"l.sha256", Entry + "\xC3(\n", kBatchListUnreadable, 0, false},
      {"a NUL inside", u"l.sha256", Entry + std::string(1, '\0') + Entry, kBatchListUnreadable, 0,
       false},
      {"comments only", u"l.sha256", "# nothing\n; here\n\n", kBatchNoEntries, 0, true},
      {"no list type", u"files.sha256.txt", Entry, kBatchNoEntries, 0, true},
  };
  for (const auto& List : Lists) {
    // An earlier log lies in the folder before each call. Without it, a log left untouched could
    // not be told from one that was written anew.
    TWideCase Case{.Label = std::string("CheckHashesFromFileW result of ") + List.Label,
                   .Files = {{Base + u"\\a.txt", "abc"}, {Base + u"\\Hashes.log", kEarlierLog}}};
    if (List.Bytes != "(none)") Case.Files.push_back({Base + u"\\" + List.ListName, List.Bytes});
    TWideCall Call = Batch(Base + u"\\" + List.ListName, Base, List.Result);
    // Only the number of reports is compared here, as their contents are covered by the cases
    // above.
    Call.ReportsCounted = true;
    Call.ReportCount = List.Reports;
    Call.Log = List.LogWritten ? TLogExpect::Replaced : TLogExpect::Kept;
    Case.Calls = {Call};
    Cases.push_back(Case);
  }

  // Stopped: -1, the log with its interruption line.
  {
    // The list names a.txt twice, and both lines count as entries, so a full run would give four
    // reports. The stop at the first one still brings that file's outcome report, which makes two,
    // and nothing of the second entry. The summary has 2 entries and none done.
    TWideCall Stopped = Batch(Base + u"\\l.sha256", Base, kBatchStopped);
    Stopped.Answer = StopAtReport(1);
    Stopped.ReportsCounted = true;
    Stopped.ReportCount = 2;
    Stopped.Log = TLogExpect::Lines;
    Stopped.LogLines = {kLogInterrupted, LogSummaryLine(2, 0, 0, 0, 0)};
    Cases.push_back({.Label = "CheckHashesFromFileW result of a stop",
                     .Files = {{Base + u"\\a.txt", "abc"}, {Base + u"\\l.sha256", Entry + Entry}},
                     .Calls = {Stopped}});
  }
  // The log cannot be written (a folder is in its place): -7 after every
  // report. Without the log the same list is intact.
  {
    TWideCall Blocked = Batch(Base + u"\\l.sha256", Base, kBatchLogNotWritten);
    // A folder with the log's name makes it impossible to create the file. The list itself is
    // intact, so the result comes from the log alone.
    Blocked.FoldersBefore = {Base + u"\\Hashes.log"};
    Blocked.ReportsCounted = true;
    Blocked.ReportCount = 4;
    TWideCall NoLog = Batch(Base + u"\\l.sha256", Base, 0);
    // Without a log to write, the folder in its place no longer matters and the result is that of
    // the files.
    NoLog.WriteLog = 0;
    NoLog.ReportsCounted = true;
    NoLog.ReportCount = 4;
    Cases.push_back({.Label = "CheckHashesFromFileW result of a log that cannot be written",
                     .Files = {{Base + u"\\a.txt", "abc"}, {Base + u"\\l.sha256", Entry + Entry}},
                     .Calls = {Blocked, NoLog}});
  }
  // No callback (a null code pointer): no reports, the same result.
  {
    // With neither callback nor log, the returned number is all that the caller learns.
    // ReportCount stays at its default while ReportsCounted is set, so that a report given in
    // spite of this would be noticed.
    TWideCall Intact = Batch(Base + u"\\l.sha256", Base, 0);
    Intact.Callback = false;
    Intact.WriteLog = 0;
    Intact.ReportsCounted = true;
    TWideCall OneGone = Intact;
    OneGone.Result = 1;
    // The list is written again before the second call, now with a line for a file that does not
    // exist. OneGone is a copy of Intact and so also runs without callback and log.
    OneGone.Before = {
        {Base + u"\\l.sha256", Entry + ToUtf8(kAbcSha256W + TWideText(u"  gone.txt\n"))}};
    Cases.push_back({.Label = "CheckHashesFromFileW result without a callback",
                     .Files = {{Base + u"\\a.txt", "abc"}, {Base + u"\\l.sha256", Entry}},
                     .Calls = {Intact, OneGone}});
  }
}

// The labels become test names, which GoogleTest requires to be unique within a suite, so a new
// case needs a label unlike all the others.
std::vector<TWideCase> MakeCases() {
  std::vector<TWideCase> Cases;
  AddAlphabets(Cases);
  AddGetFileHashW(Cases);
  AddCheckFileHashW(Cases);
  AddLongPaths(Cases);
  AddListFormats(Cases);
  AddCommonToolLists(Cases);
  AddSha384(Cases);
  AddNotIntact(Cases);
  AddResultCodes(Cases);
  return Cases;
}

}  // namespace

// The table is built at the first call and shared by all callers. It uses this file's text
// constants, which are set up during static initialization, so a static initializer in another
// file must not call it: the constants might not exist yet.
const std::vector<TWideCase>& WideCases() {
  static const std::vector<TWideCase> Cases = MakeCases();
  return Cases;
}
