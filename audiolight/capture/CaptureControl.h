#pragma once
// What the capture program does with the main program's messages, and the
// music colour it sends back (data kind 2).
//
// Commands (wParam of the audio-light message): 0 the main window (lParam:
// its handle), 3 open the audio input, 1 start sending frames, 2 stop, 4
// close the input, 5 forget the main window; 6, 7, 8 the red, green and
// blue light sliders (0..255). Data kind 10 brings the colour style: red,
// green and blue levels 0..9.
//
// The music colour: the keyboard bands 0..7 (bass, 40-270 Hz) drive red,
// 8..16 (270-1900 Hz) green, 17..24 (1.9-16 kHz) blue. Each channel is the
// style's level × 255 ÷ 9, times the loudness of its range (its loudest
// bin, 0..1, falling by 15 % a frame after a peak), times its slider ÷ 255.
// The block: red, green, blue (0..255), then the three loudnesses in
// 0..255. No Qt; one thread.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "audiolight/AudioLevels.h"

namespace audiolight::capture {

using ColourBlock = std::array<int32_t, 6>;

class CCaptureControl {
  public:
    // The audio-light message; returns the answer (1).
    int64_t OnAudioLight(int64_t command, int64_t value);
    // Data kind 10 (at least 12 bytes: three little-endian 32-bit levels).
    void OnStyleColour(std::span<const uint8_t> data);

    // The input should be open (commands 3 .. 4).
    bool WantsInput() const { return open_; }
    // Frames go to the main program (open and started).
    bool Sending() const { return open_ && started_; }
    int64_t MainWindow() const { return mainWindow_; }
    std::array<int, 3> StyleLevels() const { return style_; }
    std::array<int, 3> Sliders() const { return sliders_; }

    // The colour block for a frame, when it differs from the last one.
    std::optional<ColourBlock> MusicColour(const LevelFrame& frame);

  private:
    bool open_ = false;
    bool started_ = false;
    int64_t mainWindow_ = 0;
    std::array<int, 3> style_{9, 9, 9};
    std::array<int, 3> sliders_{255, 255, 255};
    std::array<double, 3> loudness_{};
    std::optional<ColourBlock> last_;
};

}  // namespace audiolight::capture
