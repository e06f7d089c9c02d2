/*
 * Steps through a profile's light-effect list by tick count, converts steps and profile light
 * records into LightState, and keeps one last-shown state per device kind in a table shared by the
 * whole process. Current starts the timing on its first call and advances the index, so it has to
 * be polled with a rising tick. A step whose time is zero or negative advances on every poll.
 */
#include "devices/EffectSequence.h"

#include <algorithm>
#include <array>

namespace devices {

void CEffectSequence::SetSteps(std::vector<profiles::LightEffectStep> steps) {
    std::lock_guard lock(mutex_);
    steps_ = std::move(steps);
    index_ = 0;
    started_ = false;
}

std::optional<profiles::LightEffectStep> CEffectSequence::Current(uint32_t now) {
    std::lock_guard lock(mutex_);
    // SetSteps always resets the index, so this only guards an index left past a list.
    if (index_ >= steps_.size()) index_ = 0;
    if (steps_.empty()) return std::nullopt;
    if (!started_) {
        started_ = true;
        stepStart_ = now;
    }
    const uint32_t duration = uint32_t(std::max<int32_t>(steps_[index_].time, 0));
    // The unsigned subtraction stays right across tick wrap-around: with a start of 0xFFFFFFF0 and
    // now at 0x10, 0x20 ticks have elapsed. Only one step is advanced per call, even when several
    // steps' times have passed.
    if (now - stepStart_ >= duration) {
        index_ = (index_ + 1) % steps_.size();
        stepStart_ = now;
    }
    return steps_[index_];
}

size_t CEffectSequence::Index() const {
    std::lock_guard lock(mutex_);
    return index_;
}

size_t CEffectSequence::Count() const {
    std::lock_guard lock(mutex_);
    return steps_.size();
}

LightState StepLightState(const profiles::LightEffectStep& step) {
    LightState s;
    s.mode = step.ledRegMode;
    s.brightness = step.ledBrightness;
    s.speed = step.ledSpeed;
    s.direction = step.ledDirection;
    s.multiColour = step.ledMultiColor != 0;
    s.red = step.red;
    s.green = step.green;
    s.blue = step.blue;
    return s.Clamped();
}

LightState LightStateOf(const profiles::LightInfo& info) {
    LightState s;
    s.mode = info.selectItem;
    s.brightness = info.light;
    s.speed = info.speed;
    s.direction = info.fx;
    s.multiColour = info.multiColor != 0;
    s.red = info.red;
    s.green = info.green;
    s.blue = info.blue;
    return s;
}

namespace {

struct SharedStates {
    std::mutex mutex;
    std::array<LightState, hid::kDeviceRowCount> states{};
};

SharedStates& Shared() {
    static SharedStates shared;
    return shared;
}

// Kinds outside the table share slot 0 rather than indexing past the array.
size_t KindSlot(hid::DeviceKind kind) {
    return kind >= 0 && size_t(kind) < hid::kDeviceRowCount ? size_t(kind) : 0;
}

}  // namespace

void StoreSharedSequenceState(hid::DeviceKind kind, const LightState& state) {
    std::lock_guard lock(Shared().mutex);
    Shared().states[KindSlot(kind)] = state;
}

LightState SharedSequenceState(hid::DeviceKind kind) {
    std::lock_guard lock(Shared().mutex);
    return Shared().states[KindSlot(kind)];
}

}  // namespace devices
