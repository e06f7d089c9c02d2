// The event value table, the device events, the synchronised effect steps
// and the effect sequence.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "devices/Device.h"
#include "devices/DeviceKinds.h"
#include "devices/EffectSequence.h"
#include "devices/events/EventValues.h"
#include "devices/links/LightSync.h"

using namespace devices::events;
using namespace devices::links;
using namespace devices;

// The same value maps to different actions by kind and by path. Example: 0x403 on a mouse cable is
// a reactive trigger, but through the receiver it is a device event. The headset has no action
// even for 0x1003.
TEST(EventValues, TableByKindAndPath) {
    struct Case {
        hid::DeviceKind kind;
        bool receiver;
        uint16_t value;
        EventAction action;
    };
    const Case cases[] = {
        {hid::kKindMouse, false, 0x401, EventAction::Reload},
        {hid::kKindMouse, true, 0x402, EventAction::Reload},
        {hid::kKindMouse, false, 0x403, EventAction::ReactiveTrigger},
        {hid::kKindMouse, true, 0x403, EventAction::DeviceEvent},
        {hid::kKindMouse, false, 0x1003, EventAction::DeviceEvent},
        {hid::kKindMouse, false, 0x400, EventAction::None},
        {hid::kKindKeyboard, false, 0x402, EventAction::ReapplyAndReload},
        {hid::kKindKeyboard, false, 0x403, EventAction::DeviceEvent},
        {hid::kKindKeyboard, false, 0x512, EventAction::KeyPressThenEvent},
        {hid::kKindKeyboard, true, 0x512, EventAction::DeviceEvent},
        {hid::kKindKeyboard, false, 0x612, EventAction::KeyRelease},
        {hid::kKindKeyboard, true, 0x612, EventAction::DeviceEvent},
        {hid::kKindMousePad, false, 0x401, EventAction::Reload},
        {hid::kKindMousePad, false, 0x402, EventAction::None},
        {hid::kKindHeadset, false, 0x1003, EventAction::None},
    };
    // The kind, the path and the hex value are streamed into the failure message so a failing row
    // names itself.
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyEvent(c.kind, c.receiver, c.value), c.action)
            << c.kind << " " << c.receiver << " " << std::hex << c.value;
    }
}

// The kinds' rows agree with the catalogue and find each other: every type
// code leads to its kind, every name to its row, every factory makes a
// device of its own kind.
TEST(DeviceKinds, RowsAgreeWithTheCatalogueAndTheLookups) {
    struct Case {
        hid::DeviceKind kind;
        const char* name;
        hid::DeviceTypeCode cable, receiver;
        int reloadDelayMs;
        bool pausesWhenHidden, takesLightControl;
    };
    // A receiver code of 0 marks a kind with no receiver. Only the two kinds with receivers have
    // the 50 ms reload delay and pause when hidden.
    const Case cases[] = {
        {hid::kKindMouse, "mouse", 2, 6, 50, true, true},
        {hid::kKindKeyboard, "keyboard", 1, 9, 50, true, true},
        {hid::kKindMousePad, "mousepad", 3, 0, 500, false, true},
        {hid::kKindHeadset, "headset", 7, 0, 500, false, true},
    };
    // The table must list every kind, so adding a kind without a row here fails.
    ASSERT_EQ(devices::AllKinds().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const devices::KindTraits* row = devices::KindTraitsOf(c.kind);
        ASSERT_NE(row, nullptr);
        // AllKinds is indexed by the kind's numeric value.
        EXPECT_EQ(devices::AllKinds()[size_t(c.kind)], row);
        EXPECT_EQ(devices::KindNamed(c.name), row);
        EXPECT_EQ(devices::KindOfTypeCode(c.cable), row);
        EXPECT_EQ(row->cableType, c.cable);
        EXPECT_EQ(row->Catalog().typeCode, int(c.cable));
        EXPECT_EQ(row->receiverType, c.receiver);
        // A receiver code of 0 is skipped, so no lookup of code 0 is checked.
        if (c.receiver) {
            EXPECT_EQ(devices::KindOfTypeCode(c.receiver), row);
        }
        EXPECT_EQ(row->reloadDelayMs, c.reloadDelayMs);
        EXPECT_EQ(row->pausesWhenHidden, c.pausesWhenHidden);
        EXPECT_EQ(row->takesLightControlStatus, c.takesLightControl);
        // Each factory's device must report its own kind and cable code and one light per
        // catalogue zone.
        const std::unique_ptr<devices::CDevice> device = devices::MakeDevice(c.kind);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->Kind(), c.kind);
        EXPECT_EQ(device->TypeCode(), c.cable);
        EXPECT_EQ(device->LightCount(), size_t(row->Catalog().lightZoneCount));
    }
    // Code 4 belongs to no row. A model name such as "mouse-receiver" is not a kind name, and
    // kKindNone has no factory.
    EXPECT_EQ(devices::KindOfTypeCode(4), nullptr);
    EXPECT_EQ(devices::KindNamed("mouse-receiver"), nullptr);
    EXPECT_EQ(devices::MakeDevice(hid::kKindNone), nullptr);
}

// 0x1003 gives profile 3 with stage -1, and 0x1124 gives profile 4 with stage 2. 0x1203 and 0x0503
// give nothing.
TEST(EventValues, DeviceEventsSwitchProfileAndStage) {
    EXPECT_EQ(ParseDeviceEvent(0x1003), (ProfileSwitch{3, -1}));
    EXPECT_EQ(ParseDeviceEvent(0x1124), (ProfileSwitch{4, 2}));
    EXPECT_FALSE(ParseDeviceEvent(0x1203));
    EXPECT_FALSE(ParseDeviceEvent(0x0503));
}

TEST(LightSyncSteps, PeriodTableAndSteps) {
    EXPECT_EQ(SyncPeriod(0, 0), 8);
    EXPECT_EQ(SyncPeriod(4, 4), 1);
    EXPECT_EQ(SyncPeriod(2, 5), 0);
    EXPECT_EQ(SyncPeriod(3, 14), 0);
    CommonLightState s;
    s.brightness = 4;
    s.colour = {10, 20, 30};
    SyncCounters c;
    s.type = 1;
    // Type 1 packs colour {10, 20, 30} at brightness 4 as 0xFF1E140A: 0x0A is the low byte, then
    // 0x14 and 0x1E, with 0xFF on top.
    EXPECT_EQ(StepCommonLight(s, c, 0), 0xFF1E140Au);
    s.type = 4;
    EXPECT_EQ(StepCommonLight(s, c, 0), 0u);
    s.type = 5;
    // Type 5 yields no value at all, unlike type 4, which yields 0.
    EXPECT_FALSE(StepCommonLight(s, c, 0));
    // Breathing downwards from 0 wraps to 127.
    s.type = 0;
    EXPECT_TRUE(StepCommonLight(s, c, 0));
    EXPECT_EQ(c.breathingPhase, 127);
    // Spectrum runs 0..191 and wraps.
    s.type = 3;
    c.spectrumPosition = 191;
    StepCommonLight(s, c, 0);
    EXPECT_EQ(c.spectrumPosition, 0);
    // Blink toggles once its interval passed, and is dark when off.
    s.type = 2;
    s.speed = 0;
    c.lastBlinkTick = 0;
    c.blinkOn = false;
    EXPECT_NE(StepCommonLight(s, c, 1600).value(), 0u);
    EXPECT_NE(StepCommonLight(s, c, 1700).value(), 0u);  // 8 x 200 ms not yet passed
    EXPECT_EQ(StepCommonLight(s, c, 3200).value(), 0u);
}

// Steps run back to back from the first Current after SetSteps. With a at 100 ms and b at 50 ms
// starting at 1000: a is current until 1099, b from 1100, and a again at 1150.
TEST(EffectSequence, WrapsAdvancesAndStaysAtZeroWithOneStep) {
    CEffectSequence seq;
    EXPECT_FALSE(seq.Current(0));
    profiles::LightEffectStep a, b;
    a.time = 100;
    a.ledRegMode = 3;
    b.time = 50;
    b.ledRegMode = 1;
    seq.SetSteps({a});
    // With a single step, about 1000 ms of calls never move the index from 0.
    for (uint32_t t = 0; t < 1000; t += 60)
        seq.Current(t);
    EXPECT_EQ(seq.Index(), 0u);
    seq.SetSteps({a, b});
    EXPECT_EQ(seq.Current(1000)->ledRegMode, 3);
    EXPECT_EQ(seq.Current(1099)->ledRegMode, 3);
    EXPECT_EQ(seq.Current(1100)->ledRegMode, 1);
    EXPECT_EQ(seq.Current(1150)->ledRegMode, 3);  // wrapped
}
