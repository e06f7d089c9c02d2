/*
 * Animates the running and flow previews from a wheel position and a buffer of intensities; Step
 * advances both and CellColour turns them into colours.
 */
#include "devices/lightpage/LightPagePreview.h"

#include <algorithm>

namespace devices::lightpage {

CLightPagePreview::CLightPagePreview(std::span<const LightGroup> flowGroups)
    : groups_(flowGroups) {}

void CLightPagePreview::Reset() {
    position_ = 0;
    passes_ = 0;
    buffer_.clear();
}

void CLightPagePreview::Step(const LightState& state, size_t cells) {
    // After Reset or a change of cell count the buffer is rebuilt: 6 cells give 255,170,100,40,0,0
    // and 2 cells give 255,170.
    if (buffer_.size() != cells) {
        buffer_.assign(cells, 0);
        std::copy_n(std::begin(kTail), std::min(std::size(kTail), cells), buffer_.begin());
    }
    const int cycle = int(light::kWheelCycle);
    const bool up = state.direction != 0;
    position_ = up ? (position_ + 1) % cycle : (position_ + cycle - 1) % cycle;
    // The position moves on each pass and the buffer only on even passes. Pass 1 skips and pass 2
    // rotates, so with the direction set 255 moves from cell 0 to cell 1.
    if (++passes_ % 2 != 0 || buffer_.empty()) return;
    // The head moves one cell on: towards higher cells with the direction set.
    if (up)
        std::rotate(buffer_.rbegin(), buffer_.rbegin() + 1, buffer_.rend());
    else
        std::rotate(buffer_.begin(), buffer_.begin() + 1, buffer_.end());
}

Rgba CLightPagePreview::CellColour(const LightState& state, size_t cell) const {
    // A level of 255 and an intensity of 170 give an alpha of 255 × 170 / 256 = 169.
    const auto alpha = uint8_t(unsigned(light::Level(state.brightness)) * Intensity(cell) / 256);
    if (!state.multiColour) return {state.red, state.green, state.blue, alpha};
    const size_t at = (size_t(position_) + kColourSpacing * cell) % light::kWheelCycle;
    const Rgb c = light::Wheel(at);
    return {c.r, c.g, c.b, alpha};
}

void CLightPagePreview::PreviewRunning(const LightState& in, LightPreview& out) {
    const LightState state = in.Clamped();
    const size_t lights = out.Colours().size();
    Step(state, lights);
    for (size_t i = 0; i < lights; ++i)
        out.SetColour(i, CellColour(state, i));
}

void CLightPagePreview::PreviewFlow(const LightState& in, LightPreview& out) {
    const LightState state = in.Clamped();
    Step(state, groups_.size());
    for (size_t k = 0; k < groups_.size(); ++k) {
        const Rgba c = CellColour(state, k);
        for (size_t light : groups_[k])
            out.SetColour(light, c);
    }
}

}  // namespace devices::lightpage
