/*
 * Whoever turns the flag from clear to set owns the lock until Release clears it.
 */
#include "session/yielding_lock.h"

#include <windows.h>

namespace qnvfw {

// A thread that already holds the lock would wait here forever.
void Acquire(YieldingLock &lock) {
    while (lock.taken.test_and_set(std::memory_order_acquire)) SwitchToThread();
}

void Release(YieldingLock &lock) { lock.taken.clear(std::memory_order_release); }

}  // namespace qnvfw
