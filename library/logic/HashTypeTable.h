#pragma once
// The boundary's hash type codes and what each one fixes besides its
// component class: the digest's size, the digest text's length, the list
// extension that selects it, and whether the 8-bit exports take it. Header
// only and free of the components, so that code that never hashes (the list
// fuzzer) reads the same table.
#include <string_view>

struct THashTypeRow {
  int Code;                           // the host's bit value: 1, 2, 4, 8 or 16
  int DigestBytes;                    // what Final writes
  int TextLength;                     // hex digits of the digest text: twice DigestBytes
  std::u16string_view ListExtension;  // lowered, with its full stop
  std::string_view Name;              // lowercase, for command lines: "sha256"
  std::string_view Title;             // for people: "SHA-256"
  // The 8-bit exports take only the first four codes: scripts written for
  // them may rely on 16 being refused there and on a ".sha384" list being
  // no list type.
  bool AnsiExports;
};

// In the order in which a list's extension is compared.
inline constexpr THashTypeRow kHashTypeRows[] = {
    {1, 16, 32, u".md5", "md5", "MD5", true},
    {2, 20, 40, u".sha1", "sha1", "SHA-1", true},
    {4, 32, 64, u".sha256", "sha256", "SHA-256", true},
    {8, 64, 128, u".sha512", "sha512", "SHA-512", true},
    {16, 48, 96, u".sha384", "sha384", "SHA-384", false},
};

// The row for Code, or nullptr when Code is not 1, 2, 4, 8 or 16.
constexpr const THashTypeRow* FindHashTypeRow(int Code) {
  for (const THashTypeRow& Row : kHashTypeRows) {
    if (Row.Code == Code) return &Row;
  }
  return nullptr;
}

// Code as the 8-bit exports see it: itself where they take it, 0 (no hash
// type) otherwise.
constexpr int AnsiExportsHashType(int Code) {
  const THashTypeRow* Row = FindHashTypeRow(Code);
  return Row != nullptr && Row->AnsiExports ? Code : 0;
}

// The largest digest of all, for buffers that take any of them.
constexpr int LargestDigestBytes() {
  int Largest = 0;
  for (const THashTypeRow& Row : kHashTypeRows) {
    if (Row.DigestBytes > Largest) Largest = Row.DigestBytes;
  }
  return Largest;
}
inline constexpr int kLargestDigestBytes = LargestDigestBytes();
