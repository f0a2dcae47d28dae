#include "ModuleState.h"

// Constant-initialised, so loading the library runs no code for it; the
// run-time's exit handlers release its texts when the library is unloaded.
namespace {
constinit TModuleState State;
}

TModuleState& ModuleState() { return State; }

const char* HandOutDigest(std::u16string_view DigestText) {
  // The digest text is hexadecimal digits only, the same bytes in every
  // code page.
  std::string& Text = State.HandedOutDigest;
  Text.clear();
  for (char16_t C : DigestText) Text.push_back(static_cast<char>(C));
  return Text.c_str();
}
