#pragma once
// Names and paths, as the library forms them. A backslash or a colon
// separates folders; a forward slash does not.
#include <cstdint>
#include <string>
#include <string_view>

#include "HashTypeTable.h"
#include "ListEntry.h"

// The part after the last backslash or colon, or all of Path.
std::u16string_view NameOfPath(std::u16string_view Path);
// The folder of a file that the library writes (the log beside its list):
// the part up to and including the last backslash, forward slash or colon
// ("" if none). Windows takes a forward slash for a backslash there; only
// the names shown to callbacks keep it as part of the name.
std::u16string_view FolderOfPath(std::u16string_view Path);
// BaseFolder with one backslash appended unless it ends with one (an empty
// BaseFolder becomes a single backslash), followed by FilePath.
std::u16string EntryFullPath(std::u16string_view BaseFolder, std::u16string_view FilePath);
// The same path in its three parts, not joined: BaseFolder, the backslash
// that the join adds ("" when BaseFolder ends with one) and FilePath.
struct TFullPathParts {
  std::u16string_view Base, Separator, FilePath;
};
TFullPathParts EntryFullPathParts(std::u16string_view BaseFolder, std::u16string_view FilePath);
// Whether FilePath is too long to name a file below any base folder, even
// after a round trip through a code page, which can make each character at
// most one code unit shorter than its two (a surrogate pair that becomes the
// default character): more than twice the longest path.
bool LongerThanAnyPath(std::u16string_view FilePath);
// Whether FullPath, which EntryFullPath made of BaseFolder and an entry,
// is the kind of path that BaseFolder gives: an entry that makes the
// separator after an empty base folder the start of "\\?\", "\\.\",
// "\??\" or "\\server" names another drive, a named pipe or a network
// share, none of them below the base folder. Forward slashes count as
// backslashes, as Windows takes them.
bool JoinKeepsBaseForm(std::u16string_view BaseFolder, std::u16string_view FullPath);
// Where the log of the list ListPath is saved: its folder + "Hashes.log".
std::u16string LogPathFor(std::u16string_view ListPath);
// What a file's name gets to name its temporary file beside it: "." +
// Unique as eight hexadecimal digits + ".tmp".
std::u16string TemporaryNameSuffix(uint32_t Unique);
// The name under which the log of ListPath is written before it replaces
// the earlier log: in the same folder, so that the replace is one rename,
// the log's own name + TemporaryNameSuffix(Unique).
std::u16string TemporaryLogPathFor(std::u16string_view ListPath, uint32_t Unique);

// Compares two texts as the platform's locale comparison would; tests and
// the native build use exact code-unit equality.
using TTextEquals = bool (*)(std::u16string_view, std::u16string_view);
bool ExactTextEquals(std::u16string_view A, std::u16string_view B);

// The hash type code selected by a list's name, or 0 for none. In both
// dialects the extension after the name's last full stop, its letters A to
// Z lowered, is compared with the list extensions of HashTypeTable.h, in
// the dialect's way: the 8-bit one by Equals (the user's locale in the DLL),
// the wide one exactly. The wide dialect also knows the names of the common
// tools' lists, ASCII letter case ignored: .md5sum, .sha256sum, ... and
// MD5SUMS, SHA256SUMS, ... A folder ends at '\\' or ':', in the wide dialect
// also at '/'.
int SelectListType(std::u16string_view ListPath, TListDialect Dialect,
                   TTextEquals Equals = ExactTextEquals);

// An algorithm's name as the common tools' lists write it: "SHA256".
std::u16string ListTagOf(const THashTypeRow& Row);
