#include "session/fault_guard.h"

// The guard is what __try/__except compiles to on 32-bit Windows: a
// registration record on the thread's exception chain (fs:[0]), on the
// stack of the guarded call. The dispatcher offers every exception raised
// on this thread to the records from the newest; ours is offered only
// exceptions raised while the body runs, since it is linked in before the
// call and unlinked after. Its handler stores the code, lets RtlUnwind run
// and unlink any records newer than ours (the dispatcher's own among them),
// then puts the stack pointer back on our record and jumps to the resume
// point, which restores the callee-saved registers from the same stack and
// returns 0. Nothing of the faulting body is resumed, so this works for
// continuable and non-continuable exceptions alike, and no global or
// thread-local state is needed.
//
// Record layout, built by pushes:
//   +0 previous head of the chain   +4 handler
//   +8 resume address               +12 where to store the code

extern "C" int qnvfw_GuardedCall(qnvfw::GuardedBody body, void *context, uint32_t *code);

asm(R"(
    .text
    .p2align 4
    .globl _qnvfw_GuardedCall
    .def _qnvfw_GuardedCall; .scl 2; .type 32; .endef
_qnvfw_GuardedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl 16(%ebp)              # the record: code pointer,
    pushl $qnvfw_GuardResume    # resume address,
    pushl $qnvfw_GuardHandler   # handler,
    pushl %fs:0                 # previous head
    movl %esp, %fs:0            # linked in
    pushl 12(%ebp)
    call *8(%ebp)               # body(context)
    addl $4, %esp
    movl $1, %eax
    jmp qnvfw_GuardLeave
qnvfw_GuardResume:              # esp is at the record again
    cld                         # the body may have faulted with DF set
    xorl %eax, %eax
qnvfw_GuardLeave:
    popl %fs:0                  # unlinked: previous head back
    addl $12, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .p2align 4
    .def qnvfw_GuardHandler; .scl 3; .type 32; .endef
qnvfw_GuardHandler:
    movl 4(%esp), %eax
    testl $6, 4(%eax)           # unwinding (EXCEPTION_UNWINDING|EXIT_UNWIND):
    jnz 1f                      # nothing to do
    movl 8(%esp), %edx
    movl 12(%edx), %ecx
    movl (%eax), %ebx
    movl %ebx, (%ecx)           # store the exception code
    pushl $0
    pushl %eax
    pushl $qnvfw_GuardResume
    pushl %edx                  # unwind down to our record
    call _RtlUnwind@16
    movl 8(%esp), %esp          # registers but esp are lost: reload
    jmp qnvfw_GuardResume
1:
    movl $1, %eax               # ExceptionContinueSearch
    ret
)");

namespace qnvfw {

bool RunGuarded(GuardedBody body, void *context, uint32_t &code) {
    return qnvfw_GuardedCall(body, context, &code) != 0;
}

}  // namespace qnvfw
