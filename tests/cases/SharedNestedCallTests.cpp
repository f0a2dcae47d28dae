// Calls of every export made from inside a batch's callback, through the
// DLL that this test program was built for (CaseHost()): a script may call
// the library again while it waits for an answer. The outer batch's
// reports, result and log must be exactly those of a run without them, and
// the inner calls must give what they give alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ResultCodes.h"

namespace {

// Names in an alphabet beyond every 8-bit code page, for the wide inner calls.
const TWideText kCjk = u"中文フォルダ";

// Every export once, on files of their own, in a CJK-named folder for
// the wide ones, and what each gives: result, digest, reports. The
// 8-bit CheckFileHash and the wide one have weight 0, which leaves the
// series where it was.
struct TInnerCalls {
  TWideText Folder;
  std::string Ansi;  // the 8-bit calls' folder
  std::string Sha;   // the digest that every inner list and check expects

  explicit TInnerCalls(const std::string& Sha256)
      : Folder(WideScratchFolder("shared-nested-inner") + u"\\" + kCjk),
        Ansi(ScratchFolder("shared-nested-ansi")),
        Sha(Sha256) {
    PutFile(Folder + u"\\b.txt", "other");
    PutFile(Folder + u"\\inner.sha256", Sha + "  b.txt\n" + Sha + "  nothing.txt\n");
    WriteFileText(Ansi + "\\c.txt", "xy");
    WriteFileText(Ansi + "\\inner.sha256", Sha + " *c.txt\r\n");
  }

  // One inner call as it ended: kept as it came, since the lines are made
  // once the outer call is over. Inside the callback the host's MXCSR is
  // in force, and formatting a double there would set its precision flag,
  // which is the callback's to leave and which the DLL then rightly gives
  // back to the host.
  struct TCall {
    const char* Export;
    int32_t Result;
    std::string Hash;
    std::vector<TCaseReport> Reports;
  };

  std::vector<TCall> Run() const {
    TCaseHost& Host = CaseHost();
    std::vector<TCall> Calls;
    std::vector<TCaseReport> Reports;
    auto Took = [&](const char* Export, int32_t Result, const char* Hash = nullptr) {
      Calls.push_back({Export, Result, Hash != nullptr ? Hash : "", std::move(Reports)});
      Reports.clear();
    };
    const TWideText List = Folder + u"\\inner.sha256";
    Took("CheckHashesFromFileW",
         Host.CheckHashesFromFileW(List.c_str(), Folder.c_str(), {}, Reports, 1));
    Took("CheckHashesFromFileExW",
         Host.CheckHashesFromFileExW(List.c_str(), Folder.c_str(), {}, Reports, 1, 2));
    Host.CheckHashesFromFile((Ansi + "\\inner.sha256").c_str(), Ansi.c_str(), {}, Reports, 1);
    Took("CheckHashesFromFile", 0);
    const TWideText B = Folder + u"\\b.txt";
    const char* Hash = nullptr;
    const int32_t Digest = Host.GetFileHashW(B.c_str(), &Hash, 4, {}, Reports);
    Took("GetFileHashW", Digest, Hash);
    const TWideText ShaW = FromUtf8(Sha);
    Took("CheckFileHashW", Host.CheckFileHashW(B.c_str(), ShaW.c_str(), 0, {}, Reports, 4));
    const std::string C = Ansi + "\\c.txt";
    const int32_t AnsiDigest = Host.GetFileHash(C.c_str(), &Hash, 4);
    Took("GetFileHash", AnsiDigest, Hash);
    Took("CheckFileHash", Host.CheckFileHash(C.c_str(), Sha.c_str(), 0, {}, Reports, 4));
    return Calls;
  }

  // Each call's result and digest, then its reports.
  static std::vector<std::string> Lines(const std::vector<TCall>& Calls) {
    std::vector<std::string> Lines;
    for (const TCall& Call : Calls) {
      Lines.push_back(std::string(Call.Export) + ": " + std::to_string(Call.Result) + " " +
                      Call.Hash);
      for (const TCaseReport& R : Call.Reports) Lines.push_back(ReportLine(R));
    }
    return Lines;
  }
};

// The log's lines from behind their time stamps.
std::vector<std::string> LogWithoutStamps(const std::string& Path, bool Wide) {
  if (Wide) return WideLogLines(FromUtf8(Path));
  std::vector<std::string> Lines = LogLines(ReadFileText(Path));
  for (std::string& Line : Lines) Line = WithoutStamp(Line);
  return Lines;
}

TEST(SharedNestedCalls, LeaveTheOuterBatchAsItWouldBe) {
  TCaseHost& Host = CaseHost();
  // ASCII names, so that the 8-bit export can be the outer call too.
  const std::string Outer = ScratchFolder("shared-nested-outer");
  WriteFileText(Outer + "\\a.txt", "abc");
  WriteFileText(Outer + "\\big.bin", std::string(300000, 'q'));
  const std::string Sha(kAbcSha256);
  WriteFileText(Outer + "\\list.sha256",
                Sha + " *a.txt\r\n" + Sha + " *big.bin\r\n" + Sha + " *gone.txt\r\n");
  const TInnerCalls Inner(Sha);
  const std::vector<std::string> InnerAlone = TInnerCalls::Lines(Inner.Run());
  // Each call's line and its reports: batches of two entries (twice, the
  // second with workers) and of one,
  // a digest of one read, a check of one read, a digest without callback,
  // a check of one read.
  ASSERT_EQ(InnerAlone.size(), 5u + 5 + 3 + 2 + 2 + 1 + 2) << ::testing::PrintToString(InnerAlone);
  const std::string OuterList = Outer + "\\list.sha256";
  const TWideText OuterW = FromUtf8(Outer), OuterListW = FromUtf8(OuterList);

  enum class TOuter { Ansi, Wide, Ahead };
  for (const TOuter Form : {TOuter::Ansi, TOuter::Wide, TOuter::Ahead}) {
    const bool Wide = Form != TOuter::Ansi;
    SCOPED_TRACE(Form == TOuter::Ansi   ? "outer CheckHashesFromFile"
                 : Form == TOuter::Wide ? "outer CheckHashesFromFileW"
                                        : "outer CheckHashesFromFileExW with workers");
    auto RunOuter = [&](bool Nested) {
      TCaseCallback Callback;
      std::vector<std::vector<TInnerCalls::TCall>> Inside;
      std::vector<std::size_t> InsideAt;
      if (Nested) {
        Callback.Answer = [&](const TCaseReport& R, std::size_t Number) {
          // At every outcome report, and at a progress report in the middle
          // of big.bin.
          if (R.Status != kStatusChecking || Number == 4) {
            Inside.push_back(Inner.Run());
            InsideAt.push_back(Number);
          }
          return true;
        };
      }
      std::vector<TCaseReport> Reports;
      int32_t Result = kResultOk;
      if (Form == TOuter::Ahead) {
        Result = Host.CheckHashesFromFileExW(OuterListW.c_str(), OuterW.c_str(), Callback, Reports,
                                             1, 3);
      } else if (Wide) {
        Result =
            Host.CheckHashesFromFileW(OuterListW.c_str(), OuterW.c_str(), Callback, Reports, 1);
      } else {
        Host.CheckHashesFromFile(OuterList.c_str(), Outer.c_str(), Callback, Reports, 1);
      }
      std::vector<std::string> Lines;
      for (const TCaseReport& R : Reports) Lines.push_back(ReportLine(R));
      Lines.push_back("result " + std::to_string(Result));
      for (const std::string& L : LogWithoutStamps(Outer + "\\Hashes.log", Wide)) {
        Lines.push_back(L);
      }
      if (Nested) {
        EXPECT_EQ(Inside.size(), 4u) << "three outcome reports and one progress report";
        for (std::size_t I = 0; I < Inside.size(); ++I) {
          EXPECT_EQ(TInnerCalls::Lines(Inside[I]), InnerAlone)
              << "inner calls at report " << InsideAt[I];
        }
      }
      return Lines;
    };
    const std::vector<std::string> Alone = RunOuter(false);
    EXPECT_EQ(RunOuter(true), Alone);
    ASSERT_GE(Alone.size(), 8u);
  }
}

}  // namespace
