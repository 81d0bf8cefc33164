#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/table_change.h"

class StepDocument;

// What a lane shows of a step: its colour at full light and how much light, 0 to 255.
struct LaneLight {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t level = 0;
    friend bool operator==(const LaneLight&, const LaneLight&) = default;
};

// The timeline's lanes, top to bottom in the order of their first channel: a lane for each
// fixture that starts within the channel count, in its lamps' mixed colour (the brightest of
// each colour over its lamps), and one for each channel of the count that no fixture holds, its
// brightness in one colour. Keeps every step's light of every lane, read by the value rule
// every view of the cells uses, so that painting reads no cell.
class TimelineLanes {
public:
    struct Lane {
        enum class Kind { Fixture, Channel };
        Kind kind = Kind::Channel;
        // The fixture's index in the patch, or the channel.
        int index = 0;
        std::string name;
    };
    // The colour a channel's lane shows its brightness in.
    static constexpr LaneLight kChannelColour{70, 90, 130, 255};

    // Lanes and lights anew: the patch, the counts or the shape of the table changed.
    void rebuild(const StepDocument& document);
    // The lights of these steps anew (their cells changed).
    void update(const StepDocument& document, IndexSpan steps);

    [[nodiscard]] const std::vector<Lane>& lanes() const noexcept { return lanes_; }
    [[nodiscard]] int laneCount() const noexcept { return static_cast<int>(lanes_.size()); }
    [[nodiscard]] int steps() const noexcept { return steps_; }
    // Step 1 ... steps(), lane 0 ... laneCount() - 1.
    [[nodiscard]] const LaneLight& light(int step, int lane) const {
        return lights_[std::size_t(lane) * std::size_t(steps_) + std::size_t(step - 1)];
    }
    // A lane's lights of every step, step 1 first: a painter walks along one lane at a time.
    [[nodiscard]] const LaneLight* laneLights(int lane) const {
        return lights_.data() + std::size_t(lane) * std::size_t(steps_);
    }

private:
    void readStep(const StepDocument& document, int step);

    std::vector<Lane> lanes_;
    std::vector<LaneLight> lights_;
    int steps_ = 0;
    int channels_ = 0;
};
