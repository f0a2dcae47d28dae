#include "PathNames.h"

#include "ExtendedLengthForm.h"

namespace {

// One past the last backslash or colon, or 0 when there is none.
std::size_t NameStart(std::u16string_view Path) {
  const std::size_t Last = Path.find_last_of(u"\\:");
  return Last == std::u16string_view::npos ? 0 : Last + 1;
}

bool IsSeparator(char16_t C) { return C == u'\\' || C == u'/'; }

// The kinds of path that Windows tells apart by their start.
enum class TPathForm {
  Relative,       // "dir\x": below the current folder
  CurrentRoot,    // "\dir\x": below the root of the current drive
  Drive,          // "C:\x", "C:x"
  NtNamespace,    // "\??\C:\x": the object namespace, as it stands
  TwoSeparators,  // "\\server\share", "\\?\C:\x", "\\.\pipe\x"
};

TPathForm FormOf(std::u16string_view Path) {
  if (Path.size() >= 2 && IsSeparator(Path[0]) && IsSeparator(Path[1])) {
    return TPathForm::TwoSeparators;
  }
  if (Path.size() >= 4 && IsSeparator(Path[0]) && Path[1] == u'?' && Path[2] == u'?' &&
      IsSeparator(Path[3])) {
    return TPathForm::NtNamespace;
  }
  if (Path.size() >= 2 && Path[1] == u':') return TPathForm::Drive;
  if (!Path.empty() && IsSeparator(Path[0])) return TPathForm::CurrentRoot;
  return TPathForm::Relative;
}

}  // namespace

bool JoinKeepsBaseForm(std::u16string_view BaseFolder, std::u16string_view FullPath) {
  // An empty base folder is the root of the current drive. The full path
  // begins with the base folder, so only its kind can change, never its
  // drive; the separator that the join adds can change it too ("/" and the
  // join's backslash make "/\\" the start of a share's path).
  return FormOf(FullPath) == FormOf(BaseFolder.empty() ? u"\\" : BaseFolder);
}

std::u16string_view NameOfPath(std::u16string_view Path) { return Path.substr(NameStart(Path)); }

std::u16string_view FolderOfPath(std::u16string_view Path) {
  // Unlike NameStart, this also stops at a forward slash: for "C:\a/b.md5" the folder is "C:\a/",
  // while the name is "a/b.md5".
  const std::size_t Last = Path.find_last_of(u"\\/:");
  return Path.substr(0, Last == std::u16string_view::npos ? 0 : Last + 1);
}

TFullPathParts EntryFullPathParts(std::u16string_view BaseFolder, std::u16string_view FilePath) {
  const bool EndsWithSeparator = !BaseFolder.empty() && BaseFolder.back() == u'\\';
  return {BaseFolder, EndsWithSeparator ? u"" : u"\\", FilePath};
}

std::u16string EntryFullPath(std::u16string_view BaseFolder, std::u16string_view FilePath) {
  const TFullPathParts Parts = EntryFullPathParts(BaseFolder, FilePath);
  std::u16string Full;
  Full.reserve(Parts.Base.size() + Parts.Separator.size() + Parts.FilePath.size());
  Full.append(Parts.Base).append(Parts.Separator).append(Parts.FilePath);
  return Full;
}

bool LongerThanAnyPath(std::u16string_view FilePath) { return FilePath.size() > 2 * kLongestPath; }

std::u16string LogPathFor(std::u16string_view ListPath) {
  std::u16string Path(FolderOfPath(ListPath));
  Path.append(u"Hashes.log");
  return Path;
}

std::u16string TemporaryNameSuffix(uint32_t Unique) {
  std::u16string Suffix = u".";
  for (int Shift = 28; Shift >= 0; Shift -= 4) {
    Suffix.push_back(u"0123456789ABCDEF"[(Unique >> Shift) & 0xF]);
  }
  Suffix.append(u".tmp");
  return Suffix;
}

std::u16string TemporaryLogPathFor(std::u16string_view ListPath, uint32_t Unique) {
  return LogPathFor(ListPath) + TemporaryNameSuffix(Unique);
}

bool ExactTextEquals(std::u16string_view A, std::u16string_view B) { return A == B; }

namespace {

char16_t LowerAscii(char16_t C) { return (C >= u'A' && C <= u'Z') ? char16_t(C + 32) : C; }

bool SameIgnoringAsciiCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I) {
    if (LowerAscii(A[I]) != LowerAscii(B[I])) return false;
  }
  return true;
}

int TypeByExtension(std::u16string_view Name, TTextEquals Equals) {
  const std::size_t Dot = Name.rfind(u'.');
  if (Dot == std::u16string_view::npos) {
    return 0;
  }
  std::u16string Extension(Name.substr(Dot));
  // Only A to Z are lowered; the comparison then decides the rest.
  for (char16_t& C : Extension) C = LowerAscii(C);
  for (const THashTypeRow& Type : kHashTypeRows) {
    if (Equals(Extension, Type.ListExtension)) {
      return Type.Code;
    }
  }
  return 0;
}

// The GNU list names, all from the algorithm's own name ("sha256"): the
// extension ".sha256sum" and the whole name "SHA256SUMS".
int TypeByGnuName(std::u16string_view Name) {
  for (const THashTypeRow& Row : kHashTypeRows) {
    std::u16string Extension(u".");
    for (char C : Row.Name) Extension.push_back(char16_t(C));
    Extension += u"sum";
    if (SameIgnoringAsciiCase(Name, ListTagOf(Row) + u"SUMS") ||
        (Name.size() >= Extension.size() &&
         SameIgnoringAsciiCase(Name.substr(Name.size() - Extension.size()), Extension))) {
      return Row.Code;
    }
  }
  return 0;
}

}  // namespace

std::u16string ListTagOf(const THashTypeRow& Row) {
  std::u16string Tag;
  for (char C : Row.Name) Tag.push_back(char16_t(C >= 'a' && C <= 'z' ? C - 32 : C));
  return Tag;
}

int SelectListType(std::u16string_view ListPath, TListDialect Dialect, TTextEquals Equals) {
  if (Dialect == TListDialect::EightBit) return TypeByExtension(NameOfPath(ListPath), Equals);
  const std::size_t Last = ListPath.find_last_of(u"\\/:");
  const std::u16string_view Name =
      Last == std::u16string_view::npos ? ListPath : ListPath.substr(Last + 1);
  if (const int Code = TypeByExtension(Name, ExactTextEquals)) return Code;
  return TypeByGnuName(Name);
}
