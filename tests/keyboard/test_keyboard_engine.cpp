// The keyboard's command sequences against the simulated keyboard: start-up
// read with its LED map, the settings page, key table, custom colour banks,
// firmware check and device events. Expected bytes are written out from the
// page table by hand.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <chrono>
#include <fstream>
#include <thread>

#include "devices/CommandReport.h"
#include "devices/events/EventValues.h"
#include "tests/keyboard/KeyboardRig.h"

namespace {

using devices::keyboard::FirmwareCheck;
using devices::keyboard::kAbsent;
using devices::keyboard::kPositions;

// The simulated keyboard's pages carry recognisable bytes where only the
// keyboard writes: 9-15 are 0x19..0x1F, 17 is 0x21, 23 and 24 are 0x33 and
// 0x34, 26-33 are 0x40 + n.
std::vector<uint8_t> ReadBackBytes(const std::vector<uint8_t>& page) {
    std::vector<uint8_t> out;
    for (int i : {9, 10, 11, 12, 13, 14, 15, 17, 23, 24, 26, 27, 28, 29, 30, 31, 32, 33})
        out.push_back(page.at(size_t(i)));
    return out;
}

TEST(KeyboardEngine, StartupReadBuildsKeyMapAndLedMap) {
    KeyboardRig rig;
    ASSERT_TRUE(rig.opened);
    ASSERT_EQ(rig.Engine().ReadStartup(), devices::kResultOk);
    EXPECT_TRUE(rig.Engine().KeyTableValid());
    const auto& keys = rig.Engine().KeyMapEntries();
    ASSERT_EQ(keys.size(), kPositions);
    // The simulated keyboard holds each position's default at the key of the
    // same number; 20 00 00 positions all take the first such key (18).
    EXPECT_EQ(keys[0], 0);
    EXPECT_EQ(keys[125], 125);
    EXPECT_EQ(keys[19], 18);
    EXPECT_EQ(keys[126], 18);
    EXPECT_EQ(keys[169], 18);
    // Its key light map gives key k the LED k: positions 126..169 share key
    // 18's light, so they are mapped.
    const auto leds = rig.Engine().LedMap();
    EXPECT_EQ(leds[5], 5);
    EXPECT_EQ(leds[150], 18);
    // No link check on the receiver path either: no 0xAA report at all.
    EXPECT_EQ(rig.Sent(devices::kCmdLinkCheck), 0u);
}

TEST(KeyboardEngine, SettingsReadTakesPageIntoProfileAndHostCodeKeepsTheMode) {
    KeyboardRig rig;
    rig.device.LoadProfile();
    ASSERT_EQ(rig.Engine().ReadStartup(), devices::kResultOk);
    rig.model->SetSettingsByte(0, 1);  // the keyboard is on profile 1
    rig.model->SetSettingsByte(33 + 1, 9);
    rig.model->SetSettingsByte(33 + 2, 7);   // brightness beyond the five levels
    rig.model->SetSettingsByte(33 + 19, 1);  // W flag
    rig.model->SetSettingsByte(33 + 20, 3);  // rollover flag written as 3
    rig.model->SetSettingsByte(33 + 21, 1);  // Windows-key lock
    rig.model->SetSettingsByte(33 + 25, 2);  // custom colour bank
    ASSERT_EQ(rig.device.ReloadSettings(), devices::kResultOk);
    EXPECT_EQ(rig.Engine().CurrentProfile(), 1);
    profiles::LightInfo light = rig.Profile().GetLightInfo();
    EXPECT_EQ(light.selectItem, 9);
    EXPECT_EQ(light.light, 4);
    EXPECT_EQ(light.customGroup, 2);
    const auto w = rig.Profile().GetSystemStages();
    EXPECT_EQ(w[1] & 0xFFFF, 1u);  // flags are kept as 0 or 1
    EXPECT_EQ(w[2] & 0xFFFF, 1u);
    EXPECT_EQ(w[2] >> 16, 1u);

    // 0xFE: the host drives the lights, the mode in force stays.
    rig.model->SetSettingsByte(33 + 1, 0xFE);
    ASSERT_EQ(rig.device.ReloadSettings(), devices::kResultOk);
    EXPECT_EQ(rig.Profile().GetLightInfo().selectItem, 9);
}

TEST(KeyboardEngine, WrittenPageFollowsTheTableAndKeepsTheKeyboardsBytes) {
    KeyboardRig rig;
    rig.device.LoadProfile();
    const std::vector<uint8_t> before = rig.Page(0);
    struct Case {
        int mode;
        uint8_t code;
    } cases[] = {{5, 5}, {28, 0xFE}, {29, 0xFE}, {27, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        profiles::LightInfo light = rig.Profile().GetLightInfo();
        light.selectItem = uint8_t(c.mode);
        light.light = 3;
        light.speed = 1;
        light.fx = 1;
        light.multiColor = 0;
        light.red = 0x11;
        light.green = 0x22;
        light.blue = 0x33;
        light.zzccLedMode = 4;
        light.customGroup = 2;
        rig.Profile().SetLightInfo(light);
        // Repeat 5, delay 2 | rollover 1, polling 3 | W flag 1, lock 0.
        rig.Profile().SetSystemStages(5 | 2 << 16, 1 | 3 << 16, 1);
        ASSERT_EQ(rig.device.SendSettings(), devices::kResultOk);
        const std::vector<uint8_t> page = rig.Page(0);
        const std::vector<uint8_t> head = {0x00, c.code, 0x03, 0x03, 0x01, 0x00, 0x11, 0x22, 0x33};
        EXPECT_EQ(std::vector<uint8_t>(page.begin(), page.begin() + 9), head);
        EXPECT_EQ(page[16], 0x00);
        EXPECT_EQ(page[18], 0x04);
        EXPECT_EQ(page[19], 0x01);  // W flag
        EXPECT_EQ(page[20], 0x01);  // rollover
        EXPECT_EQ(page[21], 0x00);  // Windows-key lock
        EXPECT_EQ(page[22], 0x03);  // polling
        EXPECT_EQ(page[25], 0x02);  // bank
        EXPECT_EQ(ReadBackBytes(page), ReadBackBytes(before));
    }
    // The repeat values live in the profile only.
    EXPECT_EQ(rig.Sent(devices::kCmdLinkCheck), 0u);
}

TEST(KeyboardEngine, NothingIsWrittenFromAPageThatWasNeverRead) {
    KeyboardRig rig;
    rig.device.LoadProfile();
    // The keyboard refuses every read: the mirror can never be filled.
    sim::models::Fault fault;
    fault.kind = sim::models::FaultKind::Status;
    fault.status = 0xFF;
    fault.onlyCode = devices::kCmdReadMemory;
    fault.commands = -1;
    rig.model->SetFault(fault);
    const std::vector<uint8_t> before = rig.model->Settings();
    EXPECT_EQ(rig.device.SendSettings(), devices::kResultNoAnswer);
    EXPECT_EQ(rig.Sent(devices::kCmdWriteMemory), 0u);
    EXPECT_EQ(rig.model->Settings(), before);
}

TEST(KeyboardEngine, KeyTableWriteCoversOnlyTheKeyPositionsAndReportsAFailure) {
    KeyboardRig rig;
    rig.device.LoadProfile();
    ASSERT_EQ(rig.Engine().ReadStartup(), devices::kResultOk);
    const std::vector<uint8_t> before = rig.model->KeyTable();
    // A short key list: position 3 gets a new key, position 4 has no entry.
    std::vector<profiles::KeyRecord> keys = rig.Profile().GetKeyList();
    ASSERT_GE(keys.size(), 4u);
    keys.resize(4);
    keys[3].SetAssignment(0x200004);  // A
    ASSERT_EQ(rig.Engine().WriteKeyAssignments(0, keys), devices::kResultOk);
    const std::vector<uint8_t> after = rig.model->KeyTable();
    EXPECT_EQ(after[9], 0x20);
    EXPECT_EQ(after[10], 0x00);
    EXPECT_EQ(after[11], 0x04);
    // Everything else, the positions beyond the list and beyond 125, as read.
    for (size_t i = 12; i < after.size(); ++i)
        ASSERT_EQ(after[i], before[i]) << i;

    // The keyboard refuses the key table: the failure is reported, the write
    // group is closed.
    sim::models::Fault fault;
    fault.kind = sim::models::FaultKind::Status;
    fault.status = 0xFE;
    fault.onlyCode = devices::kCmdWriteKeyTable;
    rig.model->SetFault(fault);
    EXPECT_EQ(rig.Engine().WriteKeyAssignments(0, keys), devices::kResultRejectedFE);
    EXPECT_FALSE(rig.model->InWriteGroup());
}

TEST(KeyboardEngine, CustomColoursOfABankReachTheColourMemoryAtItsPlace) {
    KeyboardRig rig;
    rig.device.LoadProfile();
    ASSERT_EQ(rig.Engine().ReadStartup(), devices::kResultOk);
    std::vector<devices::Rgb> colours(kPositions);
    colours[0] = {1, 2, 3};
    colours[7] = {70, 71, 72};
    ASSERT_EQ(rig.Engine().WriteCustomColours(colours, 2), devices::kResultOk);
    const std::vector<uint8_t> bank = rig.model->ColourBank(2);
    // LED 0 at the bank's start (offset 1024 of the colour memory), LED 7 at 21.
    EXPECT_EQ(std::vector<uint8_t>(bank.begin(), bank.begin() + 3),
              (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(bank.begin() + 21, bank.begin() + 24),
              (std::vector<uint8_t>{70, 71, 72}));
    EXPECT_EQ(rig.model->ColourBank(1), std::vector<uint8_t>(512, 0));
    // And back: a read of the bank gives the positions their colours.
    std::array<devices::Rgb, kPositions> read{};
    ASSERT_EQ(rig.Engine().ReadCustomColours(2, read), devices::kResultOk);
    EXPECT_EQ(read[7], (devices::Rgb{70, 71, 72}));
}

// LED map entries come from the keyboard: an entry is used only when its
// three bytes fit the buffer read or the frame written.
TEST(KeyboardEngine, LedEntriesBeyondTheFrameNeverIndexPastIt) {
    struct Case {
        uint8_t entry;
        size_t length;
        bool used;
    } cases[] = {{125, 378, true},  {126, 378, false}, {169, 378, false}, {170, 378, false},
                 {171, 378, false}, {254, 378, false}, {255, 378, false}, {169, 512, true},
                 {170, 512, false}, {171, 512, false}};
    for (const Case& c : cases) {
        const auto at = devices::keyboard::LedOffset(c.entry, c.length);
        EXPECT_EQ(at.has_value(), c.used) << int(c.entry) << " in " << c.length;
        if (at) {
            EXPECT_LE(*at + 3, c.length);
        }
    }
}

TEST(KeyboardEngine, DeviceEventsSetProfileAndPageByte17) {
    KeyboardRig rig;
    ASSERT_EQ(rig.device.ReloadSettings(), devices::kResultOk);
    rig.device.ApplyProfileSwitch(*devices::events::ParseDeviceEvent(0x1003));
    EXPECT_EQ(rig.Engine().CurrentProfile(), 3);
    rig.device.ApplyProfileSwitch(*devices::events::ParseDeviceEvent(0x1152));
    EXPECT_EQ(rig.Engine().CurrentProfile(), 2);
    EXPECT_EQ(rig.Engine().Mirror().bytes[17], 5);
}

// An old firmware starts the update tool and waits for it; a tool that
// cannot be started is reported, and the start-up read goes on.
TEST(KeyboardEngine, OldFirmwareStartsTheUpdateToolAndTheReadGoesOn) {
    struct Case {
        uint16_t version;
        bool toolPresent;
        FirmwareCheck expected;
    } cases[] = {{0x0107, true, FirmwareCheck::Current},
                 {0x0108, false, FirmwareCheck::Current},
                 {0x0106, true, FirmwareCheck::ToolRan},
                 {0x0106, false, FirmwareCheck::ToolFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.toolPresent ? " with tool" : " no tool"));
        KeyboardRig rig(false, c.version);
        const std::string mark = rig.root + "/tool-ran";
        if (c.toolPresent) {
            const std::string tool = rig.root + "/usb_ota_tool";
            std::ofstream(tool) << "#!/bin/sh\ntouch '" << mark << "'\n";
            chmod(tool.c_str(), 0755);
        }
        rig.device.ReadDevice();
        EXPECT_EQ(rig.device.TakeFirmwareCheck(), c.expected);
        EXPECT_EQ(std::filesystem::exists(mark), c.expected == FirmwareCheck::ToolRan);
        EXPECT_TRUE(rig.Engine().KeyTableValid());  // the read went on
        rig.device.StopThreads();
    }
}

}  // namespace

namespace {

// Waits for a condition the lighting thread makes true.
template <class Done>
bool WaitFor(Done done, int ms = 3000) {
    for (int i = 0; i < ms / 5 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

void SetMode(KeyboardRig& rig, int mode) {
    profiles::LightInfo light = rig.Profile().GetLightInfo();
    light.selectItem = uint8_t(mode);
    light.speed = 4;
    light.light = 4;
    ASSERT_EQ(rig.device.ApplyLightRecord(light), devices::kResultOk);
}

// The host-driven modes stream while the program controls the lights; the
// device-run modes and a released control only animate the preview.
TEST(KeyboardLighting, FramesStreamOnlyInTheHostModesWhileTheProgramControlsTheLights) {
    KeyboardRig rig;
    rig.device.ReadState();
    SetMode(rig, 29);
    const uint32_t colour[] = {0x10, 0x20, 0x30};
    rig.device.FeedAudioColor(colour);
    rig.device.OnLightControlStatus(0);  // another program controls the lights
    ASSERT_TRUE(rig.device.StartLightThread());
    const uint64_t steps = rig.device.LightSteps();
    ASSERT_TRUE(WaitFor([&] { return rig.device.LightSteps() > steps + 3; }));
    EXPECT_EQ(rig.model->LightFrameCount(), 0u);  // the page animates, nothing is sent

    rig.device.OnLightControlStatus(1);
    EXPECT_TRUE(rig.model->HostLightControlOn());
    ASSERT_TRUE(WaitFor([&] { return rig.model->LightFrameCount() >= 2; }));
    // One frame is 126 keys × 3 bytes; key k's light is LED k. Mode 29 fills
    // every position with the colour at the top level (255 × c ÷ 256).
    const std::vector<uint8_t> frame = rig.model->LastLightFrame();
    ASSERT_GE(frame.size(), 378u);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 3),
              (std::vector<uint8_t>{0x0F, 0x1F, 0x2F}));
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 375, frame.begin() + 378),
              (std::vector<uint8_t>{0x0F, 0x1F, 0x2F}));

    // A device-run mode: the stream stops.
    SetMode(rig, 5);
    const uint64_t sent = rig.model->LightFrameCount();
    const uint64_t stepsNow = rig.device.LightSteps();
    ASSERT_TRUE(WaitFor([&] { return rig.device.LightSteps() > stepsNow + 3; }));
    EXPECT_EQ(rig.model->LightFrameCount(), sent);
}

// A refused frame pauses the thread 200 ms before the next one; a stop
// during the pause ends it at once.
TEST(KeyboardLighting, AFailedFramePausesTheStream) {
    KeyboardRig rig;
    rig.device.ReadState();
    SetMode(rig, 29);
    sim::models::Fault fault;
    fault.kind = sim::models::FaultKind::Status;
    fault.status = 0xFF;
    fault.onlyCode = devices::kCmdStreamLight;
    fault.commands = -1;
    rig.model->SetFault(fault);
    rig.model->ClearHostReports();
    ASSERT_TRUE(rig.device.StartLightThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // Without the pause a frame would be tried at every tick change (~28 in
    // 450 ms); with it at most one every 200 ms.
    EXPECT_GE(rig.Sent(devices::kCmdStreamLight), 1u);
    EXPECT_LE(rig.Sent(devices::kCmdStreamLight), 4u);
    const auto start = std::chrono::steady_clock::now();
    rig.device.StopThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

// A key press on the cable lights its position in the glow mode; a device
// key with no position is ignored.
TEST(KeyboardLighting, KeyTriggersReachTheirPosition) {
    KeyboardRig rig;
    rig.device.ReadState();
    SetMode(rig, 24);
    ASSERT_TRUE(rig.device.StartLightThread());
    const uint64_t steps = rig.device.LightSteps();
    ASSERT_TRUE(WaitFor([&] { return rig.device.LightSteps() > steps + 2; }));  // mode prepared
    rig.device.OnKeyTrigger(200, 1);  // no position has device key 200
    rig.device.OnKeyTrigger(5, 1);    // device key 5 is position 5
    ASSERT_TRUE(WaitFor([&] { return (rig.device.GetLightColor(5) >> 24) > 0; }));
    EXPECT_EQ(rig.device.GetLightColor(100) >> 24, 0u);  // far from the key: dark
    rig.device.StopThreads();
}

}  // namespace
