#pragma once
// The level frames the audio capture program sends (data kind 1) and their
// processing into the 25 band levels the keyboard's audio lighting draws.
//
// A frame is 500 signed 32-bit values (2000 bytes, little-endian). Band b
// takes the changes of positions 5b..5b+3 since the previous frame (position
// 5b+4 is skipped), so only positions 0..123 reach the keyboard. Each claimed
// keyboard slot smooths the bands once: level = (level + sum) / 4. The
// keyboard is handed the bands on every third frame.
//
// The values come from another process: changes and sums are 64-bit, and a
// band level is held to 0..kBandLevelMax (the level that fills a bar), so no
// frame overflows or draws beyond the grid. No Qt, no threads: the owner
// calls it from one thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/keyboard/KeyboardLighting.h"

namespace audiolight {

inline constexpr size_t kLevelCount = 500;
inline constexpr size_t kLevelBytes = kLevelCount * 4;
inline constexpr size_t kBandCount = devices::keyboard::kAudioBandCount;
// Positions per band in a frame, and how many of them count.
inline constexpr size_t kBandStride = 5;
inline constexpr size_t kBandTaps = 4;
inline constexpr int64_t kBandLevelMax = devices::keyboard::kAudioLevelMax;
// The keyboard gets the bands once the frame counter passes this.
inline constexpr int kFramesPerFeed = 2;

using LevelFrame = std::array<int32_t, kLevelCount>;
using BandLevels = std::array<int32_t, kBandCount>;

// The 500 values of a frame's bytes (little-endian).
LevelFrame DecodeLevelFrame(std::span<const uint8_t, kLevelBytes> bytes);
// The 2000 bytes that carry a frame.
std::array<uint8_t, kLevelBytes> EncodeLevelFrame(const LevelFrame& frame);

class CAudioLevelProcessor {
  public:
    // One frame arrived. keyboardSlots is the number of claimed interface
    // slots of keyboards (cable or receiver; 0 when none). Returns the band
    // levels to hand to the keyboard, when this frame does.
    [[nodiscard]] std::optional<BandLevels> ProcessAudioLevels(const LevelFrame& frame,
                                                               int keyboardSlots);

    const BandLevels& Bands() const { return bands_; }
    int FrameCounter() const { return frameCounter_; }
    const LevelFrame& PreviousFrame() const { return previous_; }

  private:
    using Changes = std::array<int64_t, kLevelCount>;
    Changes TakeChanges(const LevelFrame& frame);
    void SmoothBands(const Changes& changes);

    LevelFrame previous_{};
    BandLevels bands_{};
    int frameCounter_ = 0;
};

}  // namespace audiolight
