/*
 * Turns the 2000 bytes of a level frame into 500 values and back. A processor keeps the previous
 * frame, the band levels and a frame counter. Each frame gives per-position absolute changes.
 * These are folded into the bands once per keyboard slot, and the bands are handed out once the
 * counter passes the feed threshold.
 */
#include "audiolight/AudioLevels.h"

#include <algorithm>

namespace audiolight {

LevelFrame DecodeLevelFrame(std::span<const uint8_t, kLevelBytes> bytes) {
    LevelFrame frame{};
    for (size_t i = 0; i < kLevelCount; ++i) {
        const uint8_t* p = bytes.data() + 4 * i;
        // The first byte is least significant, so bytes 01 00 00 00 give 1, and four bytes of FF
        // give -1.
        const uint32_t u =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        frame[i] = static_cast<int32_t>(u);
    }
    return frame;
}

std::array<uint8_t, kLevelBytes> EncodeLevelFrame(const LevelFrame& frame) {
    std::array<uint8_t, kLevelBytes> bytes{};
    for (size_t i = 0; i < kLevelCount; ++i) {
        const auto u = static_cast<uint32_t>(frame[i]);
        for (size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = uint8_t(u >> (8 * b));
    }
    return bytes;
}

CAudioLevelProcessor::Changes CAudioLevelProcessor::TakeChanges(const LevelFrame& frame) {
    Changes changes{};
    for (size_t i = 0; i < kLevelCount; ++i) {
        // Subtracting in 64 bits lets INT32_MIN to INT32_MAX give 4294967295 without overflow.
        const int64_t d = int64_t(frame[i]) - int64_t(previous_[i]);
        changes[i] = d < 0 ? -d : d;
    }
    previous_ = frame;
    return changes;
}

void CAudioLevelProcessor::SmoothBands(const Changes& changes) {
    for (size_t b = 0; b < kBandCount; ++b) {
        int64_t sum = 0;
        for (size_t t = 0; t < kBandTaps; ++t)
            sum += changes[kBandStride * b + t];
        // With a level of 8 and a sum of 12, the new level is 5.
        const int64_t level = (int64_t(bands_[b]) + sum) / 4;
        bands_[b] = static_cast<int32_t>(std::clamp<int64_t>(level, 0, kBandLevelMax));
    }
}

std::optional<BandLevels> CAudioLevelProcessor::ProcessAudioLevels(const LevelFrame& frame,
                                                                   int keyboardSlots) {
    ++frameCounter_;
    const Changes changes = TakeChanges(frame);
    std::optional<BandLevels> feed;
    for (int slot = 0; slot < keyboardSlots; ++slot) {
        SmoothBands(changes);
        // The counter passes 2 on every third frame. With no slots, nothing is handed out and the
        // counter is not reset.
        if (frameCounter_ > kFramesPerFeed) {
            feed = bands_;
            frameCounter_ = 0;
        }
    }
    return feed;
}

}  // namespace audiolight
