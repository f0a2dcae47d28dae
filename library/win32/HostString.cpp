/*
 * Builds the header and the text in one zero-filled block, so that both live and die with the
 * object.
 */
#include "HostString.h"

#include <cstring>

namespace {

constexpr uint16_t kUtf16CodePage = 1200;
constexpr uint16_t kElementSize = 2;
constexpr int32_t kConstantReferenceCount = -1;

}  // namespace

THostString::THostString(std::u16string_view Text) : fBlock(kHeaderUnits, u'\0') {
  fBlock.append(Text);  // std::u16string keeps the terminating NUL
  // Taken only after the append, which may move the block. In 64-bit code the header starts at
  // byte 4, so Length lands at byte 12, directly before the text at 16.
  char* Header = reinterpret_cast<char*>(fBlock.data() + kPaddingUnits);
  const int32_t Length = static_cast<int32_t>(Text.size());
  std::memcpy(Header, &kUtf16CodePage, 2);
  std::memcpy(Header + 2, &kElementSize, 2);
  std::memcpy(Header + 4, &kConstantReferenceCount, 4);
  std::memcpy(Header + 8, &Length, 4);
}
