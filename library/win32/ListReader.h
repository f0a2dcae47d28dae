#pragma once
// Reading a checksum list from disk with the platform's services: the file
// opened, refused unless it is a file on disk, read in pieces into the one
// reader of ListRead.h and closed before the first entry is checked; the
// platform's strict UTF-8, ANSI code page and locale comparison handed in.
#include <string_view>

#include "ListRead.h"

// The list at OpenPath (the form the file system is given), its type by
// ListPath (the path as the caller gave it). A list that cannot be opened or
// read, or that is no file on disk (a pipe, a device, a console), is
// Unreadable with the Windows error.
TListRead ReadListFile(std::u16string_view OpenPath, std::u16string_view ListPath,
                       TListDialect Dialect);
