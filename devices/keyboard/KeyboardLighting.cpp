#include "devices/keyboard/KeyboardLighting.h"

#include <algorithm>
#include <limits>

namespace devices::keyboard {

namespace {

constexpr uint8_t kNone = 170;    // empty slot in a position table
constexpr uint8_t kNoCell = 255;  // a position without a grid cell
constexpr size_t kWheel = light::kWheelCycle;

constexpr ColumnGrid kGrid = {{
    {170, 120, 121, 122, 123, 124}, {170, 21, 42, 63, 84, 105},   {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},        {2, 24, 45, 66, 86, 107},     {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},       {18, 27, 48, 69, 89, 108},    {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},       {7, 30, 51, 72, 92, 109},     {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},       {10, 33, 54, 62, 100, 111},   {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},    {13, 35, 56, 82, 80, 113},    {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},      {170, 38, 59, 76, 97, 116},   {170, 39, 60, 77, 98, 104},
    {170, 40, 61, 78, 99, 117},     {170, 41, 16, 119, 118, 131},
}};

constexpr RingTable kRings = {{
    {51, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170, 170},
    {30, 50, 71, 72, 52, 31, 170, 170, 170, 170, 170, 170},
    {8, 29, 49, 70, 91, 92, 93, 73, 53, 32, 170, 170},
    {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 89, 110, 95, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 88, 108, 111, 112, 56, 35, 12, 125},
    {4, 25, 45, 66, 87, 113, 96, 57, 36, 13, 170, 170},
    {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14, 170},
    {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, 170, 170},
    {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
    {0, 21, 105, 117, 99, 78, 61, 40, 170, 170, 170, 170},
    {118, 119, 41, 170, 170, 170, 170, 170, 170, 170, 170, 170},
}};

constexpr std::array<uint8_t, kSerpentineLength> kSerpentine = {
    15, 14, 13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   21,  42,
    63, 84, 105, 106, 107, 108, 109, 125, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119,
    41, 40, 39,  38,  37,  36,  35,  34,  33,  32,  31,  30,  29,  28,  27,  26,  25,  24,
    23, 22, 43,  64,  102, 85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,
    98, 99, 78,  61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,  48,  47,
    46, 45, 44,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62,  75,  76,  77};

constexpr std::array<uint8_t, kRainKeyCount> kRainKeys = {
    21, 42, 63,  84,  105, 0,  22, 43,  64, 106, 1,   23, 44, 65, 85,  2,   24,  45, 66,  86,  107,
    3,  25, 46,  67,  87,  4,  26, 47,  68, 88,  27,  48, 69, 89, 108, 5,   28,  49, 70,  90,  6,
    29, 50, 71,  91,  7,   30, 51, 72,  92, 109, 8,   31, 52, 73, 93,  125, 9,   32, 53,  74,  94,
    10, 33, 54,  111, 11,  34, 55, 75,  12, 95,  112, 13, 35, 56, 113, 14,  36,  57, 96,  114, 15,
    37, 58, 115, 38,  59,  76, 97, 116, 39, 60,  77,  98, 40, 61, 78,  99,  117, 41, 119, 118};

uint8_t GridAt(int column, int row) {
    if (column < 0 || column >= int(kGridColumns) || row < 0 || row >= int(kGridRows)) return kNone;
    return kGrid[size_t(column)][size_t(row)];
}

constexpr PatternTable MakePattern() {
    PatternTable t{};
    for (size_t s = 0; s < kPatternSteps; ++s) {
        const int k = s < kPatternSteps / 2 ? int(s) : int(kPatternSteps - 1 - s);
        for (size_t r = 0; r < kGridRows; ++r) {
            const int column = k - int(r / 2);
            const bool inside = column >= 0 && column < int(kGridColumns);
            t[s][r] = inside ? kGrid[size_t(column)][r] : kNone;
            t[s][kGridRows + r] = inside ? kGrid[kGridColumns - 1 - size_t(column)][r] : kNone;
        }
    }
    return t;
}

constexpr DiagonalTable MakeDiagonals() {
    DiagonalTable t{};
    for (size_t d = 0; d < kDiagonalCount; ++d) {
        for (size_t r = 0; r < kGridRows; ++r)
            t[d][r] = kGrid[(d + r) % kGridColumns][r];
        t[d][kDiagonalSize - 1] = kNone;
    }
    return t;
}

constexpr PatternTable kPattern = MakePattern();
constexpr DiagonalTable kDiagonals = MakeDiagonals();

// Per position: its grid cell, and its ring and serpentine index. Grid
// positions outside the rings or the serpentine take the value of the
// nearest cell that has one, so that every key joins the ring and
// serpentine effects.
struct Geometry {
    std::array<uint8_t, CKeyboardLighting::kPositions> column{}, row{}, ring{}, serpentine{};

    Geometry() {
        column.fill(kNoCell);
        row.fill(kNoCell);
        ring.fill(kNoCell);
        serpentine.fill(kNoCell);
        for (size_t c = 0; c < kGridColumns; ++c)
            for (size_t r = 0; r < kGridRows; ++r)
                if (const uint8_t p = kGrid[c][r]; p != kNone) {
                    column[p] = uint8_t(c);
                    row[p] = uint8_t(r);
                }
        for (size_t i = 0; i < kRingCount; ++i)
            for (uint8_t p : kRings[i])
                if (p != kNone) ring[p] = uint8_t(i);
        for (size_t i = 0; i < kSerpentine.size(); ++i)
            serpentine[kSerpentine[i]] = uint8_t(i);
        FillFromNearest(ring);
        FillFromNearest(serpentine);
    }

    void FillFromNearest(std::array<uint8_t, CKeyboardLighting::kPositions>& values) const {
        const auto given = values;
        for (size_t p = 0; p < values.size(); ++p) {
            if (column[p] == kNoCell || given[p] != kNoCell) continue;
            int best = std::numeric_limits<int>::max();
            for (size_t q = 0; q < given.size(); ++q) {
                if (given[q] == kNoCell) continue;
                const int dc = int(column[q]) - int(column[p]);
                const int dr = int(row[q]) - int(row[p]);
                const int distance = dc * dc + dr * dr;
                if (distance < best || (distance == best && given[q] < values[p])) {
                    best = distance;
                    values[p] = given[q];
                }
            }
        }
    }
};

const Geometry& Geo() {
    static const Geometry geometry;
    return geometry;
}

bool HasCell(size_t position) {
    return position < CKeyboardLighting::kPositions && Geo().column[position] != kNoCell;
}

Rgb WheelColour(size_t index) {
    return light::Wheel(index % kWheel);
}

Rgba WithAlpha(Rgb c, uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Thresholds for speed 0..4 of the modes 0..29; mode 19 has none.
constexpr std::array<uint8_t, 5> kUsual = {8, 5, 3, 1, 0};
constexpr std::array<uint8_t, 5> kSerpentineSpeeds = {12, 8, 5, 0, 0};
constexpr std::array<uint8_t, 5> kCustomSpeeds = {3, 3, 3, 3, 0};
constexpr std::array<uint8_t, 5> kAudioSpeeds = {2, 2, 2, 2, 2};

// Mode 15's colour choices, as wheel entries.
constexpr std::array<uint8_t, 4> kProfileColours = {25, 70, 95, 174};

// Mode 24: rise per step of the pressed key and its direct neighbours, and
// of the keys two columns away and diagonally next to it.
constexpr uint8_t kGlowRise = 15;
constexpr uint8_t kGlowRiseFar = 5;
constexpr uint8_t kGlowFall = 5;

// Mode 23: linear fall of the pattern's keys and the colour drift.
constexpr uint8_t kPatternFall = 5;
constexpr int kPatternColourStep = 3;

// Mode 18's script: rings light up from the centre, a ripple runs out from
// position 51, a column sweeps across; then again with colours moved on.
constexpr int kShowLightUp = int(kRingCount);
constexpr int kShowRipple = 24;
constexpr int kShowSweep = int(kGridColumns);
constexpr int kShowLength = kShowLightUp + kShowRipple + kShowSweep;
constexpr int kShowRounds = 4;
constexpr int kShowHueStep = 48;

// Audio: style 0's band offset moves on every 30 steps; style 5's groups of
// consecutive bands.
constexpr int kBandRotation = 30;
constexpr std::array<uint8_t, 6> kBandGroups = {2, 3, 3, 4, 5, 7};
// Below this intensity an audio key shows the base colour.
constexpr uint8_t kAudioBaseBelow = 10;
// Style 3 turns the sum of all bands into a level of the ring meter.
constexpr int64_t kRingSumDivisor = 10;

constexpr size_t kRippleColumn = 10, kRippleRow = 2;  // position 51's cell

uint8_t RowBits(size_t rows) {
    return uint8_t((1u << rows) - 1u);
}

// A wave front widens by a row up and down as it moves.
uint8_t Spread(uint8_t bits) {
    return uint8_t((bits | (bits << 1) | (bits >> 1)) & RowBits(kGridRows));
}

}  // namespace

const ColumnGrid& KeyColumnGrid() {
    return kGrid;
}

const RingTable& KeyRings() {
    return kRings;
}

const std::array<uint8_t, kSerpentineLength>& SerpentineOrder() {
    return kSerpentine;
}

const PatternTable& PatternSteps() {
    return kPattern;
}

const DiagonalTable& Diagonals() {
    return kDiagonals;
}

const std::array<uint8_t, kRainKeyCount>& RainStartKeys() {
    return kRainKeys;
}

uint8_t Decay(uint8_t intensity, DecayRule rule) {
    static constexpr std::array<std::array<uint8_t, 5>, 3> kSteps = {{
        {40, 30, 15, 8, 1},
        {40, 30, 10, 8, 1},
        {45, 35, 15, 5, 1},
    }};
    const auto& steps = kSteps[size_t(rule)];
    uint8_t by = 0;
    if (intensity >= 128)
        by = steps[0];
    else if (intensity >= 64)
        by = steps[1];
    else if (intensity >= 32)
        by = steps[2];
    else if (intensity >= 17)
        by = steps[3];
    else if (intensity >= 1)
        by = steps[4];
    return intensity > by ? uint8_t(intensity - by) : uint8_t(0);
}

int BarLength(int64_t level, int cells) {
    if (cells <= 0) return 0;
    const int64_t l = std::clamp<int64_t>(level, 0, kAudioLevelMax);
    // s = L × 600 ÷ 2000 runs 0..600 and 600 − s is the unlit rest; the
    // lit part, scaled to the cells, is rounded down.
    const int64_t s = l * 600 / kAudioLevelMax;
    const int64_t lit = s * cells / 600;
    return int(std::clamp<int64_t>(lit, 0, cells));
}

size_t EncodeStreamFrame(const std::array<Rgba, 170>& frame, std::span<const uint8_t> ledMap,
                         size_t frameLength, std::array<uint8_t, kStreamBufferSize>& out) {
    out.fill(0);
    const size_t length = std::min(frameLength, out.size());
    const size_t count = std::min(ledMap.size(), frame.size());
    for (size_t i = 0; i < count; ++i) {
        const size_t e = ledMap[i];
        if (e == 255 || 3 * e + 3 > length) continue;
        const Rgba& c = frame[i];
        out[3 * e] = uint8_t(c.r * c.a / 256);
        out[3 * e + 1] = uint8_t(c.g * c.a / 256);
        out[3 * e + 2] = uint8_t(c.b * c.a / 256);
    }
    return length;
}

CKeyboardLighting::CKeyboardLighting() : preview_(kPositions) {
    SetLightState(LightState{});
}

void CKeyboardLighting::SetLightState(const LightState& state, int secondMode) {
    state_ = state.Clamped();
    secondMode_ = secondMode;
    preview_.SetLightState(state_);
    if (HasMode(state_.mode) && state_.mode != preparedMode_) PrepareMode(state_.mode);
}

bool CKeyboardLighting::HasMode(int mode) {
    return mode >= 0 && mode <= 29 && mode != 19;
}

int CKeyboardLighting::Threshold(const LightState& state) {
    if (!HasMode(state.mode)) return 0;
    const size_t speed = size_t(std::clamp(state.speed, 0, 4));
    switch (state.mode) {
        case 2:
            return kSerpentineSpeeds[speed];
        case 17:
            return kCustomSpeeds[speed];
        case 28:
            return kAudioSpeeds[speed];
        default:
            return kUsual[speed];
    }
}

void CKeyboardLighting::PrepareMode(int mode) {
    preparedMode_ = mode;
    intensity_.fill(0);
    fade_.fill(0);
    glow_.fill(GlowCell{});
    peak_.fill(Rgb{});
    for (auto& plane : planes_)
        plane.fill(0);
    edgeDirection_ = {1, -1};
    position_ = 0;
    colour_ = 0;
    steps_ = 0;
    energyTotal_ = 0;
    switch (mode) {
        case 12:
            SeedCrossPlanes();
            break;
        case 13:
            LoadFadeStarts(false);
            break;
        case 14:
            SeedEdgePlanes();
            break;
        case 17:  // the custom colours are set by SetCustomColours
            break;
        case 21:
            LoadFadeStarts(true);
            break;
        default:
            // An even spread over the wheel: 33 entries from one position to
            // the next, wrapping past the wheel's end.
            for (size_t p = 0; p < kPositions; ++p)
                colourIndex_[p] = uint8_t(p * 33 % kWheel);
            break;
    }
}

void CKeyboardLighting::SetCustomColours(std::span<const Rgb> colours) {
    custom_.fill(Rgb{});
    std::copy_n(colours.begin(), std::min(colours.size(), custom_.size()), custom_.begin());
}

uint8_t CKeyboardLighting::Intensity(size_t position) const {
    return position < kPositions ? intensity_[position] : 0;
}

uint8_t CKeyboardLighting::Glow(size_t position) const {
    return position < kPositions ? glow_[position].level : 0;
}

uint8_t CKeyboardLighting::ColourIndex(size_t position) const {
    return position < kPositions ? colourIndex_[position] : 0;
}

Rgb CKeyboardLighting::AudioColour() const {
    return {uint8_t(std::min<uint32_t>(audioColour_[0], 255)),
            uint8_t(std::min<uint32_t>(audioColour_[1], 255)),
            uint8_t(std::min<uint32_t>(audioColour_[2], 255))};
}

// --- helpers ----------------------------------------------------------------

uint8_t CKeyboardLighting::LevelAlpha(unsigned intensity) const {
    return uint8_t(std::min(intensity, 255u) * light::Level(state_.brightness) / 255u);
}

Rgba CKeyboardLighting::IndexedColour(size_t position, unsigned intensity) const {
    return WithAlpha(WheelColour(colourIndex_[position]), LevelAlpha(intensity));
}

Rgba CKeyboardLighting::ReactiveColour(size_t position, unsigned intensity) const {
    if (state_.multiColour) return IndexedColour(position, intensity);
    return {state_.red, state_.green, state_.blue, LevelAlpha(intensity)};
}

uint8_t CKeyboardLighting::RandomWheelIndex() {
    return uint8_t(rng_() % kWheel);
}

void CKeyboardLighting::StepCounter(int cycle) {
    position_ = ((position_ % cycle) + cycle) % cycle;
    position_ = state_.direction != 0 ? (position_ + 1) % cycle : (position_ + cycle - 1) % cycle;
}

void CKeyboardLighting::DecayAll(DecayRule rule) {
    for (auto& v : intensity_)
        v = Decay(v, rule);
}

void CKeyboardLighting::LightPosition(size_t position, uint8_t colourIndex) {
    if (position >= kPositions) return;
    intensity_[position] = 255;
    colourIndex_[position] = colourIndex;
}

void CKeyboardLighting::LightCell(size_t column, size_t row, uint8_t colourIndex) {
    const uint8_t p = GridAt(int(column), int(row));
    if (p != kNone) LightPosition(p, colourIndex);
}

void CKeyboardLighting::PaintReactive(Frame& frame) {
    for (size_t p = 0; p < kPositions; ++p)
        frame[p] = HasCell(p) ? ReactiveColour(p, intensity_[p]) : Rgba{};
}

// --- waves on the bit planes ---------------------------------------------------

void CKeyboardLighting::StartWave(size_t column, size_t row) {
    if (column >= kGridColumns || row >= kGridRows) return;
    const auto bit = uint8_t(1u << row);
    planes_[0][column] |= bit;
    planes_[1][column] |= bit;
}

// Lights the cells of the two ripple planes (in the current colour when
// `recolour` is set, else in their own), then moves one plane a column right
// and the other a column left; fronts leaving the grid end.
void CKeyboardLighting::AdvanceWave(bool recolour) {
    for (size_t c = 0; c < kGridColumns; ++c) {
        const uint8_t bits = planes_[0][c] | planes_[1][c];
        for (size_t r = 0; r < kGridRows; ++r)
            if (bits & (1u << r)) {
                const uint8_t p = GridAt(int(c), int(r));
                if (p == kNone) continue;
                intensity_[p] = 255;
                if (recolour) colourIndex_[p] = uint8_t(colour_ % int(kWheel));
            }
    }
    Plane right{}, left{};
    for (size_t c = 0; c < kGridColumns; ++c) {
        if (c + 1 < kGridColumns) right[c + 1] = Spread(planes_[0][c]);
        if (c > 0) left[c - 1] = Spread(planes_[1][c]);
    }
    planes_[0] = right;
    planes_[1] = left;
}

// Two slanted fronts at opposite edges, leaning against each other.
void CKeyboardLighting::SeedCrossPlanes() {
    for (size_t r = 0; r < kGridRows; ++r) {
        planes_[2][r] |= uint8_t(1u << r);
        planes_[3][kGridColumns - 1 - r] |= uint8_t(1u << r);
    }
}

// Full-height fronts in the first and the last column.
void CKeyboardLighting::SeedEdgePlanes() {
    planes_[2][0] = RowBits(kGridRows);
    planes_[3][kGridColumns - 1] = RowBits(kGridRows);
    edgeDirection_ = {1, -1};
}

// Fade start values from the diagonal table: per diagonal for the diagonal
// fade (the diagonals light one after the other), per cell for the staggered
// fade (diagonal and row move the start on).
void CKeyboardLighting::LoadFadeStarts(bool diagonal) {
    for (size_t d = 0; d < kDiagonalCount; ++d)
        for (size_t slot = 0; slot < kDiagonalSize; ++slot) {
            const uint8_t p = kDiagonals[d][slot];
            if (p == kNone) continue;
            if (diagonal) {
                fade_[p] = uint8_t(d * kWheel / kDiagonalCount);
                colourIndex_[p] = uint8_t(d * 8 % kWheel);
            } else {
                fade_[p] = uint8_t((d * 8 + slot * 40) % kWheel);
                colourIndex_[p] = RandomWheelIndex();
            }
        }
}

// --- the step ---------------------------------------------------------------

void CKeyboardLighting::Step(Frame& frame) {
    if (!HasMode(state_.mode)) return;
    switch (state_.mode) {
        case 0:
            ColumnWave(frame, 7, false);
            break;
        case 1:
            ColumnWave(frame, 2, true);
            break;
        case 2:
            SerpentineWave(frame);
            break;
        case 3:
            SharedPreview(frame, &LightPreview::PreviewSpectrum);
            break;
        case 4:
            Breathing(frame);
            break;
        case 5:
            Static(frame);
            break;
        case 6:
        case 24:
            GlowStep(frame);
            break;
        case 7:
            ColourShift(frame);
            break;
        case 8:
            PressWave(frame);
            break;
        case 9:
            Rain(frame);
            break;
        case 10:
            ColourCycle(frame);
            break;
        case 11:
            RowWave(frame);
            break;
        case 12:
            CrossWave(frame);
            break;
        case 13:
            Fade(frame, 2);
            break;
        case 14:
            EdgeWave(frame);
            break;
        case 15: {
            const size_t choice = secondMode_ >= 0 && secondMode_ < int(kProfileColours.size())
                                      ? size_t(secondMode_)
                                      : 0;
            Fill(frame, WheelColour(kProfileColours[choice]));
            break;
        }
        case 16:
            RingWave(frame);
            break;
        case 17:
            CustomColours(frame);
            break;
        case 18:
            Show(frame);
            break;
        case 20:
            Snake(frame);
            break;
        case 21:
            Fade(frame, 1);
            break;
        case 22:
            SharedPreview(frame, &LightPreview::PreviewBlink);
            break;
        case 23:
            PatternFade(frame);
            break;
        case 25:
            SharedPreview(frame, &LightPreview::PreviewBreathingSet);
            break;
        case 26:
            SharedPreview(frame, &LightPreview::PreviewBlinkSet);
            break;
        case 27:
            frame.fill(Rgba{});
            break;
        case 28:
            Audio(frame);
            break;
        case 29:
            Fill(frame, AudioColour());
            break;
        default:
            break;
    }
}

void CKeyboardLighting::Fill(Frame& frame, Rgb colour) {
    frame.fill(WithAlpha(colour, light::Level(state_.brightness)));
}

void CKeyboardLighting::SharedPreview(Frame& frame, void (LightPreview::*step)()) {
    (preview_.*step)();
    const auto& colours = preview_.Colours();
    std::copy_n(colours.begin(), std::min(colours.size(), frame.size()), frame.begin());
}

// Modes 0 and 1. Multi-colour: wheel colours `spacing` entries apart from
// column to column. Single colour: mode 0 runs a lit column across the grid
// that leaves a fading trail; mode 1 a smooth brightness wave.
void CKeyboardLighting::ColumnWave(Frame& frame, int spacing, bool smooth) {
    const Geometry& g = Geo();
    const uint8_t level = light::Level(state_.brightness);
    const Rgb own{state_.red, state_.green, state_.blue};
    if (state_.multiColour) {
        StepCounter(int(kWheel));
        for (size_t p = 0; p < kPositions; ++p)
            frame[p] =
                g.column[p] == kNoCell
                    ? Rgba{}
                    : WithAlpha(WheelColour(size_t(position_ + spacing * g.column[p])), level);
        return;
    }
    if (smooth) {
        const auto& curve = light::BreathingCurve();
        StepCounter(int(light::kCurveLength));
        for (size_t p = 0; p < kPositions; ++p) {
            if (g.column[p] == kNoCell) {
                frame[p] = Rgba{};
                continue;
            }
            const size_t at = size_t(position_ + 5 * g.column[p]) % light::kCurveLength;
            frame[p] = WithAlpha(own, uint8_t(curve[at] * level / 256));
        }
        return;
    }
    StepCounter(int(kGridColumns));
    for (size_t r = 0; r < kGridRows; ++r)
        LightCell(size_t(position_), r, 0);
    PaintReactive(frame);
    DecayAll(DecayRule::ColumnWave);
}

// Mode 2: wheel colours five entries apart along the serpentine order (single
// colour: the breathing curve, five entries apart).
void CKeyboardLighting::SerpentineWave(Frame& frame) {
    const Geometry& g = Geo();
    const uint8_t level = light::Level(state_.brightness);
    const int cycle = state_.multiColour ? int(kWheel) : int(light::kCurveLength);
    StepCounter(cycle);
    for (size_t p = 0; p < kPositions; ++p) {
        if (g.serpentine[p] == kNoCell) {
            frame[p] = Rgba{};
            continue;
        }
        const size_t at = size_t(position_ + 5 * g.serpentine[p]) % size_t(cycle);
        frame[p] = state_.multiColour
                       ? WithAlpha(WheelColour(at), level)
                       : WithAlpha({state_.red, state_.green, state_.blue},
                                   uint8_t(light::BreathingCurve()[at] * level / 256));
    }
}

// Mode 4: one breathing curve for the whole keyboard (position +1 per step
// over 128); multi-colour gives every column its own wheel colour, seven
// entries apart, and moves the colours on by 16 with every breath.
void CKeyboardLighting::Breathing(Frame& frame) {
    const Geometry& g = Geo();
    position_ = (position_ + 1) % int(light::kCurveLength);
    if (position_ == 0) {
        colour_ += 16;
        if (colour_ > int(light::kWheelCycle)) colour_ = 0;
    }
    const auto alpha =
        uint8_t(light::BreathingCurve()[size_t(position_)] * light::Level(state_.brightness) / 256);
    for (size_t p = 0; p < kPositions; ++p) {
        if (!state_.multiColour) {
            frame[p] = {state_.red, state_.green, state_.blue, alpha};
        } else if (g.column[p] == kNoCell) {
            frame[p] = Rgba{};
        } else {
            frame[p] = WithAlpha(WheelColour(size_t(colour_ + 7 * g.column[p])), alpha);
        }
    }
}

// Mode 5: single colour on every position; multi-colour fills one more ring
// per step from the centre, rings 12 wheel entries apart.
void CKeyboardLighting::Static(Frame& frame) {
    const uint8_t level = light::Level(state_.brightness);
    if (!state_.multiColour) {
        Fill(frame, {state_.red, state_.green, state_.blue});
        return;
    }
    const Geometry& g = Geo();
    steps_ = std::min(steps_ + 1, int(kRingCount));
    for (size_t p = 0; p < kPositions; ++p) {
        const uint8_t ring = g.ring[p];
        frame[p] =
            ring != kNoCell && ring < steps_ ? WithAlpha(WheelColour(12u * ring), level) : Rgba{};
    }
}

// Modes 6 and 24: glowing keys rise while held and fall once released.
void CKeyboardLighting::GlowStep(Frame& frame) {
    for (size_t p = 0; p < kPositions; ++p) {
        GlowCell& cell = glow_[p];
        if (cell.phase == GlowPhase::Rising) {
            cell.level = uint8_t(std::min(255, cell.level + cell.rise));
        } else if (cell.phase == GlowPhase::Falling) {
            cell.level = cell.level > kGlowFall ? uint8_t(cell.level - kGlowFall) : uint8_t(0);
            if (cell.level == 0) cell = GlowCell{};
        }
        frame[p] = state_.mode == 6 ? IndexedColour(p, cell.level) : ReactiveColour(p, cell.level);
    }
}

// Mode 7: pressed keys flash and every colour moves on by 7 wheel entries.
void CKeyboardLighting::ColourShift(Frame& frame) {
    for (size_t p = 0; p < kPositions; ++p) {
        colourIndex_[p] = uint8_t((colourIndex_[p] + 7) % kWheel);
        frame[p] = IndexedColour(p, intensity_[p]);
    }
    DecayAll(DecayRule::Standard);
}

// Mode 8: ripples started by key presses.
void CKeyboardLighting::PressWave(Frame& frame) {
    AdvanceWave(true);
    colour_ = (colour_ + 3) % int(kWheel);
    PaintReactive(frame);
    DecayAll(DecayRule::Standard);
}

// Mode 9: six random keys of the start list light in random colours.
void CKeyboardLighting::Rain(Frame& frame) {
    for (int i = 0; i < 6; ++i) {
        const uint8_t p = kRainKeys[rng_() % kRainKeys.size()];
        LightPosition(p, RandomWheelIndex());
    }
    for (size_t p = 0; p < kPositions; ++p)
        frame[p] = IndexedColour(p, intensity_[p]);
    DecayAll(DecayRule::Standard);
}

// Mode 10: every position walks the wheel from its own colour.
void CKeyboardLighting::ColourCycle(Frame& frame) {
    const uint8_t level = light::Level(state_.brightness);
    for (size_t p = 0; p < kPositions; ++p) {
        colourIndex_[p] = uint8_t((colourIndex_[p] + 1) % kWheel);
        frame[p] = WithAlpha(WheelColour(colourIndex_[p]), level);
    }
}

// Mode 11: rows 24 wheel entries apart (single colour: a brightness wave
// from row to row).
void CKeyboardLighting::RowWave(Frame& frame) {
    const Geometry& g = Geo();
    const uint8_t level = light::Level(state_.brightness);
    const int cycle = state_.multiColour ? int(kWheel) : int(light::kCurveLength);
    StepCounter(cycle);
    for (size_t p = 0; p < kPositions; ++p) {
        if (g.row[p] == kNoCell) {
            frame[p] = Rgba{};
            continue;
        }
        if (state_.multiColour) {
            frame[p] = WithAlpha(WheelColour(size_t(position_ + 24 * g.row[p])), level);
        } else {
            const size_t at = size_t(position_ + 21 * g.row[p]) % light::kCurveLength;
            frame[p] = WithAlpha({state_.red, state_.green, state_.blue},
                                 uint8_t(light::BreathingCurve()[at] * level / 256));
        }
    }
}

// Mode 12: two slanted fronts from both edges run round the grid and cross
// each other; the second front's colour is half the wheel away.
void CKeyboardLighting::CrossWave(Frame& frame) {
    for (size_t c = 0; c < kGridColumns; ++c)
        for (size_t r = 0; r < kGridRows; ++r) {
            if (planes_[2][c] & (1u << r)) LightCell(c, r, uint8_t(colour_));
            if (planes_[3][c] & (1u << r)) LightCell(c, r, uint8_t((colour_ + 96) % int(kWheel)));
        }
    std::rotate(planes_[2].rbegin(), planes_[2].rbegin() + 1, planes_[2].rend());
    std::rotate(planes_[3].begin(), planes_[3].begin() + 1, planes_[3].end());
    colour_ = (colour_ + 2) % int(kWheel);
    PaintReactive(frame);
    DecayAll(DecayRule::Standard);
}

// Mode 14: full-height fronts from the first and the last column run to the
// opposite edge and turn back there.
void CKeyboardLighting::EdgeWave(Frame& frame) {
    for (size_t k = 0; k < 2; ++k) {
        Plane& plane = planes_[2 + k];
        const auto colour = uint8_t((colour_ + 96 * int(k)) % int(kWheel));
        for (size_t c = 0; c < kGridColumns; ++c)
            for (size_t r = 0; r < kGridRows; ++r)
                if (plane[c] & (1u << r)) LightCell(c, r, colour);
        const bool atRight = plane[kGridColumns - 1] != 0;
        const bool atLeft = plane[0] != 0;
        if ((edgeDirection_[k] > 0 && atRight) || (edgeDirection_[k] < 0 && atLeft))
            edgeDirection_[k] = int8_t(-edgeDirection_[k]);
        if (edgeDirection_[k] > 0)
            std::rotate(plane.rbegin(), plane.rbegin() + 1, plane.rend());
        else
            std::rotate(plane.begin(), plane.begin() + 1, plane.end());
    }
    colour_ = (colour_ + 2) % int(kWheel);
    PaintReactive(frame);
    DecayAll(DecayRule::Standard);
}

// Modes 13 and 21: every grid key runs its own fade value over 0..191 (the
// breathing curve over it); at 192 it starts again in a new colour: a random
// one for the staggered fade, 24 entries on for the diagonal fade, so that
// a diagonal keeps one colour.
void CKeyboardLighting::Fade(Frame& frame, int increment) {
    const auto& curve = light::BreathingCurve();
    for (size_t p = 0; p < kPositions; ++p) {
        if (!HasCell(p)) {
            frame[p] = Rgba{};
            continue;
        }
        int f = fade_[p] + increment;
        if (f >= int(kWheel)) {
            f -= int(kWheel);
            colourIndex_[p] =
                increment == 1 ? uint8_t((colourIndex_[p] + 24) % kWheel) : RandomWheelIndex();
        }
        fade_[p] = uint8_t(f);
        frame[p] = ReactiveColour(p, curve[size_t(f) * 2 / 3]);
    }
}

// Mode 16: rings around position 51 seven wheel entries apart (single
// colour: a brightness wave from ring to ring).
void CKeyboardLighting::RingWave(Frame& frame) {
    const Geometry& g = Geo();
    const uint8_t level = light::Level(state_.brightness);
    const int cycle = state_.multiColour ? int(kWheel) : int(light::kCurveLength);
    StepCounter(cycle);
    for (size_t p = 0; p < kPositions; ++p) {
        const uint8_t ring = g.ring[p];
        if (ring == kNoCell) {
            frame[p] = Rgba{};
            continue;
        }
        if (state_.multiColour) {
            frame[p] = WithAlpha(WheelColour(size_t(position_ + 7 * ring)), level);
        } else {
            const size_t at = size_t(position_ + 10 * ring) % light::kCurveLength;
            frame[p] = WithAlpha({state_.red, state_.green, state_.blue},
                                 uint8_t(light::BreathingCurve()[at] * level / 256));
        }
    }
}

// Mode 17: the custom colours as they are; the brightness sets the alpha.
void CKeyboardLighting::CustomColours(Frame& frame) {
    const uint8_t level = light::Level(state_.brightness);
    for (size_t p = 0; p < kPositions; ++p)
        frame[p] = WithAlpha(custom_[p], level);
}

// Mode 18: the scripted show.
void CKeyboardLighting::Show(Frame& frame) {
    const Geometry& g = Geo();
    const int t = steps_ % kShowLength;
    const int hue = (steps_ / kShowLength) * kShowHueStep;
    if (t < kShowLightUp) {
        for (size_t p = 0; p < kPositions; ++p)
            if (g.ring[p] == t) LightPosition(p, uint8_t((hue + 16 * t) % int(kWheel)));
    } else if (t < kShowLightUp + kShowRipple) {
        if (t == kShowLightUp) StartWave(kRippleColumn, kRippleRow);
        colour_ = (hue + 64 + 4 * (t - kShowLightUp)) % int(kWheel);
    } else {
        const int column = t - kShowLightUp - kShowRipple;
        for (size_t r = 0; r < kGridRows; ++r)
            LightCell(size_t(column), r, uint8_t((hue + 8 * column) % int(kWheel)));
    }
    AdvanceWave(true);
    steps_ = (steps_ + 1) % (kShowLength * kShowRounds);
    PaintReactive(frame);
    DecayAll(DecayRule::Standard);
}

// Mode 20: a runner moves along the serpentine order and leaves fading keys.
void CKeyboardLighting::Snake(Frame& frame) {
    StepCounter(int(kSerpentine.size()));
    LightPosition(kSerpentine[size_t(position_)], uint8_t(position_ * 2 % int(kWheel)));
    PaintReactive(frame);
    DecayAll(DecayRule::Standard);
}

// Mode 23: each step lights the next 12 keys of the pattern; all keys fall
// by 5 and move their colours on by 3.
void CKeyboardLighting::PatternFade(Frame& frame) {
    for (uint8_t p : kPattern[size_t(steps_) % kPatternSteps])
        if (p != kNone) intensity_[p] = 255;
    steps_ = (steps_ + 1) % int(kPatternSteps);
    for (size_t p = 0; p < kPositions; ++p) {
        colourIndex_[p] = uint8_t((colourIndex_[p] + kPatternColourStep) % kWheel);
        frame[p] = HasCell(p) ? ReactiveColour(p, intensity_[p]) : Rgba{};
        intensity_[p] = intensity_[p] > kPatternFall ? uint8_t(intensity_[p] - kPatternFall) : 0;
    }
}

// --- triggers -----------------------------------------------------------------

void CKeyboardLighting::TriggerKey(int position, int kind) {
    if (position < 0 || position >= int(kPositions) || (kind != 1 && kind != 2)) return;
    const auto p = size_t(position);
    const bool press = kind == 1;
    const Geometry& g = Geo();

    auto rise = [&](size_t q, uint8_t step) {
        GlowCell& cell = glow_[q];
        cell.rise = cell.phase == GlowPhase::Rising ? std::max(cell.rise, step) : step;
        cell.phase = GlowPhase::Rising;
    };
    auto fall = [&](size_t q) {
        GlowCell& cell = glow_[q];
        if (cell.held || cell.phase == GlowPhase::Idle) return;
        cell.phase = GlowPhase::Falling;
    };

    switch (state_.mode) {
        case 6:
            glow_[p].held = press;
            if (press) {
                colourIndex_[p] = RandomWheelIndex();
                rise(p, kGlowRise);
            } else {
                fall(p);
            }
            break;
        case 24: {
            glow_[p].held = press;
            press ? rise(p, kGlowRise) : fall(p);
            if (g.column[p] == kNoCell) break;
            const int c = g.column[p], r = g.row[p];
            struct Near {
                int dc, dr;
                uint8_t step;
            };
            static constexpr Near kNear[] = {
                {-1, 0, kGlowRise},     {1, 0, kGlowRise},     {0, -1, kGlowRise},
                {0, 1, kGlowRise},      {-2, 0, kGlowRiseFar}, {2, 0, kGlowRiseFar},
                {-1, -1, kGlowRiseFar}, {1, -1, kGlowRiseFar}, {-1, 1, kGlowRiseFar},
                {1, 1, kGlowRiseFar},
            };
            for (const Near& n : kNear) {
                const uint8_t q = GridAt(c + n.dc, r + n.dr);
                if (q == kNone) continue;
                press ? rise(q, n.step) : fall(q);
            }
            break;
        }
        case 7:
            if (press) intensity_[p] = 255;
            break;
        case 8:
            if (press && g.column[p] != kNoCell) StartWave(g.column[p], g.row[p]);
            break;
        default:
            break;
    }
}

// --- audio ------------------------------------------------------------------

void CKeyboardLighting::SetAudioStyle(const AudioStyle& style) {
    audioStyle_ = style;
    if (audioStyle_.style >= kAudioStyleCount) audioStyle_.style = 0;
}

void CKeyboardLighting::FeedAudioColor(std::span<const uint32_t> values) {
    const size_t n = std::min(values.size(), kAudioColourValues);
    std::copy_n(values.begin(), n, audioColour_.begin());
}

void CKeyboardLighting::FeedAudioSpectrum(std::span<const int32_t> levels) {
    const size_t n = std::min(levels.size(), kAudioLevelLimit);
    const size_t bands = std::min(n, kAudioBandCount);
    bands_.fill(0);
    std::copy_n(levels.begin(), bands, bands_.begin());
    if (state_.mode != 28 || audioStyle_.style != 2) return;

    // Energy: per band 600 − L × 600 ÷ 2000 (600 for silence, 0 at full
    // level), the mean of the 25, then 25 − mean × 25 ÷ 600.
    int64_t sum = 0;
    for (int32_t level : bands_) {
        const int64_t l = std::clamp<int64_t>(level, 0, kAudioLevelMax);
        sum += 600 - l * 600 / kAudioLevelMax;
    }
    const int64_t mean = sum / int64_t(kAudioBandCount);
    energyTotal_ += 25 - mean * 25 / 600;
    if (energyTotal_ >= kRippleEnergy) {
        energyTotal_ = 0;
        StartWave(kRippleColumn, kRippleRow);
    }
}

void CKeyboardLighting::LightPeak(size_t position, size_t place) {
    if (position >= kPositions) return;
    intensity_[position] = 255;
    peak_[position] = audioStyle_.peakMultiColour ? WheelColour(place) : audioStyle_.peak;
}

// Styles 0 and 6: one band per column. Style 0 rotates the bands over the
// columns every 30 steps and grows the bars from the bottom row; style 6
// grows them from the middle rows up and down.
void CKeyboardLighting::AudioColumnBars(const std::array<int64_t, kAudioBandCount>& bands,
                                        bool mirrored) {
    const size_t offset = mirrored ? 0 : size_t(steps_ / kBandRotation) % kAudioBandCount;
    for (size_t c = 0; c < kGridColumns; ++c) {
        const int64_t level = bands[(c + offset) % kAudioBandCount];
        const int rows = int(kGridRows);
        const int lo =
            mirrored ? rows / 2 - BarLength(level, rows / 2) : rows - BarLength(level, rows);
        const int hi = mirrored ? rows / 2 - 1 + BarLength(level, rows / 2) : rows - 1;
        for (int r = lo; r <= hi; ++r) {
            const uint8_t p = GridAt(int(c), r);
            if (p != kNone) LightPeak(p, 8 * c);
        }
    }
}

// Styles 1, 4 and 5: one bar per row along the columns. Styles 1 and 4 take
// the mean of four bands per row, style 5 the sum of a group of bands ÷ 3;
// style 4 grows the odd rows from the right.
void CKeyboardLighting::AudioRowBars(const std::array<int64_t, kAudioBandCount>& bands, int style) {
    size_t first = 0;
    for (size_t r = 0; r < kGridRows; ++r) {
        int64_t level = 0;
        if (style == 5) {
            for (size_t b = first; b < first + kBandGroups[r]; ++b)
                level += bands[b];
            first += kBandGroups[r];
            level /= 3;
        } else {
            for (size_t b = 4 * r; b < 4 * r + 4; ++b)
                level += bands[b];
            level /= 4;
        }
        const int length = BarLength(level, int(kGridColumns));
        const bool fromRight = style == 4 && r % 2 == 1;
        for (int k = 0; k < length; ++k) {
            const int c = fromRight ? int(kGridColumns) - 1 - k : k;
            const uint8_t p = GridAt(c, int(r));
            if (p != kNone) LightPeak(p, 8 * size_t(c));
        }
    }
}

// Style 3: a ring meter around position 51 driven by the sum of all bands.
void CKeyboardLighting::AudioRings(const std::array<int64_t, kAudioBandCount>& bands) {
    int64_t sum = 0;
    for (int64_t b : bands)
        sum += b;
    const int rings = BarLength(sum / kRingSumDivisor, int(kRingCount));
    const Geometry& g = Geo();
    for (size_t p = 0; p < kPositions; ++p)
        if (g.ring[p] != kNoCell && g.ring[p] < rings) LightPeak(p, 16 * size_t(g.ring[p]));
}

// Style 2: ripples started by the energy of the levels; every key's colour
// moves on by 9 per step.
void CKeyboardLighting::AudioRipple() {
    AdvanceWave(false);
    for (auto& index : colourIndex_)
        index = uint8_t((index + 9) % kWheel);
}

void CKeyboardLighting::Audio(Frame& frame) {
    std::array<int64_t, kAudioBandCount> bands{};
    for (size_t b = 0; b < kAudioBandCount; ++b)
        bands[b] = std::clamp<int64_t>(bands_[b], 0, kAudioLevelMax);
    bands_.fill(0);
    switch (audioStyle_.style) {
        case 0:
            AudioColumnBars(bands, false);
            break;
        case 1:
        case 4:
        case 5:
            AudioRowBars(bands, audioStyle_.style);
            break;
        case 2:
            AudioRipple();
            break;
        case 3:
            AudioRings(bands);
            break;
        case 6:
            AudioColumnBars(bands, true);
            break;
        default:
            break;
    }
    steps_ = (steps_ + 1) % (kBandRotation * int(kAudioBandCount));
    PaintAudio(frame);
    DecayAll(DecayRule::Audio);
}

// A lit key shows its peak colour (style 2: its wheel colour) at the
// brightness level; as it fades the colour blends into the base colour, and
// below intensity 10 the key shows the base colour.
void CKeyboardLighting::PaintAudio(Frame& frame) {
    const uint8_t level = light::Level(state_.brightness);
    const Rgb base = audioStyle_.base;
    for (size_t p = 0; p < kPositions; ++p) {
        if (!HasCell(p)) {
            frame[p] = Rgba{};
            continue;
        }
        const unsigned i = intensity_[p];
        if (i < kAudioBaseBelow) {
            frame[p] = WithAlpha(base, level);
            continue;
        }
        const Rgb top = audioStyle_.style == 2 ? WheelColour(colourIndex_[p]) : peak_[p];
        auto blend = [i](uint8_t from, uint8_t to) {
            return uint8_t((int(from) * int(255 - i) + int(to) * int(i)) / 255);
        };
        frame[p] = {blend(base.r, top.r), blend(base.g, top.g), blend(base.b, top.b), level};
    }
}

}  // namespace devices::keyboard
