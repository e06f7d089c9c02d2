#pragma once
// Where the capture program's samples come from: the monitor of the desktop's
// default output (CPulseMonitorSource) or a WAV file (CWavFileSource). The
// source calls the sink on its own thread with mono float samples.
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/StopEvent.h"

namespace audiolight::capture {

class IAudioSource {
  public:
    using SampleSink = std::function<void(std::span<const float>)>;
    virtual ~IAudioSource() = default;
    virtual unsigned SampleRate() const = 0;
    // Starts delivering samples; false when the input cannot be opened.
    [[nodiscard]] virtual bool Start(SampleSink sink) = 0;
    // Stops and waits until the sink is no longer called.
    virtual void Stop() = 0;
    // True once a source with an end (a file played once) has delivered all.
    virtual bool Finished() const { return false; }
    // True once a started source has lost its input for good (the audio
    // server went away); it is then stopped and started again.
    virtual bool Failed() const { return false; }
    // What went wrong last, for the trace.
    virtual std::string Error() const { return {}; }
};

// Samples of a WAV file: paced in real time in chunks of `chunk` samples and
// repeated when `loop` is set, or as fast as the sink takes them.
class CWavFileSource : public IAudioSource {
  public:
    CWavFileSource(unsigned rate, std::vector<float> samples, bool paced, bool loop, size_t chunk);
    ~CWavFileSource() override;
    unsigned SampleRate() const override { return rate_; }
    bool Start(SampleSink sink) override;
    void Stop() override;
    bool Finished() const override { return finished_.load(); }

  private:
    void Run(SampleSink sink);
    unsigned rate_;
    std::vector<float> samples_;
    bool paced_;
    bool loop_;
    size_t chunk_;
    std::thread thread_;
    platform::StopEvent stop_;
    std::atomic<bool> finished_{false};
};

// The monitor of the default output, through libpulse (PulseAudio and
// PipeWire's pulse server alike). 48 kHz mono floats, small fragments
// (`fragmentSamples`). When the user picks another default output the
// source follows it.
std::unique_ptr<IAudioSource> MakePulseMonitorSource(size_t fragmentSamples);
inline constexpr unsigned kPulseRate = 48000;

}  // namespace audiolight::capture
