// One session streams thousands of frames of distinct content in lock-step
// while the host tests, reads, holds and returns slots in a random pattern,
// with faulting and short frames mixed in. A model of the host's view says
// after every step what the device must answer. Deterministic from the
// printed seed; QNVFW_STRESS_SEED repeats another run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "device_harness.h"
#include "records/mode_limits.h"

namespace qnvfw_test {
namespace {

constexpr unsigned kFrames = 4000;
constexpr uint32_t kDefaultSeed = 20261222;
constexpr DWORD kGuardPageCode = 0x80000001;  // STATUS_GUARD_PAGE_VIOLATION

uint32_t Seed() {
    const char *text = std::getenv("QNVFW_STRESS_SEED");
    return text ? uint32_t(std::strtoul(text, nullptr, 0)) : kDefaultSeed;
}

// The host's side: what is pending, what it holds, what fault waits.
struct HostModel {
    bool pending = false;
    std::vector<uint8_t> pendingPixels;  // what the pending frame must hold
    std::vector<CaptureBuffer *> held;
    bool faultPending = false;
    DWORD faultCode = 0;

    size_t FreeSlots() const { return 20 - held.size() - (pending ? 1 : 0); }
};

enum class FrameKind { Whole, Short, AccessViolation, GuardPage };

class Stress : public ConnectedDevice {
protected:
    void SetUp() override {
        ConnectedDevice::SetUp();
        ownSequence = StartingSequence();
        ownFormat = DriverFormat();
        mode = Mode(PixelFormatI420, PixelFormatRgb24, 48, 32, 2);
        ASSERT_EQ(Api().open(device, &mode), DeviceErrorNone);
        frameBytes = qnvfw::InputFrameBytes(mode.inputFormat, mode.captureWidth, mode.captureHeight);
        VcamSetFencedFrame(1);
    }

    // Streams frame `number` of `kind` and updates the model as the device
    // must: a whole frame becomes pending when none is and a slot is free; a
    // faulting one records its fault when it got a slot; a short one is
    // dropped unread.
    void Stream(uint32_t number, FrameKind kind, uint32_t shortBytes) {
        const std::vector<uint8_t> source = Pattern(frameBytes, number);
        const uint32_t used = kind == FrameKind::Short ? shortBytes : frameBytes;
        VcamSetFrame(source.data(), frameBytes, used);
        VcamSetFaultingFrame(kind == FrameKind::AccessViolation);
        VcamSetGuardedFrame(kind == FrameKind::GuardPage);
        ASSERT_EQ(Deliver(1), 1u) << "frame " << number;
        ++delivered;
        const bool gotSlot = model.FreeSlots() > 0;
        if (kind == FrameKind::Whole && gotSlot && !model.pending) {
            model.pending = true;
            model.pendingPixels = ExpectedFrame(mode, source, nullptr);
        } else if ((kind == FrameKind::AccessViolation || kind == FrameKind::GuardPage) && gotSlot) {
            model.faultPending = true;
            model.faultCode = kind == FrameKind::GuardPage ? kGuardPageCode : DWORD(EXCEPTION_ACCESS_VIOLATION);
            ++faultsRecorded;
        }
    }

    void TestAndCheck() {
        const TestResult result = TestDevice(device);
        EXPECT_EQ(result.code, DeviceErrorNone);
        EXPECT_EQ(result.raised, model.faultPending);
        if (result.raised && model.faultPending) {
            EXPECT_EQ(result.exceptionCode, model.faultCode);
            ++faultsRaised;
        }
        model.faultPending = false;
        EXPECT_EQ(result.ready, model.pending ? 1 : 0);
    }

    void ReadAndCheck() {
        CaptureBuffer *frame = nullptr;
        const DeviceErrorCode code = Api().read(device, &frame);
        if (!model.pending) {
            EXPECT_EQ(code, DeviceErrorNoFrame);
            return;
        }
        ASSERT_EQ(code, DeviceErrorNone);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(std::count(model.held.begin(), model.held.end(), frame), 0) << "a held slot handed out again";
        EXPECT_EQ(frame->inUse, 1);
        EXPECT_TRUE(std::equal(model.pendingPixels.begin(), model.pendingPixels.end(), frame->pixels))
            << "frame " << delivered << " not intact";
        model.held.push_back(frame);
        model.pending = false;
        ++framesRead;
    }

    void ReturnSlot(size_t index) {
        model.held[index]->inUse = 0;
        model.held.erase(model.held.begin() + std::ptrdiff_t(index));
    }

    CaptureMode mode{};
    uint32_t frameBytes = 0;
    CAPTUREPARMS ownSequence{};
    std::vector<uint8_t> ownFormat;
    HostModel model;
    unsigned delivered = 0, framesRead = 0, faultsRecorded = 0, faultsRaised = 0;
};

TEST_F(Stress, LosesNoSlotFrameOrFault) {
    const uint32_t seed = Seed();
    std::printf("stress seed %u (QNVFW_STRESS_SEED=%u repeats this run)\n", seed, seed);
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    auto roll = [&random](uint32_t n) { return uint32_t(random() % n); };

    // Hoarding, the host reads without returning until it holds all 20.
    bool hoarding = false;
    size_t mostHeld = 0;
    for (uint32_t number = 0; number < kFrames && !HasFatalFailure(); ++number) {
        const uint32_t kind = roll(100);
        Stream(number,
               kind < 5    ? FrameKind::AccessViolation
               : kind < 9  ? FrameKind::GuardPage
               : kind < 17 ? FrameKind::Short
                           : FrameKind::Whole,
               1 + roll(frameBytes - 1));
        if (!hoarding && roll(100) < 3) hoarding = true;
        for (uint32_t action = roll(4); action > 0; --action) {
            const uint32_t what = roll(100);
            if (what < 35)
                TestAndCheck();
            else if (what < 75)
                ReadAndCheck();
            else if (!hoarding && !model.held.empty())
                ReturnSlot(roll(uint32_t(model.held.size())));
        }
        mostHeld = std::max(mostHeld, model.held.size());
        if (hoarding && model.held.size() == 20) hoarding = false;
    }
    ASSERT_FALSE(HasFailure());

    // Everything back: every slot can be held again, and only those 20.
    ReadAndCheck();
    TestAndCheck();
    while (!model.held.empty()) ReturnSlot(0);
    std::set<CaptureBuffer *> all;
    for (int i = 0; i < 20; ++i) {
        Stream(kFrames + i, FrameKind::Whole, 0);
        ReadAndCheck();
        all.insert(model.held.back());
    }
    EXPECT_EQ(all.size(), 20u);
    Stream(kFrames + 20, FrameKind::Whole, 0);
    TestAndCheck();

    EXPECT_EQ(Stats().framesDelivered, delivered);
    EXPECT_EQ(mostHeld, 20u);
    EXPECT_GT(faultsRaised, 0u);
    EXPECT_LT(faultsRaised, faultsRecorded);  // several faults before one test were raised once
    std::printf("%u frames, %u read, %u faults recorded, %u raised\n", delivered, framesRead, faultsRecorded,
                faultsRaised);

    EXPECT_EQ(Api().close(device), DeviceErrorNone);
    const CAPTUREPARMS sequence = LastSequenceSent();
    EXPECT_EQ(std::memcmp(&sequence, &ownSequence, sizeof sequence), 0);
    EXPECT_EQ(DriverFormat(), ownFormat);
}

}  // namespace
}  // namespace qnvfw_test
