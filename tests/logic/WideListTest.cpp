/*
 * Feeds checksum list text to the wide dialect's reader and compares the entries that come back
 * with tables of expected ones. Single lines go through ParseLine, which parses one line for a
 * given hash type code; whole lists are encoded to bytes and go through EntriesOf, where the file
 * name given selects the hash type. Both paths end in Own, which copies the parser's records into
 * entries that can be stored, compared and printed. The tests share constants and helpers but no
 * changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HashTypeTable.h"
#include "ListBytes.h"
#include "ListRead.h"
#include "PathNames.h"
#include "WideList.h"

using namespace list_bytes;

namespace {

// The parser tells algorithms apart by digit count, so the three constants differ in length: 32,
// 64 and 96 hexadecimal digits. A row that pairs one of them with another algorithm's code expects
// an unrecognised line.
constexpr char16_t Md5Abc[] = u"900150983cd24fb0d6963f7d28e17f72";
constexpr char16_t Sha256Abc[] =
    u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr char16_t Sha384Abc[] =
    u"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
    u"1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7";

// An entry that owns its texts, for tables.
struct TOwnEntry {
  // Empty for an unrecognised line.
  std::u16string FileHash;
  // For an unrecognised line this holds the whole line without its outer blanks: "  some words\t"
  // is kept as "some words".
  std::u16string FilePath;
  bool Recognised = true;
  // Compares all three members, so a text that ends up in the wrong field, or a wrong mark, fails
  // a test even when the rest agrees.
  bool operator==(const TOwnEntry&) const = default;
};

// GoogleTest finds this overload by the argument's type and uses it to show an entry in a failure
// message. The temporary record refers to an entry that outlives the call.
void PrintTo(const TOwnEntry& Entry, std::ostream* Out) {
  PrintTo(TFileRec{Entry.FileHash, Entry.FilePath, Entry.Recognised}, Out);
}

// Takes its texts by value, so a table can pass the same digest string to many rows and only the
// copies are moved from.
TOwnEntry Entry(std::u16string Hash, std::u16string Path) {
  return {std::move(Hash), std::move(Path), true};
}

TOwnEntry Unrecognised(std::u16string Text) { return {u"", std::move(Text), false}; }

std::optional<TOwnEntry> Own(const std::optional<TFileRec>& Entry) {
  // A skipped line stays nullopt, which keeps it distinct from a line that was read but not
  // recognised.
  if (!Entry) return std::nullopt;
  return TOwnEntry{std::u16string(Entry->FileHash), std::u16string(Entry->FilePath),
                   Entry->Recognised};
}

// Each record converts to an engaged optional on its way into the other overload, so the
// dereference below is valid for every element.
std::vector<TOwnEntry> Own(const std::vector<TFileRec>& Entries) {
  std::vector<TOwnEntry> Result;
  for (const TFileRec& Entry : Entries) Result.push_back(*Own(Entry));
  return Result;
}

// One line parsed in a copy of its own, which the parser may rewrite.
std::optional<TOwnEntry> ParseLine(std::u16string Line, int HashType) {
  // The parsed record can refer to the characters of Line, which end with this call. Own copies
  // them while the return value is built, before the parameter is destroyed.
  return Own(ParseWideListLine(std::span<char16_t>(Line.data(), Line.size()), HashType));
}

std::vector<TOwnEntry> EntriesOf(const TBytes& Bytes, std::u16string_view Name = u"files.md5") {
  // The result is kept in a named variable so that whatever its entries refer to is still there
  // when Own copies them.
  const TListRead List = ReadAs(Bytes, Name, TListDialect::Wide);
  // A failed expectation doesn't stop the helper: the entries are still returned, so the caller's
  // comparison reports its own difference as well.
  EXPECT_EQ(List.Outcome, TListOutcome::Read);
  return Own(List.Entries);
}

}  // namespace

TEST(WideList, ReadsEveryLineFormat) {
  struct TCase {
    std::u16string Line;
    int HashType;
    std::optional<TOwnEntry> Want;  // nullopt: skipped
  };
  // Real strings rather than the arrays, because + can't join an array and a literal.
  const std::u16string Md5(Md5Abc);
  const std::u16string Sha256(Sha256Abc);
  const std::u16string Sha384(Sha384Abc);
  // Only the separator is taken off a name. After three blanks, two are the separator and the
  // third stays: " spaced.txt". In "*a*b" the first star separates and the second belongs to the
  // name. A tagged line is split at its last closing mark, so "MD5 (a) = b) = " yields "a) = b".
  // Forward slashes come back as backslashes, and the digest keeps its letter case. Escapes are
  // undone only after a leading backslash, and an unknown or cut-off escape makes the whole line
  // unrecognised.
  const TCase Cases[] = {
      // The library's own lines, as quorvik-list writes them.
      {Md5 + u" *docs\\abc.txt", 1, Entry(Md5, u"docs\\abc.txt")},
      {u"  " + Md5 + u" *a.txt \t", 1, Entry(Md5, u"a.txt")},
      {Md5 + u"*a*b", 1, Entry(Md5, u"a*b")},
      // GNU text and binary mode, and the single blank of md5 -r.
      {Md5 + u"  plain.txt", 1, Entry(Md5, u"plain.txt")},
      {Md5 + u" *plain.txt", 1, Entry(Md5, u"plain.txt")},
      {Md5 + u" plain.txt", 1, Entry(Md5, u"plain.txt")},
      {Md5 + u"\tplain.txt", 1, Entry(Md5, u"plain.txt")},
      {Md5 + u"   spaced.txt", 1, Entry(Md5, u" spaced.txt")},
      {Sha256 + u"  sub/x.txt", 4, Entry(Sha256, u"sub\\x.txt")},
      {Sha384 + u"  sub/x.txt", 16, Entry(Sha384, u"sub\\x.txt")},
      {Sha384 + u" *x.txt", 16, Entry(Sha384, u"x.txt")},
      {u"900150983CD24FB0D6963F7D28E17F72  Łódź/ŁUKASZ.txt", 1,
       Entry(u"900150983CD24FB0D6963F7D28E17F72", u"Łódź\\ŁUKASZ.txt")},
      // GNU's escaped names, as coreutils 9.1 writes them.
      {u"\\" + Md5 + u"  a\\\\b", 1, Entry(Md5, u"a\\b")},
      {u"\\" + Md5 + u"  new\\nline", 1, Entry(Md5, u"new\nline")},
      {u"\\" + Md5 + u"  cr\\r", 1, Entry(Md5, u"cr\r")},
      {u"\\" + Md5 + u"  bad\\x", 1, Unrecognised(u"\\" + Md5 + u"  bad\\x")},
      {u"\\" + Md5 + u"  end\\", 1, Unrecognised(u"\\" + Md5 + u"  end\\")},
      // BSD tagged lines; the tag must be the list's own algorithm.
      {u"MD5 (plain.txt) = " + Md5, 1, Entry(Md5, u"plain.txt")},
      {u"SHA256 (sub/x.txt) = " + Sha256, 4, Entry(Sha256, u"sub\\x.txt")},
      {u"SHA384 (sub/x.txt) = " + Sha384, 16, Entry(Sha384, u"sub\\x.txt")},
      {u"SHA512 (x) = " + Sha384, 16, Unrecognised(u"SHA512 (x) = " + Sha384)},
      {u"MD5 (a) = b) = " + Md5, 1, Entry(Md5, u"a) = b")},
      // openssl dgst's lines (the other algorithms: OpenSslLinesForEveryAlgorithm).
      {u"MD5(plain.txt)= " + Md5, 1, Entry(Md5, u"plain.txt")},
      {u"SHA256(sub/x.txt)= " + Sha256, 4, Entry(Sha256, u"sub\\x.txt")},
      {u"SHA2-256(a)= b)= " + Sha256, 4, Entry(Sha256, u"a)= b")},
      {u"MD5( x)= " + Md5, 1, Entry(Md5, u" x")},
      {u"SHA256(x)= " + Md5, 1, Unrecognised(u"SHA256(x)= " + Md5)},
      {u"SHA2-256(x)= " + Md5, 1, Unrecognised(u"SHA2-256(x)= " + Md5)},
      {u"MD5()= " + Md5, 1, Unrecognised(u"MD5()= " + Md5)},
      {u"MD5(x)=" + Md5, 1, Unrecognised(u"MD5(x)=" + Md5)},
      {u"md5(x)= " + Md5, 1, Unrecognised(u"md5(x)= " + Md5)},
      {u"\\MD5(a\\\\b)= " + Md5, 1, Unrecognised(u"\\MD5(a\\\\b)= " + Md5)},
      {u"\\MD5 (a\\\\b) = " + Md5, 1, Entry(Md5, u"a\\b")},
      {u"\\MD5 (new\\nline) = " + Md5, 1, Entry(Md5, u"new\nline")},
      {u"SHA1 (plain.txt) = " + Md5, 1, Unrecognised(u"SHA1 (plain.txt) = " + Md5)},
      {u"SHA256 (x) = " + Md5, 4, Unrecognised(u"SHA256 (x) = " + Md5)},
      {u"MD5 () = " + Md5, 1, Unrecognised(u"MD5 () = " + Md5)},
      {u"md5 (x) = " + Md5, 1, Unrecognised(u"md5 (x) = " + Md5)},
      // Skipped: blank, and the three comment marks.
      {u"", 1, std::nullopt},
      {u" \t ", 1, std::nullopt},
      {u"; made by quorvik-list", 1, std::nullopt},
      {u"  # made by sha256sum", 4, std::nullopt},
      {u"// old entries", 1, std::nullopt},
      {u"/" + Md5 + u" *x", 1, std::nullopt},
      // In none of the formats: the digest of another algorithm, no name,
      // a digit that is not hexadecimal, no separator, free text.
      {Sha256 + u"  x.txt", 1, Unrecognised(Sha256 + u"  x.txt")},
      {Md5 + u"  x.txt", 4, Unrecognised(Md5 + u"  x.txt")},
      {Sha384 + u"  x.txt", 8, Unrecognised(Sha384 + u"  x.txt")},
      {Md5, 1, Unrecognised(Md5)},
      {Md5 + u" *", 1, Unrecognised(Md5 + u" *")},
      {u"g00150983cd24fb0d6963f7d28e17f72  x", 1,
       Unrecognised(u"g00150983cd24fb0d6963f7d28e17f72  x")},
      {Md5 + u"-x", 1, Unrecognised(Md5 + u"-x")},
      {u"  some words\t", 1, Unrecognised(u"some words")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Line));
    EXPECT_EQ(ParseLine(Case.Line, Case.HashType), Case.Want);
  }
}

TEST(WideList, SelectsTheListTypeByExtensionOrGnuName) {
  struct TCase {
    std::u16string Path;
    int HashType;
  };
  // The singular form counts only as an extension and the plural only as the whole name:
  // "files.sha256sum" gives 4 and "sha256sums" gives 4, but "files.sha256sums" gives 0.
  // "Z:/rel/SHA1SUMS" gives 2, so a forward slash must end the folder here, although NameOfPath
  // doesn't split there.
  const TCase Cases[] = {
      {u"C:\\app\\files.md5", 1},
      {u"files.SHA1", 2},
      {u"C:\\x\\y.sha256", 4},
      {u"y.Sha512", 8},
      {u"C:\\x\\y.SHA384", 16},
      {u"C:\\app\\files.md5sum", 1},
      {u"files.SHA1SUM", 2},
      {u"C:/app/files.sha256sum", 4},
      {u"files.sha512sum", 8},
      {u"files.sha384sum", 16},
      {u"C:\\app\\MD5SUMS", 1},
      {u"Z:/rel/SHA1SUMS", 2},
      {u"sha256sums", 4},
      {u"C:SHA512SUMS", 8},
      {u"C:\\rel\\SHA384SUMS", 16},
      {u"C:\\app\\files.sha256.txt", 0},
      {u"C:\\app\\SHA256SUMS.txt", 0},
      {u"C:\\app\\MY-SHA256SUMS", 0},
      {u"C:\\MD5SUMS\\list", 0},
      {u"C:\\app\\files.sha256sums", 0},
      {u"md5", 0},
      {u"", 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::PrintToString(Case.Path));
    EXPECT_EQ(SelectListType(Case.Path, TListDialect::Wide), Case.HashType);
  }
}

TEST(WideList, ReadsUtf8WithAndWithoutMarkAndUtf16EitherOrder) {
  const std::u16string Md5(Md5Abc);
  // Cyrillic, Polish, Greek, CJK and an emoji (a surrogate pair).
  const std::u16string Name = u"справка\\Łódź\\λόγος\\中文\\😀.txt";
  // Mixes CR LF, a bare LF, an empty line and a last line without an end. The comment and the
  // empty line yield nothing, which leaves three entries.
  const std::u16string Text =
      u"; list\r\n" + Md5 + u" *" + Name + u"\r\nMD5 (b.txt) = " + Md5 + u"\n\n" + Md5 + u"  c.txt";
  const std::vector<TOwnEntry> Want = {Entry(Md5, Name), Entry(Md5, u"b.txt"),
                                       Entry(Md5, u"c.txt")};
  // One text in four encodings must give identical entries. Without a mark the bytes are read as
  // UTF-8; FF FE announces the low byte first, FE FF the high byte first.
  const TBytes Forms[] = {
      AsUtf8(Text),
      WithMark({0xEF, 0xBB, 0xBF}, AsUtf8(Text)),
      WithMark({0xFF, 0xFE}, AsUtf16(Text, false)),
      WithMark({0xFE, 0xFF}, AsUtf16(Text, true)),
  };
  for (const TBytes& Bytes : Forms) {
    // The cast prints a number, which tells the forms apart: 59 for the bare semicolon, then 239,
    // 255 and 254.
    SCOPED_TRACE(testing::Message() << "first byte " << int(Bytes[0]));
    EXPECT_EQ(EntriesOf(Bytes), Want);
  }
}

// Damage, a NUL padding the end and a list without a type: ListReadTest.cpp, in both
// dialects.

TEST(WideList, KeepsListOrderAndAnUnrecognisedLineInIt) {
  const std::u16string Md5(Md5Abc);
  const TBytes Bytes = AsUtf8(Md5 + u"  1\n# c\nnot a line\n" + Md5 + u"  2\n");
  // The comment leaves no gap, while the unrecognised line keeps its place between its neighbours.
  const std::vector<TOwnEntry> Want = {Entry(Md5, u"1"), Unrecognised(u"not a line"),
                                       Entry(Md5, u"2")};
  EXPECT_EQ(EntriesOf(Bytes), Want);
}

// openssl dgst writes "TAG(name)= hex" with the algorithm's tag, and for the
// SHA-2 family also its newer name (SHA2-256): every algorithm, both forms.
TEST(WideList, OpenSslLinesForEveryAlgorithm) {
  for (const THashTypeRow& Row : kHashTypeRows) {
    SCOPED_TRACE(std::string(Row.Title));
    // Any hexadecimal digits will do, since only their number is checked against the algorithm.
    const std::u16string Hex(std::size_t(Row.TextLength), u'a');
    const std::u16string Tag = ListTagOf(Row);
    std::vector<std::u16string> Tags = {Tag};
    // Appends the tag from its fourth character on: "SHA256" gives "256", and so "SHA2-256".
    if (Tag != u"MD5" && Tag != u"SHA1") Tags.push_back(std::u16string(u"SHA2-").append(Tag, 3));
    for (const std::u16string& Each : Tags) {
      SCOPED_TRACE(testing::PrintToString(Each));
      EXPECT_EQ(ParseLine(Each + u"(dir/f.bin)= " + Hex, Row.Code), Entry(Hex, u"dir\\f.bin"));
      // One digit short of the algorithm's length is no such line.
      const std::u16string Short = Each + u"(f)= " + Hex.substr(1);
      EXPECT_EQ(ParseLine(Short, Row.Code), Unrecognised(Short));
    }
  }
}

namespace {

// A SHA256SUMS as projects publish it, clear-signed with gpg --clearsign:
// the armour's framing, a header in the signature block, base64 lines and
// the checksum line. The signature is not checked, so it need not be real.
std::u16string ClearSigned(std::u16string_view Body, std::u16string_view After = u"") {
  // Body must end with a line feed, because the signature's first line follows it directly.
  return u"-----BEGIN PGP SIGNED MESSAGE-----\n"
         u"Hash: SHA256\n"
         u"\n" +
         std::u16string(Body) +
         u"-----BEGIN PGP SIGNATURE-----\n"
         u"Comment: made by the tests\n"
         u"\n"
         u"iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST\n"
         u"AAoJEHRlc3R0ZXN0dGVzdB+/0123456789abcdefghijklmnopqrstuvwxyzABCD\n"
         u"=Ab1c\n"
         u"-----END PGP SIGNATURE-----\n" +
         std::u16string(After);
}

}  // namespace

TEST(WideList, ReadsAClearSignedListWithoutItsArmour) {
  const std::u16string Sha256(Sha256Abc);
  const std::u16string Body = Sha256 + u"  app-1.0.tar.gz\n" + Sha256 + u" *app-1.0.zip\n";
  const std::vector<TOwnEntry> Want = {Entry(Sha256, u"app-1.0.tar.gz"),
                                       Entry(Sha256, u"app-1.0.zip")};
  EXPECT_EQ(EntriesOf(AsUtf8(ClearSigned(Body)), u"SHA256SUMS"), Want);
  // CR LF, blank lines around the armour and after it change nothing.
  std::u16string CrLf;
  // Puts one line feed before the armour and two after it; the loop below then turns each into CR
  // LF.
  const std::u16string Blank = ClearSigned(Body, u"\n\n").insert(0, 1, u'\n');
  for (char16_t C : Blank) {
    if (C == u'\n') CrLf += u'\r';
    CrLf += C;
  }
  EXPECT_EQ(EntriesOf(AsUtf8(CrLf), u"SHA256SUMS"), Want);
}

// Only the exact framing is armour: a stray line stays an entry that is not
// recognised, and where the framing is broken every armour line is one.
TEST(WideList, AClearSignedListWithAStrayLineIsNotIntact) {
  const std::u16string Sha256(Sha256Abc);
  const std::u16string Good = Sha256 + u"  app.zip\n";
  // The stray line in the message leaves the framing whole, so it alone is reported. In the other
  // cases the framing is broken and each armour line that isn't blank is listed. The header case
  // relies on offsets: the first line has 34 characters and a line feed, so "Hash: SHA256" starts
  // at 35 and is 12 long. Changing the start of ClearSigned means changing those numbers.
  const struct {
    const char* What;
    std::u16string Text;
    std::vector<std::u16string> Unrecognised;  // in list order
  } Cases[] = {
      {"a stray line in the message", ClearSigned(Good + u"Version: 1.0\n"), {u"Version: 1.0"}},
      {"a line after the signature",
       ClearSigned(Good, u"trailing words\n"),
       {u"-----BEGIN PGP SIGNED MESSAGE-----", u"Hash: SHA256", u"-----BEGIN PGP SIGNATURE-----",
        u"Comment: made by the tests",
        u"iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST",
        u"AAoJEHRlc3R0ZXN0dGVzdB+/0123456789abcdefghijklmnopqrstuvwxyzABCD", u"=Ab1c",
        u"-----END PGP SIGNATURE-----", u"trailing words"}},
      {"an entry inside the signature block",
       u"-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + Good +
           u"-----BEGIN PGP SIGNATURE-----\n\n" + Sha256 + u"  hidden.zip\n" +
           u"-----END PGP SIGNATURE-----\n",
       {u"-----BEGIN PGP SIGNED MESSAGE-----", u"Hash: SHA256", u"-----BEGIN PGP SIGNATURE-----",
        u"-----END PGP SIGNATURE-----"}},
      {"a signature never closed",
       u"-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\n" + Good +
           u"-----BEGIN PGP SIGNATURE-----\n\niQIzBAEB\n",
       {u"-----BEGIN PGP SIGNED MESSAGE-----", u"Hash: SHA256", u"-----BEGIN PGP SIGNATURE-----",
        u"iQIzBAEB"}},
      {"another header than Hash",
       ClearSigned(Good).replace(35, 12, u"Charset: x"),
       {u"-----BEGIN PGP SIGNED MESSAGE-----", u"Charset: x", u"-----BEGIN PGP SIGNATURE-----",
        u"Comment: made by the tests",
        u"iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST",
        u"AAoJEHRlc3R0ZXN0dGVzdB+/0123456789abcdefghijklmnopqrstuvwxyzABCD", u"=Ab1c",
        u"-----END PGP SIGNATURE-----"}},
      {"entries before the armour",
       Good + ClearSigned(Good),
       {u"-----BEGIN PGP SIGNED MESSAGE-----", u"Hash: SHA256", u"-----BEGIN PGP SIGNATURE-----",
        u"Comment: made by the tests",
        u"iQIzBAEBCAAdFiEEtestTESTtestTESTtestTESTtestTESTtestTESTtestTEST",
        u"AAoJEHRlc3R0ZXN0dGVzdB+/0123456789abcdefghijklmnopqrstuvwxyzABCD", u"=Ab1c",
        u"-----END PGP SIGNATURE-----"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    // Hides the helper function of the same name inside this loop.
    std::vector<std::u16string> Unrecognised;
    std::size_t Recognised = 0;
    for (const TOwnEntry& Each : EntriesOf(AsUtf8(Case.Text), u"SHA256SUMS")) {
      if (Each.Recognised) {
        // The path is taken from the entry itself, so this checks the digest and the mark, not the
        // name.
        EXPECT_EQ(Each, Entry(Sha256, Each.FilePath));
        ++Recognised;
      } else {
        Unrecognised.push_back(Each.FilePath);
      }
    }
    // Broken armour must not cost the list its real entries: the one for app.zip is still read in
    // every case.
    EXPECT_GE(Recognised, 1u);
    EXPECT_EQ(Unrecognised, Case.Unrecognised);
  }
}
