/*
 * Computes the mouse picture's light previews, one frame per call, into a LightPreview. The wave
 * and the flow paint the seven light groups; the reactive mode paints each light from its own
 * flash. position_ is shared by wave and flow and moves one step per call in the state's
 * direction. Reset clears the position, the flashes and the flow buffer when a new mode starts,
 * and Arm starts a flash on every light.
 */
#include "devices/mouse/MousePreview.h"

#include <algorithm>
#include <random>

namespace devices::mouse {

namespace {

// Each group pairs lights that face each other across the picture; the last group holds three
// lights.
constexpr size_t kGroup0[] = {0, 13};
constexpr size_t kGroup1[] = {1, 12};
constexpr size_t kGroup2[] = {2, 11};
constexpr size_t kGroup3[] = {3, 10};
constexpr size_t kGroup4[] = {4, 9};
constexpr size_t kGroup5[] = {5, 8};
constexpr size_t kGroup6[] = {6, 14, 7};
constexpr std::span<const size_t> kGroups[kMouseLightGroups] = {kGroup0, kGroup1, kGroup2, kGroup3,
                                                                kGroup4, kGroup5, kGroup6};

// The rising half of the wave curve, from 22 up to 255 in 48 steps.
constexpr std::array<uint8_t, 48> kRise = {
    22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
    77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

devices::Rgba WheelAt(size_t index, uint8_t alpha) {
    // The index wraps at the wheel's cycle, so any position is a valid wheel colour.
    const devices::Rgb c = devices::light::Wheel(index % devices::light::kWheelCycle);
    return {c.r, c.g, c.b, alpha};
}

}  // namespace

std::span<const size_t> MouseLightGroup(size_t group) {
    // An out-of-range group gives an empty span, so PaintGroup then paints nothing.
    return group < kMouseLightGroups ? kGroups[group] : std::span<const size_t>{};
}

const std::array<uint8_t, 96>& WaveCurve() {
    static const std::array<uint8_t, 96> curve = [] {
        std::array<uint8_t, 96> c{};
        for (size_t i = 0; i < kRise.size(); ++i) {
            c[i] = kRise[i];
            // Mirrored into 96 values: c[0..47] rise from 22 to 255 and c[48..95] fall back, with
            // c[47] = c[48] = 255.
            c[95 - i] = kRise[i];
        }
        return c;
    }();
    return curve;
}

CMousePreview::CMousePreview(size_t lightCount) : lightCount_(lightCount), lights_(lightCount) {}

void CMousePreview::Reset() {
    position_ = 0;
    std::fill(lights_.begin(), lights_.end(), Flash{});
    flow_.fill(0);
}

void CMousePreview::Step(const devices::LightState& state, int cycle) {
    // A nonzero direction steps forward and zero steps backward; adding cycle keeps the value
    // non-negative, so with cycle 96 position 0 goes to 95.
    position_ = state.direction != 0 ? (position_ + 1) % cycle : (position_ + cycle - 1) % cycle;
}

void CMousePreview::PaintGroup(devices::LightPreview& out, size_t group, devices::Rgba c) const {
    for (size_t light : MouseLightGroup(group))
        if (light < lightCount_) out.SetColour(light, c);
}

void CMousePreview::PreviewWave(const devices::LightState& in, devices::LightPreview& out) {
    const devices::LightState state = in.Clamped();
    const uint8_t level = devices::light::Level(state.brightness);
    const int cycle =
        state.multiColour ? int(devices::light::kWheelCycle) : int(WaveCurve().size());
    // The cycle is kWheelCycle in multi-colour mode and 96 otherwise, so position_ is first
    // wrapped into the new cycle.
    position_ %= cycle;
    Step(state, cycle);
    for (size_t k = 0; k < kMouseLightGroups; ++k) {
        // Groups sit 7 steps apart along the cycle; with position 10 and cycle 96, group 0 reads
        // index 11 and group 6 reads index 53.
        const size_t at = (size_t(position_) + 1 + 7 * k) % size_t(cycle);
        if (state.multiColour) {
            PaintGroup(out, k, WheelAt(at, level));
        } else {
            // The curve scales the brightness level; at level 255 and curve value 255 the alpha is
            // 255 × 255 / 256 = 254.
            const auto alpha = uint8_t(unsigned(level) * WaveCurve()[at] / 256);
            PaintGroup(out, k, {state.red, state.green, state.blue, alpha});
        }
    }
}

void CMousePreview::PreviewFlow(const devices::LightState& in, devices::LightPreview& out) {
    const devices::LightState state = in.Clamped();
    const uint8_t level = devices::light::Level(state.brightness);
    const int cycle = int(devices::light::kWheelCycle);
    Step(state, cycle);
    // Each group takes its neighbour's colour; the first a new wheel colour.
    std::copy_backward(flow_.begin(), flow_.end() - 1, flow_.end());
    // The new head colour is the position, stored in a byte.
    flow_[0] = uint8_t(position_);
    for (size_t k = 0; k < kMouseLightGroups; ++k)
        PaintGroup(out, k, WheelAt(flow_[k], level));
}

void CMousePreview::PreviewReactive(const devices::LightState& in, devices::LightPreview& out) {
    const uint8_t level = devices::light::Level(in.Clamped().brightness);
    for (size_t i = 0; i < lights_.size() && i < lightCount_; ++i) {
        Flash& f = lights_[i];
        if (f.rising) {
            // A flash rises by 15 per frame to 255, which takes 17 frames from 0, then falls by 15
            // per frame to 0.
            f.level = std::min(f.level + kReactiveStep, kReactiveMax);
            f.rising = f.level < kReactiveMax;
        } else {
            f.level = std::max(f.level - kReactiveStep, 0);
        }
        // The flash level is scaled by the brightness level, so a full flash at level 128 is drawn
        // with alpha 128.
        out.SetColour(i, WheelAt(f.colour, uint8_t(f.level * level / kReactiveMax)));
    }
}

void CMousePreview::Arm(uint32_t seed) {
    // A zero seed is taken as 1; the same seed always gives the same colours.
    std::minstd_rand rng(seed ? seed : 1u);
    for (Flash& f : lights_) {
        f.colour = uint8_t(rng() % devices::light::kWheelCycle);
        // Levels are not reset, so a light that is still lit rises again from where it is.
        f.rising = true;
    }
}

}  // namespace devices::mouse
