#pragma once
// Reading a checksum list from disk and selecting its type with the
// platform's services; the decoding-independent steps are in ListText.h and
// PathNames.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The list's lines: opened with read access and read sharing only, read
// whole, closed, then decoded by its byte-order mark (UTF-8 strictly, UTF-16
// either order, otherwise the ANSI code page) and split. A list that cannot
// be opened or read, or that is damaged (ListText.h), ends the call through
// FailBatch.
std::vector<std::u16string> ReadListLines(std::u16string_view ListPath);

// The list's bytes, read whole as ReadListLines reads them.
std::vector<uint8_t> ReadListFile(std::u16string_view ListPath);

// The hash type code selected by the list's name for the 8-bit batch (0 for
// none: a ".sha384" list is none there), with the extension compared in the
// user's default locale.
int ListTypeOf(std::u16string_view ListPath);
