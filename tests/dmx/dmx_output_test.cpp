/*
 * Tests DmxOutput against FakeFrameSink. The sink's shared SinkLog decides whether connects and
 * sends succeed, fail or hang, and it records each call with its time, universe and frame. The
 * tests cover the sending rate, retries of refused or lost connections, and the dark frame sent on
 * switching off, moving universe or destruction. They also check that a hanging receiver never
 * blocks the caller. Conditions built by sent and count wait on the log, and statusBecomes polls
 * the output's status.
 */
#include "dmx/dmx_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "fake_frame_sink.h"

namespace {

using namespace std::chrono_literals;
using Kind = SinkLog::Kind;
using Answer = SinkLog::Answer;
using Event = SinkLog::Event;
using Events = std::vector<Event>;

// Short timings; the tests read framePeriod, retryInterval, lingerAfterLastFrame, hangingAfter and
// shutdownWait from it by name.
constexpr OutputTiming kQuick{5ms, 40ms, 15ms, 100ms, 100ms};
// Room for a busy test machine on top of each interval.
constexpr auto kSlack = 3ms;

DmxFrame frameOf(std::initializer_list<std::uint8_t> firstSlots) {
    DmxFrame frame{};
    std::copy(firstSlots.begin(), firstSlots.end(), frame.begin());
    return frame;
}

// All slots zero, the frame expected when a universe is darkened.
const DmxFrame kDark{};
const DmxFrame kStepTwo = frameOf({10, 20, 30});
const DmxFrame kStepThree = frameOf({40, 50, 60});

std::vector<Event> only(const Events& events, Kind kind) {
    std::vector<Event> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [kind](const Event& e) { return e.kind == kind; });
    return found;
}

// The outer lambda holds a copy of the frame, so the condition stays valid after the caller's
// frame is gone; it holds once any Send to that universe carried exactly that frame.
SinkLog::Condition sent(const DmxFrame& frame, int universe) {
    return [=](const Events& events) {
        return std::any_of(events.begin(), events.end(), [&](const Event& e) {
            return e.kind == Kind::Send && e.universe == universe && e.frame == frame;
        });
    };
}

SinkLog::Condition count(Kind kind, std::size_t n) {
    return [=](const Events& events) { return only(events, kind).size() >= n; };
}

class DmxOutputTest : public ::testing::Test {
protected:
    std::shared_ptr<SinkLog> log = std::make_shared<SinkLog>();
    std::unique_ptr<DmxOutput> output;

    void create(OutputTiming timing = kQuick) {
        output = std::make_unique<DmxOutput>(std::make_unique<FakeFrameSink>(log), timing);
    }
    // Polls every millisecond until the status matches; false if the deadline passes first.
    bool statusBecomes(OutputStatus status, std::chrono::milliseconds timeout = 2s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (output->status() != status) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
};

TEST_F(DmxOutputTest, SendsThePublishedFrameToItsUniverseUntilANewOneIsPublished) {
    create();
    EXPECT_EQ(output->status(), OutputStatus::Off);
    // Publishing before choosing the universe and switching on still makes this the first frame
    // sent.
    output->publish(kStepTwo);
    output->setUniverse(7);
    output->setSwitch(OutputSwitch::On);
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, 7)));
    EXPECT_TRUE(statusBecomes(OutputStatus::Sending));
    output->publish(kStepThree);
    ASSERT_TRUE(log->waitFor(sent(kStepThree, 7)));
    for (const Event& e : only(log->events(), Kind::Send)) EXPECT_EQ(e.universe, 7);
    // One connect in all: setting the universe before switching on opens no extra connection.
    EXPECT_EQ(only(log->events(), Kind::Connect).size(), 1u);
}

TEST_F(DmxOutputTest, SendsFortyFramesASecond) {
    // Default timing, the real sending rate.
    create(OutputTiming{});
    output->setSwitch(OutputSwitch::On);
    // 41 sends span 40 periods; at 25 ms each that is 1000 ms, and the span must reach at least
    // 990 ms.
    ASSERT_TRUE(log->waitFor(count(Kind::Send, 41)));
    const Events sends = only(log->events(), Kind::Send);
    // Frames never come early; a busy machine may hold one back now and then, which the median
    // of the periods does not follow.
    EXPECT_GE(sends[40].at - sends[0].at, 990ms);
    std::vector<SinkLog::Clock::duration> periods;
    for (std::size_t i = 1; i <= 40; ++i) periods.push_back(sends[i].at - sends[i - 1].at);
    // The partial sort puts the 21st smallest of the 40 periods at index 20, taken as the median,
    // which must lie within 2 ms of 25 ms.
    std::nth_element(periods.begin(), periods.begin() + 20, periods.end());
    EXPECT_GE(periods[20], 23ms);
    EXPECT_LE(periods[20], 27ms);
}

TEST_F(DmxOutputTest, TriesARefusedConnectionAgainAtEachRetryInterval) {
    log->answerConnects(Answer::Refuse);
    create();
    output->setSwitch(OutputSwitch::On);
    ASSERT_TRUE(log->waitFor(count(Kind::Connect, 4)));
    EXPECT_EQ(output->status(), OutputStatus::NoConnection);
    const Events connects = only(log->events(), Kind::Connect);
    for (std::size_t i = 1; i < connects.size(); ++i) {
        const auto gap = connects[i].at - connects[i - 1].at;
        EXPECT_GE(gap, kQuick.retryInterval - kSlack);
        EXPECT_LT(gap, 3 * kQuick.retryInterval);
    }
    // No frame goes out while every connect is refused.
    EXPECT_TRUE(only(log->events(), Kind::Send).empty());

    output->publish(kStepTwo);
    log->answerConnects(Answer::Accept);
    // The frame published during the refusals goes out once connects are accepted, to the universe
    // the output starts with.
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, kInitialUniverse)));
    EXPECT_TRUE(statusBecomes(OutputStatus::Sending));
}

TEST_F(DmxOutputTest, ALostConnectionIsClosedAndOpenedAgainAfterTheRetryInterval) {
    create();
    output->publish(kStepTwo);
    output->setSwitch(OutputSwitch::On);
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, kInitialUniverse)));
    // From now on each send fails, which must close the connection.
    log->answerSends(Answer::Refuse);
    ASSERT_TRUE(log->waitFor(count(Kind::Disconnect, 1)));
    EXPECT_TRUE(statusBecomes(OutputStatus::NoConnection));
    log->answerSends(Answer::Accept);
    ASSERT_TRUE(log->waitFor(count(Kind::Connect, 2)));
    EXPECT_TRUE(statusBecomes(OutputStatus::Sending));

    // The interval runs from the refused frame's turn, which began after the last frame that went
    // through: measured from that one, a busy machine cannot make the wait look short.
    const Events events = log->events();
    const auto lost = std::find_if(events.begin(), events.end(),
                                   [](const Event& e) { return e.kind == Kind::Disconnect; });
    ASSERT_NE(lost, events.end());
    std::vector<Event> sendsBefore;
    std::copy_if(events.begin(), lost, std::back_inserter(sendsBefore),
                 [](const Event& e) { return e.kind == Kind::Send; });
    ASSERT_GE(sendsBefore.size(), 2u);
    // The last Send before the Disconnect is the refused one, so the one before it is the last
    // that went through.
    const Event lastThrough = sendsBefore[sendsBefore.size() - 2];
    const Event again = only(events, Kind::Connect).back();
    // No slack here: measured from this earlier event, the gap can only come out longer.
    EXPECT_GE(again.at - lastThrough.at, kQuick.retryInterval);
}

TEST_F(DmxOutputTest, SwitchingOffSendsOneDarkFrameAndClosesAfterALinger) {
    create();
    output->publish(frameOf({200, 200}));
    output->setSwitch(OutputSwitch::On);
    // Three sends show the output running before it is switched off.
    ASSERT_TRUE(log->waitFor(count(Kind::Send, 3)));
    output->setSwitch(OutputSwitch::Off);
    // The status turns Off at once, before the dark frame and the disconnect.
    EXPECT_EQ(output->status(), OutputStatus::Off);
    ASSERT_TRUE(log->waitFor(count(Kind::Disconnect, 1)));
    // Four frame periods after the disconnect give any further send time to show up; the log must
    // still end with the disconnect.
    std::this_thread::sleep_for(4 * kQuick.framePeriod);

    const Events events = log->events();
    ASSERT_GE(events.size(), 2u);
    const Event& last = events.back();
    const Event& dark = events[events.size() - 2];
    EXPECT_EQ(last.kind, Kind::Disconnect);
    EXPECT_EQ(dark.kind, Kind::Send);
    EXPECT_EQ(dark.frame, kDark);
    EXPECT_EQ(dark.universe, kInitialUniverse);
    // The connection stays open for at least lingerAfterLastFrame after the dark frame.
    EXPECT_GE(last.at - dark.at, kQuick.lingerAfterLastFrame);
}

TEST_F(DmxOutputTest, DestroyingAnOutputThatIsOnSendsADarkFrameFirst) {
    create();
    output->setUniverse(3);
    output->publish(kStepTwo);
    output->setSwitch(OutputSwitch::On);
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, 3)));
    // The checks follow right after reset, so the dark frame, the disconnect and the sink's
    // destruction all happen inside the destructor.
    output.reset();

    const Events events = log->events();
    ASSERT_GE(events.size(), 3u);
    // The last three events: a dark frame to universe 3, the disconnect, then the sink's
    // destruction.
    EXPECT_EQ(events[events.size() - 3].kind, Kind::Send);
    EXPECT_EQ(events[events.size() - 3].frame, kDark);
    EXPECT_EQ(events[events.size() - 3].universe, 3);
    EXPECT_EQ(events[events.size() - 2].kind, Kind::Disconnect);
    EXPECT_EQ(events.back().kind, Kind::Destroyed);
}

TEST_F(DmxOutputTest, AnOutputThatWasNeverOnSendsNothing) {
    create();
    output->publish(kStepTwo);
    output.reset();
    const Events events = log->events();
    // Only the sink's destruction: publishing alone never connects.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().kind, Kind::Destroyed);
}

TEST_F(DmxOutputTest, MovingToAnotherUniverseDarkensTheOneLeft) {
    create();
    output->publish(kStepTwo);
    output->setSwitch(OutputSwitch::On);
    // The output starts on universe 1 here.
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, 1)));
    output->setUniverse(2);
    ASSERT_TRUE(log->waitFor(sent(kStepTwo, 2)));

    const Events sends = only(log->events(), Kind::Send);
    const auto first =
        std::find_if(sends.begin(), sends.end(), [](const Event& e) { return e.universe == 2; });
    // A send must come before the first one to universe 2; it has to be a dark frame to universe
    // 1, and nothing goes to universe 1 after it.
    ASSERT_NE(first, sends.begin());
    const Event& before = *(first - 1);
    EXPECT_EQ(before.universe, 1);
    EXPECT_EQ(before.frame, kDark);
    EXPECT_TRUE(std::all_of(first, sends.end(), [](const Event& e) { return e.universe == 2; }));
}

TEST_F(DmxOutputTest, AHangingReceiverNeitherBlocksTheCallerNorShowsAsConnected) {
    log->hangConnects(true);
    create();
    const auto begin = std::chrono::steady_clock::now();
    output->setSwitch(OutputSwitch::On);
    // Published while connect hangs; it must never be sent.
    output->publish(kStepTwo);
    EXPECT_TRUE(statusBecomes(OutputStatus::NoConnection, kQuick.hangingAfter + 200ms));
    // Switching off and on again while connect still hangs must return without waiting for it.
    output->setSwitch(OutputSwitch::Off);
    output->setSwitch(OutputSwitch::On);
    output.reset();
    // The whole sequence, destruction included, must stay within hangingAfter plus shutdownWait
    // plus 300 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              kQuick.hangingAfter + kQuick.shutdownWait + 300ms);

    log->hangConnects(false);
    EXPECT_TRUE(log->waitFor(count(Kind::Destroyed, 1)));
    // Once the hang is released the sink is destroyed, and no frame was ever sent.
    EXPECT_TRUE(only(log->events(), Kind::Send).empty());
}

}  // namespace
