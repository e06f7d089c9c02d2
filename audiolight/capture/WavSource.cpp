/*
 * Plays a decoded mono buffer to a sink on its own thread, chunk_ samples at a time. Start
 * launches Run only when no thread is running, and Stop sets the stop event and joins. Paced mode
 * waits so that chunks keep the sample rate's pace. Loop mode starts again at the beginning when
 * the buffer ends, and finished_ is set when Run returns.
 */
#include <algorithm>
#include <chrono>

#include "audiolight/capture/AudioSource.h"

namespace audiolight::capture {

CWavFileSource::CWavFileSource(unsigned rate, std::vector<float> samples, bool paced, bool loop,
                               size_t chunk)
    : rate_(rate),
      samples_(std::move(samples)),
      paced_(paced),
      loop_(loop),
      chunk_(std::max<size_t>(1, chunk)) {}

CWavFileSource::~CWavFileSource() {
    Stop();
}

bool CWavFileSource::Start(SampleSink sink) {
    if (thread_.joinable()) return false;
    stop_.Reset();
    finished_ = false;
    thread_ = std::thread([this, sink = std::move(sink)] { Run(sink); });
    return true;
}

void CWavFileSource::Stop() {
    stop_.Set();
    if (thread_.joinable()) thread_.join();
}

void CWavFileSource::Run(SampleSink sink) {
    using Clock = std::chrono::steady_clock;
    const auto chunkTime = std::chrono::duration<double>(double(chunk_) / rate_);
    auto due = Clock::now();
    size_t at = 0;
    while (!stop_.IsSet()) {
        if (at >= samples_.size()) {
            if (!loop_ || samples_.empty()) break;
            at = 0;
        }
        const size_t n = std::min(chunk_, samples_.size() - at);
        sink(std::span<const float>(samples_.data() + at, n));
        at += n;
        if (!paced_) continue;
        // Deadlines add up from the start time, so a late wakeup is made up rather than drifting:
        // 800 samples at 48000 Hz give one chunk every 16.7 ms.
        due += std::chrono::duration_cast<Clock::duration>(chunkTime);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        if (wait.count() > 0 && stop_.Wait(int(wait.count()))) break;
    }
    finished_ = true;
}

}  // namespace audiolight::capture
