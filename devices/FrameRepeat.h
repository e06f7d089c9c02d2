#pragma once
// Host-driven light frames: a frame the device already shows is sent again
// only after a while, so that a still picture does not keep the link busy,
// yet a device that lost its frame (replugged, woken) gets it back soon.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace devices {

class CFrameRepeatGate {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kRepeatAfter = std::chrono::milliseconds(250);

    // True when `frame` is the frame last sent and it went out less than
    // kRepeatAfter before `now`: nothing needs to be sent.
    bool IsRepeat(std::span<const uint8_t> frame, Clock::time_point now) const {
        return sent_ && now - sentAt_ < kRepeatAfter &&
               std::equal(frame.begin(), frame.end(), last_.begin(), last_.end());
    }
    void MarkSent(std::span<const uint8_t> frame, Clock::time_point now) {
        last_.assign(frame.begin(), frame.end());
        sentAt_ = now;
        sent_ = true;
    }
    // After a failed or dropped frame the next one goes out whatever it holds.
    void Forget() { sent_ = false; }

  private:
    std::vector<uint8_t> last_;
    Clock::time_point sentAt_{};
    bool sent_ = false;
};

}  // namespace devices
