#include "DigestText.h"

std::u16string RenderDigestText(const uint8_t* Digest, std::size_t Size) {
  static constexpr char16_t Digits[] = u"0123456789ABCDEF";
  std::u16string Text;
  Text.reserve(Size * 2);
  for (std::size_t i = 0; i < Size; ++i) {
    Text.push_back(Digits[Digest[i] >> 4]);
    Text.push_back(Digits[Digest[i] & 0x0F]);
  }
  return Text;
}

namespace {

// Only A to Z fold: a locale-aware lowering would also touch letters that a
// digest text never holds, and those must keep the texts apart.
char16_t FoldAscii(char16_t C) {
  return (C >= u'A' && C <= u'Z') ? char16_t(C + (u'a' - u'A')) : C;
}

}  // namespace

std::u16string_view TrimPastedDigest(std::u16string_view Text) {
  constexpr std::u16string_view Blanks = u" \t\r\n";
  const std::size_t First = Text.find_first_not_of(Blanks);
  if (First == std::u16string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(Blanks) - First + 1);
}

bool SameDigestText(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) {
    return false;
  }
  for (std::size_t i = 0; i < A.size(); ++i) {
    if (FoldAscii(A[i]) != FoldAscii(B[i])) {
      return false;
    }
  }
  return true;
}
