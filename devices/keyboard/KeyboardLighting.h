#pragma once
// The keyboard's lighting engine: for the 170 key positions it computes one
// RGBA value per step of the current lighting mode (the page's light buttons
// show it; in the host-driven modes 28 and 29 the frame is also streamed to
// the keyboard). Key presses and audio levels feed the reactive modes.
//
// The engine is not thread-safe: its owner calls every operation under one
// lock. Randomness (rain, random colours) comes from a seedable generator,
// so a seeded engine computes the same frames every time.
//
// Geometry: key positions sit on a grid of 23 columns × 6 rows (top row
// first); positions 132..169 have no grid cell and stay dark in the modes
// that place colours by geometry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

#include "devices/LightPreview.h"

namespace devices::keyboard {

inline constexpr size_t kGridColumns = 23;
inline constexpr size_t kGridRows = 6;
inline constexpr size_t kRingCount = 12;
inline constexpr size_t kRingSize = 12;
inline constexpr size_t kSerpentineLength = 107;
inline constexpr size_t kPatternSteps = 52;
inline constexpr size_t kPatternSize = 12;
inline constexpr size_t kDiagonalCount = 23;
inline constexpr size_t kDiagonalSize = 7;
inline constexpr size_t kRainKeyCount = 104;
inline constexpr size_t kStreamBufferSize = 512;
inline constexpr size_t kAudioBandCount = 25;
inline constexpr size_t kAudioLevelLimit = 500;
inline constexpr size_t kAudioColourValues = 6;
// Band levels are held to 0..kAudioLevelMax before they are used.
inline constexpr int32_t kAudioLevelMax = 2000;
// The running energy total that starts an audio ripple.
inline constexpr int64_t kRippleEnergy = 71;
inline constexpr int kAudioStyleCount = 7;

// Tables of key positions; 170 marks an empty slot.
using ColumnGrid = std::array<std::array<uint8_t, kGridRows>, kGridColumns>;
using RingTable = std::array<std::array<uint8_t, kRingSize>, kRingCount>;
using PatternTable = std::array<std::array<uint8_t, kPatternSize>, kPatternSteps>;
using DiagonalTable = std::array<std::array<uint8_t, kDiagonalSize>, kDiagonalCount>;

// [column][row], rows top to bottom.
const ColumnGrid& KeyColumnGrid();
// Ring 0 is position 51; every further ring lies one step further out.
const RingTable& KeyRings();
// The snake-like path over the main keys, from the top right.
const std::array<uint8_t, kSerpentineLength>& SerpentineOrder();
// 52 steps of two slanted bars (one row in two per column) that start at
// opposite edges, pass each other and come back: steps 0..25 move them
// inwards by a column each, steps 26..51 retrace them. Slots 0..5 hold the
// bar from the left (rows 0..5), slots 6..11 the mirrored bar.
const PatternTable& PatternSteps();
// Diagonal d holds the cells (column (d + r) mod 23, row r) for r = 0..5, so
// the 23 diagonals cover the grid once; slot 6 stays empty.
const DiagonalTable& Diagonals();
// The 104 standard keys, column by column from the grid: every grid
// position except the extra keys (macro column, media and international
// keys, the Fn key) and the light-only positions.
const std::array<uint8_t, kRainKeyCount>& RainStartKeys();

// How a reactive intensity decays once per step, by bands of its value
// (128.., 64..127, 32..63, 17..31, 1..16).
enum class DecayRule {
    ColumnWave,  // mode 0: 40, 30, 15, 8, 1
    Standard,    // other modes: 40, 30, 10, 8, 1
    Audio,       // mode 28: 45, 35, 15, 5, 1
};
uint8_t Decay(uint8_t intensity, DecayRule rule);

// The length in cells (0..cells) of an audio bar for a band level: the level
// is held to 0..2000 and scaled so that 0 gives no bar and 2000 a full one.
int BarLength(int64_t level, int cells);

// The audio style record: the style step (0..6) and its colours. Keys lit
// by a bar show the peak colour (a wheel colour by place when
// peakMultiColour is set), the others the base colour.
struct AudioStyle {
    uint8_t style = 0;
    Rgb base;
    Rgb peak{255, 255, 255};
    bool peakMultiColour = false;
};

// The light stream: for every position with an LED map entry e (255:
// absent), colour × alpha ÷ 256 at bytes 3e..3e+2 of a zero-filled buffer.
// An entry is used only when its three bytes fit within the frame length,
// which is held to the 512-byte buffer. Returns the length to send.
size_t EncodeStreamFrame(const std::array<Rgba, 170>& frame, std::span<const uint8_t> ledMap,
                         size_t frameLength, std::array<uint8_t, kStreamBufferSize>& out);

class CKeyboardLighting {
  public:
    static constexpr size_t kPositions = 170;
    static constexpr size_t kKeyPositions = 126;
    static constexpr uint8_t kNoPosition = 170;
    using Frame = std::array<Rgba, kPositions>;

    CKeyboardLighting();

    void Seed(uint32_t seed) { rng_.seed(seed); }

    // The light state (mode index 0..29, brightness, speed, direction,
    // multi-colour, colour) and the profile's second mode value (mode 15's
    // colour choice). Brightness and speed are held to 0..4. A new mode with
    // a step is prepared (PrepareMode).
    void SetLightState(const LightState& state, int secondMode = 0);
    const LightState& State() const { return state_; }

    // Whether the engine has a step for the mode; the others (19 and any
    // index outside 0..29) run the effect sequence of the device.
    static bool HasMode(int mode);
    // Counted tick changes between two steps of the state's mode at its
    // speed; 0 for a mode without a step.
    static int Threshold(const LightState& state);

    // Starts a mode afresh: reactive buffers, glows, wave planes, counters
    // and the energy total cleared, then the mode's own preparation
    // (colour-index spread, wave seeds, fade start values). SetLightState
    // prepares by itself when the mode differs from the last prepared one.
    void PrepareMode(int mode);
    // Mode 17's colours, one per position (at most 170 used; the others
    // black).
    void SetCustomColours(std::span<const Rgb> colours);

    // One step of the current mode; writes all 170 values. A mode without a
    // step leaves the frame as it is.
    void Step(Frame& frame);

    // A key event for a position (kind 1 press, 2 release); a position
    // outside 0..169 and another kind are ignored.
    void TriggerKey(int position, int kind);

    // Audio band levels from the audio feed: at most 500 are considered, the
    // first 25 fill the band buffer (missing ones read 0). In mode 28 with
    // style 2 the levels also add to the running energy total; at 71 the
    // total restarts and a ripple starts at position 51.
    void FeedAudioSpectrum(std::span<const int32_t> levels);
    // Up to six values; the first three are mode 29's red, green, blue (each
    // held to 0..255). Values not given keep their last value.
    void FeedAudioColor(std::span<const uint32_t> values);
    // A style outside 0..6 is taken as 0.
    void SetAudioStyle(const AudioStyle& style);
    const AudioStyle& GetAudioStyle() const { return audioStyle_; }

    // Inspection, mainly for tests.
    uint8_t Intensity(size_t position) const;
    uint8_t Glow(size_t position) const;
    uint8_t ColourIndex(size_t position) const;
    int64_t EnergyTotal() const { return energyTotal_; }
    int32_t Band(size_t band) const { return band < kAudioBandCount ? bands_[band] : 0; }
    Rgb AudioColour() const;
    int PreparedMode() const { return preparedMode_; }

  private:
    enum class GlowPhase : uint8_t { Idle, Rising, Falling };
    struct GlowCell {
        uint8_t level = 0;
        uint8_t rise = 0;
        GlowPhase phase = GlowPhase::Idle;
        bool held = false;
    };
    // A travelling wave front: one byte per column, one bit per row.
    using Plane = std::array<uint8_t, kGridColumns>;

    uint8_t LevelAlpha(unsigned intensity) const;
    Rgba IndexedColour(size_t position, unsigned intensity) const;
    Rgba ReactiveColour(size_t position, unsigned intensity) const;
    uint8_t RandomWheelIndex();
    void StepCounter(int cycle);
    void DecayAll(DecayRule rule);
    void LightCell(size_t column, size_t row, uint8_t colourIndex);
    void LightPosition(size_t position, uint8_t colourIndex);

    void StartWave(size_t column, size_t row);
    void AdvanceWave(bool recolour);
    void SeedCrossPlanes();
    void SeedEdgePlanes();
    void LoadFadeStarts(bool diagonal);

    void ColumnWave(Frame& frame, int spacing, bool smooth);
    void SerpentineWave(Frame& frame);
    void Breathing(Frame& frame);
    void Static(Frame& frame);
    void GlowStep(Frame& frame);
    void ColourShift(Frame& frame);
    void PressWave(Frame& frame);
    void Rain(Frame& frame);
    void ColourCycle(Frame& frame);
    void RowWave(Frame& frame);
    void CrossWave(Frame& frame);
    void Fade(Frame& frame, int increment);
    void EdgeWave(Frame& frame);
    void Fill(Frame& frame, Rgb colour);
    void RingWave(Frame& frame);
    void CustomColours(Frame& frame);
    void Show(Frame& frame);
    void Snake(Frame& frame);
    void PatternFade(Frame& frame);
    void SharedPreview(Frame& frame, void (LightPreview::*step)());
    void Audio(Frame& frame);
    void PaintReactive(Frame& frame);

    void AudioColumnBars(const std::array<int64_t, kAudioBandCount>& bands, bool mirrored);
    void AudioRowBars(const std::array<int64_t, kAudioBandCount>& bands, int style);
    void AudioRings(const std::array<int64_t, kAudioBandCount>& bands);
    void AudioRipple();
    void LightPeak(size_t position, size_t place);
    void PaintAudio(Frame& frame);

    LightState state_;
    int secondMode_ = 0;
    int preparedMode_ = -1;
    std::minstd_rand rng_;

    std::array<uint8_t, kPositions> intensity_{};
    std::array<uint8_t, kPositions> colourIndex_{};
    std::array<uint8_t, kPositions> fade_{};
    std::array<GlowCell, kPositions> glow_{};
    std::array<Rgb, kPositions> peak_{};
    std::array<Rgb, kPositions> custom_{};
    // 0, 1: press ripples (right, left); 2, 3: cross or edge fronts.
    std::array<Plane, 4> planes_{};
    std::array<int8_t, 2> edgeDirection_{};
    int position_ = 0;
    int colour_ = 0;
    int steps_ = 0;
    LightPreview preview_;

    std::array<int32_t, kAudioBandCount> bands_{};
    AudioStyle audioStyle_;
    std::array<uint32_t, kAudioColourValues> audioColour_{};
    int64_t energyTotal_ = 0;
};

}  // namespace devices::keyboard
