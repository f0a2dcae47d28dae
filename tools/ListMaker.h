#pragma once
// The pure part of quorvik-list: choosing the algorithm, turning a file's
// place below the folder into the name a list carries, ordering the names,
// and composing the list's text. No file is touched here.
//
// A list is read on Windows by the library: lines "HEX *relative\path",
// folders separated by backslashes, the algorithm chosen by the list's
// extension, the text in the ANSI code page unless a byte-order mark says
// otherwise. Everything below serves to write lists that read back exactly.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HashTypeTable.h"

// By its name, ASCII letter case ignored; "sha-256" and "sha256" are the
// same. nullptr when unknown.
const THashTypeRow* AlgorithmByName(std::string_view Name);
// By the extension of the list's file name (the part after the last '/', and
// then as the library takes it), lowered as the library lowers it. nullptr
// when the name has none of the four extensions: the library would read
// such a list as having no entries.
const THashTypeRow* AlgorithmByListName(std::string_view ListName);

// The name a list carries for a file, from its place below the folder as a
// relative path with '/' between the folders ("sub/file.txt" gives
// "sub\file.txt"), or why it cannot be written so that it reads back as the
// same file on Windows.
struct TListName {
  std::string Text;     // the name with backslashes; empty on a problem
  std::string Problem;  // empty when Text is usable
};
TListName ListNameOf(std::string_view RelativePath);

// The order of the entries: byte by byte, a folder separator before every
// other character, so that a folder's files stay together ("a\z" comes
// before "a-b" and "a.txt").
bool ListOrderLess(std::string_view A, std::string_view B);

// Two names that Windows would take for the same file, ASCII letter case
// ignored, in a list already sorted by ListOrderLess; nullopt when none.
std::optional<std::pair<std::string, std::string>> FindCaseClash(
    const std::vector<std::string>& SortedNames);

// One entry line: the digest text, a blank, an asterisk, the name, CR LF.
std::string ListLine(std::string_view DigestText, std::string_view Name);
// One comment line: "; " and the text, CR LF.
std::string CommentLine(std::string_view Text);

// A list's bytes from its lines. ASCII text is written as it is (it reads
// the same in every ANSI code page); text with any other character gets a
// UTF-8 byte-order mark, the one encoding besides UTF-16 in which the
// library reads names independent of the machine's code page.
std::string ListBytes(std::string_view Lines);

// The other format, what GNU's md5sum, sha1sum, sha256sum and sha512sum
// write and read with -c: "hex  name" with the digest in lowercase, '/'
// between folders, LF line ends, comments after '#', never a byte-order
// mark (the GNU tools would take it for a part of the first line). Name is
// the list name that ListNameOf formed; it holds no '/' of its own.
std::string GnuListLine(std::string_view DigestText, std::string_view Name);
std::string GnuCommentLine(std::string_view Text);

// A name as the list maker prints it, on one line whatever it holds: as it
// is, or, when it holds a line break, as "sha256sum -c" prints such a name:
// a backslash in front, and inside it "\\" for a backslash, "\n" for a line
// feed, "\r" for a carriage return. (A name of a list can hold them: the
// escaped GNU lines carry them.)
std::string PrintedName(std::string_view Name);

// What the check mode says of one file of a list, in the manner of
// "sha256sum -c": "name: OK", "name: FAILED" (the digest differs),
// "name: MISSING", "name: UNREADABLE" (it exists but cannot be opened or
// read to its end); the name as PrintedName prints it, so that one entry
// is always one line.
enum class TCheckOutcome { Ok, Failed, Missing, Unreadable };
std::string CheckLine(std::string_view Name, TCheckOutcome Outcome);
// Whether a list's name has a part that Windows takes for a device (see
// DeviceNames.h): the library counts such a file as missing without
// opening it, and so does the check mode, on both systems.
bool NamesADevice(std::u16string_view FilePath);

struct TCheckCounts {
  std::size_t Ok = 0, Failed = 0, Missing = 0, Unreadable = 0;
  void Add(TCheckOutcome Outcome);
  std::size_t Files() const { return Ok + Failed + Missing + Unreadable; }
};
// "5 files: 3 OK, 1 FAILED, 1 MISSING, 0 UNREADABLE", or what a list that
// names no file means.
std::string CheckSummary(const TCheckCounts& Counts);
// 0 only when the list named at least one file and every one was intact.
int CheckExitStatus(const TCheckCounts& Counts);

// One line of the progress bar, at most Width columns: bar, percent of the
// bytes, files done of all, and the current name (as PrintedName prints
// it), shortened from the left.
std::string ProgressLine(uint64_t BytesDone, uint64_t BytesTotal, std::size_t FilesDone,
                         std::size_t FilesTotal, std::string_view Name, std::size_t Width);
