/*
 * Takes paths apart and builds new ones purely as text, without asking the file system. The log
 * paths start from the list's folder, and SelectListType finds the hash type from the extension in
 * the list's name. The functions that return views point into the caller's text, which must
 * outlive them.
 */
#include "PathNames.h"

#include "HashTypeTable.h"

namespace {

// One past the last backslash or colon, or 0 when there is none.
std::size_t NameStart(std::u16string_view Path) {
  const std::size_t Last = Path.find_last_of(u"\\:");
  return Last == std::u16string_view::npos ? 0 : Last + 1;
}

}  // namespace

std::u16string_view NameOfPath(std::u16string_view Path) { return Path.substr(NameStart(Path)); }

std::u16string_view FolderOfPath(std::u16string_view Path) {
  // Unlike NameStart, this also stops at a forward slash: for "C:\a/b.md5" the folder is "C:\a/",
  // while the name is "a/b.md5".
  const std::size_t Last = Path.find_last_of(u"\\/:");
  return Path.substr(0, Last == std::u16string_view::npos ? 0 : Last + 1);
}

std::u16string EntryFullPath(std::u16string_view BaseFolder, std::u16string_view FilePath) {
  std::u16string Full;
  Full.reserve(BaseFolder.size() + 1 + FilePath.size());
  Full.append(BaseFolder);
  if (Full.empty() || Full.back() != u'\\') {
    Full.push_back(u'\\');
  }
  Full.append(FilePath);
  return Full;
}

std::u16string LogPathFor(std::u16string_view ListPath) {
  std::u16string Path(FolderOfPath(ListPath));
  Path.append(u"Hashes.log");
  return Path;
}

std::u16string TemporaryLogPathFor(std::u16string_view ListPath, uint32_t Unique) {
  std::u16string Path = LogPathFor(ListPath);
  Path.push_back(u'.');
  // Takes four bits at a time from the top, so leading zeros stay: 0x1F gives "0000001F".
  for (int Shift = 28; Shift >= 0; Shift -= 4) {
    Path.push_back(u"0123456789ABCDEF"[(Unique >> Shift) & 0xF]);
  }
  Path.append(u".tmp");
  return Path;
}

bool ExactTextEquals(std::u16string_view A, std::u16string_view B) { return A == B; }

int SelectListType(std::u16string_view ListPath, TTextEquals Equals) {
  const std::u16string_view Name = NameOfPath(ListPath);
  // Searched in the name alone, so that a dot in a folder's name is not taken for an extension.
  // "C:\v1.2\app.SHA256" gives ".sha256" and so code 4.
  const std::size_t Dot = Name.rfind(u'.');
  if (Dot == std::u16string_view::npos) {
    return 0;
  }
  std::u16string Extension(Name.substr(Dot));
  // Only A to Z are lowered; the locale comparison then decides the rest.
  for (char16_t& C : Extension) {
    if (C >= u'A' && C <= u'Z') {
      C = char16_t(C + (u'a' - u'A'));
    }
  }
  for (const THashTypeRow& Type : kHashTypeRows) {
    if (Equals(Extension, Type.ListExtension)) {
      return Type.Code;
    }
  }
  return 0;
}
