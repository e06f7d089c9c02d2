#pragma once
// The previews of the mouse pad and the headset beyond the shared ones: the
// running light (every light in turn) and the flow (groups of lights, fixed
// per kind). Both move a wheel position one step per pass in the light
// state's direction and shift a buffer of intensities (a bright head with a
// fading tail) every second pass; the lights take wheel colours 12 entries
// apart (multi-colour) or the light state's colour, at the brightness level
// × the buffer's intensity ÷ 256. Nothing here is sent to a device.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devices/LightPreview.h"

namespace devices::lightpage {

using LightGroup = std::span<const size_t>;

// The intensities a mode starts with, from the head: the rest of the buffer
// is dark.
inline constexpr uint8_t kTail[] = {255, 170, 100, 40};
// Wheel entries between neighbouring lights (or groups).
inline constexpr size_t kColourSpacing = 12;

class CLightPagePreview {
  public:
    // `flowGroups`: the kind's groups of the flow, in flow order.
    explicit CLightPagePreview(std::span<const LightGroup> flowGroups);

    // Every light in turn.
    void PreviewRunning(const LightState& state, LightPreview& out);
    // The groups in turn.
    void PreviewFlow(const LightState& state, LightPreview& out);
    // A new mode starts at position 0 with the tail at the first cell.
    void Reset();

    int Position() const { return position_; }
    // The intensity of a cell (a light, or a group of the flow); 0 outside.
    uint8_t Intensity(size_t cell) const { return cell < buffer_.size() ? buffer_[cell] : 0; }

  private:
    // Moves the position, and the buffer of `cells` cells every second pass.
    void Step(const LightState& state, size_t cells);
    Rgba CellColour(const LightState& state, size_t cell) const;

    std::span<const LightGroup> groups_;
    int position_ = 0;
    unsigned passes_ = 0;
    std::vector<uint8_t> buffer_;
};

}  // namespace devices::lightpage
