// The mouse's lighting without a page: its mode table, its own previews
// (wave, flow, the reactive flash) and its device's lighting thread.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "devices/mouse/MouseDevice.h"
#include "devices/mouse/MousePreview.h"

namespace {

using devices::LightPreview;
using devices::LightState;
using devices::mouse::CMousePreview;

constexpr size_t kLights = 15;

LightState State(bool multi, int direction = 1) {
    LightState s;
    s.multiColour = multi;
    s.brightness = 4;
    s.direction = direction;
    s.red = 200;
    s.green = 100;
    s.blue = 50;
    return s;
}

TEST(MousePreview, GroupsCoverEveryLightOnce) {
    std::vector<int> seen(kLights, 0);
    for (size_t g = 0; g < devices::mouse::kMouseLightGroups; ++g)
        for (size_t light : devices::mouse::MouseLightGroup(g))
            ++seen.at(light);
    for (size_t i = 0; i < kLights; ++i)
        EXPECT_EQ(seen[i], 1) << i;
    EXPECT_TRUE(devices::mouse::MouseLightGroup(7).empty());
}

TEST(MousePreview, WaveCurveRisesThenFallsSymmetrically) {
    const auto& c = devices::mouse::WaveCurve();
    EXPECT_EQ(c[0], 22);
    EXPECT_EQ(c[47], 255);
    EXPECT_EQ(c[48], 255);
    EXPECT_EQ(c[95], 22);
    for (size_t i = 0; i < 48; ++i)
        EXPECT_EQ(c[i], c[95 - i]);
}

TEST(MousePreview, WaveLightsAGroupAlikeAndNeighboursSevenApart) {
    for (bool multi : {true, false}) {
        SCOPED_TRACE(multi);
        CMousePreview wave(kLights);
        LightPreview out(kLights);
        wave.PreviewWave(State(multi), out);
        EXPECT_EQ(wave.Position(), 1);
        // Members of one group share a colour.
        EXPECT_EQ(out.Colour(0), out.Colour(13));
        EXPECT_EQ(out.Colour(6), out.Colour(14));
        EXPECT_EQ(out.Colour(6), out.Colour(7));
        const uint8_t level = devices::light::Level(4);
        if (multi) {
            const devices::Rgb c = devices::light::Wheel(1 + 1 + 7);  // group 1
            EXPECT_EQ(out.Colour(1), (devices::Rgba{c.r, c.g, c.b, level}));
        } else {
            const auto alpha =
                uint8_t(level * devices::mouse::WaveCurve()[2 + 14] / 256);  // group 2
            EXPECT_EQ(out.Colour(2), (devices::Rgba{200, 100, 50, alpha}));
        }
    }
    // Downwards the position wraps to the end of the cycle.
    CMousePreview down(kLights);
    LightPreview out(kLights);
    down.PreviewWave(State(false, 0), out);
    EXPECT_EQ(down.Position(), 95);
}

TEST(MousePreview, FlowPassesColoursFromGroupToGroup) {
    CMousePreview flow(kLights);
    LightPreview out(kLights);
    flow.PreviewFlow(State(true), out);
    const devices::Rgba first = out.Colour(0);
    flow.PreviewFlow(State(true), out);
    EXPECT_EQ(out.Colour(1), first);
    EXPECT_EQ(out.Colour(12), first);
    EXPECT_NE(out.Colour(0), first);
}

TEST(MousePreview, ReactiveFlashRisesByFifteenToFullThenFades) {
    CMousePreview reactive(kLights);
    LightPreview out(kLights);
    reactive.PreviewReactive(State(true), out);
    EXPECT_EQ(reactive.Intensity(0), 0);  // nothing armed
    reactive.Arm(7);
    std::vector<int> levels;
    for (int i = 0; i < 40; ++i) {
        reactive.PreviewReactive(State(true), out);
        levels.push_back(reactive.Intensity(3));
    }
    EXPECT_EQ(levels[0], 15);
    EXPECT_EQ(levels[16], 255);
    EXPECT_EQ(levels[17], 240);
    EXPECT_EQ(levels[33], 0);
    EXPECT_EQ(levels[39], 0);
    EXPECT_EQ(out.Colour(3).a, 0);
    // A new mode starts dark.
    reactive.Arm(9);
    reactive.Reset();
    EXPECT_FALSE(reactive.Armed(0));
}

// The table the lighting thread steps by: the shared previews with the
// shared thresholds, and the mouse's wave, flow and reactive flash with
// their own; every other index has no row.
TEST(MouseLighting, ModeTableHoldsTheSharedAndTheMouseOwnModes) {
    using T = std::array<uint8_t, 5>;
    const T shared = {8, 6, 4, 2, 1};
    const struct {
        int mode;
        T thresholds;
    } rows[] = {
        {0, shared}, {1, shared}, {2, shared}, {3, shared}, {4, shared}, {5, {16, 12, 8, 4, 2}},
        {6, shared}, {7, shared}, {8, shared}, {10, shared}};
    const auto table = devices::mouse::MouseLightModes();
    EXPECT_EQ(table.size(), std::size(rows));
    for (const auto& r : rows) {
        const devices::LightModeRow* row = devices::FindLightMode(table, r.mode);
        ASSERT_NE(row, nullptr) << r.mode;
        EXPECT_EQ(row->thresholds, r.thresholds) << r.mode;
    }
    for (int mode : {9, 11, 12, 27, -1})
        EXPECT_EQ(devices::FindLightMode(table, mode), nullptr) << mode;
}

// The device's lighting thread runs without any page: it only steps while the
// channel is open, and a click arms the reactive flash only in mode 6.
TEST(MouseLighting, DeviceThreadStepsTheMouseOwnPreviewWhileOpen) {
    devices::mouse::CMouseDevice mouse;
    devices::LightState state = State(true);
    state.mode = devices::mouse::kModeReactive;
    state.speed = 4;  // one step per pass
    mouse.SetLightState(state);
    ASSERT_TRUE(mouse.StartLightThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(mouse.LightSteps(), 0u);  // closed: the thread idles

    mouse.Command().SetOpen(true);
    auto waitSteps = [&](uint64_t n) {
        const uint64_t until = mouse.LightSteps() + n;
        for (int i = 0; i < 400 && mouse.LightSteps() < until; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return mouse.LightSteps() >= until;
    };
    ASSERT_TRUE(waitSteps(2));
    EXPECT_EQ(mouse.GetLightColor(4) >> 24, 0u);
    mouse.OnReactiveTrigger();
    ASSERT_TRUE(waitSteps(3));
    EXPECT_GT(mouse.GetLightColor(4) >> 24, 0u);

    // Not in the reactive mode a click arms nothing.
    state.mode = devices::mouse::kModeWave;
    mouse.SetLightState(state);
    ASSERT_TRUE(waitSteps(2));
    mouse.OnReactiveTrigger();
    mouse.StopThreads();  // the preview is read with its thread stopped
    EXPECT_FALSE(mouse.Preview().Armed(4));
}

}  // namespace
