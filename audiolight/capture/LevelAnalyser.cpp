/*
 * Turns samples into level frames. Push writes each sample into a ring, and after every hop
 * ComputeFrame windows the ring oldest-first, runs the real FFT and scales it to power. The
 * constructor builds the Hann window, the power scale and the table mapping each output bin to FFT
 * bins, so that a frame only looks bins up. A run of kFftSize exact zeros skips the transform.
 */
#include "audiolight/capture/LevelAnalyser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audiolight::capture {

int32_t AmplitudeLevel(double amplitude) {
    // Zero, negative and NaN amplitudes fail this test and give 0. For example, amplitude 0.5 is
    // −6.02 dB, and (−6.02 + 72) / 72 × 8192 ≈ 7507.
    if (!(amplitude > 0.0)) return 0;
    const double db = 20.0 * std::log10(amplitude);
    const double level = (db - kFloorDb) / -kFloorDb * kLevelFull;
    return static_cast<int32_t>(std::lround(std::clamp(level, 0.0, double(kLevelFull))));
}

CLevelAnalyser::CLevelAnalyser(unsigned sampleRate)
    : rate_(std::clamp(sampleRate, 8000u, 384000u)),
      hop_(std::max<size_t>(1, rate_ / kFramesPerSecond)),
      fft_(kiss_fftr_alloc(int(kFftSize), 0, nullptr, nullptr)),
      window_(kFftSize),
      history_(kFftSize, 0.0f),
      time_(kFftSize),
      freq_(kFftSize / 2 + 1),
      power_(kFftSize / 2 + 1) {
    double windowSum = 0.0;
    for (size_t i = 0; i < kFftSize; ++i) {
        window_[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / kFftSize));
        windowSum += window_[i];
    }
    // A full-scale sine gives |X| = windowSum / 2 at its bin: scale powers so
    // that it reads as amplitude 1.
    powerScale_ = float(4.0 / (windowSum * windowSum));
    MapBins(kCoarseBins, 0);
    MapBins(kFineBins, kCoarseBins);
}

CLevelAnalyser::~CLevelAnalyser() {
    kiss_fftr_free(fft_);
}

void CLevelAnalyser::MapBins(size_t count, size_t offset) {
    // At 48 kHz an FFT bin spans 48000 / 2048 ≈ 23.4 Hz. Output bin j runs from 40 Hz ×
    // 400^(j/count) up to the next such step.
    const double binHz = double(rate_) / kFftSize;
    const double ratio = std::log(kHighHz / kLowHz);
    const long last = long(kFftSize / 2);
    for (size_t j = 0; j < count; ++j) {
        const double lo = kLowHz * std::exp(ratio * double(j) / double(count));
        const double hi = kLowHz * std::exp(ratio * double(j + 1) / double(count));
        OutputBin& bin = bins_[offset + j];
        if (hi - lo < binHz) {
            // Narrower than an FFT bin: the amplitude at its centre, between
            // the two FFT bins around it.
            const double k = std::sqrt(lo * hi) / binHz;
            // For example, at 48 kHz the first coarse bin spans 40 to about 42 Hz with its centre
            // near 41 Hz, so k ≈ 1.75 and it uses FFT bins 1 and 2 at blend 0.75. Clamping to last
            // − 1 keeps bin.last within the spectrum.
            bin.first = uint16_t(std::clamp(long(k), 0L, last - 1));
            bin.last = uint16_t(bin.first + 1);
            bin.blend = float(std::clamp(k - bin.first, 0.0, 1.0));
            continue;
        }
        const long first = std::clamp(std::lround(lo / binHz), 0L, last);
        bin.first = uint16_t(first);
        // The upper end is the FFT bin just below round(hi / binHz) but never below first, so
        // every wide bin covers at least one FFT bin.
        bin.last = uint16_t(std::clamp(std::lround(hi / binHz) - 1, first, last));
        bin.blend = -1.0f;
    }
}

double CLevelAnalyser::BinAmplitude(const OutputBin& bin) const {
    if (bin.blend >= 0.0f) {
        const double a = std::sqrt(double(power_[bin.first]));
        const double b = std::sqrt(double(power_[bin.last]));
        // This interpolates amplitudes (square roots of the powers), not the powers themselves.
        return a + (b - a) * bin.blend;
    }
    const auto peak = std::max_element(power_.begin() + bin.first, power_.begin() + bin.last + 1);
    return std::sqrt(double(*peak));
}

void CLevelAnalyser::ComputeFrame(LevelFrame& out) {
    // zeroRun_ counts the trailing exact zeros; once it reaches kFftSize the whole window is
    // silent and every level is 0.
    if (zeroRun_ >= kFftSize) {
        out.fill(0);
        return;
    }
    // Oldest sample first: the ring starts at the write position.
    for (size_t i = 0; i < kFftSize; ++i)
        time_[i] = history_[(write_ + i) % kFftSize] * window_[i];
    kiss_fftr(fft_, time_.data(), freq_.data());
    for (size_t k = 0; k < power_.size(); ++k)
        power_[k] = (freq_[k].r * freq_[k].r + freq_[k].i * freq_[k].i) * powerScale_;
    for (size_t j = 0; j < kLevelCount; ++j)
        out[j] = AmplitudeLevel(BinAmplitude(bins_[j]));
}

void CLevelAnalyser::Push(std::span<const float> samples,
                          const std::function<void(const LevelFrame&)>& onFrame) {
    LevelFrame frame;
    for (float s : samples) {
        // A non-finite sample becomes 0 and any other is clamped to ±1, so NaN or infinity never
        // reaches the FFT.
        history_[write_] = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        zeroRun_ = history_[write_] == 0.0f ? zeroRun_ + 1 : 0;
        write_ = (write_ + 1) % kFftSize;
        // sinceFrame_ carries across calls, so frames stay 'hop' samples apart however the input
        // is split into chunks.
        if (++sinceFrame_ < hop_) continue;
        sinceFrame_ = 0;
        ComputeFrame(frame);
        if (onFrame) onFrame(frame);
    }
}

}  // namespace audiolight::capture
