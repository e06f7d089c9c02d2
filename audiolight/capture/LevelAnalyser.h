#pragma once
// The capture program's signal processing: mono samples in, level frames
// out (the 500 values of data kind 1), 60 frames a second.
//
// Every hop (1/60 s of samples) the newest kFftSize samples are windowed
// (Hann) and transformed with KissFFT's real FFT. The amplitude spectrum
// (1.0 for a full-scale sine) is gathered into logarithmically spaced bins
// from 40 Hz to 16 kHz, each bin taking the largest amplitude of the FFT
// bins it covers (a bin narrower than an FFT bin, below about 500 Hz, takes
// the amplitude at its centre between its two neighbours), and each written
// as a level: 0 at -72 dBFS and below,
// 8192 at 0 dBFS, linear in decibels. A frame holds:
//
//   positions 0..124    125 bins: 25 bands of five for the keyboard (the
//                       main program reads the first four of each five)
//   positions 125..499  375 bins over the same range, three times finer,
//                       for displays and for a person reading --print
//
// Digital silence gives 0 everywhere; once the whole window is silent the
// frame is known to be all zeros and no transform is run. No Qt; one thread.
#include <kiss_fftr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "audiolight/AudioLevels.h"

namespace audiolight::capture {

inline constexpr int kFramesPerSecond = 60;
inline constexpr size_t kFftSize = 2048;
inline constexpr double kLowHz = 40.0;
inline constexpr double kHighHz = 16000.0;
inline constexpr size_t kCoarseBins = kBandCount * kBandStride;  // 125
inline constexpr size_t kFineBins = kLevelCount - kCoarseBins;   // 375
inline constexpr int32_t kLevelFull = 8192;
inline constexpr double kFloorDb = -72.0;

// The level of an amplitude (1.0 = full scale).
int32_t AmplitudeLevel(double amplitude);

class CLevelAnalyser {
  public:
    explicit CLevelAnalyser(unsigned sampleRate);
    ~CLevelAnalyser();
    CLevelAnalyser(const CLevelAnalyser&) = delete;
    CLevelAnalyser& operator=(const CLevelAnalyser&) = delete;

    unsigned SampleRate() const { return rate_; }
    // Samples between two frames.
    size_t Hop() const { return hop_; }

    // Takes samples; every completed hop computes a frame and hands it on.
    void Push(std::span<const float> samples,
              const std::function<void(const LevelFrame&)>& onFrame);
    // A frame from the newest kFftSize samples.
    void ComputeFrame(LevelFrame& out);

  private:
    // FFT bins [first, last] that an output bin covers; blend >= 0: the
    // amplitude between first and last = first + 1 at that fraction.
    struct OutputBin {
        uint16_t first = 0;
        uint16_t last = 0;
        float blend = -1.0f;
    };
    void MapBins(size_t count, size_t offset);
    double BinAmplitude(const OutputBin& bin) const;

    unsigned rate_;
    size_t hop_;
    kiss_fftr_cfg fft_ = nullptr;
    std::vector<float> window_;
    std::vector<float> history_;  // ring of the newest kFftSize samples
    size_t write_ = 0;
    size_t sinceFrame_ = 0;
    size_t zeroRun_ = 0;  // samples in a row that were exactly 0
    std::vector<float> time_;
    std::vector<kiss_fft_cpx> freq_;
    std::vector<float> power_;
    std::array<OutputBin, kLevelCount> bins_{};
    float powerScale_ = 1.0f;
};

}  // namespace audiolight::capture
