// The keyboard's lighting engine: its geometry tables, thresholds and decay
// bands, the mode steps, key triggers, the audio feed and the light stream.
// Colours are written out by hand from the colour table (wheel[i] is table
// entry 44 + i).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

#include "devices/keyboard/KeyboardLighting.h"

namespace {

using devices::LightState;
using devices::Rgb;
using devices::Rgba;
using devices::keyboard::AudioStyle;
using devices::keyboard::CKeyboardLighting;
using devices::keyboard::DecayRule;
using Frame = CKeyboardLighting::Frame;

// Marks an empty slot in the geometry tables. It is one past the last of the 170 positions, which
// is why the counting vectors below have 171 entries.
constexpr uint8_t kNo = 170;

// Wheel colours used below, from the table's segments.
constexpr Rgb kWheel0{104, 255, 0};  // entry 44: yellow to green, 13th step
// Each constant is the wheel colour the tests expect at that wheel index.
constexpr Rgb kWheel1{94, 255, 0};
constexpr Rgb kWheel3{77, 255, 0};
constexpr Rgb kWheel6{53, 255, 0};
constexpr Rgb kWheel7{47, 255, 0};
constexpr Rgb kWheel8{41, 255, 0};
constexpr Rgb kWheel12{20, 255, 0};
constexpr Rgb kWheel24{0, 255, 10};  // entry 68: green to cyan
constexpr Rgb kWheel25{0, 255, 14};
constexpr Rgb kWheel70{0, 53, 255};    // entry 114: cyan to blue
constexpr Rgb kWheel95{44, 0, 255};    // entry 139: blue to magenta
constexpr Rgb kWheel120{255, 0, 194};  // entry 164: magenta to red
constexpr Rgb kWheel132{255, 0, 69};   // entry 176
constexpr Rgb kWheel174{255, 188, 0};  // entry 218 = entry 26: red to yellow
constexpr Rgb kWheel175{255, 200, 0};  // entry 27

// Pairs a wheel colour with an alpha so it can be compared with a frame entry.
Rgba At(Rgb c, uint8_t alpha) {
    return {c.r, c.g, c.b, alpha};
}

// Speed 2 and direction 1 are fixed, and the colour is (10, 20, 30), so single-colour modes show
// as {10, 20, 30, level}.
LightState State(int mode, bool multi = false, int brightness = 4) {
    LightState s;
    s.mode = mode;
    s.multiColour = multi;
    s.brightness = brightness;
    s.speed = 2;
    s.direction = 1;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    return s;
}

// An engine in a mode, seeded, with a frame to step into.
struct Rig {
    // Seeding comes before the state is set, so random modes give the same frames for the same
    // seed, as the rain test relies on.
    explicit Rig(int mode, bool multi = false, int brightness = 4) {
        engine.Seed(7);
        engine.SetLightState(State(mode, multi, brightness));
    }
    // Each call steps the same member frame, so what a mode leaves in the frame carries over to
    // the next step. The returned reference stays valid until the next Step.
    const Frame& Step(int times = 1) {
        for (int i = 0; i < times; ++i)
            engine.Step(frame);
        return frame;
    }
    CKeyboardLighting engine;
    // Zero-initialised, so any position a mode never writes compares equal to Rgba{}.
    Frame frame{};
};

// Collects every position that has a grid cell, skipping the empty kNo cells.
std::set<int> GridPositions() {
    std::set<int> s;
    for (const auto& column : devices::keyboard::KeyColumnGrid())
        for (uint8_t p : column)
            if (p != kNo) s.insert(p);
    return s;
}

// Grid positions that are not among the main keys of the rings and the
// serpentine: the extra keys and the light-only positions 126..131.
const std::set<int> kExtras = {16,  17,  18,  19,  20,  79,  80,  81,  82,  83,  100, 101, 103,
                               104, 120, 121, 122, 123, 124, 126, 127, 128, 129, 130, 131};

// --- geometry ---------------------------------------------------------------

TEST(KeyboardGeometry, GridHoldsPositionsUpTo131OnceEach) {
    const auto& grid = devices::keyboard::KeyColumnGrid();
    // Sized 171 so the kNo marker (170) can be counted along with the real positions.
    std::vector<int> seen(171, 0);
    for (const auto& column : grid)
        for (uint8_t p : column)
            ++seen.at(p);
    for (int p = 0; p <= 131; ++p)
        EXPECT_EQ(seen[size_t(p)], 1) << p;
    for (int p = 132; p < 170; ++p)
        EXPECT_EQ(seen[size_t(p)], 0) << p;
    // Six kNo cells, one for each of the six empty top-row cells listed below.
    EXPECT_EQ(seen[170], 6);
    // The empty cells: the first two and the last four columns of the top row.
    for (size_t c : {0u, 1u, 19u, 20u, 21u, 22u})
        EXPECT_EQ(grid[c][0], kNo) << c;
    struct Cell {
        int position;
        size_t column, row;
    };
    // The grid is indexed [column][row]; for example, position 51 sits at column 10, row 2.
    for (const Cell& cell : {Cell{51, 10, 2}, Cell{120, 0, 1}, Cell{124, 0, 5}, Cell{0, 2, 0},
                             Cell{20, 3, 5}, Cell{62, 13, 3}, Cell{19, 14, 4}, Cell{16, 22, 2},
                             Cell{131, 22, 5}, Cell{104, 20, 5}, Cell{125, 11, 5}})
        EXPECT_EQ(grid[cell.column][cell.row], cell.position) << cell.position;
}

TEST(KeyboardGeometry, RingsGrowOutwardsFromPosition51) {
    const auto& rings = devices::keyboard::KeyRings();
    // Ring sizes add up to 107, which is the 132 grid positions minus the 25 in kExtras.
    const std::array<size_t, 12> sizes = {1, 6, 10, 12, 12, 12, 10, 11, 10, 12, 8, 3};
    std::set<int> all;
    size_t total = 0;
    for (size_t r = 0; r < rings.size(); ++r) {
        const auto used = size_t(
            std::count_if(rings[r].begin(), rings[r].end(), [](uint8_t p) { return p != kNo; }));
        EXPECT_EQ(used, sizes[r]) << r;
        // Counts the non-empty entries but inserts the first `used` of them, so the check also
        // needs each ring's empty slots to come after its positions.
        for (size_t i = 0; i < used; ++i)
            all.insert(rings[r][i]);
        total += used;
    }
    EXPECT_EQ(rings[0][0], 51);
    EXPECT_EQ(std::set<int>(rings[1].begin(), rings[1].begin() + 6),
              (std::set<int>{30, 50, 71, 72, 52, 31}));
    EXPECT_EQ(std::set<int>(rings[11].begin(), rings[11].begin() + 3),
              (std::set<int>{118, 119, 41}));
    EXPECT_EQ(total, 107u);
    // A total equal to the set size means no position was counted twice.
    EXPECT_EQ(all.size(), 107u);  // no position in two rings
    // The rings cover exactly the grid without its extra keys.
    std::set<int> mainKeys = GridPositions();
    for (int p : kExtras)
        mainKeys.erase(p);
    EXPECT_EQ(all, mainKeys);
}

TEST(KeyboardGeometry, SerpentineRunsOverTheMainKeys) {
    const auto& order = devices::keyboard::SerpentineOrder();
    struct Entry {
        size_t index;
        int position;
    };
    for (const Entry& e :
         {Entry{0, 15},   Entry{15, 0},   Entry{16, 21},  Entry{20, 105}, Entry{25, 125},
          Entry{26, 110}, Entry{35, 119}, Entry{36, 41},  Entry{55, 22},  Entry{56, 43},
          Entry{58, 102}, Entry{59, 85},  Entry{73, 99},  Entry{74, 78},  Entry{75, 61},
          Entry{92, 44},  Entry{93, 65},  Entry{102, 74}, Entry{103, 62}, Entry{106, 77}})
        EXPECT_EQ(order[e.index], e.position) << e.index;
    // Equal sizes mean the serpentine visits no position twice. Matching the ringed set then means
    // it covers exactly the 107 main keys.
    const std::set<int> visited(order.begin(), order.end());
    EXPECT_EQ(visited.size(), order.size());
    std::set<int> ringed;
    for (const auto& ring : devices::keyboard::KeyRings())
        for (uint8_t p : ring)
            if (p != kNo) ringed.insert(p);
    EXPECT_EQ(visited, ringed);
}

// Each step holds two bars of six cells, one per row, so a step has 12 entries with kNo where a
// row has no key.
TEST(KeyboardGeometry, PatternStepsAreTwoBarsFromOppositeEdges) {
    const auto& pattern = devices::keyboard::PatternSteps();
    using Step = std::array<uint8_t, 12>;
    // Step 0: the bars stand in the first and the last column.
    EXPECT_EQ(pattern[0], (Step{kNo, 120, kNo, kNo, kNo, kNo, kNo, 41, kNo, kNo, kNo, kNo}));
    // Step 10: columns 10, 10, 9, 9, 8, 8 and mirrored 12, 12, 13, 13, 14, 14.
    EXPECT_EQ(pattern[10], (Step{7, 30, 50, 71, 90, 128, 9, 32, 54, 62, 19, 130}));
    // Step 24: only the bottom corners are left.
    EXPECT_EQ(pattern[24], (Step{kNo, kNo, kNo, kNo, 118, 131, kNo, kNo, kNo, kNo, 123, 124}));
    // The second half retraces the first.
    for (size_t s = 0; s < 26; ++s)
        EXPECT_EQ(pattern[51 - s], pattern[s]) << s;
    // Every grid position is lit by some step.
    std::set<int> lit;
    for (const auto& step : pattern)
        for (uint8_t p : step)
            if (p != kNo) lit.insert(p);
    EXPECT_EQ(lit, GridPositions());
}

TEST(KeyboardGeometry, DiagonalsCoverTheGridOnce) {
    const auto& diagonals = devices::keyboard::Diagonals();
    using Diagonal = std::array<uint8_t, 7>;
    // Each diagonal has 7 slots and the last one is always kNo. kNo is counted in seen but never
    // checked.
    EXPECT_EQ(diagonals[0], (Diagonal{kNo, 21, 43, 65, 86, 126, kNo}));
    // Diagonal 20 wraps from the last column to the first.
    EXPECT_EQ(diagonals[20], (Diagonal{kNo, 40, 16, 122, 84, 106, kNo}));
    std::vector<int> seen(171, 0);
    for (const auto& d : diagonals) {
        EXPECT_EQ(d[6], kNo);
        for (uint8_t p : d)
            ++seen.at(p);
    }
    for (int p : GridPositions())
        EXPECT_EQ(seen[size_t(p)], 1) << p;
}

TEST(KeyboardGeometry, RainStartsOnTheHundredAndFourStandardKeys) {
    const auto& keys = devices::keyboard::RainStartKeys();
    const std::set<int> distinct(keys.begin(), keys.end());
    // 104 start keys: the 107 ringed positions minus 62, 102 and 110.
    EXPECT_EQ(distinct.size(), 104u);
    // Not the extra keys, nor two international keys and the Fn key that the
    // rings do hold.
    std::set<int> expected = GridPositions();
    for (int p : kExtras)
        expected.erase(p);
    for (int p : {62, 102, 110})
        expected.erase(p);
    EXPECT_EQ(distinct, expected);
    // Column by column: column 0 holds only extra keys, column 1 comes first.
    EXPECT_EQ((std::array<int, 5>{keys[0], keys[1], keys[2], keys[3], keys[4]}),
              (std::array<int, 5>{21, 42, 63, 84, 105}));
}

// --- tables of the engine ---------------------------------------------------

TEST(KeyboardLightingTables, ThresholdsPerModeAndSpeed) {
    struct Row {
        int mode;
        std::array<int, 5> thresholds;
    };
    // Mode 28 keeps 2 at every speed and mode 17 keeps 3 up to speed 3. Modes 19, 30 and -1 get
    // all zeros and are the ones HasMode rejects.
    const Row rows[] = {
        {0, {8, 5, 3, 1, 0}},  {1, {8, 5, 3, 1, 0}},  {2, {12, 8, 5, 0, 0}}, {4, {8, 5, 3, 1, 0}},
        {16, {8, 5, 3, 1, 0}}, {17, {3, 3, 3, 3, 0}}, {18, {8, 5, 3, 1, 0}}, {20, {8, 5, 3, 1, 0}},
        {25, {8, 5, 3, 1, 0}}, {26, {8, 5, 3, 1, 0}}, {27, {8, 5, 3, 1, 0}}, {28, {2, 2, 2, 2, 2}},
        {29, {8, 5, 3, 1, 0}}, {19, {0, 0, 0, 0, 0}}, {30, {0, 0, 0, 0, 0}}, {-1, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        for (int speed = 0; speed < 5; ++speed) {
            LightState s = State(row.mode);
            s.speed = speed;
            EXPECT_EQ(CKeyboardLighting::Threshold(s), row.thresholds[size_t(speed)])
                << "mode " << row.mode << " speed " << speed;
        }
        // Speeds outside 0..4 are held to the nearest end.
        LightState s = State(row.mode);
        // Speed −3 reads the speed-0 entry and speed 9 reads the speed-4 entry.
        s.speed = -3;
        EXPECT_EQ(CKeyboardLighting::Threshold(s), row.thresholds[0]) << row.mode;
        s.speed = 9;
        EXPECT_EQ(CKeyboardLighting::Threshold(s), row.thresholds[4]) << row.mode;
    }
    for (int mode : {0, 18, 20, 29})
        EXPECT_TRUE(CKeyboardLighting::HasMode(mode)) << mode;
    for (int mode : {19, 30, -1, INT_MIN, INT_MAX})
        EXPECT_FALSE(CKeyboardLighting::HasMode(mode)) << mode;
}

TEST(KeyboardLightingTables, DecayBands) {
    struct Row {
        int value, columnWave, standard, audio;
    };
    // The rows trace the bands. From 128 to 255 the value drops by 40 (45 for Audio); from 64 to
    // 127 by 30 (35). From 32 to 63 it drops by 15, except Standard drops by 10. From 17 to 31 it
    // drops by 8 (Audio by 5). From 1 to 16 it drops by 1, and 0 stays 0. For example, 63 gives 48
    // under ColumnWave but 53 under Standard.
    const Row rows[] = {
        {255, 215, 215, 210}, {128, 88, 88, 83}, {127, 97, 97, 92}, {64, 34, 34, 29},
        {63, 48, 53, 48},     {40, 25, 30, 25},  {32, 17, 22, 17},  {31, 23, 23, 26},
        {17, 9, 9, 12},       {16, 15, 15, 15},  {5, 4, 4, 4},      {1, 0, 0, 0},
        {0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        const auto v = uint8_t(r.value);
        EXPECT_EQ(devices::keyboard::Decay(v, DecayRule::ColumnWave), r.columnWave) << r.value;
        EXPECT_EQ(devices::keyboard::Decay(v, DecayRule::Standard), r.standard) << r.value;
        EXPECT_EQ(devices::keyboard::Decay(v, DecayRule::Audio), r.audio) << r.value;
    }
}

TEST(KeyboardLightingTables, BarLengthHoldsLevelsAndLengthsToTheGrid) {
    struct Row {
        int64_t level;
        int cells, length;
    };
    // The rows fit level × cells ÷ 2000, rounded down and held to 0..cells. For example, 1000 over
    // 23 gives 11 (11.5), 100 gives 1 (1.15), 34 gives 0, and 1999 gives 22. Extreme levels clamp
    // without wrapping, and zero or negative cell counts give 0.
    const Row rows[] = {
        {0, 23, 0},        {-5, 23, 0},         {INT32_MIN, 6, 0}, {34, 23, 0},
        {100, 23, 1},      {1000, 23, 11},      {1000, 6, 3},      {1999, 23, 22},
        {1999, 6, 5},      {2000, 23, 23},      {2000, 6, 6},      {5000, 23, 23},
        {INT32_MAX, 6, 6}, {INT64_MAX, 12, 12}, {1000, 0, 0},      {1000, -4, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(devices::keyboard::BarLength(r.level, r.cells), r.length)
            << r.level << " over " << r.cells;
}

// --- steps of the modes -----------------------------------------------------

TEST(KeyboardLightingModes, StaticSingleColourFillsEveryPositionAtTheLevel) {
    struct Row {
        int brightness;
        uint8_t alpha;
    };
    // Brightness maps to alpha: 0 gives 0, 1 gives 80, 2 gives 135 and 4 gives 255, while 9 is
    // held to the top level.
    for (const Row& r : {Row{0, 0}, Row{1, 80}, Row{2, 135}, Row{4, 255}, Row{9, 255}}) {
        Rig rig(5, false, r.brightness);
        const Frame& f = rig.Step();
        for (size_t p = 0; p < f.size(); ++p)
            ASSERT_EQ(f[p], (Rgba{10, 20, 30, r.alpha}))
                << "brightness " << r.brightness << " at " << p;
    }
}

TEST(KeyboardLightingModes, StaticMultiColourFillsRingAfterRing) {
    Rig rig(5, true);
    rig.Step();
    // The first step paints ring 0 only; each further step adds the next ring in a colour further
    // along the wheel.
    EXPECT_EQ(rig.frame[51], At(kWheel0, 255));
    EXPECT_EQ(rig.frame[30], (Rgba{}));  // ring 1 not yet
    rig.Step();
    EXPECT_EQ(rig.frame[30], At(kWheel12, 255));
    // Two steps plus ten makes twelve, so ring 11 is painted by now.
    rig.Step(10);
    EXPECT_EQ(rig.frame[41], At(kWheel132, 255));  // ring 11
    // An extra key takes the ring of its nearest neighbour (120: ring 10).
    EXPECT_EQ(rig.frame[120], At(kWheel120, 255));
    // Positions without a grid cell stay dark.
    EXPECT_EQ(rig.frame[150], (Rgba{}));
    // A thirteenth step paints ring 0 again in the same colour.
    EXPECT_EQ(rig.Step()[51], At(kWheel0, 255));  // and it stays
}

TEST(KeyboardLightingModes, WavesPlaceWheelColoursByGeometry) {
    // One step upwards: the counter is 1.
    struct Row {
        int mode;
        int position;
        Rgb colour;
    };
    // After one step the counter is 1. Each row pairs a geometry index (column, serpentine index,
    // row or ring) with the wheel colour that index reaches.
    const Row rows[] = {
        {0, 120, kWheel1},   // column 0
        {0, 21, kWheel8},    // column 1: seven entries on
        {1, 21, kWheel3},    // smooth wave: two entries on
        {2, 15, kWheel1},    // serpentine index 0
        {2, 14, kWheel6},    // index 1: five entries on
        {11, 0, kWheel1},    // row 0
        {11, 21, kWheel25},  // row 1: 24 entries on
        {16, 51, kWheel1},   // ring 0
        {16, 30, kWheel8},   // ring 1: seven entries on
        {3, 150, kWheel1},   // the spectrum lights every position alike
        {3, 51, kWheel1},
    };
    for (const Row& r : rows) {
        Rig rig(r.mode, true);
        EXPECT_EQ(rig.Step()[size_t(r.position)], At(r.colour, 255))
            << "mode " << r.mode << " position " << r.position;
    }
    // Geometry waves leave positions without a grid cell dark.
    for (int mode : {0, 1, 2, 11, 16}) {
        Rig rig(mode, true);
        const Frame& f = rig.Step();
        for (size_t p = 132; p < 170; ++p)
            ASSERT_EQ(f[p], (Rgba{})) << "mode " << mode << " position " << p;
    }
}

TEST(KeyboardLightingModes, KeyboardBreathingColoursColumnsSevenApart) {
    Rig rig(4, true);
    // Alpha is the breathing curve entry × 255 ÷ 256, while the colour follows the column: column
    // 0 takes wheel 0 and column 1 takes wheel 7.
    rig.Step();
    // Curve entry 1 is 1: 1 × 255 ÷ 256 = 0.
    EXPECT_EQ(rig.frame[120], At(kWheel0, 0));
    rig.Step(63);  // curve entry 64, the top: 255 × 255 ÷ 256
    EXPECT_EQ(rig.frame[120], At(kWheel0, 254));
    EXPECT_EQ(rig.frame[21], At(kWheel7, 254));
    EXPECT_EQ(rig.frame[105], At(kWheel7, 254));  // same column, same colour
}

TEST(KeyboardLightingModes, ColourCycleStartsFromAnEvenSpread) {
    Rig rig(10, true);
    // 33 entries from position to position, wrapping past 192.
    struct Row {
        size_t position;
        int index;
    };
    // Worked starts: 6 × 33 = 198, less 192, gives 6; 169 × 33 = 5577, and 5577 mod 192 is 9.
    for (const Row& r : {Row{0, 0}, Row{1, 33}, Row{5, 165}, Row{6, 6}, Row{169, 9}})
        EXPECT_EQ(rig.engine.ColourIndex(r.position), r.index) << r.position;
    // One step moves every index on by one, so position 6 reaches index 7 and shows wheel 7.
    rig.Step();
    EXPECT_EQ(rig.frame[6], At(kWheel7, 255));
    EXPECT_EQ(rig.engine.ColourIndex(169), 10);
}

TEST(KeyboardLightingModes, ProfileColourFollowsTheSecondModeValue) {
    struct Row {
        int choice;
        Rgb colour;
    };
    // The extra SetLightState value picks the colour: 1, 2 and 3 give their own wheel colours,
    // while 0, 4 and −1 all give wheel 25. Brightness 3 sets alpha 195.
    for (const Row& r : {Row{0, kWheel25}, Row{1, kWheel70}, Row{2, kWheel95}, Row{3, kWheel174},
                         Row{4, kWheel25}, Row{-1, kWheel25}}) {
        CKeyboardLighting engine;
        engine.SetLightState(State(15, false, 3), r.choice);
        Frame f{};
        engine.Step(f);
        EXPECT_EQ(f[0], At(r.colour, 195)) << r.choice;
        EXPECT_EQ(f[169], At(r.colour, 195)) << r.choice;
    }
}

TEST(KeyboardLightingModes, CustomColoursTakeTheLevelAsAlpha) {
    Rig rig(17, false, 1);
    const std::vector<Rgb> colours = {{1, 2, 3}, {200, 100, 50}, {9, 8, 7}};
    rig.engine.SetCustomColours(colours);
    const Frame& f = rig.Step();
    // Colour i goes to position i at the level's alpha (80 at brightness 1). Positions past the
    // list are black at that alpha.
    EXPECT_EQ(f[0], (Rgba{1, 2, 3, 80}));
    EXPECT_EQ(f[1], (Rgba{200, 100, 50, 80}));
    EXPECT_EQ(f[2], (Rgba{9, 8, 7, 80}));
    EXPECT_EQ(f[3], (Rgba{0, 0, 0, 80}));
    EXPECT_EQ(f[169], (Rgba{0, 0, 0, 80}));
    // More than 170 colours: the first 170 are used.
    std::vector<Rgb> many(200);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = {uint8_t(i), 0, 1};
    rig.engine.SetCustomColours(many);
    EXPECT_EQ(rig.Step()[169], (Rgba{169, 0, 1, 80}));
}

TEST(KeyboardLightingModes, AudioColourFillsEveryPosition) {
    Rig rig(29, false, 3);
    const std::vector<uint32_t> values = {300, 20, 7, 99, 99, 99, 555};
    rig.engine.FeedAudioColor(values);
    const Frame& f = rig.Step();
    // Each channel is held to 255, so 300 becomes 255, and values after the third are ignored.
    for (size_t p = 0; p < f.size(); ++p)
        ASSERT_EQ(f[p], (Rgba{255, 20, 7, 195})) << p;
    // A shorter feed changes only the values it carries.
    const std::vector<uint32_t> red = {5};
    rig.engine.FeedAudioColor(red);
    EXPECT_EQ(rig.Step()[0], (Rgba{5, 20, 7, 195}));
    rig.engine.FeedAudioColor({});
    EXPECT_EQ(rig.Step()[0], (Rgba{5, 20, 7, 195}));
    const std::vector<uint32_t> huge = {UINT32_MAX, 0x100, 0xFF};
    rig.engine.FeedAudioColor(huge);
    // UINT32_MAX and 0x100 are both held to 255, the same as 0xFF.
    EXPECT_EQ(rig.Step()[0], (Rgba{255, 255, 255, 195}));
}

TEST(KeyboardLightingModes, OffDarkensAndModesWithoutAStepLeaveTheFrame) {
    Rig off(27);
    // Off clears alpha too, so every entry becomes Rgba{}.
    off.frame.fill(Rgba{1, 2, 3, 4});
    for (const Rgba& c : off.Step())
        ASSERT_EQ(c, (Rgba{}));
    Rig sequence(19);
    sequence.frame.fill(Rgba{1, 2, 3, 4});
    // Mode 19 has no step (HasMode rejects it), so the frame keeps the earlier content.
    for (const Rgba& c : sequence.Step())
        ASSERT_EQ(c, (Rgba{1, 2, 3, 4}));
}

TEST(KeyboardLightingModes, PatternFadeLightsTheStepAndFallsByFive) {
    Rig rig(23);
    const Frame& f = rig.Step();
    // The frame shows the intensity before this step's fall of 5, so it shows 255 while the stored
    // value is already 250.
    EXPECT_EQ(f[120], (Rgba{10, 20, 30, 255}));  // step 0: 120 and 41
    EXPECT_EQ(f[41], (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(f[51], (Rgba{10, 20, 30, 0}));
    EXPECT_EQ(rig.engine.Intensity(120), 250);
    rig.Step();
    EXPECT_EQ(rig.frame[120].a, 250);
    EXPECT_EQ(rig.engine.Intensity(120), 245);
}

TEST(KeyboardLightingModes, RainLightsSixStartKeysAndRepeatsForASeed) {
    // a and b share seed 7 from Rig, and c is reseeded to 8.
    Rig a(9, true), b(9, true), c(9, true);
    c.engine.Seed(8);
    const auto& starts = devices::keyboard::RainStartKeys();
    const std::set<int> startSet(starts.begin(), starts.end());
    a.Step();
    int lit = 0;
    // The first step lights between one and six positions, all of them rain start keys.
    for (size_t p = 0; p < 170; ++p)
        if (a.frame[p].a != 0) {
            ++lit;
            EXPECT_TRUE(startSet.count(int(p))) << p;
        }
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 6);
    b.Step();
    EXPECT_EQ(a.frame, b.frame);
    bool differs = false;
    // Over 21 steps a and b stay equal, while c must differ from a in at least one of the 20 later
    // steps.
    for (int i = 0; i < 20; ++i) {
        a.Step();
        b.Step();
        c.Step();
        EXPECT_EQ(a.frame, b.frame);
        differs = differs || a.frame != c.frame;
    }
    EXPECT_TRUE(differs);
}

// --- triggers ---------------------------------------------------------------

TEST(KeyboardLightingTriggers, GlowRisesByFifteenToFullAndFallsByFiveOnRelease) {
    Rig rig(24);
    rig.engine.TriggerKey(51, 1);
    std::vector<int> levels;
    // Kind 1 is a press: the key rises 15 per step and reaches 255 on step 17, where it stays.
    for (int i = 0; i < 18; ++i)
        levels.push_back(rig.Step()[51].a);
    EXPECT_EQ(levels, (std::vector<int>{15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195,
                                        210, 225, 240, 255, 255}));
    EXPECT_EQ(rig.frame[51], (Rgba{10, 20, 30, 255}));
    // Direct neighbours rise alike; two columns away and diagonal ones by 5.
    struct Near {
        int position, level;
    };
    // After 18 steps the four direct neighbours (left, right, above, below) are full. Keys two
    // columns away and diagonal keys rise 5 per step, so they reach 18 × 5 = 90.
    for (const Near& n : {Near{52, 255}, Near{50, 255}, Near{30, 255}, Near{72, 255}, Near{53, 90},
                          Near{49, 90}, Near{31, 90}, Near{71, 90}, Near{0, 0}, Near{54, 0}})
        EXPECT_EQ(rig.engine.Glow(size_t(n.position)), n.level) << n.position;
    // Kind 2 is a release: everything the key lit falls by 5 per step, so 255 becomes 250 and 90
    // becomes 85. Fifty more steps take 250 down to 0.
    rig.engine.TriggerKey(51, 2);
    rig.Step();
    EXPECT_EQ(rig.engine.Glow(51), 250);
    EXPECT_EQ(rig.engine.Glow(52), 250);
    EXPECT_EQ(rig.engine.Glow(53), 85);
    rig.Step(50);
    EXPECT_EQ(rig.engine.Glow(51), 0);
    EXPECT_EQ(rig.frame[51].a, 0);
}

TEST(KeyboardLightingTriggers, AHeldNeighbourKeepsRisingWhenAnotherKeyIsReleased) {
    Rig rig(24);
    rig.engine.TriggerKey(51, 1);
    rig.engine.TriggerKey(52, 1);
    // After two steps both keys are at 30. Released 51 falls to 25 even though held 52 is its
    // neighbour, while 52 goes on to 45.
    rig.Step(2);
    rig.engine.TriggerKey(51, 2);
    rig.Step();
    EXPECT_EQ(rig.engine.Glow(51), 25);
    EXPECT_EQ(rig.engine.Glow(52), 45);
}

TEST(KeyboardLightingTriggers, PositionsOutsideTheKeyboardAndOtherKindsAreIgnored) {
    for (int mode : {6, 7, 8, 24}) {
        Rig rig(mode);
        // Positions outside 0..169 are dropped in all four reactive modes, and kinds 0 and 3 are
        // neither press nor release.
        for (int position : {-1, 170, 171, 1000, INT_MIN, INT_MAX})
            rig.engine.TriggerKey(position, 1);
        rig.engine.TriggerKey(51, 0);
        rig.engine.TriggerKey(51, 3);
        rig.Step(2);
        for (size_t p = 0; p < 170; ++p) {
            ASSERT_EQ(rig.engine.Glow(p), 0) << "mode " << mode << " at " << p;
            ASSERT_EQ(rig.engine.Intensity(p), 0) << "mode " << mode << " at " << p;
            ASSERT_EQ(rig.frame[p].a, 0) << "mode " << mode << " at " << p;
        }
    }
    // Modes without reactions ignore presses too.
    Rig still(5);
    still.engine.TriggerKey(51, 1);
    still.Step();
    EXPECT_EQ(still.engine.Intensity(51), 0);
    EXPECT_EQ(still.engine.Glow(51), 0);
}

TEST(KeyboardLightingTriggers, SingleKeyGlowInARandomColour) {
    // Both engines share seed 7, so the random glow colour at position 0 is the same in each.
    Rig a(6), b(6);
    a.engine.TriggerKey(0, 1);
    b.engine.TriggerKey(0, 1);
    a.Step();
    b.Step();
    EXPECT_EQ(a.engine.Glow(0), 15);
    EXPECT_EQ(a.engine.Glow(1), 0);  // no neighbours
    EXPECT_EQ(a.frame[0], b.frame[0]);
    // A position without a grid cell glows as well.
    a.engine.TriggerKey(150, 1);
    a.Step();
    EXPECT_EQ(a.engine.Glow(150), 15);
}

TEST(KeyboardLightingTriggers, ColourShiftFlashesThePressedKey) {
    Rig rig(7);
    // Intensity then falls by the standard 40, so the stored value is 215 and the next frame shows
    // 215.
    rig.engine.TriggerKey(40, 1);
    // Position 40 starts at 40 × 33 mod 192 = 168 and moves on by 7.
    EXPECT_EQ(rig.Step()[40], At(kWheel175, 255));
    EXPECT_EQ(rig.engine.Intensity(40), 215);
    EXPECT_EQ(rig.Step()[40].a, 215);
}

TEST(KeyboardLightingTriggers, PressStartsARippleAtTheKey) {
    Rig rig(8);
    rig.engine.TriggerKey(51, 1);
    // The first step lights only the pressed key; each later step widens the ripple by one column
    // on each side.
    rig.Step();
    EXPECT_EQ(rig.frame[51].a, 255);
    EXPECT_EQ(rig.frame[52].a, 0);
    rig.Step();
    // One column out on both sides, one row wider.
    for (int p : {29, 50, 71, 31, 52, 73})
        EXPECT_EQ(rig.frame[size_t(p)].a, 255) << p;
    for (int p : {30, 72, 8, 92})
        EXPECT_EQ(rig.frame[size_t(p)].a, 0) << p;
    // The key's own alpha has fallen from 255 by the standard decay of 40.
    EXPECT_EQ(rig.frame[51].a, 215);
    rig.Step();
    for (int p : {5, 28, 49, 70, 90, 9, 32, 53, 74, 94})
        EXPECT_EQ(rig.frame[size_t(p)].a, 255) << p;
    for (int p : {128, 110})
        EXPECT_EQ(rig.frame[size_t(p)].a, 0) << p;
}

// --- audio ------------------------------------------------------------------

// An engine in mode 28 with an audio style: base black, peak white.
struct AudioRig : Rig {
    // Mode 28 with the given style, a black base and a white peak. Lit and Base compare the whole
    // Rgba, so a blended key counts as neither.
    explicit AudioRig(uint8_t style, bool multi = false) : Rig(28) {
        engine.SetAudioStyle(AudioStyle{style, {0, 0, 0}, {255, 255, 255}, multi});
    }
    void Feed(std::vector<int32_t> levels) { engine.FeedAudioSpectrum(levels); }
    // All 25 bands start at 0 except the listed ones.
    static std::vector<int32_t> Bands(std::initializer_list<std::pair<size_t, int32_t>> set) {
        std::vector<int32_t> levels(25, 0);
        for (const auto& [band, level] : set)
            levels[band] = level;
        return levels;
    }
    bool Lit(int position) const { return frame[size_t(position)] == (Rgba{255, 255, 255, 255}); }
    bool Base(int position) const { return frame[size_t(position)] == (Rgba{0, 0, 0, 255}); }
};

TEST(KeyboardLightingAudio, EnergyTotalOf70StartsNoRipple71Does) {
    AudioRig rig(2);
    // Level 800: 600 − 240 = 360 per band, energy 25 − 360 × 25 ÷ 600 = 10.
    for (int i = 0; i < 7; ++i)
        rig.Feed(std::vector<int32_t>(25, 800));
    // Seven feeds of 10 each make 70, which starts no ripple. A ripple needs the total to go past
    // 70.
    EXPECT_EQ(rig.engine.EnergyTotal(), 70);
    rig.Step();
    for (size_t p = 0; p < 170; ++p)
        ASSERT_EQ(rig.engine.Intensity(p), 0) << p;
    // Level 80: 600 − 24 = 576, energy 25 − 24 = 1; the total reaches 71.
    rig.Feed(std::vector<int32_t>(25, 80));
    // The feed that passes 70 starts a ripple and sets the total back to 0.
    EXPECT_EQ(rig.engine.EnergyTotal(), 0);
    rig.Step();
    // The ripple lights position 51 at 255 and then takes one audio decay of 45 in the same step,
    // giving 210. Ring 1 (position 50) is reached one step later.
    EXPECT_EQ(rig.engine.Intensity(51), 210);  // lit, then one audio decay
    EXPECT_EQ(rig.engine.Intensity(50), 0);
    rig.Step();
    EXPECT_EQ(rig.engine.Intensity(50), 210);
}

TEST(KeyboardLightingAudio, EnergyCountsOnlyInStyleTwo) {
    AudioRig rig(0);
    for (int i = 0; i < 5; ++i)
        rig.Feed(std::vector<int32_t>(25, 2000));
    // Energy adds up only in style 2, and only while the engine is in mode 28; the mode-5 engine
    // below stays at 0 even with style 2.
    EXPECT_EQ(rig.engine.EnergyTotal(), 0);
    Rig other(5);
    other.engine.SetAudioStyle(AudioStyle{2, {}, {}, false});
    other.engine.FeedAudioSpectrum(std::vector<int32_t>(25, 2000));
    EXPECT_EQ(other.engine.EnergyTotal(), 0);
}

TEST(KeyboardLightingAudio, ExtremeLevelsCountAsSilenceOrFullLevel) {
    AudioRig rig(2);
    rig.Feed(std::vector<int32_t>(25, INT32_MIN));
    EXPECT_EQ(rig.engine.EnergyTotal(), 0);
    // A feed longer than 25 bands still counts as one feed of 25 at full level.
    rig.Feed(std::vector<int32_t>(600, INT32_MAX));  // more than 500 levels
    EXPECT_EQ(rig.engine.EnergyTotal(), 25);
    rig.Feed(std::vector<int32_t>(25, INT32_MAX));
    EXPECT_EQ(rig.engine.EnergyTotal(), 50);
    rig.Feed(std::vector<int32_t>(25, INT32_MAX));
    // 25 + 25 + 25 = 75 passes 70, so a ripple starts and the total restarts.
    EXPECT_EQ(rig.engine.EnergyTotal(), 0);  // 75: a ripple, total restarts

    // Every style, alternating extremes: bars never leave the grid.
    std::vector<int32_t> mixed(500);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = i % 2 ? INT32_MAX : INT32_MIN;
    // Styles 0..6 with alternating extreme bands for 40 steps: positions 132..169 must stay
    // Rgba{}.
    for (uint8_t style = 0; style < 7; ++style) {
        AudioRig r(style, true);
        for (int i = 0; i < 40; ++i) {
            r.Feed(mixed);
            r.Step();
        }
        for (size_t p = 132; p < 170; ++p)
            ASSERT_EQ(r.frame[p], (Rgba{})) << int(style);
    }

    // Style 0, all bands at the top: every grid key lit; at the bottom: none.
    AudioRig full(0);
    // INT32_MAX gives every column a full bar and INT32_MIN gives none.
    full.Feed(std::vector<int32_t>(25, INT32_MAX));
    full.Step();
    for (int p : GridPositions())
        ASSERT_TRUE(full.Lit(p)) << p;
    AudioRig silent(0);
    silent.Feed(std::vector<int32_t>(25, INT32_MIN));
    silent.Step();
    for (int p : GridPositions())
        ASSERT_TRUE(silent.Base(p)) << p;
}

TEST(KeyboardLightingAudio, ShortFeedsFillTheRestWithSilence) {
    AudioRig rig(0);
    rig.Feed(std::vector<int32_t>(25, 900));
    // A three-band feed sets bands 0..2 and zeroes the other 22 rather than keeping the earlier
    // 900s.
    rig.Feed({1, 2, 3});
    EXPECT_EQ(rig.engine.Band(0), 1);
    EXPECT_EQ(rig.engine.Band(2), 3);
    for (size_t b = 3; b < 25; ++b)
        EXPECT_EQ(rig.engine.Band(b), 0) << b;
    rig.Feed({});
    EXPECT_EQ(rig.engine.Band(0), 0);
    // A step takes the bands and clears them.
    rig.Feed(std::vector<int32_t>(25, 900));
    // Step uses the bands and then clears them, so band 0 reads 0 afterwards.
    rig.Step();
    EXPECT_EQ(rig.engine.Band(0), 0);
}

TEST(KeyboardLightingAudio, StyleZeroDrawsOneBandPerColumnFromTheBottom) {
    AudioRig rig(0);
    // Band n fills column n from the bottom with BarLength(level, 6) rows. 2000 gives all 6 rows;
    // 1000 gives 3, so rows 3..5. Column 0 has no key in row 0, so its five keys are 120..124.
    rig.Feed(AudioRig::Bands({{0, 2000}, {3, 1000}}));
    rig.Step();
    for (int p : {120, 121, 122, 123, 124})  // column 0: full
        EXPECT_TRUE(rig.Lit(p)) << p;
    for (int p : {65, 85, 20})  // column 3: rows 3..5
        EXPECT_TRUE(rig.Lit(p)) << p;
    for (int p : {1, 23, 44, 21, 105})
        EXPECT_TRUE(rig.Base(p)) << p;

    // After 30 steps the bands move on by one column: band 1 in column 0.
    AudioRig turned(0);
    // Thirty steps move the band-to-column map on by one, so band 1 now drives column 0.
    turned.Step(30);
    turned.Feed(AudioRig::Bands({{1, 2000}}));
    turned.Step();
    EXPECT_TRUE(turned.Lit(120));
    EXPECT_TRUE(turned.Base(21));
}

TEST(KeyboardLightingAudio, PeakMultiColourTakesWheelColoursByColumn) {
    AudioRig rig(0, true);
    rig.Feed(AudioRig::Bands({{0, 2000}, {3, 2000}}));
    rig.Step();
    EXPECT_EQ(rig.frame[120], At(kWheel0, 255));
    // The peak colour moves 8 wheel entries per column, so column 3 takes entry 24.
    EXPECT_EQ(rig.frame[1], At(kWheel24, 255));  // column 3: entry 24
}

TEST(KeyboardLightingAudio, RowStylesGrowAlongTheRows) {
    // Style 4: row 0 from the left, row 1 from the right; 1000 gives 11 columns.
    AudioRig four(4);
    // 1000 over 23 columns is BarLength 11. Row 0 lights columns 0..10 from the left and row 1
    // lights columns 12..22 from the right.
    four.Feed(AudioRig::Bands(
        {{0, 1000}, {1, 1000}, {2, 1000}, {3, 1000}, {4, 1000}, {5, 1000}, {6, 1000}, {7, 1000}}));
    four.Step();
    EXPECT_TRUE(four.Lit(0));   // column 2
    EXPECT_TRUE(four.Lit(7));   // column 10
    EXPECT_TRUE(four.Base(8));  // column 11
    EXPECT_TRUE(four.Lit(41));  // row 1, column 22
    EXPECT_TRUE(four.Lit(32));  // column 12
    EXPECT_TRUE(four.Base(31));
    EXPECT_TRUE(four.Base(42));  // row 2 has no level

    // Style 1: both rows from the left.
    AudioRig one(1);
    one.Feed(AudioRig::Bands({{4, 1000}, {5, 1000}, {6, 1000}, {7, 1000}}));
    one.Step();
    EXPECT_TRUE(one.Lit(21));
    EXPECT_TRUE(one.Base(41));

    // Style 5: groups of 2, 3, 3, 4, 5, 7 bands summed ÷ 3. Row 0: 3000 ÷ 3 =
    // 1000; row 5: 6300 ÷ 3 = 2100, a full bar; band 24 belongs to no group.
    AudioRig five(5);
    // The six groups cover bands 0..23 (2 + 3 + 3 + 4 + 5 + 7 = 24), so band 24 at 2000 adds
    // nothing.
    auto levels = AudioRig::Bands({{0, 1500}, {1, 1500}, {24, 2000}});
    for (size_t b = 17; b < 24; ++b)
        levels[b] = 900;
    five.Feed(levels);
    five.Step();
    EXPECT_TRUE(five.Lit(7));
    EXPECT_TRUE(five.Base(8));
    EXPECT_TRUE(five.Lit(124));     // row 5, column 0
    EXPECT_TRUE(five.Lit(131));     // row 5, column 22
    for (int p : {21, 42, 63, 84})  // rows 1..4
        EXPECT_TRUE(five.Base(p)) << p;
}

TEST(KeyboardLightingAudio, RingAndMirroredStyles) {
    // Style 3: sum 10000 ÷ 10 = 1000 lights rings 0..5 of 12.
    AudioRig rings(3);
    // Style 3 sums all 25 bands: 25 × 400 = 10000, ÷ 10 = 1000. BarLength(1000, 12) is 6, so rings
    // 0..5 light.
    rings.Feed(std::vector<int32_t>(25, 400));
    rings.Step();
    EXPECT_TRUE(rings.Lit(51));
    EXPECT_TRUE(rings.Lit(5));   // ring 5
    EXPECT_TRUE(rings.Base(4));  // ring 6

    // Style 6: bars from the middle rows; 1400 gives 2 of 3 rows each way.
    AudioRig mirrored(6);
    // BarLength(1400, 3) is 2 (2.1 rounded down), so the bar covers two of the three rows on each
    // side of the middle.
    mirrored.Feed(AudioRig::Bands({{3, 1400}, {10, 2000}}));
    mirrored.Step();
    for (int p : {23, 44, 65, 85, 7, 30, 51, 72, 92, 109})
        EXPECT_TRUE(mirrored.Lit(p)) << p;
    for (int p : {1, 20})
        EXPECT_TRUE(mirrored.Base(p)) << p;
}

TEST(KeyboardLightingAudio, FadingKeysBlendIntoTheBaseBelowTen) {
    AudioRig rig(0);
    rig.Feed(AudioRig::Bands({{0, 2000}}));
    // Intensities shown: 255, then the audio decay: 210, 165, 120, 85, 50,
    // 35, 20, 15, 14, 13, 12, 11, 10, 9.
    std::vector<int> red;
    for (int i = 0; i < 15; ++i)
        red.push_back(rig.Step()[120].r);
    // The sequence follows the audio decay bands: −45, then −35, −15, −5 and −1. At stored
    // intensity 9 the key shows the base colour instead.
    EXPECT_EQ(red,
              (std::vector<int>{255, 210, 165, 120, 85, 50, 35, 20, 15, 14, 13, 12, 11, 10, 0}));
    EXPECT_EQ(rig.frame[120], (Rgba{0, 0, 0, 255}));
}

TEST(KeyboardLightingAudio, StylesOutsideTheRangeRunStyleZero) {
    CKeyboardLighting engine;
    // A style of 7 or above is replaced by 0, but the colours and the multi-colour flag are kept
    // as given.
    engine.SetAudioStyle(AudioStyle{7, {1, 2, 3}, {4, 5, 6}, true});
    EXPECT_EQ(engine.GetAudioStyle().style, 0);
    EXPECT_EQ(engine.GetAudioStyle().base, (Rgb{1, 2, 3}));
    engine.SetAudioStyle(AudioStyle{255, {}, {}, false});
    EXPECT_EQ(engine.GetAudioStyle().style, 0);
    engine.SetAudioStyle(AudioStyle{6, {}, {}, false});
    EXPECT_EQ(engine.GetAudioStyle().style, 6);
}

// --- the light stream -------------------------------------------------------

TEST(KeyboardLightStream, ColourTimesAlphaAtThreeTimesTheLedIndex) {
    Frame frame{};
    frame[0] = {200, 100, 50, 128};
    frame[1] = {255, 255, 255, 255};
    frame[2] = {9, 9, 9, 255};  // no LED
    frame[3] = {255, 10, 0, 1};
    std::array<uint8_t, 170> map;
    map.fill(255);
    map[0] = 0;
    map[1] = 5;
    map[3] = 125;  // the last LED of 126
    std::array<uint8_t, 512> out;
    out.fill(0xAA);
    // Position p with map[p] = e writes colour × alpha ÷ 256 at bytes 3e..3e+2. For example, 200 ×
    // 128 ÷ 256 = 100 and 255 × 255 ÷ 256 = 254. Map entry 255 writes nothing, and every byte not
    // written is set to 0, not left at 0xAA.
    EXPECT_EQ(devices::keyboard::EncodeStreamFrame(frame, map, 378, out), 378u);
    std::array<uint8_t, 512> expected{};
    expected[0] = 100;
    expected[1] = 50;
    expected[2] = 25;
    expected[15] = 254;
    expected[16] = 254;
    expected[17] = 254;
    expected[375] = 0;  // 255 × 1 ÷ 256
    EXPECT_EQ(out, expected);
}

TEST(KeyboardLightStream, EntriesPastTheFrameLengthAreNeverWritten) {
    Frame frame;
    frame.fill(Rgba{255, 255, 255, 255});
    struct Row {
        size_t frameLength, sent;
        std::vector<uint8_t> entries;  // for positions 0, 1, ...
        size_t writtenEnd;             // the one entry written ends here; 0: none
    };
    // writtenEnd is 3 × entry + 3 for the one entry that fits. Length 5 lets entry 0 through (it
    // ends at 3) but not entry 1 (it would end at 6).
    const Row rows[] = {
        // 126 keys: entries 126 and beyond are past 378 bytes.
        {378, 378, {169, 170, 171, 254, 126}, 0},
        {378, 378, {125, 169, 170, 171, 254}, 378},
        // The whole buffer: entry 169 ends at 510, 170 would end at 513.
        {512, 512, {169, 170, 171, 254}, 510},
        // A length beyond the buffer is held to 512.
        {600, 512, {170, 169}, 510},
        {0, 0, {0, 1, 2}, 0},
        {5, 5, {0, 1}, 3},
    };
    for (const Row& r : rows) {
        std::array<uint8_t, 170> map;
        map.fill(255);
        std::copy(r.entries.begin(), r.entries.end(), map.begin());
        std::array<uint8_t, 512> out;
        out.fill(0xAA);
        EXPECT_EQ(devices::keyboard::EncodeStreamFrame(frame, map, r.frameLength, out), r.sent);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < r.writtenEnd && i + 3 >= r.writtenEnd ? 254 : 0)
                << "length " << r.frameLength << " byte " << i;
    }
}

TEST(KeyboardLightStream, ShortAndLongMapsUseTheirFirstEntries) {
    Frame frame;
    frame.fill(Rgba{255, 0, 0, 255});
    std::array<uint8_t, 512> out{};
    const std::vector<uint8_t> one = {2};
    // A one-entry map writes only LED 2's red byte at index 6 (254). Blue and green are 0, so 511
    // bytes are zero.
    EXPECT_EQ(devices::keyboard::EncodeStreamFrame(frame, one, 378, out), 378u);
    EXPECT_EQ(out[6], 254);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 511);
    std::vector<uint8_t> longMap(400, 255);
    longMap[300] = 1;  // beyond the 170 positions
    // Entries past the first 170 are ignored, and the call clears out again, so all 512 bytes end
    // up zero.
    devices::keyboard::EncodeStreamFrame(frame, longMap, 378, out);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 512);
}

TEST(KeyboardLightStream, AStepAndItsStreamOfTheAudioColour) {
    Rig rig(29);
    const std::vector<uint32_t> colour = {200, 100, 0};
    rig.engine.FeedAudioColor(colour);
    rig.Step();
    std::array<uint8_t, 170> map;
    // The map is reversed over the 126 LEDs, but every position has the same colour, so each LED
    // gets 200 × 255 ÷ 256 = 199 and 100 × 255 ÷ 256 = 99.
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = i < 126 ? uint8_t(125 - i) : 255;
    std::array<uint8_t, 512> out{};
    ASSERT_EQ(devices::keyboard::EncodeStreamFrame(rig.frame, map, 378, out), 378u);
    for (size_t e = 0; e < 126; ++e) {
        ASSERT_EQ(out[3 * e], 199) << e;  // 200 × 255 ÷ 256
        ASSERT_EQ(out[3 * e + 1], 99) << e;
        ASSERT_EQ(out[3 * e + 2], 0) << e;
    }
    EXPECT_EQ(std::count(out.begin() + 378, out.end(), 0), 512 - 378);
}

}  // namespace
