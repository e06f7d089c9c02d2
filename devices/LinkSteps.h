#pragma once
// The steps of one operation on a device, including the reads it makes on
// the way. Through the receiver every step is preceded by a link check, and
// the first check that fails abandons the operation: neither that step nor
// any later one is sent. On the cable the check sends nothing and passes. A
// kind that makes no link checks of its own (the keyboard) runs its steps
// unchecked.
#include <optional>
#include <utility>

#include "devices/DeviceChannel.h"

namespace devices {

class LinkSteps {
  public:
    explicit LinkSteps(DeviceChannel& channel, bool checks = true)
        : channel_(channel), checks_(checks) {}

    // The step's result; nullopt when the link is down (now or at an earlier
    // step of the operation) and nothing was sent.
    template <class Step>
    std::optional<int> operator()(Step&& step) {
        if (abandoned_ || (checks_ && !channel_.IsLinkUp())) {
            abandoned_ = true;
            return std::nullopt;
        }
        return int(std::forward<Step>(step)());
    }
    bool Abandoned() const { return abandoned_; }

    // A write group: BeginWrite, the write, EndWrite, each a step. The
    // write's result; none when the link dropped at any of the three (a
    // group that was not closed is not done). A failed write is closed too.
    template <class Write>
    std::optional<int> Group(Write&& write) {
        if (!(*this)([&] { return channel_.BeginWrite(); })) return std::nullopt;
        const std::optional<int> r = (*this)(std::forward<Write>(write));
        if (!(*this)([&] { return channel_.EndWrite(); })) return std::nullopt;
        return r;
    }

  private:
    DeviceChannel& channel_;
    bool checks_;
    bool abandoned_ = false;
};

// The result of a step that may have been abandoned: no answer when it was.
inline Result ResultOf(const std::optional<int>& step) {
    return step.value_or(kResultNoAnswer);
}

}  // namespace devices
