#include "ModuleState.h"

// Constant-initialised, so loading the library runs no code for it; the
// run-time's exit handlers release its texts when the library is unloaded.
namespace {
constinit TModuleState State;
}

TModuleState& ModuleState() { return State; }
