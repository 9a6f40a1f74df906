// References of the DLL's own module. While a session exists its windows'
// procedure and the capture service's callbacks are code of this module,
// which the host's FreeLibrary must not unmap; each session holds the
// module from open until it has closed.
#pragma once

#include <windows.h>

namespace qnvfw {

// Takes a reference; false when none can be had.
bool HoldModule();

// Lets go of a reference, from inside a call that the host made into the
// DLL: the host holds the module itself while it calls in, so this never
// unmaps it under the call.
void LetGoOfModule();

// This module. Code that the host did not call, a window procedure, lets go
// of a reference by leaving through FreeLibrary(ThisModule()), which may
// unmap the module and so must return straight to that code's caller.
HMODULE ThisModule();

}  // namespace qnvfw
