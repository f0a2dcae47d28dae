// A host whose manifest makes UTF-8 its ANSI code page: the log then
// begins with the UTF-8 mark and carries names in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchHost.h"

namespace {

TEST(BatchUtf8Host, ActiveCodePageIsUtf8) { EXPECT_EQ(GetACP(), 65001u); }

TEST(BatchUtf8Host, LogBeginsWithMark) {
  const std::string Name = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5.txt";  // Данные.txt
  const TFolder Folder("batch-utf8");
  const std::string List =
      Folder.Put("files.md5", "0CC175B9C0F1B6A831C399E269772661 *" + Name + "\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1);
  ASSERT_EQ(Run.Reports.size(), 2u);
  EXPECT_EQ(Run.Reports[0].Name, Name);
  EXPECT_EQ(Run.Reports[1].Status, kResultMissing);
  const std::string Log = Folder.Read("Hashes.log");
  ASSERT_EQ(Log.substr(0, 3), "\xEF\xBB\xBF");
  const std::vector<std::string> Lines = LogLines(Log.substr(3));
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(WithoutStamp(Lines[0]), ":  [" + Folder.Path() + "\\" + Name +
                                        "]  Expected Hash:  [0CC175B9C0F1B6A831C399E269772661]  "
                                        "Calculated Hash:  [Null]  Status:  [File Not Found]");
  EXPECT_EQ(WithoutStamp(Lines[1]),
            ":  Total Files:  1  Files Processed:  1  Ok:  0  Missing:  1  Bad:  0");
}

}  // namespace
