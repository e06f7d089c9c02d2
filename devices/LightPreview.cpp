/*
 * Builds the fixed tables the on-screen light preview reads (intensity levels, blink intervals, a
 * 128-step breathing curve, a 256-entry colour table) and the preview steps that write one RGBA
 * value per light. The tables are built once on first use. Each Preview call is one animation
 * frame: it moves the shared position or colour index, or toggles the blink phase, then fills the
 * colour list. Frame() turns that list into the byte frame the page paints.
 */
#include "devices/LightPreview.h"

#include <algorithm>

#include "platform/TickClock.h"

namespace devices {
namespace light {
namespace {

constexpr std::array<uint8_t, 32> kRising = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                             44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                             140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr std::array<uint8_t, 32> kFalling = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                              114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                              29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

// Rise of the breathing curve after 0..10: runs of equal steps 2..7.
struct StepRun {
    uint8_t step, count;
};
// Eight steps of 2, then eight of 3, and so on: 53 entries in all, so together with 0..10 they
// fill c[0..63], and v ends at 10+16+24+36+45+54+70 = 255.
constexpr std::array<StepRun, 6> kCurveRuns = {{{2, 8}, {3, 8}, {4, 9}, {5, 9}, {6, 9}, {7, 10}}};

std::array<uint8_t, kCurveLength> MakeCurve() {
    std::array<uint8_t, kCurveLength> c{};
    size_t i = 0;
    for (; i <= 10; ++i)
        c[i] = static_cast<uint8_t>(i);
    int v = 10;
    for (const auto& run : kCurveRuns) {
        for (int k = 0; k < run.count; ++k) {
            v += run.step;
            c[i++] = static_cast<uint8_t>(v);
        }
    }
    // The second half mirrors the first, so c[64] = c[63] = 255 and c[127] = c[0] = 0, and the
    // curve rises and then falls.
    for (size_t j = 0; j < 64; ++j)
        c[64 + j] = c[63 - j];
    return c;
}

// One hue segment: which component rises, falls, stays full.
enum Comp { R, G, B };
struct Segment {
    Comp full, moving;
    bool rising;
};
// Each segment holds one component at 255 and moves one other through kRising or kFalling; the
// third stays 0.
constexpr std::array<Segment, 6> kSegments = {{
    {R, G, true},   // red -> yellow
    {G, R, false},  // yellow -> green
    {G, B, true},   // green -> cyan
    {B, G, false},  // cyan -> blue
    {B, R, true},   // blue -> magenta
    {R, B, false},  // magenta -> red
}};

void SetComp(Rgb& c, Comp which, uint8_t v) {
    (which == R ? c.r : which == G ? c.g : c.b) = v;
}

// Six segments of 32 entries fill t[0..191]. Entries 192..255 repeat 0..63, so Wheel's highest
// entry, 44 + 192 = 236, is still inside the table.
std::array<Rgb, kColourTableSize> MakeTable() {
    std::array<Rgb, kColourTableSize> t{};
    for (size_t s = 0; s < kSegments.size(); ++s) {
        for (size_t k = 0; k < 32; ++k) {
            Rgb c;
            SetComp(c, kSegments[s].full, 255);
            SetComp(c, kSegments[s].moving, kSegments[s].rising ? kRising[k] : kFalling[k]);
            t[s * 32 + k] = c;
        }
    }
    for (size_t i = 192; i < kColourTableSize; ++i)
        t[i] = t[i - 192];
    return t;
}

}  // namespace

const std::array<uint8_t, kLevelCount>& Levels() {
    static constexpr std::array<uint8_t, kLevelCount> levels = {0, 80, 135, 195, 255};
    return levels;
}

const std::array<uint8_t, kLevelCount>& BlinkIntervals() {
    static constexpr std::array<uint8_t, kLevelCount> intervals = {8, 6, 4, 2, 1};
    return intervals;
}

const std::array<uint8_t, kCurveLength>& BreathingCurve() {
    static const std::array<uint8_t, kCurveLength> curve = MakeCurve();
    return curve;
}

const std::array<Rgb, kColourTableSize>& ColourTable() {
    static const std::array<Rgb, kColourTableSize> table = MakeTable();
    return table;
}

Rgb Wheel(size_t index) {
    return ColourTable()[kWheelOffset + std::min(index, kWheelSize - 1)];
}

Rgb FixedColour(size_t index) {
    return ColourTable()[std::min(index, kFixedColourCount - 1)];
}

// Brightness -3 gives Levels()[0] = 0, and 9 gives Levels()[4] = 255.
uint8_t Level(int brightness) {
    return Levels()[static_cast<size_t>(std::clamp(brightness, 0, int(kLevelCount) - 1))];
}

}  // namespace light

LightState LightState::Clamped() const {
    LightState s = *this;
    s.brightness = std::clamp(brightness, 0, int(light::kLevelCount) - 1);
    s.speed = std::clamp(speed, 0, int(light::kLevelCount) - 1);
    return s;
}

LightPreview::LightPreview(size_t lightCount) : colours_(lightCount) {}

void LightPreview::SetLightState(const LightState& state) {
    state_ = state.Clamped();
}

void LightPreview::SetColour(size_t index, Rgba value) {
    if (index < colours_.size()) colours_[index] = value;
}

Rgba LightPreview::Colour(size_t index) const {
    return index < colours_.size() ? colours_[index] : Rgba{};
}

void LightPreview::Fill(Rgb colour, uint8_t alpha) {
    std::fill(colours_.begin(), colours_.end(), Rgba{colour.r, colour.g, colour.b, alpha});
}

// Moves the position one step either way with wrap-around. For a cycle of 128, a falling run goes
// from 0 to 127, and a rising one from 127 to 0.
void LightPreview::StepPosition(int cycle) {
    position_ = state_.direction != 0 ? (position_ + 1) % cycle : (position_ + cycle - 1) % cycle;
}

// The wheel index only grows here, in steps of 16; Breathing and Blink put it back to 0. The fixed
// index wraps from 3 to 0.
void LightPreview::AdvanceColour(Palette palette) {
    if (palette == Palette::Wheel) {
        colourIndex_ += 16;
    } else {
        colourIndex_ += 1;
        if (colourIndex_ > light::kFixedColourCount - 1) colourIndex_ = 0;
    }
}

Rgb LightPreview::PaletteColour(Palette palette) const {
    return palette == Palette::Wheel ? light::Wheel(colourIndex_)
                                     : light::FixedColour(colourIndex_);
}

void LightPreview::Breathing(Palette palette, bool useStateColour) {
    // The position is shared with PreviewSpectrum, whose cycle is 192, so a value outside the
    // curve starts again at 0.
    if (position_ < 0 || position_ >= int(light::kCurveLength)) position_ = 0;
    StepPosition(int(light::kCurveLength));
    // The colour changes once per full pass over the curve, when the position comes back to 0.
    if (position_ == 0) {
        AdvanceColour(palette);
        // The wheel wraps once the index has passed its last entry.
        if (palette == Palette::Wheel && colourIndex_ > light::kWheelCycle) colourIndex_ = 0;
    }
    // For example, curve value 255 at level 255 gives alpha 255 × 255 / 256 = 254.
    const unsigned alpha = unsigned(light::BreathingCurve()[size_t(position_)]) *
                           light::Level(state_.brightness) / 256;
    Fill(useStateColour ? StateColour() : PaletteColour(palette), static_cast<uint8_t>(alpha));
}

void LightPreview::PreviewBreathing() {
    Breathing(Palette::Wheel, !state_.multiColour);
}

void LightPreview::PreviewBreathingSet() {
    Breathing(Palette::Fixed, false);
}

void LightPreview::PreviewStatic() {
    Fill(StateColour(), light::Level(state_.brightness));
}

void LightPreview::PreviewSpectrum() {
    if (position_ < 0 || position_ >= int(light::kWheelCycle)) position_ = 0;
    StepPosition(int(light::kWheelCycle));
    Fill(light::Wheel(size_t(position_)), light::Level(state_.brightness));
}

void LightPreview::Blink(Palette palette, bool useStateColour) {
    const uint32_t now = platform::TickClock::TickCount();
    // Speed 2 picks interval 4, so the phase flips every 800 ms. The unsigned difference `now -
    // lastBlinkTick_` stays correct when the tick count wraps.
    const uint32_t interval =
        200u * light::BlinkIntervals()[size_t(std::clamp(state_.speed, 0, 4))];
    if (now - lastBlinkTick_ >= interval) {
        lastBlinkTick_ = now;
        blinkOn_ = !blinkOn_;
        AdvanceColour(palette);
        // Unlike Breathing, this resets once the index reaches 192.
        if (palette == Palette::Wheel && colourIndex_ >= light::kWheelCycle) colourIndex_ = 0;
    }
    // In the off phase every light is black with alpha 0, whatever the palette.
    if (!blinkOn_) {
        Fill({}, 0);
        return;
    }
    Fill(useStateColour ? StateColour() : PaletteColour(palette), light::Level(state_.brightness));
}

void LightPreview::PreviewBlink() {
    Blink(Palette::Wheel, !state_.multiColour);
}

void LightPreview::PreviewBlinkSet() {
    Blink(Palette::Fixed, false);
}

void LightPreview::PreviewOff() {
    Fill({}, 0);
}

void LightPreview::PreviewWave() {
    const int cycle = int(light::kWheelCycle);
    // Uses its own position, so switching between wave and the other previews does not disturb
    // either counter.
    wavePosition_ =
        state_.direction != 0 ? (wavePosition_ + 1) % cycle : (wavePosition_ + cycle - 1) % cycle;
    const uint8_t level = light::Level(state_.brightness);
    for (size_t i = 0; i < colours_.size(); ++i) {
        // Neighbouring lights sit 7 entries apart: at position 10, light 3 reads wheel entry 31.
        const size_t at = (size_t(wavePosition_) + 7 * i) % light::kWheelCycle;
        if (state_.multiColour) {
            const Rgb c = light::Wheel(at);
            colours_[i] = Rgba{c.r, c.g, c.b, level};
        } else {
            // With one colour, the same index modulo 128 picks a point on the breathing curve, so
            // brightness runs along the lights as a wave.
            const unsigned alpha =
                unsigned(light::BreathingCurve()[at % light::kCurveLength]) * level / 256;
            colours_[i] = Rgba{state_.red, state_.green, state_.blue, uint8_t(alpha)};
        }
    }
}

std::array<uint8_t, 512> LightPreview::Frame() const {
    std::array<uint8_t, 512> frame{};
    // Three bytes per light in 512 bytes allows lights 0..169 at most; any later lights are not
    // written.
    for (size_t i = 0; i < colours_.size() && 3 * i + 3 <= frame.size(); ++i) {
        if (i == 170) continue;
        const Rgba& c = colours_[i];
        // Full red with alpha 255 gives 255 × 255 / 256 = 254.
        frame[3 * i] = static_cast<uint8_t>(c.r * c.a / 256);
        frame[3 * i + 1] = static_cast<uint8_t>(c.g * c.a / 256);
        frame[3 * i + 2] = static_cast<uint8_t>(c.b * c.a / 256);
    }
    return frame;
}

}  // namespace devices
