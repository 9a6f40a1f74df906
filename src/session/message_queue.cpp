#include "session/message_queue.h"

#include <windows.h>

namespace qnvfw {

void DrainMessages(QuitMessage &quit) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit = {true, int(message.wParam)};
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace qnvfw
