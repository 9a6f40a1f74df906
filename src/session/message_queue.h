// The calling thread's message queue.
#pragma once

namespace qnvfw {

// Translates and dispatches every waiting message of the calling thread,
// which also serves messages other threads are sending to its windows.
void DrainMessages();

}  // namespace qnvfw
