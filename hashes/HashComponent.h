#pragma once
// The contract shared by every digest component.
//
// Life cycle of one digest: Init, any number of Update (or UpdateStream /
// UpdateStr), Final. Final writes exactly GetHashSize() / 8 bytes and leaves
// the component uninitialised with all state zero; the next digest needs a
// new Init. Burn may be called at any time and abandons the digest in
// progress. Update and Final on an uninitialised component raise EHashError
// "Hash not initialized" before touching anything.
//
// Every algorithm class adds, in this order and visible to derived classes:
// LenHi and LenLo (the count of message bits absorbed), Index (bytes waiting
// in HashBuffer), CurrentHash (the chaining state) and HashBuffer (the partial
// block). Every byte of HashBuffer at or after Index is zero between calls;
// the padding in Final relies on it. Every block passes through HashBuffer and
// is compressed there: by the class's private CompressBlock, or, for a run of
// whole blocks in one Update, by the block path's run form, which keeps the
// chaining state in registers between them; the buffer is zeroed after
// either. State is wiped at the end of Final, at the start of Init
// and when a component is released while initialised.
//
// Class-level questions (identifier, name, digest size, self-test) are
// answered by a constant THashClass per algorithm, without an instance; the
// virtual operations answer the same for an instance.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class EHashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The minimal stream UpdateStream reads from: Read asks for up to Count
// bytes and reports how many it delivered (fewer, or none, at the end).
class TStream {
 public:
  virtual ~TStream() = default;
  virtual uint32_t Read(void* Buffer, uint32_t Count) = 0;
};

class THashComponent;

// One constant descriptor per algorithm class.
struct THashClass {
  int Id;
  const char* Algorithm;
  int HashSize;  // bits
  bool (*SelfTest)();
  std::unique_ptr<THashComponent> (*Create)();
};

class THashComponent {
 public:
  THashComponent() = default;
  THashComponent(const THashComponent&) = delete;
  THashComponent& operator=(const THashComponent&) = delete;
  // Destroy: an algorithm class that holds state wipes it in its own
  // destructor when released while initialised (C++ runs no override of a
  // derived class from a base destructor, so the wipe cannot live here).
  virtual ~THashComponent() = default;

  // Virtual operations in slot order. The base versions are neutral
  // placeholders: they neither check fInitialized nor raise.
  virtual int GetId() const { return ClassInfo().Id; }
  virtual std::string GetAlgorithm() const { return ClassInfo().Algorithm; }
  virtual int GetHashSize() const { return ClassInfo().HashSize; }
  virtual bool SelfTest() const { return ClassInfo().SelfTest(); }
  virtual void Init() {}
  virtual void Final(void* Digest) { (void)Digest; }
  virtual void Burn() {}
  virtual void Update(const void* Buffer, uint32_t Size) {
    (void)Buffer;
    (void)Size;
  }

  // Reads Size bytes from Stream through an 8192-byte stack buffer: Size div
  // 8192 reads of 8192 bytes, then one of Size mod 8192 when that is not
  // zero, each followed by an Update with the count the read reported. Short
  // reads are neither retried nor reported.
  void UpdateStream(TStream& Stream, uint32_t Size);
  // One Update with the text's bytes, no terminator.
  void UpdateStr(std::string_view Str);
  // One Update with the code units' bytes in memory order (low byte first).
  void UpdateStr(std::u16string_view Str);

  bool Initialized() const { return fInitialized; }

  // Published properties: read through the instance's class; a write is
  // accepted and changes nothing.
  int Id() const { return GetId(); }
  void SetId(int) {}
  std::string Algorithm() const { return GetAlgorithm(); }
  void SetAlgorithm(const std::string&) {}
  int HashSize() const { return GetHashSize(); }
  void SetHashSize(int) {}

  static const THashClass& ClassInfo();

 protected:
  // Raised by Update and Final of an uninitialised component; kept out of
  // line so that the check costs one compare in the hot path.
  [[noreturn]] static void RaiseNotInitialized();

  bool fInitialized = false;
};

// Overwrites memory in a way the optimiser may not drop. Inline, so that
// wiping a block-sized array costs a few stores rather than a call: the
// barrier claims to read the memory, so the stores stay even when the object
// dies right after (a destructor, a stack array before return).
//
// The rule for message bytes: every buffer that held bytes of a message on
// their way into a component (UpdateStream's, the library's read buffer) is
// wiped with WipeBytes before it is released, on every path, as far as it
// was filled, like the components' own block buffers.
inline void WipeBytes(void* Data, std::size_t Size) {
  std::memset(Data, 0, Size);
  __asm__ __volatile__("" : : "r"(Data) : "memory");
}
