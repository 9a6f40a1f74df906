// Notices when the stack is unwound through a call instead of the call
// returning: a host's __except, or a C++ catch of a Microsoft-built host,
// that takes an exception raised inside the call. Both unwind through the
// thread's SEH chain. MinGW's GCC has no __try/__finally, and its own C++
// exceptions unwind with DWARF tables that no SEH frame sees.
#pragma once

namespace qnvfw {

using WatchedBody = void (*)(void *context);

// Runs body(context). When an unwind leaves the call, onUnwind(context)
// runs first, while the call's stack is still intact. No exception is
// caught: each goes on to the handlers beyond.
void RunWatchingUnwind(WatchedBody body, WatchedBody onUnwind, void *context);

}  // namespace qnvfw
