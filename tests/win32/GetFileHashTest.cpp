// GetFileHash through the loaded DLL, called as the host calls it. Every
// call also checks the 12 bytes popped and EBX/ESI/EDI/EBP kept.
#include <gtest/gtest.h>

#include <string>

#include "DllHarness.h"
#include "HashTypeTable.h"

namespace {

const char* const kUnset = "unset";

TEST(GetFileHash, EveryTypeAndReadBoundaryMatchesTheOracle) {
  const char* const Files[] = {"empty.bin",         "abc.bin",           "random-131071.bin",
                               "random-131072.bin", "random-131073.bin", "random-307200.bin",
                               "random-5242897.bin"};
  for (const char* File : Files) {
    for (const THashTypeRow& Type : kHashTypeRows) {
      const char* Hash = kUnset;
      EXPECT_EQ(CallGetFileHash(Fixture(File).c_str(), &Hash, Type.Code), kResultOk) << File;
      const std::string Text = Hash;
      EXPECT_EQ(Text.size(), static_cast<std::size_t>(Type.TextLength))
          << File << " type " << Type.Code;
      EXPECT_EQ(Text, OracleDigest(File, Type.Code)) << File << " type " << Type.Code;
    }
  }
}

// A Delphi-built host calls with ESP aligned to 4 bytes only and with
// floating-point exceptions unmasked.
TEST(GetFileHash, AnyStackAlignmentAndTheHostsControlWord) {
  for (uint32_t Offset : {0u, 4u, 8u, 12u}) {
    for (const THashTypeRow& Type : kHashTypeRows) {
      const char* Hash = kUnset;
      EXPECT_EQ(CallGetFileHash(Fixture("random-131073.bin").c_str(), &Hash, Type.Code,
                                kHostControlWord, Offset),
                kResultOk);
      EXPECT_EQ(std::string(Hash), OracleDigest("random-131073.bin", Type.Code))
          << "offset " << Offset << " type " << Type.Code;
    }
  }
}

TEST(GetFileHash, KnownVectors) {
  const char* Hash = kUnset;
  ASSERT_EQ(CallGetFileHash(Fixture("empty.bin").c_str(), &Hash, 1), kResultOk);
  EXPECT_STREQ(Hash, "D41D8CD98F00B204E9800998ECF8427E");
  ASSERT_EQ(CallGetFileHash(Fixture("abc.bin").c_str(), &Hash, 2), kResultOk);
  EXPECT_STREQ(Hash, "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(GetFileHash, OtherTypeCodesAreRefusedBeforeTheNameIsLookedAt) {
  const std::string Existing = Fixture("abc.bin");
  const std::string Missing = Fixture("no-such-file.bin");
  const char* const Names[] = {Existing.c_str(), Missing.c_str(), nullptr};
  for (int32_t Code : {0, 3, 16, -1, 5, 0x7FFFFFFF}) {
    for (const char* Name : Names) {
      const char* Hash = kUnset;
      EXPECT_EQ(CallGetFileHash(Name, &Hash, Code), kResultBadHashType) << Code;
      EXPECT_STREQ(Hash, "") << Code;
    }
  }
}

TEST(GetFileHash, NamesThatDenoteNoFileGiveMinusThree) {
  const std::string Folder = ScratchFolder("get-missing");
  const std::string Unix = ScratchUnixDir() + "/get-missing";
  ASSERT_EQ(RunUnix({"/bin/ln", "-s", Unix + "/nowhere.bin", Unix + "/dangling.bin"}), 0);
  ASSERT_EQ(RunUnix({"/bin/mkdir", Unix + "/sub"}), 0);
  ASSERT_EQ(RunUnix({"/bin/ln", "-s", Unix + "/sub", Unix + "/folder-link"}), 0);
  const std::string Names[] = {"",
                               Folder,
                               Folder + "\\",
                               Folder + "\\sub",
                               Folder + "\\no-folder\\file.bin",
                               Folder + "\\no-file.bin",
                               Folder + "\\dangling.bin",
                               Folder + "\\folder-link",
                               Folder + "\\*.bin"};
  for (const std::string& Name : Names) {
    const char* Hash = kUnset;
    EXPECT_EQ(CallGetFileHash(Name.c_str(), &Hash, 4), kResultMissing) << Name;
    EXPECT_STREQ(Hash, "") << Name;
  }
  const char* Hash = kUnset;
  EXPECT_EQ(CallGetFileHash(nullptr, &Hash, 4), kResultMissing);
  EXPECT_STREQ(Hash, "");
}

TEST(GetFileHash, LinkToAFileGivesTheTargetsDigest) {
  const std::string Folder = ScratchFolder("get-link");
  const std::string Link = ScratchUnixDir() + "/get-link/link.bin";
  ASSERT_EQ(RunUnix({"/bin/ln", "-s", FixtureDir() + "/random-131073.bin", Link}), 0);
  for (const THashTypeRow& Type : kHashTypeRows) {
    const char* Hash = kUnset;
    EXPECT_EQ(CallGetFileHash((Folder + "\\link.bin").c_str(), &Hash, Type.Code), kResultOk);
    EXPECT_EQ(std::string(Hash), OracleDigest("random-131073.bin", Type.Code));
  }
}

TEST(GetFileHash, FileOpenForWritingElsewhereGivesMinusFiveAndIsLeftAlone) {
  const std::string File = ScratchFolder("get-held") + "\\held.bin";
  WriteFileBytes(File, PatternBytes(1000));
  {
    THeldForWriting Writer(File);
    ASSERT_TRUE(Writer.Held());
    const char* Hash = kUnset;
    EXPECT_EQ(CallGetFileHash(File.c_str(), &Hash, 1), kResultCannotOpen);
    EXPECT_STREQ(Hash, "");
  }
  EXPECT_TRUE(ReleasedAndDeletable(File));
}

TEST(GetFileHash, NoHandleRemainsAfterAnyResult) {
  const std::string Folder = ScratchFolder("get-handles");
  for (const THashTypeRow& Type : kHashTypeRows) {
    for (std::size_t Size : {0u, 131072u, 200000u}) {
      const std::string File = Folder + "\\f.bin";
      WriteFileBytes(File, PatternBytes(Size, Type.Code));
      const char* Hash = kUnset;
      EXPECT_EQ(CallGetFileHash(File.c_str(), &Hash, Type.Code), kResultOk);
      EXPECT_TRUE(ReleasedAndDeletable(File)) << Size;
    }
  }
  const std::string File = Folder + "\\refused.bin";
  WriteFileBytes(File, PatternBytes(10));
  const char* Hash = kUnset;
  EXPECT_EQ(CallGetFileHash(File.c_str(), &Hash, 3), kResultBadHashType);
  EXPECT_TRUE(ReleasedAndDeletable(File));
}

TEST(GetFileHash, HandedOutTextStaysUntilTheNextCall) {
  const char* First = kUnset;
  ASSERT_EQ(CallGetFileHash(Fixture("abc.bin").c_str(), &First, 8), kResultOk);
  const std::string FirstText = OracleDigest("abc.bin", 8);
  EXPECT_EQ(std::string(First), FirstText);

  // Other exports leave it alone.
  TCheckRecorder Recorder;
  CallCheckFileHash(Fixture("abc.bin").c_str(), "x", 0.0L, Recorder, 1);
  CallCheckFileHash(Fixture("random-131073.bin").c_str(), "x", 0.0L, Recorder, 8);
  EXPECT_EQ(std::string(First), FirstText);

  const char* Second = kUnset;
  ASSERT_EQ(CallGetFileHash(Fixture("random-131071.bin").c_str(), &Second, 1), kResultOk);
  EXPECT_EQ(std::string(Second), OracleDigest("random-131071.bin", 1));
}

}  // namespace
