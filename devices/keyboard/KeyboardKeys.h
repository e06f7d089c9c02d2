#pragma once
// The keyboard page's 170 key positions: 0..125 carry key assignments, every
// one carries a light. Each has its factory assignment; the key map finds a
// position's device key in the key table by it, and the LED map its light.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/KeyAssignment.h"

namespace devices::keyboard {

inline constexpr size_t kPositions = 170;
inline constexpr size_t kKeyPositions = 126;
// Key map and LED map entry of a position without a device key or light.
inline constexpr uint8_t kAbsent = 255;

// Factory assignments of the 170 positions (126..169: 20 00 00).
std::span<const KeyAssignmentBytes, kPositions> PositionDefaults();

}  // namespace devices::keyboard
