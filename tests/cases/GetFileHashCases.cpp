// GetFileHash: every type over the read boundaries against the oracle, the
// refused type codes, every name that denotes no file, a file that cannot be
// opened, and files left released whatever the result.
#include <string>

#include "CaseTables.h"
#include "HashTypeTable.h"
#include "ResultCodes.h"

namespace {

using TCases = std::vector<TGetCase>;

// Every type over the read boundaries against the oracle, and the
// standards' own vectors.
void AddDigests(TCases& Cases) {
  // The sizes sit around the 131072-byte read: 131071 falls one byte short of a full read, 131072
  // fills one exactly, and 131073 leaves a single byte for a second. 307200 takes two full reads
  // and 45056 bytes, 5242897 takes forty and 17 bytes.
  for (const char* File : {"empty.bin", "abc.bin", "random-131071.bin", "random-131072.bin",
                           "random-131073.bin", "random-307200.bin", "random-5242897.bin"}) {
    for (const THashTypeRow& Type : kHashTypeRows) {
      if (!Type.AnsiExports) continue;  // the 8-bit export refuses 16
      // OracleOf names the fixture whose digest is expected, so no digest text is spelled out
      // here. File and type together keep each label distinct.
      Cases.push_back({.Label = "oracle " + std::string(File) + " " + std::string(Type.Name),
                       .File = FixturePath(File),
                       .HashType = Type.Code,
                       .Result = kResultOk,
                       .OracleOf = File});
    }
  }
  // These two cases compare with fixed digest texts, so they do not lean on the oracle that the
  // cases above use.
  Cases.push_back({.Label = "vector MD5 of nothing",
                   .File = FixturePath("empty.bin"),
                   .HashType = 1,
                   .Result = kResultOk,
                   .Hash = kEmptyMd5});
  Cases.push_back({.Label = "vector SHA-1 of abc",
                   .File = FixturePath("abc.bin"),
                   .HashType = 2,
                   .Result = kResultOk,
                   .Hash = kAbcSha1});
}

// Refused before the name is looked at.
void AddRefusedTypes(TCases& Cases) {
  // With an accepted type these names would end differently: the existing file gives a digest, the
  // missing and the null one kResultMissing. Expecting kResultBadHashType for all three shows that
  // the type is checked first.
  const std::pair<const char*, TCasePath> Names[] = {{"existing", FixturePath("abc.bin")},
                                                     {"missing", FixturePath("no-such-file.bin")},
                                                     {"null", NullPath()}};
  // 3 and 5 lie between accepted codes and are sums of them (1 + 2, 1 + 4), so a check that tests
  // single bits would let them through. 0, -1 and 0x7FFFFFFF cover zero, a negative code and the
  // largest 32-bit one.
  for (int32_t Code : {0, 3, 16, -1, 5, 0x7FFFFFFF}) {
    for (const auto& [What, Path] : Names) {
      Cases.push_back({.Label = "type " + std::to_string(Code) + " " + What + " name",
                       .File = Path,
                       .HashType = Code,
                       .Result = kResultBadHashType,
                       .Hash = ""});
    }
  }
}

// Names that denote no file, a link to one, and a file that cannot be
// opened.
void AddNames(TCases& Cases) {
  // Nothing in the scene creates nowhere.bin, which leaves the first link without a target.
  const std::vector<TSceneEntry> NoFiles = {SceneLink("dangling.bin", "{scratch}/nowhere.bin"),
                                            SceneFolder("sub"),
                                            SceneLink("folder-link", "{scratch}/sub")};
  // The wildcard would match dangling.bin in this scene, so a lookup that expands patterns would
  // find an entry. "no-folder\\file.bin" lacks its parent folder and "no-file.bin" only the file;
  // Windows has separate error codes for the two, yet both must end as missing.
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
    // Type 4 is an accepted code, so the result can only come from the name.
    Cases.push_back({.Label = std::string("missing ") + What,
                     .Scene = NoFiles,
                     .File = Path,
                     .HashType = 4,
                     .Result = kResultMissing,
                     .Hash = ""});
  }
  for (const THashTypeRow& Type : kHashTypeRows) {
    if (!Type.AnsiExports) continue;  // the 8-bit export refuses 16
    // The expected digest is that of the link's target, so the link has to be followed.
    Cases.push_back({.Label = "link to a file " + std::string(Type.Name),
                     .Scene = {SceneLink("link.bin", "{fixtures}/random-131073.bin")},
                     .File = ScratchPath("link.bin"),
                     .HashType = Type.Code,
                     .Result = kResultOk,
                     .OracleOf = "random-131073.bin"});
  }
  // The file exists but another holder has it open, which must give kResultCannotOpen and not
  // kResultMissing. Held repeats the name of the scene's file.
  Cases.push_back({.Label = "held open for writing elsewhere",
                   .Scene = {SceneFile("held.bin", std::string(1000, 'h'))},
                   .Held = "held.bin",
                   .File = ScratchPath("held.bin"),
                   .HashType = 1,
                   .Result = kResultCannotOpen,
                   .Hash = ""});
}

// Every file released after the call, whatever its size and result.
void AddReleased(TCases& Cases) {
  for (const THashTypeRow& Type : kHashTypeRows) {
    if (!Type.AnsiExports) continue;  // the 8-bit export refuses 16
    // No read with data, exactly one full read, and one full read followed by 68928 bytes.
    for (std::size_t Size : {0u, 131072u, 200000u}) {
      const std::vector<uint8_t> Bytes = PatternBytes(Size, static_cast<uint32_t>(Type.Code));
      // The content is generated here and has no fixture for OracleOf to name, so any digest is
      // accepted; the case is about the result and the release.
      Cases.push_back(
          {.Label = "released " + std::to_string(Size) + " bytes " + std::string(Type.Name),
           .Scene = {SceneFile("f.bin", std::string(Bytes.begin(), Bytes.end()))},
           .File = ScratchPath("f.bin"),
           .HashType = Type.Code,
           .Result = kResultOk,
           .AnyDigest = true});
    }
  }
  // Covers the early end, where the call is refused although the file exists.
  Cases.push_back({.Label = "released after a refused type",
                   .Scene = {SceneFile("refused.bin", "0123456789")},
                   .File = ScratchPath("refused.bin"),
                   .HashType = 3,
                   .Result = kResultBadHashType,
                   .Hash = ""});
}

TCases MakeCases() {
  TCases Cases;
  AddDigests(Cases);
  AddRefusedTypes(Cases);
  AddNames(Cases);
  AddReleased(Cases);
  return Cases;
}

}  // namespace

const std::vector<TGetCase>& GetFileHashCases() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // and later calls get the same table.
  static const std::vector<TGetCase> Cases = MakeCases();
  return Cases;
}
