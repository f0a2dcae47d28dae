#pragma once
// Failures that have no result code reach the host as structured exceptions
// with these codes, raised after every resource of the call was released.
// They lie in the customer range (bit 29 set) with severity "error" and the
// facility 0x051, so they can never be mistaken for a system status or for
// the host's own exception code. They are raised noncontinuable: the library
// has already given up the call, so there is nothing to resume.
//
// A script sees them as an external exception carrying the code; the first
// exception parameter, where the table names one, is the Windows error code
// (GetLastError) of the failed operation.
#include <cstdint>

// The checksum list cannot be opened or read (missing, a folder, held open
// for writing by another process, unreadable). Parameter 0: the Windows
// error code. No callback was called and no log was written.
inline constexpr uint32_t kFailureListUnreadable = 0xE0510001;
// The checksum list is damaged: not valid UTF-8 after a UTF-8 mark, or a NUL
// byte (or code unit) that more than padding follows, which would hide every
// entry after it. Parameter 0: 0, as no Windows error stands behind it. No
// callback was called and no log was written.
inline constexpr uint32_t kFailureListDamaged = 0xE0510006;
// Hashes.log cannot be created or replaced (folder missing or read-only,
// the file read-only or open elsewhere). Parameter 0: the Windows error
// code. Every report was made before; the earlier log is as it was.
inline constexpr uint32_t kFailureLogCreate = 0xE0510002;
// Writing the new Hashes.log failed (a full disk), or its text could not be
// converted to the ANSI code page. Parameter 0: the Windows error code. The
// earlier log is as it was; the new one was never in its place.
inline constexpr uint32_t kFailureLogWrite = 0xE0510003;
// Memory ran out inside the library. No parameters.
inline constexpr uint32_t kFailureOutOfMemory = 0xE0510004;
// Any other failure inside the library (a defect, never an input). No
// parameters.
inline constexpr uint32_t kFailureInternal = 0xE0510005;

// Thrown inside the library for a failure that ends the call with one of the
// codes above; the export boundary turns it into the structured exception.
// Deliberately not derived from std::exception, so that no handler meant for
// ordinary errors can swallow it.
class ELibraryFailure {
 public:
  ELibraryFailure(uint32_t Code, uint32_t SystemError) : fCode(Code), fSystemError(SystemError) {}
  uint32_t Code() const { return fCode; }
  uint32_t SystemError() const { return fSystemError; }

 private:
  uint32_t fCode;
  uint32_t fSystemError;
};
