// One step of the keyboard's lighting engine plus the encoding of its light
// stream (126 LEDs, 378 bytes), as the lighting thread runs them per frame:
// the cheapest mode (static single colour), the costliest (audio style 5
// with fresh levels before every step, the ring wave), and every mode of the
// schedule for comparison. The goal is at most 10 µs per frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "devices/keyboard/KeyboardLighting.h"

namespace {

using devices::keyboard::CKeyboardLighting;

struct FrameRig {
    explicit FrameRig(int mode, bool multi) {
        devices::LightState s;
        s.mode = mode;
        s.multiColour = multi;
        s.direction = 1;
        engine.Seed(1);
        engine.SetLightState(s);
        engine.SetAudioStyle({5, {0, 0, 40}, {255, 0, 0}, true});
        for (size_t i = 0; i < ledMap.size(); ++i)
            ledMap[i] = i < 126 ? uint8_t(i) : uint8_t(255);
        // Levels that rise and fall across the bands, moved on every frame.
        for (size_t i = 0; i < levels.size(); ++i)
            levels[i] = int32_t((i * 173) % 2400);
    }

    void Frame(bool feed) {
        if (feed) {
            for (auto& level : levels)
                level = (level + 97) % 2400;
            engine.FeedAudioSpectrum(levels);
        }
        engine.Step(frame);
        benchmark::DoNotOptimize(devices::keyboard::EncodeStreamFrame(frame, ledMap, 378, stream));
        benchmark::ClobberMemory();
    }

    CKeyboardLighting engine;
    CKeyboardLighting::Frame frame{};
    std::array<uint8_t, 170> ledMap{};
    std::array<uint8_t, 512> stream{};
    std::vector<int32_t> levels = std::vector<int32_t>(25);
};

void BM_KeyboardFrameStatic(benchmark::State& state) {
    FrameRig rig(5, false);
    for (auto _ : state)
        rig.Frame(false);
}
BENCHMARK(BM_KeyboardFrameStatic);

void BM_KeyboardFrameAudioStyle5(benchmark::State& state) {
    FrameRig rig(28, true);
    for (auto _ : state)
        rig.Frame(true);
}
BENCHMARK(BM_KeyboardFrameAudioStyle5);

void BM_KeyboardFrameRingWave(benchmark::State& state) {
    FrameRig rig(16, true);
    for (auto _ : state)
        rig.Frame(false);
}
BENCHMARK(BM_KeyboardFrameRingWave);

// Reactive modes get a key press every 8 frames.
void BM_KeyboardFrameEveryMode(benchmark::State& state) {
    const int mode = int(state.range(0));
    FrameRig rig(mode, true);
    int n = 0;
    for (auto _ : state) {
        if (++n % 8 == 0) {
            rig.engine.TriggerKey(n % 126, 1);
            rig.engine.TriggerKey((n + 60) % 126, 2);
        }
        rig.Frame(mode == 28);
    }
}
BENCHMARK(BM_KeyboardFrameEveryMode)->DenseRange(0, 18)->DenseRange(20, 29);

}  // namespace
