// Catches structured exceptions (access violations and the like) raised
// inside a call on the calling thread; MinGW's GCC has no __try/__except.
#pragma once

#include <cstdint>

namespace qnvfw {

using GuardedBody = void (*)(void *context);

// Runs body(context). True when it returned normally; false when a
// structured exception was raised inside it, with the exception's code in
// `code`. After a fault execution resumes here, abandoning the rest of the
// body: the body must hold nothing that needs releasing.
bool RunGuarded(GuardedBody body, void *context, uint32_t &code);

}  // namespace qnvfw
