/*
 * Supplies the base component's neutral class record, and the stream and string helpers that turn
 * their input into calls of the virtual Update, so an algorithm class gets them without code of
 * its own.
 */
#include "HashComponent.h"

#include <cstring>

namespace {

std::unique_ptr<THashComponent> CreateBase() { return std::make_unique<THashComponent>(); }
bool BaseSelfTest() { return false; }

const THashClass BaseClass = {-1, "", -1, BaseSelfTest, CreateBase};

}  // namespace

const THashClass& THashComponent::ClassInfo() { return BaseClass; }

void THashComponent::RaiseNotInitialized() { throw EHashError("Hash not initialized"); }

void THashComponent::UpdateStream(TStream& Stream, uint32_t Size) {
  // A fixed stack buffer: reading a stream must not allocate.
  uint8_t Buffer[8192];
  // With Size 20000 this loop makes two reads of 8192 bytes and leaves 3616 for the one below.
  for (uint32_t Chunks = Size / sizeof(Buffer); Chunks > 0; --Chunks) {
    Update(Buffer, Stream.Read(Buffer, sizeof(Buffer)));
  }
  if (const uint32_t Rest = Size % sizeof(Buffer); Rest != 0) {
    Update(Buffer, Stream.Read(Buffer, Rest));
  }
  // The buffer held message bytes.
  WipeBytes(Buffer, sizeof(Buffer));
}

void THashComponent::UpdateStr(std::string_view Str) {
  Update(Str.data(), static_cast<uint32_t>(Str.size()));
}

void THashComponent::UpdateStr(std::u16string_view Str) {
  Update(Str.data(), static_cast<uint32_t>(Str.size() * sizeof(char16_t)));
}
