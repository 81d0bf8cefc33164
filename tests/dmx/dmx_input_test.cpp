/*
 * Tests DmxInput against FakeFrameSource, whose SourceLog the test keeps and uses to queue frames
 * and to refuse, drop or hang connections. The log then yields the Connect, Disconnect and
 * Destroyed events with their times and universes. The input works on its own thread, so
 * assertions poll its status and last frame until they change or a timeout passes. Timing checks
 * compare event times with the short intervals in kQuick.
 */
#include "dmx/dmx_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "fake_frame_source.h"

namespace {

using namespace std::chrono_literals;
using Kind = SourceLog::Kind;
using Event = SourceLog::Event;
using Events = std::vector<Event>;

// Short timings so that retries and hang detection take milliseconds; the tests read
// retryInterval, hangingAfter and shutdownWait from it by name.
constexpr InputTiming kQuick{40ms, 5ms, 100ms, 100ms};
// Lets a gap come up to 3 ms short of the interval it should wait, for clock and scheduling
// jitter.
constexpr auto kSlack = 3ms;

// Fills the first slots in order and leaves the rest at zero.
DmxFrame frameOf(std::initializer_list<std::uint8_t> firstSlots) {
    DmxFrame frame{};
    std::copy(firstSlots.begin(), firstSlots.end(), frame.begin());
    return frame;
}

Events only(const Events& events, Kind kind) {
    Events found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [kind](const Event& e) { return e.kind == kind; });
    return found;
}

// True once at least n events of that kind are logged, so it still holds after more arrive.
SourceLog::Condition count(Kind kind, std::size_t n) {
    return [=](const Events& events) { return only(events, kind).size() >= n; };
}

class DmxInputTest : public ::testing::Test {
protected:
    std::shared_ptr<SourceLog> log = std::make_shared<SourceLog>();
    std::unique_ptr<DmxInput> input;

    void create() {
        input = std::make_unique<DmxInput>(std::make_unique<FakeFrameSource>(log), kQuick);
    }
    // Checks the condition every millisecond; false only when the deadline passes first.
    template <typename Condition>
    bool becomes(Condition condition, std::chrono::milliseconds timeout = 2s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool statusBecomes(InputStatus status, std::chrono::milliseconds timeout = 2s) {
        return becomes([&] { return input->status() == status; }, timeout);
    }
    bool lastFrameBecomes(const DmxFrame& frame) {
        return becomes([&] { return input->lastFrame() == frame; });
    }
};

TEST_F(DmxInputTest, KeepsTheLastFrameOfItsUniverse) {
    create();
    EXPECT_EQ(input->status(), InputStatus::Off);
    input->setUniverse(7);
    input->setSwitch(InputSwitch::On);
    ASSERT_TRUE(statusBecomes(InputStatus::Listening));
    EXPECT_FALSE(input->lastFrame());
    log->deliver(frameOf({10, 20, 30}));
    // Two frames in a row: the last frame must end up the later one.
    log->deliver(frameOf({40, 50}));
    ASSERT_TRUE(lastFrameBecomes(frameOf({40, 50})));
    EXPECT_EQ(input->status(), InputStatus::Receiving);
    const Events connects = only(log->events(), Kind::Connect);
    // Exactly one connect, made for universe 7: choosing the universe before switching on opens no
    // connection for another one.
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects.front().universe, 7);
}

TEST_F(DmxInputTest, TriesARefusedConnectionAgainAtEachRetryInterval) {
    log->refuseConnects(true);
    create();
    input->setSwitch(InputSwitch::On);
    ASSERT_TRUE(log->waitFor(count(Kind::Connect, 4)));
    // After four refused connects the status must already be NoConnection.
    EXPECT_EQ(input->status(), InputStatus::NoConnection);
    const Events connects = only(log->events(), Kind::Connect);
    for (std::size_t i = 1; i < connects.size(); ++i) {
        const auto gap = connects[i].at - connects[i - 1].at;
        // Each gap must be at least one retry interval less the slack, and under three intervals.
        EXPECT_GE(gap, kQuick.retryInterval - kSlack);
        EXPECT_LT(gap, 3 * kQuick.retryInterval);
    }
    log->refuseConnects(false);
    EXPECT_TRUE(statusBecomes(InputStatus::Listening));
}

TEST_F(DmxInputTest, ALostConnectionForgetsItsFrameAndIsOpenedAgainAfterTheRetryInterval) {
    create();
    input->setSwitch(InputSwitch::On);
    ASSERT_TRUE(statusBecomes(InputStatus::Listening));
    log->deliver(frameOf({1, 2, 3}));
    ASSERT_TRUE(lastFrameBecomes(frameOf({1, 2, 3})));
    log->dropConnection();
    ASSERT_TRUE(statusBecomes(InputStatus::NoConnection));
    // A lost connection clears the last frame right away.
    EXPECT_FALSE(input->lastFrame());
    // The first connect and the retry after the loss.
    ASSERT_TRUE(log->waitFor(count(Kind::Connect, 2)));
    EXPECT_TRUE(statusBecomes(InputStatus::Listening));
    log->deliver(frameOf({4}));
    EXPECT_TRUE(lastFrameBecomes(frameOf({4})));

    const Events events = log->events();
    const Event lost = only(events, Kind::Disconnect).front();
    const Event again = only(events, Kind::Connect).back();
    // The new connection comes at least a retry interval after the Disconnect.
    EXPECT_GE(again.at - lost.at, kQuick.retryInterval - kSlack);
}

TEST_F(DmxInputTest, AnotherUniverseOrSwitchingOffForgetsTheFrame) {
    create();
    input->setSwitch(InputSwitch::On);
    ASSERT_TRUE(statusBecomes(InputStatus::Listening));
    log->deliver(frameOf({9}));
    ASSERT_TRUE(lastFrameBecomes(frameOf({9})));

    input->setUniverse(5);
    // The frame is cleared inside setUniverse itself, before any reconnect.
    EXPECT_FALSE(input->lastFrame()) << "a frame of universe 2 is not one of universe 5";
    EXPECT_NE(input->status(), InputStatus::Receiving);
    // Waits until the latest connect is made for universe 5.
    ASSERT_TRUE(log->waitFor([](const Events& events) {
        const Events connects = only(events, Kind::Connect);
        return !connects.empty() && connects.back().universe == 5;
    }));
    ASSERT_TRUE(statusBecomes(InputStatus::Listening));
    log->deliver(frameOf({8}));
    ASSERT_TRUE(lastFrameBecomes(frameOf({8})));

    input->setSwitch(InputSwitch::Off);
    EXPECT_EQ(input->status(), InputStatus::Off);
    EXPECT_FALSE(input->lastFrame());
    // One disconnect for leaving the first universe and one for switching off.
    EXPECT_TRUE(log->waitFor(count(Kind::Disconnect, 2)));
}

TEST_F(DmxInputTest, AHangingDaemonNeitherBlocksTheCallerNorShowsAsConnected) {
    log->hangConnects(true);
    create();
    const auto begin = std::chrono::steady_clock::now();
    input->setSwitch(InputSwitch::On);
    // The connect never returns, yet the status must turn to NoConnection within hangingAfter plus
    // 200 ms.
    EXPECT_TRUE(statusBecomes(InputStatus::NoConnection, kQuick.hangingAfter + 200ms));
    EXPECT_FALSE(input->lastFrame());
    // Destroying the input while its source is still blocked in connect must finish within
    // hangingAfter plus shutdownWait plus 300 ms, counted from switching on.
    input.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              kQuick.hangingAfter + kQuick.shutdownWait + 300ms);
    // Releasing the hang lets the blocked connect return; the source must then be destroyed, as
    // its Destroyed event shows.
    log->hangConnects(false);
    EXPECT_TRUE(log->waitFor(count(Kind::Destroyed, 1)));
}

}  // namespace
