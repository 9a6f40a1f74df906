// The calling thread's message queue.
#pragma once

#include <cstdint>

#include <windows.h>

namespace qnvfw {

// Messages without a window that a close's loop took off the host's queue,
// in the order taken, and a WM_QUIT among them, kept to be posted again:
// dispatched, a message without a window is lost.
struct HeldMessages {
    MSG *messages = nullptr;  // owned
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool quit = false;
    int exitCode = 0;
};

// Translates and dispatches every waiting message of the calling thread,
// which also serves messages other threads are sending to its windows.
// With `held`, a message without a window is kept there instead; without,
// such messages are dispatched and so dropped, and a WM_QUIT ignored.
void DrainMessages(HeldMessages *held);

// Takes the thread messages still waiting, behind the held ones, then posts
// them all again in order, the quit last, and empties `held`.
void RepostMessages(HeldMessages &held);

}  // namespace qnvfw
