/*
 * Lays out a case's files, folders and links in its scratch folder, then turns the paths its rows
 * name into call arguments. The constructor does all the building, and the other methods work on
 * the paths it stored. ReleaseHeld and ExpectFilesReleased come after the calls, as they open
 * files without sharing.
 */
#include "CaseScene.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// By must not contain Token: each search starts again at the front, so the loop would not end.
std::string Replaced(std::string Text, const std::string& Token, const std::string& By) {
  for (std::size_t At; (At = Text.find(Token)) != std::string::npos;)
    Text.replace(At, Token.size(), By);
  return Text;
}

std::string UnixRelative(std::string Name) {
  for (char& C : Name) {
    if (C == '\\') C = '/';
  }
  return Name;
}

}  // namespace

TScene::TScene(const std::string& Label, const std::vector<TSceneEntry>& Entries,
               const std::string& Held, bool Needed) {
  // Without a folder fFolder stays empty, and Held is ignored.
  if (Entries.empty() && !Needed) return;
  const std::string Name = "case-" + CaseName(Label);
  fFolder = ScratchFolder(Name);
  fUnix = ScratchUnixDir() + "/" + Name;
  const TFolder Folder = TFolder::Existing(fFolder);
  for (const TSceneEntry& Entry : Entries) {
    switch (Entry.Kind) {
      case TSceneEntry::TKind::File:
        fFiles.push_back(Folder.Put(Entry.Name, Entry.Bytes));
        break;
      case TSceneEntry::TKind::Folder:
        // Makes one level only, so a parent folder's entry must come first.
        CreateDirectoryW(Wide(Folder.At(Entry.Name)).c_str(), nullptr);
        break;
      case TSceneEntry::TKind::Link: {
        const std::string Target =
            Replaced(Replaced(Entry.Bytes, "{scratch}", fUnix), "{fixtures}", FixtureDir());
        EXPECT_EQ(RunUnix({"/bin/ln", "-s", Target, fUnix + "/" + UnixRelative(Entry.Name)}), 0)
            << Entry.Name;
        break;
      }
    }
  }
  if (!Held.empty()) {
    fHeldPath = Folder.At(Held);
    // Opened last, because the hold needs the file already written.
    fHeld = std::make_unique<THeldForWriting>(fHeldPath);
    EXPECT_TRUE(fHeld->Held()) << Held;
  }
}

std::string TScene::Path(const TCasePath& Where) const {
  switch (Where.Where) {
    case TCasePath::TWhere::Fixture:
      return Fixture(Where.Name);
    case TCasePath::TWhere::Scratch:
      if (Where.Name.empty()) return fFolder;
      return Where.Name == "\\" ? fFolder + "\\" : fFolder + "\\" + Where.Name;
    case TCasePath::TWhere::Literal:
      return Where.Name;
    case TCasePath::TWhere::Null:
      break;
  }
  return {};
}

const char* TScene::CStr(const TCasePath& Where) {
  if (Where.Where == TCasePath::TWhere::Null) return nullptr;
  // The text lives as long as the scene, and so does the pointer.
  fKept.push_back(Path(Where));
  return fKept.back().c_str();
}

bool TScene::ReleaseHeld() {
  // Our own handle must go first, or the exclusive open would fail.
  fHeld.reset();
  return fHeldPath.empty() || ReleasedAndDeletable(fHeldPath);
}

void TScene::ExpectFilesReleased() const {
  for (const std::string& File : fFiles) {
    // Left to ReleaseHeld, since our own hold may still be open.
    if (File == fHeldPath) continue;
    EXPECT_TRUE(ReleasedAndDeletable(File)) << File << " is still held open";
  }
}

std::string CaseName(const std::string& Label) {
  std::string Name;
  for (const char C : Label) {
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    if (std::isalnum(static_cast<unsigned char>(C))) {
      // "gives -5 without" becomes "gives_5_without".
      Name += C;
    } else if (!Name.empty() && Name.back() != '_') {
      Name += '_';
    }
  }
  while (!Name.empty() && Name.back() == '_') Name.pop_back();
  return Name;
}
