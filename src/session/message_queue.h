// The calling thread's message queue.
#pragma once

namespace qnvfw {

// A WM_QUIT taken off the queue, kept so that it can be posted again.
struct QuitMessage {
    bool taken = false;
    int exitCode = 0;
};

// Translates and dispatches every waiting message of the calling thread,
// which also serves messages other threads are sending to its windows.
// A WM_QUIT among them is not dispatched but noted in `quit`.
void DrainMessages(QuitMessage &quit);

}  // namespace qnvfw
