#pragma once
// The headset's LED stream: the preview colours as twelve 17-byte output
// reports on the command interface.
//
//   0  0xFF (the report ID)      1  target: 0x22 or 0x44 (each block goes to both)
//   2  register: 0xAA red of LEDs 0..6, 0xAD red of LEDs 7..12, 0xAB / 0xAE
//      green, 0xAC / 0xAF blue
//   3  0                         4-10  one component per LED (seven or six), then 0
//   11-16  0
//
// Each component is colour × alpha ÷ 256 of the light's preview colour,
// capped at 247. Components are computed for 16 LEDs; LEDs 13..15 have no
// register and are never sent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/LightPreview.h"

namespace devices::headset {

inline constexpr size_t kLedReportSize = 17;
inline constexpr size_t kLedReportCount = 12;
inline constexpr size_t kComputedLeds = 16;
inline constexpr size_t kSentLeds = 13;
inline constexpr uint8_t kLedReportId = 0xFF;
inline constexpr uint8_t kMaxComponent = 247;

using LedReport = std::array<uint8_t, kLedReportSize>;
using LedFrame = std::array<LedReport, kLedReportCount>;

struct LedComponents {
    std::array<uint8_t, kComputedLeds> red{}, green{}, blue{};
};

// The capped components of the first 16 colours (missing ones are dark).
LedComponents ComputeLedComponents(std::span<const Rgba> colours);
// The twelve reports in sending order.
LedFrame BuildLedFrame(const LedComponents& components);

}  // namespace devices::headset
