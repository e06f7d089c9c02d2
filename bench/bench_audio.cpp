// The audio light's per-frame work: the capture program's spectrum frame
// (window, real FFT, 500 levels) and the main program's level processing
// for a cable keyboard (two claimed slots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audiolight/AudioLevels.h"
#include "audiolight/capture/CaptureControl.h"
#include "audiolight/capture/LevelAnalyser.h"

namespace {

using namespace audiolight;

std::vector<float> Music(size_t n) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = float(0.3 * std::sin(2 * std::numbers::pi * 110 * double(i) / 48000) +
                     0.2 * std::sin(2 * std::numbers::pi * 1760 * double(i) / 48000) +
                     0.1 * std::sin(2 * std::numbers::pi * 7040 * double(i) / 48000));
    return s;
}

// One hop of samples in, one frame out (what happens 60 times a second).
void BM_CaptureFrame(benchmark::State& state) {
    capture::CLevelAnalyser analyser(48000);
    const std::vector<float> samples = Music(48000);
    size_t at = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        analyser.Push(std::span(samples.data() + at, analyser.Hop()), [&](const LevelFrame& f) {
            benchmark::DoNotOptimize(f.data());
            ++frames;
        });
        at = (at + analyser.Hop()) % (samples.size() - analyser.Hop());
    }
    state.counters["frames"] = double(frames);
}
BENCHMARK(BM_CaptureFrame);

void BM_MusicColour(benchmark::State& state) {
    capture::CCaptureControl control;
    LevelFrame frame{};
    int32_t v = 0;
    for (auto _ : state) {
        frame[size_t(v) % 125] = (v * 97) % 8192;
        ++v;
        benchmark::DoNotOptimize(control.MusicColour(frame));
    }
}
BENCHMARK(BM_MusicColour);

void BM_ProcessAudioLevels(benchmark::State& state) {
    CAudioLevelProcessor processor;
    std::vector<LevelFrame> frames(8);
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < kLevelCount; ++i)
            frames[f][i] = int32_t((i * 131 + f * 977) % 8192);
    size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.ProcessAudioLevels(frames[n++ % frames.size()], 2));
}
BENCHMARK(BM_ProcessAudioLevels);

}  // namespace
