// Framing, data blocks and the light preview tables, against values written
// out by hand.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "devices/CommandReport.h"
#include "devices/DeviceInfo.h"
#include "devices/FrameRepeat.h"
#include "devices/KeyAssignment.h"
#include "devices/LightPreview.h"
#include "devices/MacroImage.h"
#include "platform/TickClock.h"

using namespace devices;
using Bytes = std::vector<uint8_t>;

TEST(CommandReport, ChecksumAndZeroFill) {
    // A bare BeginWrite: 04 01 00 01 and zeros.
    const CommandReport begin = CommandReport::Make(kCmdBeginWrite);
    // Byte 0 is fixed, and bytes 1 and 2 hold the 16-bit checksum low byte first. With no length,
    // offset or data, the sum is only the command code, so a bare report reads 01 00.
    EXPECT_EQ(begin.bytes[0], 0x04);
    EXPECT_EQ(begin.bytes[1], 0x01);
    EXPECT_EQ(begin.bytes[2], 0x00);
    // Nothing is written past the header when there is no length, offset or data, so every byte
    // from 4 through 63 must stay zero.
    for (size_t i = 4; i < 64; ++i)
        EXPECT_EQ(begin.bytes[i], 0) << i;

    // 56 data bytes of 0xFF, code 0x06, length 56, offset 0x0180: the sum
    // 0x06 + 0x38 + 0x80 + 0x01 + 56 × 0xFF = 191 + 14280 = 0x3887.
    const Bytes data(70, 0xFF);  // cut to 56
    // The data vector holds 70 bytes, but only the 56 named by the length are copied. Byte 63
    // being 0xFF shows that the copied data reaches the last byte of the 64-byte report.
    const CommandReport w = CommandReport::Make(kCmdWriteMemory, 56, 0x0180, data);
    // The checksum 0x3887 is stored low byte first: 0x87, then 0x38.
    EXPECT_EQ(w.bytes[1], 0x87);
    EXPECT_EQ(w.bytes[2], 0x38);
    // The offset 0x0180 goes into bytes 5 and 6, low byte first, and Offset() reads the same two
    // bytes back.
    EXPECT_EQ(w.bytes[5], 0x80);
    EXPECT_EQ(w.bytes[6], 0x01);
    EXPECT_EQ(w.Offset(), 0x0180);
    EXPECT_EQ(w.bytes[63], 0xFF);
}

TEST(CommandReport, EveryResultHasAMeaning) {
    // Each code in the list must map to some text other than the fallback. Code 7 is not in the
    // list and gets the fallback text.
    for (int r : {1, 0, -1, -101, -102, -103, -201})
        EXPECT_STRNE(ResultMeaning(r), "unknown result") << r;
    EXPECT_STREQ(ResultMeaning(7), "unknown result");
}

TEST(DeviceInfo, FieldsAndTheKeyTableCap) {
    DeviceInfo info;
    info.bytes[5] = 12;
    info.bytes[6] = 16;
    info.bytes[9] = 0x25, info.bytes[10] = 0x33;
    info.bytes[11] = 100;
    info.bytes[12] = 153, info.bytes[13] = 0;
    info.bytes[14] = 200, info.bytes[15] = 0;
    // Twelve keys in byte 5 at three bytes per key give 12 × 3 = 36 table bytes.
    EXPECT_EQ(info.KeyTableLength(), 36u);
    EXPECT_EQ(info.MacroMemoryBytes(), 2048u);
    // Bytes 9 and 10 are read low byte first: 0x25 + 0x33 × 256 = 0x3325 = 13093.
    EXPECT_EQ(info.DpiCode(), 13093);
    EXPECT_EQ(info.DpiStep(), 100);
    // DpiMaxSteps and DpiMin are 16-bit values from bytes 12–13 and 14–15. Their high bytes are
    // zero here, so they read 153 and 200.
    EXPECT_EQ(info.DpiMaxSteps(), 153);
    EXPECT_EQ(info.DpiMin(), 200);
    // A device claiming 200 keys (600 bytes) is held to 512, and to the
    // channel's configured length.
    info.bytes[5] = 200;
    // 200 keys × 3 = 600 bytes, which is cut down to the 512-byte cap.
    EXPECT_EQ(info.KeyTableLength(), 512u);
    // The argument is a further cap, so the result is the smallest of 600, 512 and 384.
    EXPECT_EQ(info.KeyTableLength(384), 384u);
}

TEST(StatusBlock, PhoneKindsAndLink) {
    StatusBlock s;
    s.bytes = {55, 1, 9, 9, 3, 2};
    // The fields come from fixed positions: battery from byte 0, power state from byte 1 (1 names
    // "charging"), phone kind from byte 5 and link from byte 3.
    EXPECT_EQ(s.Battery(), 55);
    EXPECT_STREQ(PowerStateName(s.PowerStateByte()), "charging");
    EXPECT_EQ(s.PhoneKind(), 2);
    s.bytes[5] = 4;
    // A phone-kind byte of 4 is not passed through; it reads as 0.
    EXPECT_EQ(s.PhoneKind(), 0);
    s.SetLink(false);
    EXPECT_FALSE(s.OnReceiver());
    EXPECT_EQ(s.bytes[3], 0);
}

TEST(KeyAssignmentBytes, ProfileIntegerAndTableBounds) {
    const KeyAssignmentBytes fire{0x14, 0x78, 0x02};
    // ToInt packs the three bytes with the first one highest: 0x14, 0x78, 0x02 becomes 0x147802.
    // FromInt reverses this.
    EXPECT_EQ(fire.ToInt(), 0x147802u);
    EXPECT_EQ(KeyAssignmentBytes::FromInt(0x147802), fire);
    EXPECT_TRUE((KeyAssignmentBytes{0x71, 0, 0}.IsMacro()));
    std::vector<uint8_t> table(6, 0);
    // StoreInto writes at index × 3. Index 1 fills bytes 3–5 of the six-byte table.
    EXPECT_TRUE(fire.StoreInto(table, 1));
    EXPECT_EQ(table, (Bytes{0, 0, 0, 0x14, 0x78, 0x02}));
    // Index 2 would need bytes 6–8, which lie past the six-byte table, so both StoreInto and
    // FromTable refuse it.
    EXPECT_FALSE(fire.StoreInto(table, 2));
    KeyAssignmentBytes out;
    EXPECT_FALSE(KeyAssignmentBytes::FromTable(table, 2, out));
}

TEST(MacroImage, LayoutMatchesTheHandWrittenImage) {
    MacroImage image;
    // Each event is written as four bytes: a 16-bit delay, then the second field with 0x80 added
    // when the third field is true, then the fourth field. For example, {10, 0x01, true, 0x04}
    // becomes 0A 00 81 04.
    image.AddMacro({{10, 0x01, true, 0x04}, {300, 0x01, false, 0x04}});
    image.AddMacro({{70000, 0x02, true, 0x01}});
    // Size is 16 header bytes, plus 6 per macro (a 2-byte offset and a 4-byte event count), plus 4
    // per event. Here that is 16 + 2 × 6 + 3 × 4 = 40.
    EXPECT_EQ(image.Size(), 16u + 12u + 12u);
    Bytes out;
    ASSERT_TRUE(image.Build(out));
    // The header's bytes 2–3 carry the total size 0x28 = 40 and bytes 4–5 the macro count 2. Each
    // offset is measured from the start of the image: macro one sits after the 16 + 4 bytes of
    // header and offsets, and macro two sits 12 bytes later.
    const Bytes expected = {
        0xAA, 0x55, 0x28, 0x00, 0x02, 0x00, 0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,  // header
        0x14, 0x00, 0x20, 0x00,           // offsets 20, 32
        0x02, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x81, 0x04, 0x2C, 0x01,
        0x01, 0x04, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x82, 0x01,  // delay held at 65535
    };
    EXPECT_EQ(out, expected);

    MacroImage empty;
    ASSERT_TRUE(empty.Build(out));
    // An image with no macros is just its 16-byte header.
    EXPECT_EQ(out.size(), 16u);
    // 3 macros × 6 = 18 and 500 events × 4 = 2000, on top of the 16-byte header.
    EXPECT_EQ(MacroImage::SizeFor(3, 500), 16u + 18u + 2000u);

    MacroImage huge;
    huge.AddMacro(std::vector<MacroImageEvent>(16400));
    // One macro of 16400 events needs 16 + 6 + 16400 × 4 = 65622 bytes, which is more than 65535.
    EXPECT_FALSE(huge.Build(out));  // 65622 bytes: beyond the 16-bit size field
    // A failed Build empties the output, even though it held the 16 bytes left by the previous
    // build.
    EXPECT_TRUE(out.empty());
}

TEST(LightTables, LevelsCurveAndColourTable) {
    // The five brightness levels are indexed 0 to 4 by LightState::brightness.
    EXPECT_EQ(light::Levels(), (std::array<uint8_t, 5>{0, 80, 135, 195, 255}));
    const auto& curve = light::BreathingCurve();
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(curve[size_t(i)], i);
    // The 128-entry breathing curve climbs from 0 to 255 at entries 63 and 64, then falls back to
    // 0 at 127.
    EXPECT_EQ(curve[63], 255);
    EXPECT_EQ(curve[64], 255);
    EXPECT_EQ(curve[127], 0);
    int lastStep = 1;
    // From entry 11 up to 63, each rise is 2 to 7 and never smaller than the one before. Each
    // entry also equals its mirror across the middle.
    for (size_t i = 11; i < 64; ++i) {
        const int step = curve[i] - curve[i - 1];
        EXPECT_GE(step, 2) << i;
        EXPECT_LE(step, 7) << i;
        EXPECT_GE(step, lastStep) << i;  // steps only grow
        lastStep = step;
        EXPECT_EQ(curve[127 - i], curve[i]) << i;  // mirror
    }

    const auto& t = light::ColourTable();
    // Segment starts and ends, written out from the ramps.
    EXPECT_EQ(t[0], (Rgb{255, 1, 0}));
    EXPECT_EQ(t[31], (Rgb{255, 255, 0}));
    EXPECT_EQ(t[32], (Rgb{248, 255, 0}));
    EXPECT_EQ(t[63], (Rgb{0, 255, 0}));
    EXPECT_EQ(t[64], (Rgb{0, 255, 1}));
    EXPECT_EQ(t[100], (Rgb{0, 194, 255}));  // cyan -> blue, entry 4 of the fall
    EXPECT_EQ(t[128], (Rgb{1, 0, 255}));
    EXPECT_EQ(t[160], (Rgb{255, 0, 248}));
    EXPECT_EQ(t[191], (Rgb{255, 0, 0}));
    // The last 64 entries repeat the first 64.
    for (size_t i = 192; i < 256; ++i)
        EXPECT_EQ(t[i], t[i - 192]) << i;
    // Wheel(i) reads ColourTable at i + 44, with i held to at most 192: 192 maps to entry 236, and
    // so does 999.
    EXPECT_EQ(light::Wheel(0), t[44]);
    EXPECT_EQ(light::Wheel(192), t[236]);
    EXPECT_EQ(light::Wheel(999), t[236]);  // held to the wheel
    // A fixed-colour index above 3 is held to 3.
    EXPECT_EQ(light::FixedColour(3), (Rgb{255, 7, 0}));
    EXPECT_EQ(light::FixedColour(9), (Rgb{255, 7, 0}));
}

TEST(LightPreview, BreathingRunsTheCurveAndAdvancesTheWheel) {
    // With direction 1, each call moves the position up by one, and the alpha is curve[position] ×
    // level / 256. Position 1 with level 135 gives 1 × 135 / 256 = 0.
    LightPreview p(3);
    LightState s;
    s.brightness = 2;  // level 135
    s.direction = 1;
    s.multiColour = true;
    p.SetLightState(s);
    p.PreviewBreathing();  // position 1
    EXPECT_EQ(p.Position(), 1);
    // Different lights are sampled at each check, so the colour must reach more than the first
    // one.
    EXPECT_EQ(p.Colours()[2].a, 1 * 135 / 256);
    for (int i = 0; i < 63; ++i)
        p.PreviewBreathing();  // position 64
    // At position 64, the curve's 255 gives 255 × 135 / 256 = 134.
    EXPECT_EQ(p.Colours()[0].a, 255 * 135 / 256);
    EXPECT_EQ(p.ColourIndex(), 0u);
    for (int i = 0; i < 64; ++i)
        p.PreviewBreathing();  // back to 0: next colour
    EXPECT_EQ(p.Position(), 0);
    // After 128 calls the position wraps to 0, and in multi-colour mode the wheel index moves on
    // by 16.
    EXPECT_EQ(p.ColourIndex(), 16u);
    const Rgb w = light::Wheel(16);
    // The lights take the wheel colour at the new index, with alpha curve[0] = 0.
    EXPECT_EQ(p.Colours()[1], (Rgba{w.r, w.g, w.b, 0}));

    // Downwards, single colour: the light state's colour.
    LightPreview q(1);
    s.direction = 0;
    s.multiColour = false;
    s.red = 1, s.green = 2, s.blue = 3;
    s.brightness = 4;
    q.SetLightState(s);
    q.PreviewBreathing();
    // Going downwards, the first call wraps from 0 to 127, where the curve is 0.
    EXPECT_EQ(q.Position(), 127);
    EXPECT_EQ(q.Colours()[0], (Rgba{1, 2, 3, 0}));
    for (int i = 0; i < 10; ++i)
        q.PreviewBreathing();  // 117: curve[10] = 10
    EXPECT_EQ(q.Position(), 117);
    // Eleven calls down from 0 give position 117. By the mirror, curve[117] = curve[10] = 10, and
    // brightness 4 (level 255) gives 10 × 255 / 256 = 9.
    EXPECT_EQ(q.Colours()[0].a, 10 * 255 / 256);
}

TEST(LightPreview, BreathingSetCyclesTheFourFixedColours) {
    LightPreview p(1);
    LightState s;
    s.direction = 1;
    p.SetLightState(s);
    for (int round = 1; round <= 5; ++round) {
        for (int i = 0; i < 128; ++i)
            p.PreviewBreathingSet();
        // Each full 128-call pass moves the set index on by one, modulo four. Round 4 lands on 0
        // and round 5 on 1.
        EXPECT_EQ(p.ColourIndex(), size_t(round % 4)) << round;
    }
}

TEST(LightPreview, WheelIndexWrapsAfterPassing192) {
    LightPreview p(1);
    LightState s;
    s.direction = 1;
    s.multiColour = true;
    p.SetLightState(s);
    for (int round = 0; round < 12; ++round)
        for (int i = 0; i < 128; ++i)
            p.PreviewBreathing();
    // Each pass adds 16, so 12 passes reach 192. That is still within the wheel, so it is kept.
    EXPECT_EQ(p.ColourIndex(), 192u);  // 12 × 16 does not exceed 192
    for (int i = 0; i < 128; ++i)
        p.PreviewBreathing();
    // A thirteenth pass would give 208, which is past 192, so the index wraps to 0.
    EXPECT_EQ(p.ColourIndex(), 0u);
}

TEST(LightPreview, StaticSpectrumOffAndClampedState) {
    LightPreview p(2);
    LightState s;
    s.brightness = 9;  // from a damaged file: held to 4
    s.speed = -3;
    s.red = 10, s.green = 20, s.blue = 30;
    p.SetLightState(s);
    // SetLightState clamps its input: brightness is held to 0–4 and speed is held at no less than
    // 0.
    EXPECT_EQ(p.State().brightness, 4);
    EXPECT_EQ(p.State().speed, 0);
    p.PreviewStatic();
    // Static shows the state's colour at the level for brightness 4, which is 255.
    EXPECT_EQ(p.Colours()[1], (Rgba{10, 20, 30, 255}));

    s.brightness = 1;
    s.direction = 0;
    p.SetLightState(s);
    p.PreviewSpectrum();  // downwards from 0: 191
    // Spectrum positions run from 0 to 191, so a downward step from 0 wraps to 191. The lights
    // take Wheel(position) at the level for brightness 1, which is 80.
    EXPECT_EQ(p.Position(), 191);
    const Rgb w = light::Wheel(191);
    EXPECT_EQ(p.Colours()[0], (Rgba{w.r, w.g, w.b, 80}));
    p.PreviewOff();
    EXPECT_EQ(p.Colours()[0], Rgba{});
}

TEST(LightPreview, BlinkTogglesOnTheTickClock) {
    // The manual clock only moves when Advance is called, so the blink boundary can be hit
    // exactly. Each tick is 15.625 ms, as 25 ticks = 390.625 ms.
    platform::TickClock::UseManual(true);
    LightPreview p(1);
    LightState s;
    s.speed = 3;  // 2 × 200 ms
    s.multiColour = false;
    s.red = 200;
    p.SetLightState(s);
    p.PreviewBlink();
    const bool first = p.BlinkOn();
    // Below the 400 ms period nothing toggles. 26 ticks give 406.25 ms, which passes it.
    platform::TickClock::Advance(25);  // 390.625 ms: not yet 400
    p.PreviewBlink();
    EXPECT_EQ(p.BlinkOn(), first);
    platform::TickClock::Advance(1);  // 406.25 ms
    p.PreviewBlink();
    EXPECT_NE(p.BlinkOn(), first);
    const Rgba c = p.Colours()[0];
    if (p.BlinkOn())
        EXPECT_EQ(c, (Rgba{200, 255, 255, 255}));
    else
        EXPECT_EQ(c, Rgba{});

    LightPreview set(1);
    set.SetLightState(s);
    for (int i = 0; i < 5; ++i) {
        // Each 26-tick step passes the 400 ms period, so every call toggles.
        platform::TickClock::Advance(26);
        set.PreviewBlinkSet();
    }
    EXPECT_EQ(set.ColourIndex(), 1u);  // five toggles over four colours
    // The manual clock is process-wide, so it is switched off again before later tests run.
    platform::TickClock::UseManual(false);
}

TEST(LightPreview, FrameScalesByAlphaAndLeavesOutLight170) {
    LightPreview p(171);
    // Frame scales each channel by alpha / 256 and truncates. 255 × 128 / 256 = 127, 128 × 128 /
    // 256 = 64 and 2 × 128 / 256 = 1.
    p.SetColour(0, {255, 128, 2, 128});
    p.SetColour(169, {100, 100, 100, 255});
    p.SetColour(170, {255, 255, 255, 255});
    p.SetColour(500, {1, 1, 1, 1});  // ignored
    // Out-of-range indices are ignored by SetColour, and Colour returns an all-zero Rgba for them.
    EXPECT_EQ(p.Colour(500), Rgba{});
    const auto f = p.Frame();
    EXPECT_EQ(f[0], 127);
    EXPECT_EQ(f[1], 64);
    EXPECT_EQ(f[2], 1);
    // Light 169 starts at byte 169 × 3 = 507: 100 × 255 / 256 = 99.
    EXPECT_EQ(f[507], 99);
    // Light 170 would fill bytes 510 onward, but it is left out, so the frame keeps zeros there
    // even though that light is white.
    EXPECT_EQ(f[510], 0);
    EXPECT_EQ(f[511], 0);
}

TEST(FrameRepeatGate, AStillFrameWaitsAQuarterSecondAChangedOneNever) {
    using namespace std::chrono_literals;
    devices::CFrameRepeatGate gate;
    const std::vector<uint8_t> red{0xFF, 0, 0}, blue{0, 0, 0xFF}, shortRed{0xFF, 0};
    const auto t0 = devices::CFrameRepeatGate::Clock::time_point{} + 1h;
    // With no frame marked as sent, nothing counts as a repeat.
    EXPECT_FALSE(gate.IsRepeat(red, t0));  // nothing sent yet
    gate.MarkSent(red, t0);
    struct Case {
        const std::vector<uint8_t>* frame;
        std::chrono::milliseconds after;
        bool repeat;
    } cases[] = {
        {&red, 0ms, true},   {&red, 249ms, true},     {&red, 250ms, false},
        {&blue, 1ms, false}, {&shortRed, 1ms, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gate.IsRepeat(*c.frame, t0 + c.after), c.repeat) << c.after.count();
    // Forget drops the remembered frame, so the next identical frame is sent again.
    gate.Forget();  // a failed or dropped frame
    EXPECT_FALSE(gate.IsRepeat(red, t0 + 1ms));
}
