#pragma once
// The names that Windows takes for a device in every folder: CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, the ports with a superscript digit that
// Windows 10 added (COM\u00B9, COM\u00B2, COM\u00B3, LPT\u00B9, LPT\u00B2,
// LPT\u00B3), CONIN$ and CONOUT$, in any letter case,
// also with an extension ("nul.txt") and with blanks or full stops after
// them ("CON .txt", "aux."), which Windows drops. Opening such a name opens
// the device, not a file: it can hang on a port or read the console.
#include <string_view>

// Component is one name of a path, without any folder separator.
bool IsReservedDeviceName(std::u16string_view Component);

// Whether the last element of Path is such a name: the part after its last
// backslash, forward slash or colon, once colons at its very end are
// dropped ("COM1:" names the port as "COM1" does).
bool EndsInReservedDeviceName(std::u16string_view Path);
