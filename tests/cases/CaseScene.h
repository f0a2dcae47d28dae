#pragma once
// The files that one case lays out before its calls, and the paths its rows
// name: a fixture of make-fixtures.sh, a name in the case's own scratch
// folder, a literal path or a null pointer.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CaseFiles.h"

struct TSceneEntry {
  enum class TKind { File, Folder, Link };
  TKind Kind;
  std::string Name;  // relative to the scratch folder, backslashes between folders
  // File: the bytes. Link: the target, a Unix path in which "{scratch}" and
  // "{fixtures}" stand for the scratch and fixture folders.
  std::string Bytes;
};

inline TSceneEntry SceneFile(std::string Name, std::string Bytes) {
  return {TSceneEntry::TKind::File, std::move(Name), std::move(Bytes)};
}
inline TSceneEntry SceneFolder(std::string Name) {
  return {TSceneEntry::TKind::Folder, std::move(Name), {}};
}
inline TSceneEntry SceneLink(std::string Name, std::string Target) {
  return {TSceneEntry::TKind::Link, std::move(Name), std::move(Target)};
}

struct TCasePath {
  enum class TWhere { Fixture, Scratch, Literal, Null };
  TWhere Where = TWhere::Null;
  // The fixture's or the scratch file's name, or the literal path. The
  // scratch name "" is the scratch folder itself, "\\" the folder with a
  // backslash after it.
  std::string Name;
};

inline TCasePath FixturePath(std::string Name) {
  return {TCasePath::TWhere::Fixture, std::move(Name)};
}
inline TCasePath ScratchPath(std::string Name) {
  return {TCasePath::TWhere::Scratch, std::move(Name)};
}
inline TCasePath LiteralPath(std::string Path) {
  return {TCasePath::TWhere::Literal, std::move(Path)};
}
inline TCasePath NullPath() { return {}; }

// A case's scratch folder with its entries laid out, and optionally one of
// them held open for writing by another handle while the case runs.
class TScene {
 public:
  // The folder is made only when there are entries or Needed is set.
  TScene(const std::string& Label, const std::vector<TSceneEntry>& Entries,
         const std::string& Held = {}, bool Needed = false);
  // The Windows path; a null path gives an empty text (see CStr).
  std::string Path(const TCasePath& Where) const;
  // The path as the export's argument: nullptr for a null path.
  const char* CStr(const TCasePath& Where);
  const std::string& Folder() const { return fFolder; }    // Windows path
  const std::string& UnixFolder() const { return fUnix; }  // Unix path
  // Ends the hold; true when the held file is then released and deletable.
  bool ReleaseHeld();
  // GoogleTest expectations: no handle of the DLL's holds any file entry:
  // each opens for writing with no sharing and can be deleted (and is).
  void ExpectFilesReleased() const;

 private:
  std::string fFolder, fUnix;
  std::vector<std::string> fFiles;
  std::string fHeldPath;
  std::unique_ptr<THeldForWriting> fHeld;
  std::deque<std::string> fKept;  // the texts CStr handed out, never moved
};

// A GoogleTest parameter name from a label: letters and digits kept, every
// other run of characters one underscore.
std::string CaseName(const std::string& Label);
