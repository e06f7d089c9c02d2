/*
 * Keeps the capture program's state from the main program's messages and turns level frames into
 * colour blocks. OnAudioLight and OnStyleColour set the open, started, slider and style values.
 * MusicColour combines the sliders and style with a decaying loudness per channel and returns a
 * block only when it changed.
 */
#include "audiolight/capture/CaptureControl.h"

#include <algorithm>
#include <cmath>

#include "audiolight/CaptureLink.h"
#include "audiolight/capture/LevelAnalyser.h"

namespace audiolight::capture {
namespace {

// First band of each colour channel's range, and the end of the last.
constexpr std::array<size_t, 4> kRangeBands = {0, 8, 17, kBandCount};
// The held loudness keeps 85 % per frame, so after a full peak followed by silence it reads 1.0,
// 0.85, 0.7225 and so on.
constexpr double kLoudnessFall = 0.85;

double RangeLoudness(const LevelFrame& frame, size_t channel) {
    int32_t peak = 0;
    for (size_t p = kRangeBands[channel] * kBandStride; p < kRangeBands[channel + 1] * kBandStride;
         ++p)
        peak = std::max(peak, frame[p]);
    // This is the peak over positions kRangeBands[c] × kBandStride up to the next range's start,
    // as a fraction of kLevelFull, kept in 0..1.
    return std::clamp(double(peak) / kLevelFull, 0.0, 1.0);
}

}  // namespace

int64_t CCaptureControl::OnAudioLight(int64_t command, int64_t value) {
    switch (command) {
        case kCmdMainWindow:
            mainWindow_ = value;
            break;
        case kCmdOpen:
            open_ = true;
            break;
        case kCmdStart:
            started_ = true;
            break;
        case kCmdStop:
            started_ = false;
            break;
        case kCmdClose:
            open_ = false;
            break;
        case kCmdRelease:
            mainWindow_ = 0;
            break;
        case kCmdRed:
        case kCmdGreen:
        case kCmdBlue:
            // Slider values outside 0..255 are clamped. Clearing last_ makes the next frame's
            // block go out even if it equals the previous one.
            sliders_[size_t(command - kCmdRed)] = int(std::clamp<int64_t>(value, 0, 255));
            last_.reset();
            break;
        default:
            // An unknown command answers 0 and changes no state.
            return 0;
    }
    return 1;
}

void CCaptureControl::OnStyleColour(std::span<const uint8_t> data) {
    if (data.size() < 12) return;
    for (size_t c = 0; c < 3; ++c) {
        const uint8_t* p = data.data() + 4 * c;
        const auto v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                               uint32_t(p[3]) << 24);
        style_[c] = std::clamp(v, 0, kStyleLevelMax);
    }
    last_.reset();
}

std::optional<ColourBlock> CCaptureControl::MusicColour(const LevelFrame& frame) {
    ColourBlock block{};
    for (size_t c = 0; c < 3; ++c) {
        loudness_[c] = std::max(RangeLoudness(frame, c), loudness_[c] * kLoudnessFall);
        const double value =
            style_[c] * 255.0 / kStyleLevelMax * loudness_[c] * sliders_[c] / 255.0;
        block[c] = int32_t(std::lround(value));
        block[3 + c] = int32_t(std::lround(loudness_[c] * 255.0));
    }
    // An identical block returns nothing, so a steady colour is not sent again each frame.
    if (last_ && *last_ == block) return std::nullopt;
    last_ = block;
    return block;
}

}  // namespace audiolight::capture
