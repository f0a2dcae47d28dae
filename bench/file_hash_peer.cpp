// The native peer of the host benchmark's large-file rows: libcrypto hashing
// one file as the DLL does, read() after read() of 131072 bytes into one
// buffer on the DLL's boundary with an update after each, beside the same
// bytes hashed from memory and the read loop alone. Built 32-bit (native32
// preset), it is the same CPU's code with the same read size, without Wine
// in the way.
//
//   file_hash_peer FILE [ROUNDS]
//
// prints, per algorithm, the best of ROUNDS runs in milliseconds:
//   peer ALGO READ_HASH_MS MEMORY_MS READ_ONLY_MS DIGEST
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ReadSize.h"

namespace {

double Milliseconds(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
      .count();
}

// One pass over the file; Md nullptr reads without hashing. The file is
// opened afresh each time, as the DLL opens it for every call.
std::string ReadPass(const char* Path, const EVP_MD* Md, unsigned char* Buffer) {
  const int File = open(Path, O_RDONLY);
  if (File < 0) {
    std::perror(Path);
    std::exit(2);
  }
  EVP_MD_CTX* Context = EVP_MD_CTX_new();
  if (Md != nullptr) EVP_DigestInit_ex(Context, Md, nullptr);
  for (;;) {
    const ssize_t Read = read(File, Buffer, kReadSize);
    if (Read < 0) {
      std::perror(Path);
      std::exit(2);
    }
    if (Md != nullptr) EVP_DigestUpdate(Context, Buffer, static_cast<std::size_t>(Read));
    if (Read < static_cast<ssize_t>(kReadSize)) break;
  }
  close(File);
  std::string Hex;
  if (Md != nullptr) {
    unsigned char Digest[EVP_MAX_MD_SIZE];
    unsigned Length = 0;
    EVP_DigestFinal_ex(Context, Digest, &Length);
    char Pair[3];
    for (unsigned I = 0; I < Length; ++I) {
      std::snprintf(Pair, sizeof Pair, "%02X", Digest[I]);
      Hex += Pair;
    }
  }
  EVP_MD_CTX_free(Context);
  return Hex;
}

void MemoryPass(const std::vector<unsigned char>& Bytes, const EVP_MD* Md) {
  EVP_MD_CTX* Context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(Context, Md, nullptr);
  for (std::size_t At = 0; At < Bytes.size(); At += kReadSize) {
    EVP_DigestUpdate(Context, Bytes.data() + At,
                     std::min<std::size_t>(kReadSize, Bytes.size() - At));
  }
  unsigned char Digest[EVP_MAX_MD_SIZE];
  unsigned Length = 0;
  EVP_DigestFinal_ex(Context, Digest, &Length);
  EVP_MD_CTX_free(Context);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: file_hash_peer FILE [ROUNDS]\n");
    return 2;
  }
  const char* Path = argv[1];
  const int Rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // On the boundary the DLL's buffer keeps: off it, the system's copy of a
  // read alone is several times slower.
  std::vector<unsigned char> Allocated(kReadSize + kReadAlignment - 1);
  unsigned char* const Buffer =
      Allocated.data() +
      (kReadAlignment - reinterpret_cast<std::uintptr_t>(Allocated.data()) % kReadAlignment) %
          kReadAlignment;

  // The whole file once in memory for the in-memory runs.
  std::vector<unsigned char> Bytes;
  {
    const int File = open(Path, O_RDONLY);
    if (File < 0) {
      std::perror(Path);
      return 2;
    }
    for (;;) {
      const std::size_t At = Bytes.size();
      Bytes.resize(At + kReadSize);
      const ssize_t Read = read(File, Bytes.data() + At, kReadSize);
      Bytes.resize(At + static_cast<std::size_t>(std::max<ssize_t>(Read, 0)));
      if (Read < static_cast<ssize_t>(kReadSize)) break;
    }
    close(File);
  }

  const struct {
    const char* Name;
    const EVP_MD* Md;
  } Algorithms[] = {{"MD5", EVP_md5()},
                    {"SHA-1", EVP_sha1()},
                    {"SHA-256", EVP_sha256()},
                    {"SHA-512", EVP_sha512()}};
  for (const auto& Algorithm : Algorithms) {
    double ReadHash = 1e300, Memory = 1e300, ReadOnly = 1e300;
    std::string Digest;
    // Alternating, so that a moment's load on the machine falls on all three.
    for (int Round = 0; Round < Rounds; ++Round) {
      auto Start = std::chrono::steady_clock::now();
      Digest = ReadPass(Path, Algorithm.Md, Buffer);
      ReadHash = std::min(ReadHash, Milliseconds(Start));
      Start = std::chrono::steady_clock::now();
      MemoryPass(Bytes, Algorithm.Md);
      Memory = std::min(Memory, Milliseconds(Start));
      Start = std::chrono::steady_clock::now();
      ReadPass(Path, nullptr, Buffer);
      ReadOnly = std::min(ReadOnly, Milliseconds(Start));
    }
    std::printf("peer %s %.1f %.1f %.1f %s\n", Algorithm.Name, ReadHash, Memory, ReadOnly,
                Digest.c_str());
  }
  return 0;
}
