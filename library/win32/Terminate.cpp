// The run-time's default terminate handler prints the demangled name of the
// exception, which drags the whole demangler (some 36 KB) into the DLL. No
// exception reaches it here: the exports catch everything at the boundary.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
