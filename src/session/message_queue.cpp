#include "session/message_queue.h"

#include <cstdlib>

namespace qnvfw {

namespace {

// False when there is no memory to keep it: it is then posted back, to
// come later than it would have, but not to be lost.
bool Hold(HeldMessages &held, const MSG &message) {
    if (message.message == WM_QUIT) {
        held.quit = true;
        held.exitCode = int(message.wParam);
        return true;
    }
    if (held.count == held.capacity) {
        const uint32_t capacity = held.capacity ? held.capacity * 2 : 16;
        void *grown = std::realloc(held.messages, capacity * sizeof(MSG));
        if (!grown) {
            PostThreadMessageA(GetCurrentThreadId(), message.message, message.wParam, message.lParam);
            return false;
        }
        held.messages = static_cast<MSG *>(grown);
        held.capacity = capacity;
    }
    held.messages[held.count++] = message;
    return true;
}

}  // namespace

void DrainMessages(HeldMessages *held) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!message.hwnd && held) {
            // Out of memory, the rest of the queue waits for the next pass.
            if (!Hold(*held, message)) return;
            continue;
        }
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void RepostMessages(HeldMessages &held) {
    // A window handle of -1 takes thread messages only: those posted since
    // the last pass belong behind the held ones. Posted ones only: this may
    // run while a host's handler unwinds, where no window procedure that a
    // sent message would call should run.
    MSG message;
    while (PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE))
        if (!Hold(held, message)) break;
    const DWORD thread = GetCurrentThreadId();
    for (uint32_t i = 0; i < held.count; ++i)
        PostThreadMessageA(thread, held.messages[i].message, held.messages[i].wParam, held.messages[i].lParam);
    // A quit is seen only once no posted message is waiting, so it stays last.
    if (held.quit) PostQuitMessage(held.exitCode);
    std::free(held.messages);
    held = HeldMessages{};
}

}  // namespace qnvfw
