// The read-ahead workers linked in directly, with a thread starter that
// fails: whatever number of workers could be started (all, some, one or
// none, the last taken over by the caller's thread), at once or some of
// them only once a file takes more than one read, each file's pass comes
// out as the pass run on the caller's thread gives it, event for event.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "DllHarness.h"
#include "PathNames.h"
#include "ReadAhead.h"

namespace {

// Every event of a pass as a line.
class TEventLog final : public TChunkStep {
 public:
  void FileOpened() override { Lines.push_back("opened"); }
  // Built piece by piece: a literal + std::to_string trips GCC 12's
  // -Wrestrict.
  void Start(uint64_t FileSize) override {
    std::string Line = std::to_string(FileSize);
    Line.insert(0, "start ");
    Lines.push_back(Line);
  }
  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    std::string Line = std::to_string(BytesRead);
    Line.insert(0, "step ");
    Line += " of ";
    Line += std::to_string(FileSize);
    Lines.push_back(Line);
    return true;
  }
  std::vector<std::string> Lines;
};

std::u16string Ascii16(const std::string& Text) { return std::u16string(Text.begin(), Text.end()); }

std::u16string AsGiven(const std::u16string& FullPath) { return FullPath; }

int gStartsLeft = 0;
HANDLE StartSome(LPTHREAD_START_ROUTINE Routine, void* Arg) {
  if (gStartsLeft == 0) return nullptr;
  --gStartsLeft;
  return StartWorkerThread(Routine, Arg);
}

std::string Described(const TPassResult& Result, const TEventLog& Log) {
  std::string Text = std::to_string(static_cast<int>(Result.Outcome)) + " " +
                     std::string(Result.DigestText.begin(), Result.DigestText.end());
  for (const std::string& Line : Log.Lines) Text += "; " + Line;
  return Text;
}

TEST(ReadAhead, FewerWorkersThanAskedForGiveTheSamePasses) {
  const std::string Dir = ScratchFolder("readahead-unit");
  std::vector<TFileRec> Entries;
  const std::size_t Sizes[] = {0, 1, 131072, 131073, 300000, 5, 1000000, 262144, 77};
  // The entries' names, which they view.
  std::deque<std::u16string> Names;
  for (std::size_t I = 0; I < std::size(Sizes); ++I) {
    std::string Name = std::to_string(I);
    Name.insert(0, 1, 'f');
    Name += ".bin";
    WriteFileBytes(Dir + "\\" + Name, PatternBytes(Sizes[I], static_cast<uint32_t>(I)));
    Entries.push_back({.FilePath = Names.emplace_back(Ascii16(Name))});
  }
  Entries.push_back({.FilePath = u"missing.bin"});
  Entries.push_back({.FilePath = u"unrecognised", .Recognised = false});
  Entries.push_back({.FilePath = u"f2.bin"});
  const std::u16string Base = Ascii16(Dir);

  std::vector<std::string> Want;
  for (const TFileRec& Entry : Entries) {
    if (!Entry.Recognised) continue;
    TEventLog Log;
    const TPassResult Result =
        RunFileDigestPass(EntryFullPath(Base, Entry.FilePath), 4, &Log, nullptr);
    Want.push_back(Described(Result, Log));
  }
  // Four workers asked for; the first file of more than one read is the
  // fourth entry.
  const struct {
    int Starts;  // threads that can be started
    int32_t First;
    int32_t AtFirst, AtEnd;  // Workers() after construction, after the passes
  } Cases[] = {
      {4, TReadAhead::kAllWorkers, 4, 4},
      {2, TReadAhead::kAllWorkers, 2, 2},
      {1, TReadAhead::kAllWorkers, 1, 1},
      {0, TReadAhead::kAllWorkers, 0, 0},
      {4, 1, 1, 4},  // the others start at the large file
      {2, 1, 1, 2},  // and only those that can
      {1, 2, 1, 1},  // a start that failed is not tried again
      {0, 2, 0, 0},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message()
                 << Case.Starts << " threads could be started, " << Case.First << " at first");
    gStartsLeft = Case.Starts;
    TReadAhead Ahead(Entries, Base, 4, AsGiven, 4, StartSome, Case.First);
    EXPECT_EQ(Ahead.Workers(), Case.AtFirst);
    std::vector<std::string> Got;
    for (std::size_t I = 0; I < Entries.size(); ++I) {
      if (!Entries[I].Recognised) continue;
      TEventLog Log;
      const std::u16string Path = EntryFullPath(Base, Entries[I].FilePath);
      const TPassResult Result = Ahead.Pass(static_cast<int32_t>(I), Path, 4, Log);
      Got.push_back(Described(Result, Log));
    }
    EXPECT_EQ(Got, Want);
    EXPECT_EQ(Ahead.Workers(), Case.AtEnd);
  }
}

}  // namespace
