#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dmx/dmx_output.h"
#include "dmx/frame_provider.h"
#include "dmx/frame_sink.h"
#include "table/step_limits.h"

namespace {

// Takes every frame at once, so only the window's side of the output is measured.
class DiscardingSink final : public FrameSink {
public:
    bool connect() override { return true; }
    bool send(int, std::span<const std::uint8_t, kDmxSlots> frame) override {
        benchmark::DoNotOptimize(frame.data());
        return true;
    }
    void disconnect() override {}
};

// One frame as the window's thread makes it: 504 shown values into a frame, handed to the
// output while its sender runs, and the status read for the status line.
void BM_DmxFrameOnTheWindowThread(benchmark::State& state) {
    std::vector<int> shown(kMaxChannels);
    for (int i = 0; i < kMaxChannels; ++i) shown[i] = (i * 37) % 256;
    const FrameProvider provider{[] { return kMaxChannels; },
                                 [&shown](int channel) { return shown[channel - 1]; }};
    DmxOutput output(std::make_unique<DiscardingSink>());
    output.setSwitch(OutputSwitch::On);
    for (auto _ : state) {
        output.publish(provider.frame());
        benchmark::DoNotOptimize(output.status());
    }
}
BENCHMARK(BM_DmxFrameOnTheWindowThread)->Unit(benchmark::kMicrosecond);

}  // namespace
