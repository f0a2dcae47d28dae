// Time to turn a checksum list of 1,000,000 entries from its bytes into its
// entries (mark, decoding, splitting, parsing), in the three encodings a
// list comes in and in both dialects. The list is made in memory; the
// decoders are the portable ones of ListText.h (one byte per code unit,
// strict UTF-8).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ListRead.h"

namespace {

constexpr int EntryCount = 1000000;
constexpr int Rounds = 5;

std::string MakeList() {
  std::string Text;
  char Line[96];
  uint32_t State = 0x2545F491;
  for (int i = 0; i < EntryCount; ++i) {
    char Hex[33];
    for (int j = 0; j < 32; ++j) {
      State = State * 1664525 + 1013904223;
      Hex[j] = "0123456789ABCDEF"[State >> 28];
    }
    Hex[32] = '\0';
    const int Length =
        std::snprintf(Line, sizeof Line, "%s *data\\part%02d\\file%07d.bin\r\n", Hex, i % 100, i);
    Text.append(Line, std::size_t(Length));
    if (i % 1000 == 0) {
      Text.append("; section\r\n");
    }
  }
  return Text;
}

std::vector<uint8_t> AsUtf16Le(const std::string& Text) {
  std::vector<uint8_t> Bytes = {0xFF, 0xFE};
  for (char C : Text) {
    Bytes.push_back(uint8_t(C));
    Bytes.push_back(0);
  }
  return Bytes;
}

struct TTimes {
  double EightBit;  // seconds from bytes to entries, CheckHashesFromFile's dialect
  double Wide;      // the same, CheckHashesFromFileW's
  std::size_t Entries;
};

double Seconds(const std::vector<uint8_t>& Bytes, TListDialect Dialect, std::size_t& Entries) {
  using TClock = std::chrono::steady_clock;
  const auto Start = TClock::now();
  const TListRead List = ReadListBytes(Bytes.data(), Bytes.size(), u"files.md5", Dialect);
  const auto End = TClock::now();
  Entries = List.Entries.size();
  return std::chrono::duration<double>(End - Start).count();
}

void Measure(const char* Name, const std::vector<uint8_t>& Bytes) {
  TTimes Best{1e9, 1e9, 0};
  for (int Round = 0; Round < Rounds; ++Round) {
    Best.EightBit = std::min(Best.EightBit, Seconds(Bytes, TListDialect::EightBit, Best.Entries));
    Best.Wide = std::min(Best.Wide, Seconds(Bytes, TListDialect::Wide, Best.Entries));
  }
  std::printf("%-22s %7.1f MB  %8zu entries  8-bit %6.1f ms  wide %6.1f ms\n", Name,
              double(Bytes.size()) / 1e6, Best.Entries, Best.EightBit * 1e3, Best.Wide * 1e3);
}

}  // namespace

int main() {
  const std::string Text = MakeList();
  std::vector<uint8_t> Ansi(Text.begin(), Text.end());
  std::vector<uint8_t> Utf8 = {0xEF, 0xBB, 0xBF};
  Utf8.insert(Utf8.end(), Text.begin(), Text.end());
  std::printf("list of %d entries, best of %d rounds\n", EntryCount, Rounds);
  Measure("ANSI", Ansi);
  Measure("UTF-8 with mark", Utf8);
  Measure("UTF-16 LE with mark", AsUtf16Le(Text));
  return 0;
}
