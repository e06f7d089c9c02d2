// The lighting page of the mouse pad and the headset, the headset's LED
// reports and the two kinds' own previews, without a device. Expected bytes
// are written out from the page and report layouts.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "devices/Device.h"
#include "devices/headset/HeadsetDevice.h"
#include "devices/headset/HeadsetLeds.h"
#include "devices/lightpage/LightPage.h"
#include "devices/lightpage/LightPageDevice.h"
#include "devices/lightpage/LightPagePreview.h"
#include "devices/mousepad/MousePadDevice.h"

namespace {

using devices::LightPreview;
using devices::LightState;
using devices::Rgba;
using devices::lightpage::LightPage;
using Bytes = std::vector<uint8_t>;

// A mode list whose codes differ from its indices: 0 → 10, 1 → 11, 2 → 12.
profiles::ConfigLists CodedList() {
    profiles::ConfigLists lists;
    lists.modes = {{"a", true, 10}, {"b", true, 11}, {"c", true, 12}};
    return lists;
}

LightPage PageOf(const Bytes& bytes) {
    LightPage page;
    std::copy(bytes.begin(), bytes.end(), page.bytes.begin());
    return page;
}

Bytes BytesOf(const LightPage& page) {
    return Bytes(page.bytes.begin(), page.bytes.end());
}

// Profile 0, code 12, brightness 3, 4 − speed 2, byte 4 0x44, multi-colour,
// green; bytes 9-20 0x59..0x64.
const Bytes kRead = {0x00, 0x0C, 0x03, 0x02, 0x44, 0x01, 0x00, 0xFF, 0x00, 0x59, 0x5A,
                     0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64};

profiles::LightInfo Light(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t multi, uint8_t r,
                          uint8_t g, uint8_t b, uint8_t fx = 0) {
    profiles::LightInfo l;
    l.selectItem = mode;
    l.light = brightness;
    l.speed = speed;
    l.fx = fx;
    l.multiColor = multi;
    l.red = r;
    l.green = g;
    l.blue = b;
    return l;
}

// The light record goes into bytes 1, 2, 3, 5 and 6-8 only; the mode as its
// code, the speed as 4 − speed; values beyond the tables are held to them.
TEST(LightPage, LightRecordFillsItsBytesAndKeepsTheOthers) {
    const struct {
        const char* what;
        profiles::LightInfo light;
        Bytes expected;
    } cases[] = {
        {"coded mode, direction not sent",
         Light(1, 3, 1, 0, 0x12, 0x34, 0x56, 1),
         {0x00, 0x0B, 0x03, 0x03, 0x44, 0x00, 0x12, 0x34, 0x56, 0x59, 0x5A,
          0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}},
        {"speed 0 is sent as 4",
         Light(0, 0, 0, 1, 0xFF, 0x00, 0x00),
         {0x00, 0x0A, 0x00, 0x04, 0x44, 0x01, 0xFF, 0x00, 0x00, 0x59, 0x5A,
          0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}},
        {"out of range, unlisted mode",
         Light(7, 9, 7, 5, 0x01, 0x02, 0x03),
         {0x00, 0x07, 0x04, 0x00, 0x44, 0x01, 0x01, 0x02, 0x03, 0x59, 0x5A,
          0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BytesOf(devices::lightpage::WithLight(PageOf(kRead), c.light, CodedList())),
                  c.expected);
    }
}

// A page read from the device: code to index, 4 − speed to speed, device
// bytes beyond the tables held to them, the flag as 0 or 1; the direction
// stays the profile's.
TEST(LightPage, ReadPageGivesTheLightRecordWithinItsRanges) {
    const profiles::LightInfo before = Light(0, 0, 0, 0, 0, 0, 0, 1);
    const struct {
        const char* what;
        Bytes page;  // bytes 0..8
        profiles::LightInfo expected;
    } cases[] = {
        {"as read", {0, 0x0C, 3, 2, 0x44, 1, 0, 0xFF, 0}, Light(2, 3, 2, 1, 0, 0xFF, 0, 1)},
        {"speed byte 0", {0, 0x0A, 4, 0, 0, 0, 9, 8, 7}, Light(0, 4, 4, 0, 9, 8, 7, 1)},
        {"bytes beyond the tables",
         {0, 0x63, 200, 9, 0, 7, 1, 2, 3},
         Light(0x63, 4, 0, 1, 1, 2, 3, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes full = c.page;
        full.resize(LightPage::kSize, 0);
        EXPECT_EQ(devices::lightpage::LightOf(PageOf(full), before, CodedList()), c.expected);
    }
}

// --- the headset's LED reports ------------------------------------------------

devices::headset::LedReport Report(uint8_t target, uint8_t reg, std::vector<uint8_t> values) {
    devices::headset::LedReport r{};
    r[0] = 0xFF, r[1] = target, r[2] = reg;
    std::copy(values.begin(), values.end(), r.begin() + 4);
    return r;
}

// Sixteen colours: components are colour × alpha ÷ 256 capped at 247, the
// reports go out red, green, blue, each block to 0x22 then 0x44, and lights
// 13..15 (computed: they are white at full alpha) are in no report.
TEST(HeadsetLeds, FrameCarriesCappedComponentsOfLightsZeroToTwelveInOrder) {
    std::vector<Rgba> colours(16, Rgba{255, 255, 255, 255});
    for (size_t i = 0; i < 13; ++i)
        colours[i] = Rgba{0, 0, 0, 0};
    colours[0] = {255, 128, 0, 255};   // 247 (254 capped), 127, 0
    colours[1] = {200, 100, 50, 128};  // 100, 50, 25
    colours[6] = {247, 248, 1, 255};   // 246, 247, 0
    colours[7] = {10, 20, 30, 0};      // dark
    colours[12] = {0, 0, 255, 255};    // 0, 0, 247
    const auto components = devices::headset::ComputeLedComponents(colours);
    EXPECT_EQ(components.red[13], 247);  // computed, never sent
    EXPECT_EQ(components.blue[15], 247);

    const devices::headset::LedFrame expected = {
        Report(0x22, 0xAA, {247, 100, 0, 0, 0, 0, 246}), Report(0x22, 0xAD, {0, 0, 0, 0, 0, 0}),
        Report(0x44, 0xAA, {247, 100, 0, 0, 0, 0, 246}), Report(0x44, 0xAD, {0, 0, 0, 0, 0, 0}),
        Report(0x22, 0xAB, {127, 50, 0, 0, 0, 0, 247}),  Report(0x22, 0xAE, {0, 0, 0, 0, 0, 0}),
        Report(0x44, 0xAB, {127, 50, 0, 0, 0, 0, 247}),  Report(0x44, 0xAE, {0, 0, 0, 0, 0, 0}),
        Report(0x22, 0xAC, {0, 25, 0, 0, 0, 0, 0}),      Report(0x22, 0xAF, {0, 0, 0, 0, 0, 247}),
        Report(0x44, 0xAC, {0, 25, 0, 0, 0, 0, 0}),      Report(0x44, 0xAF, {0, 0, 0, 0, 0, 247}),
    };
    const devices::headset::LedFrame frame = devices::headset::BuildLedFrame(components);
    for (size_t n = 0; n < expected.size(); ++n)
        EXPECT_EQ(frame[n], expected[n]) << "report " << n;
}

// Fewer colours than LEDs (a page with fewer lights): the rest are dark.
TEST(HeadsetLeds, MissingLightsAreDark) {
    const std::vector<Rgba> two = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    const auto frame = devices::headset::BuildLedFrame(devices::headset::ComputeLedComponents(two));
    EXPECT_EQ(frame[0], Report(0x22, 0xAA, {247, 247, 0, 0, 0, 0, 0}));
    EXPECT_EQ(frame[1], Report(0x22, 0xAD, {}));
}

// --- the modes and the two kinds' own previews ------------------------------------

TEST(LightPageModes, BothKindsStepTheirNineModesButFiveAtTheSharedThresholds) {
    const std::array<uint8_t, 5> thresholds = {8, 6, 4, 2, 1};
    const auto table = devices::lightpage::LightPageModes();
    for (int mode : {0, 1, 2, 3, 4, 6, 7, 8}) {
        const devices::LightModeRow* row = devices::FindLightMode(table, mode);
        ASSERT_NE(row, nullptr) << mode;
        EXPECT_EQ(row->thresholds, thresholds) << mode;
    }
    // The synchronised effect (5) and anything beyond the list have no row.
    for (int mode : {5, 9, 10, 255})
        EXPECT_EQ(devices::FindLightMode(table, mode), nullptr) << mode;
    EXPECT_FALSE(devices::mousepad::kMousePadLightPage.runsEffectSequence);
    EXPECT_TRUE(devices::headset::kHeadsetLightPage.runsEffectSequence);
}

LightState Single(int direction) {
    LightState s;
    s.brightness = 4;  // level 255
    s.direction = direction;
    s.multiColour = false;
    s.red = 100, s.green = 150, s.blue = 200;
    return s;
}

std::vector<uint8_t> Alphas(const LightPreview& p) {
    std::vector<uint8_t> a;
    for (const Rgba& c : p.Colours())
        a.push_back(c.a);
    return a;
}

// The head with its tail (255, 170, 100, 40 at level 255: alpha 254, 169, 99,
// 39) moves one light every second pass, forwards with the direction set.
TEST(LightPagePreview, RunningLightMovesItsTailEverySecondPass) {
    const struct {
        int direction;
        std::vector<uint8_t> pass1, pass2, pass4;
    } cases[] = {
        {1, {254, 169, 99, 39, 0}, {0, 254, 169, 99, 39}, {39, 0, 254, 169, 99}},
        {0, {254, 169, 99, 39, 0}, {169, 99, 39, 0, 254}, {99, 39, 0, 254, 169}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        devices::lightpage::CLightPagePreview preview({});
        LightPreview out(5);
        preview.PreviewRunning(Single(c.direction), out);
        EXPECT_EQ(Alphas(out), c.pass1);
        EXPECT_EQ(out.Colour(0), (Rgba{100, 150, 200, 254}));
        preview.PreviewRunning(Single(c.direction), out);
        EXPECT_EQ(Alphas(out), c.pass2);
        preview.PreviewRunning(Single(c.direction), out);
        preview.PreviewRunning(Single(c.direction), out);
        EXPECT_EQ(Alphas(out), c.pass4);
        EXPECT_EQ(preview.Position(), c.direction ? 4 : 188);
    }
}

// Multi-colour: light i takes wheel entry position + 12 i. After one pass
// upwards the position is 1: wheel[1] = table[45] (yellow to green, falling
// red 94), wheel[13] = table[57] (falling red 16).
TEST(LightPagePreview, MultiColourLightsAreTwelveWheelEntriesApart) {
    devices::lightpage::CLightPagePreview preview({});
    LightPreview out(2);
    LightState s = Single(1);
    s.multiColour = true;
    s.brightness = 2;  // level 135: alpha 135 × 255 ÷ 256 = 134
    preview.PreviewRunning(s, out);
    EXPECT_EQ(out.Colour(0), (Rgba{94, 255, 0, 134}));
    EXPECT_EQ(out.Colour(1), (Rgba{16, 255, 0, 89}));  // 135 × 170 ÷ 256
}

// The flow lights each group of the kind alike, the groups in turn.
TEST(LightPagePreview, FlowLightsTheKindsGroupsAlike) {
    const struct {
        const char* kind;
        const devices::lightpage::LightPageKind& page;
        size_t lights;
        std::vector<uint8_t> alphas;
    } cases[] = {
        // Pad: {14, 13}, {0, 12}, {1, 11}, {2, 10}, {3, 9}, {4, 8}, {5, 6, 7}.
        {"mousepad",
         devices::mousepad::kMousePadLightPage,
         15,
         {169, 99, 39, 0, 0, 0, 0, 0, 0, 0, 39, 99, 169, 254, 254}},
        // Headset: {0, 6} .. {5, 11}, {12}.
        {"headset",
         devices::headset::kHeadsetLightPage,
         13,
         {254, 169, 99, 39, 0, 0, 254, 169, 99, 39, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        devices::lightpage::CLightPagePreview preview(c.page.flowGroups);
        LightPreview out(c.lights);
        preview.PreviewFlow(Single(1), out);
        EXPECT_EQ(Alphas(out), c.alphas);
        // Two passes on, the head is one group further.
        preview.PreviewFlow(Single(1), out);
        EXPECT_EQ(preview.Intensity(1), 255);
        EXPECT_EQ(preview.Intensity(0), 0);
    }
}

// Every light of each kind is in exactly one group of its flow.
TEST(LightPagePreview, FlowGroupsCoverEveryLightOnce) {
    const struct {
        const devices::lightpage::LightPageKind& page;
        size_t lights;
    } cases[] = {{devices::mousepad::kMousePadLightPage, 15},
                 {devices::headset::kHeadsetLightPage, 13}};
    for (const auto& c : cases) {
        std::vector<int> seen(c.lights, 0);
        ASSERT_EQ(c.page.flowGroups.size(), 7u);
        for (const auto& group : c.page.flowGroups)
            for (size_t light : group) {
                ASSERT_LT(light, c.lights);
                ++seen[light];
            }
        EXPECT_EQ(seen, std::vector<int>(c.lights, 1));
    }
}

}  // namespace
