// GetFileHash: every type over the read boundaries against the oracle, the
// refused type codes, every name that denotes no file, a file that cannot be
// opened, and files left released whatever the result.
#include <string>

#include "CaseTables.h"
#include "HashTypeTable.h"
#include "ResultCodes.h"

namespace {

// Builds the table row by row. Members are filled by position: label, files to set up, file held
// open, path, type code, result, expected digest, oracle file. Labels carry file and type because
// GoogleTest needs distinct names for parameterized tests.
std::vector<TGetCase> MakeCases() {
  std::vector<TGetCase> Cases;
  // Reads are 131072 bytes, so the sizes fall one byte short of a full read, on it and one past
  // it; 5242897 is 40 full reads and 17 bytes.
  for (const char* File : {"empty.bin", "abc.bin", "random-131071.bin", "random-131072.bin",
                           "random-131073.bin", "random-307200.bin", "random-5242897.bin"}) {
    for (const THashTypeRow& Type : kHashTypeRows) {
      // The digest text stays empty here; the last member names the fixture whose digest the
      // oracle supplies.
      Cases.push_back({"oracle " + std::string(File) + " " + std::string(Type.Name),
                       {},
                       {},
                       FixturePath(File),
                       Type.Code,
                       kResultOk,
                       {},
                       File});
    }
  }
  // The standards' own vectors.
  Cases.push_back(
      {"vector MD5 of nothing", {}, {}, FixturePath("empty.bin"), 1, kResultOk, kEmptyMd5});
  // Fixed digests like this one do not depend on the oracle, so an error there cannot hide behind
  // matching results.
  Cases.push_back({"vector SHA-1 of abc", {}, {}, FixturePath("abc.bin"), 2, kResultOk, kAbcSha1});

  // Refused before the name is looked at.
  const std::pair<const char*, TCasePath> Names[] = {{"existing", FixturePath("abc.bin")},
                                                     {"missing", FixturePath("no-such-file.bin")},
                                                     {"null", NullPath()}};
  // 3 and 5 are sums of accepted codes (1 + 2, 1 + 4), so a test of single bits would let them
  // through.
  for (int32_t Code : {0, 3, 16, -1, 5, 0x7FFFFFFF}) {
    for (const auto& [What, Path] : Names) {
      Cases.push_back({"type " + std::to_string(Code) + " " + What + " name",
                       {},
                       {},
                       Path,
                       Code,
                       kResultBadHashType,
                       ""});
    }
  }

  // Names that denote no file.
  const std::vector<TSceneEntry> NoFiles = {SceneLink("dangling.bin", "{scratch}/nowhere.bin"),
                                            SceneFolder("sub"),
                                            SceneLink("folder-link", "{scratch}/sub")};
  // The link and subfolder rows rely on NoFiles; no-folder and no-file.bin must stay out of it.
  // The wildcard matches dangling.bin, so a directory search would find an entry, yet the result
  // must still be missing.
  const std::pair<const char*, TCasePath> Missing[] = {
      {"empty name", LiteralPath("")},
      {"null name", NullPath()},
      {"the folder", ScratchPath("")},
      {"the folder with its backslash", ScratchPath("\\")},
      {"a subfolder", ScratchPath("sub")},
      {"in no folder", ScratchPath("no-folder\\file.bin")},
      {"no file", ScratchPath("no-file.bin")},
      {"a dangling link", ScratchPath("dangling.bin")},
      {"a link to a folder", ScratchPath("folder-link")},
      {"a wildcard", ScratchPath("*.bin")}};
  for (const auto& [What, Path] : Missing) {
    // Type 4 is accepted, so the result can come only from the name.
    Cases.push_back({std::string("missing ") + What, NoFiles, {}, Path, 4, kResultMissing, ""});
  }
  for (const THashTypeRow& Type : kHashTypeRows) {
    Cases.push_back({"link to a file " + std::string(Type.Name),
                     {SceneLink("link.bin", "{fixtures}/random-131073.bin")},
                     {},
                     ScratchPath("link.bin"),
                     Type.Code,
                     kResultOk,
                     {},
                     "random-131073.bin"});
  }

  // The file exists and type 1 is valid, which leaves the open writer as the reason for the
  // failure.
  Cases.push_back({"held open for writing elsewhere",
                   {SceneFile("held.bin", std::string(1000, 'h'))},
                   "held.bin",
                   ScratchPath("held.bin"),
                   1,
                   kResultCannotOpen,
                   ""});

  // Every file released after the call, whatever its size and result.
  for (const THashTypeRow& Type : kHashTypeRows) {
    for (std::size_t Size : {0u, 131072u, 200000u}) {
      const std::vector<uint8_t> Bytes = PatternBytes(Size, static_cast<uint32_t>(Type.Code));
      // Building the string from iterators keeps zero bytes, where a C string would end at the
      // first.
      TGetCase Case{"released " + std::to_string(Size) + " bytes " + std::string(Type.Name),
                    {SceneFile("f.bin", std::string(Bytes.begin(), Bytes.end()))},
                    {},
                    ScratchPath("f.bin"),
                    Type.Code,
                    kResultOk,
                    {}};
      // These bytes are no fixture, so no digest is given to compare. Set this before push_back,
      // which copies the row.
      Case.AnyDigest = true;
      Cases.push_back(Case);
    }
  }
  Cases.push_back({"released after a refused type",
                   {SceneFile("refused.bin", "0123456789")},
                   {},
                   ScratchPath("refused.bin"),
                   3,
                   kResultBadHashType,
                   ""});
  return Cases;
}

}  // namespace

const std::vector<TGetCase>& GetFileHashCases() {
  // Built once, on the first call; the returned reference stays valid until the program exits.
  static const std::vector<TGetCase> Cases = MakeCases();
  return Cases;
}
