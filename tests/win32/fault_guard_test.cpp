// The fault guard on its own: real access violations and raised exceptions
// inside the guarded call, the thread's exception chain and the caller's
// registers afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include "session/fault_guard.h"

namespace {

// The head of the thread's exception-registration chain, fs:[0].
void *ExceptionChain() {
    void *head;
    asm volatile("movl %%fs:0, %0" : "=r"(head));
    return head;
}

// An address whose page cannot be read or written.
volatile uint8_t *NoAccessPage() {
    static void *page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return static_cast<volatile uint8_t *>(page);
}

void ReadNoAccess(void *out) { *static_cast<int *>(out) = NoAccessPage()[100]; }
void WriteNoAccess(void *) { NoAccessPage()[0] = 1; }
void WriteNull(void *) { *static_cast<volatile int *>(nullptr) = 1; }
void RaiseContinuable(void *) { RaiseException(0xE0001234, 0, 0, nullptr); }
void RaiseNoncontinuable(void *) { RaiseException(0xE0005678, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

struct FaultCase {
    const char *name;
    qnvfw::GuardedBody body;
    uint32_t code;
};

class GuardCatches : public ::testing::TestWithParam<FaultCase> {};

TEST_P(GuardCatches, TheExceptionAndResumesAfterTheCall) {
    void *chain = ExceptionChain();
    int out = 7;
    uint32_t code = 0;
    EXPECT_FALSE(qnvfw::RunGuarded(GetParam().body, &out, code));
    EXPECT_EQ(code, GetParam().code);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(ExceptionChain(), chain);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, GuardCatches,
    ::testing::Values(FaultCase{"ReadNoAccess", ReadNoAccess, EXCEPTION_ACCESS_VIOLATION},
                      FaultCase{"WriteNoAccess", WriteNoAccess, EXCEPTION_ACCESS_VIOLATION},
                      FaultCase{"WriteNull", WriteNull, EXCEPTION_ACCESS_VIOLATION},
                      FaultCase{"RaiseContinuable", RaiseContinuable, 0xE0001234},
                      FaultCase{"RaiseNoncontinuable", RaiseNoncontinuable, 0xE0005678}),
    [](const ::testing::TestParamInfo<FaultCase> &c) { return std::string(c.param.name); });

TEST(Guard, ReturnsTrueWhenTheBodyReturns) {
    void *chain = ExceptionChain();
    int out = 0;
    uint32_t code = 99;
    EXPECT_TRUE(qnvfw::RunGuarded([](void *p) { *static_cast<int *>(p) = 42; }, &out, code));
    EXPECT_EQ(out, 42);
    EXPECT_EQ(code, 99u);
    EXPECT_EQ(ExceptionChain(), chain);
}

// An inner guard catches its own fault; the outer one still catches the
// fault raised after it.
void FaultAfterInnerGuard(void *p) {
    auto *inner = static_cast<uint32_t *>(p);
    qnvfw::RunGuarded(RaiseContinuable, nullptr, *inner);
    WriteNoAccess(nullptr);
}

TEST(Guard, Nests) {
    uint32_t inner = 0, outer = 0;
    EXPECT_FALSE(qnvfw::RunGuarded(FaultAfterInnerGuard, &inner, outer));
    EXPECT_EQ(inner, 0xE0001234u);
    EXPECT_EQ(outer, uint32_t(EXCEPTION_ACCESS_VIOLATION));
}

// Values live across the guarded calls sit in callee-saved registers; a
// resume that lost them would change the sums.
TEST(Guard, KeepsTheCallersState) {
    uint32_t a = 1, b = 2, c = 3, d = 4, caught = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        uint32_t code = 0;
        int out = 0;
        if (!qnvfw::RunGuarded(i % 2 ? ReadNoAccess : RaiseContinuable, &out, code)) ++caught;
        a += i;
        b ^= a * 3;
        c += b >> 1;
        d = d * 5 + c;
    }
    uint32_t ea = 1, eb = 2, ec = 3, ed = 4;
    for (uint32_t i = 0; i < 200; ++i) {
        ea += i;
        eb ^= ea * 3;
        ec += eb >> 1;
        ed = ed * 5 + ec;
    }
    EXPECT_EQ(caught, 200u);
    EXPECT_EQ(a, ea);
    EXPECT_EQ(b, eb);
    EXPECT_EQ(c, ec);
    EXPECT_EQ(d, ed);
}

}  // namespace
