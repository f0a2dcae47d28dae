// The digest pass's working buffer, linked in directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "FileDigestPass.h"
#include "ReadSize.h"

namespace {

// Whatever the heap hands out, reads land on the boundary that the system
// copies to at full speed, and the whole read size fits behind it.
TEST(ReadBuffer, DataStartsOnTheReadAlignmentWhateverTheHeapGives) {
  std::vector<std::unique_ptr<TReadBuffer>> Buffers;
  std::vector<std::unique_ptr<uint8_t[]>> Spacers;
  for (std::size_t Spacer = 1; Spacer <= 64; ++Spacer) {
    // Small blocks between the buffers move the heap's next address.
    Spacers.emplace_back(new uint8_t[Spacer]);
    Buffers.push_back(std::make_unique<TReadBuffer>());
    const uintptr_t Start = reinterpret_cast<uintptr_t>(Buffers.back()->Data());
    EXPECT_EQ(Start % kReadAlignment, 0u) << Spacer;
    // The last byte is the buffer's own: writing it must not disturb the heap.
    Buffers.back()->Data()[kReadSize - 1] = 0xA5;
    Buffers.back()->Filled(kReadSize);
  }
}

}  // namespace
