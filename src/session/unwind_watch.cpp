#include "session/unwind_watch.h"

#include <windows.h>

// The watch is a registration record on the thread's exception chain
// (fs:[0]), on the stack of the watched call, as __try/__finally compiles
// to on 32-bit Windows. The dispatcher offers it each exception raised
// inside the call, and it declines them all; a handler beyond that unwinds
// has RtlUnwind call every record it passes with EXCEPTION_UNWINDING, ours
// among them, before their frames are dropped.

namespace qnvfw {

namespace {

struct WatchRecord {
    WatchRecord *previous;  // the chain link and the handler come first
    PEXCEPTION_ROUTINE handler;
    WatchedBody onUnwind;
    void *context;
};

EXCEPTION_DISPOSITION __cdecl WatchHandler(EXCEPTION_RECORD *exception, void *frame, CONTEXT *, void *) {
    if (exception->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
        const WatchRecord &watch = *static_cast<WatchRecord *>(frame);
        watch.onUnwind(watch.context);
    }
    return ExceptionContinueSearch;
}

}  // namespace

void RunWatchingUnwind(WatchedBody body, WatchedBody onUnwind, void *context) {
    WatchRecord watch{nullptr, reinterpret_cast<PEXCEPTION_ROUTINE>(WatchHandler), onUnwind, context};
    asm volatile("movl %%fs:0, %0" : "=r"(watch.previous));
    asm volatile("movl %0, %%fs:0" : : "r"(&watch) : "memory");
    body(context);
    asm volatile("movl %0, %%fs:0" : : "r"(watch.previous) : "memory");
}

}  // namespace qnvfw
