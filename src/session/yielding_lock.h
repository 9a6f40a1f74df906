// A lock for short holds that works on every Windows the DLL loads on:
// an interlocked flag, and a waiter that yields its processor instead of
// spinning, so a holder preempted on the same processor gets to finish.
// It needs no set-up or release, so a constant-initialised one is ready
// before any code of the DLL has run, and nothing is left behind at unload.
#pragma once

#include <atomic>

namespace qnvfw {

struct YieldingLock {
    std::atomic_flag taken;
};

void Acquire(YieldingLock &lock);
void Release(YieldingLock &lock);

}  // namespace qnvfw
