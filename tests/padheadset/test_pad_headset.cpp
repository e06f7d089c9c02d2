// The mouse pad and the headset on the wire, against their simulated
// firmware: the start-up read, the lighting page read and written back, the
// faults a page write must not have, the pad's events and power status, the
// headset's LED stream. Expected pages are written out from the page layout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/CommandReport.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileCheck.h"
#include "tests/padheadset/LitRig.h"

namespace {

using namespace std::chrono_literals;
using padheadset::Bytes;
using padheadset::HeadsetRig;
using padheadset::PadRig;

profiles::LightInfo Light(uint8_t mode, uint8_t brightness, uint8_t speed, uint8_t multi, uint8_t r,
                          uint8_t g, uint8_t b) {
    profiles::LightInfo l;
    l.selectItem = mode;
    l.light = brightness;
    l.speed = speed;
    l.multiColor = multi;
    l.red = r;
    l.green = g;
    l.blue = b;
    return l;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The factory page of both simulated products: mode code 1 (pad) or 2
// (headset), brightness 3, 4 − speed 2, byte 4 0x44, multi-colour, green,
// bytes 9-20 0x59..0x64.
Bytes FactoryPage(uint8_t mode) {
    return {0x00, mode, 0x03, 0x02, 0x44, 0x01, 0x00, 0xFF, 0x00, 0x59, 0x5A,
            0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64};
}

template <class Rig>
class LitDeviceTest : public ::testing::Test {
  protected:
    static uint8_t FactoryMode() { return std::is_same_v<Rig, PadRig> ? 1 : 2; }
    Rig rig;
};

using Kinds = ::testing::Types<PadRig, HeadsetRig>;
TYPED_TEST_SUITE(LitDeviceTest, Kinds);

// The page read takes the device's lighting into the profile (saved) and
// the light state; byte 0 (profile 0) stays 0 in the mirror.
TYPED_TEST(LitDeviceTest, ReadTakesTheDevicesLightingIntoProfileAndLightState) {
    auto& rig = this->rig;
    ASSERT_TRUE(rig.opened);
    rig.device.ReadState();
    auto* engine = rig.device.Engine();
    ASSERT_TRUE(engine->SettingsValid());
    const auto mirror = engine->Mirror();
    EXPECT_EQ(Bytes(mirror.bytes.begin(), mirror.bytes.end()), FactoryPage(this->FactoryMode()));
    EXPECT_EQ(engine->CurrentProfile(), 0);
    // Codes equal the mode indices in both kinds' lists.
    const profiles::LightInfo expected = Light(this->FactoryMode(), 3, 2, 1, 0, 255, 0);
    EXPECT_EQ(*rig.device.LightRecord(), expected);
    profiles::CBasicProfiledata saved;
    saved.LoadProfile(rig.device.ProfilePath());
    EXPECT_EQ(saved.GetLightInfo(), expected);
    const devices::LightState state = rig.device.GetLightState();
    EXPECT_EQ(state.mode, this->FactoryMode());
    EXPECT_EQ(state.brightness, 3);
    EXPECT_EQ(state.speed, 2);
}

// Each lighting change reaches the device at once as the page the profile
// describes, at offset 0 in a write group, 21 bytes; bytes 0, 4 and 9-20 as
// the device gave them last. The profile keeps the change.
TYPED_TEST(LitDeviceTest, EveryLightingChangeWritesThePageTheProfileDescribes) {
    auto& rig = this->rig;
    // Bytes the host does not own, changed on the device before it is read.
    rig.model->SetSettingsByte(4, 0x9C);
    rig.model->SetSettingsByte(9, 0x01);
    rig.model->SetSettingsByte(20, 0xFE);
    rig.device.ReadState();
    const struct {
        const char* what;
        profiles::LightInfo light;
        Bytes page;
    } changes[] = {
        {"static, one colour",
         Light(3, 2, 4, 0, 0x11, 0x22, 0x33),
         {0x00, 0x03, 0x02, 0x00, 0x9C, 0x00, 0x11, 0x22, 0x33, 0x01, 0x5A,
          0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0xFE}},
        {"flow, slowest",
         Light(7, 4, 0, 1, 0x11, 0x22, 0x33),
         {0x00, 0x07, 0x04, 0x04, 0x9C, 0x01, 0x11, 0x22, 0x33, 0x01, 0x5A,
          0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0xFE}},
        {"off, dark", Light(8, 0, 2, 0, 0, 0, 0), {0x00, 0x08, 0x00, 0x02, 0x9C, 0x00, 0x00,
                                                   0x00, 0x00, 0x01, 0x5A, 0x5B, 0x5C, 0x5D,
                                                   0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0xFE}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        rig.model->ClearHostReports();
        EXPECT_EQ(rig.device.ApplyLightRecord(c.light), devices::kResultOk);
        EXPECT_EQ(rig.Page(), c.page);
        const auto writes = rig.Sent(devices::kCmdWriteMemory);
        ASSERT_EQ(writes.size(), 1u);
        // Length 21 at offset 0.
        EXPECT_EQ(Bytes(writes[0].begin() + 4, writes[0].begin() + 8), (Bytes{21, 0, 0, 0}));
        EXPECT_EQ(rig.Sent(devices::kCmdBeginWrite).size(), 1u);
        EXPECT_EQ(rig.Sent(devices::kCmdEndWrite).size(), 1u);
        EXPECT_FALSE(rig.model->InWriteGroup());
        profiles::CBasicProfiledata saved;
        saved.LoadProfile(rig.device.ProfilePath());
        EXPECT_EQ(saved.GetLightInfo(), c.light);
    }
}

// A write never starts from a page that was not read: while the device
// refuses the read nothing is written; once it answers, the page read first
// gives bytes 4 and 9-20.
TYPED_TEST(LitDeviceTest, NoWriteFromAPageThatWasNeverRead) {
    auto& rig = this->rig;
    rig.model->SetFault({.kind = sim::models::FaultKind::Status,
                         .commands = -1,
                         .onlyCode = devices::kCmdReadMemory});
    rig.device.ReadState();
    ASSERT_FALSE(rig.device.Engine()->SettingsValid());
    rig.model->ClearHostReports();
    const profiles::LightInfo red = Light(3, 4, 2, 0, 0xFF, 0, 0);
    EXPECT_NE(rig.device.ApplyLightRecord(red), devices::kResultOk);
    EXPECT_TRUE(rig.Sent(devices::kCmdWriteMemory).empty());
    EXPECT_TRUE(rig.Sent(devices::kCmdBeginWrite).empty());
    EXPECT_EQ(rig.Page(), FactoryPage(this->FactoryMode()));
    // The profile keeps the change for the next write.
    EXPECT_EQ(*rig.device.LightRecord(), red);

    rig.model->ClearFault();
    rig.model->SetSettingsByte(4, 0x21);
    EXPECT_EQ(rig.device.SendSettings(), devices::kResultOk);
    EXPECT_EQ(rig.Page(), (Bytes{0x00, 0x03, 0x04, 0x02, 0x21, 0x00, 0xFF, 0x00, 0x00, 0x59, 0x5A,
                                 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}));
}

// Device bytes beyond the tables are held to them: the profile saved from
// such a page is a valid profile of the kind, and the page sent back carries
// the held values.
TYPED_TEST(LitDeviceTest, DeviceBytesBeyondTheTablesAreHeldToThem) {
    auto& rig = this->rig;
    rig.model->SetSettingsByte(2, 200);  // brightness
    rig.model->SetSettingsByte(3, 9);    // 4 − speed
    rig.model->SetSettingsByte(5, 7);    // multi-colour flag
    rig.device.ReadState();
    EXPECT_EQ(*rig.device.LightRecord(), Light(this->FactoryMode(), 4, 0, 1, 0, 255, 0));
    const auto kind = rig.device.Kind() == hid::kKindHeadset ? profiles::ProfileKind::kHeadset
                                                             : profiles::ProfileKind::kMousePad;
    const profiles::ProfileCheck check = profiles::CheckProfileFile(rig.device.ProfilePath(), kind);
    EXPECT_TRUE(check.Valid()) << check.Reason();
    EXPECT_EQ(rig.device.SendSettings(), devices::kResultOk);
    const Bytes page = rig.Page();
    EXPECT_EQ(Bytes(page.begin() + 2, page.begin() + 6), (Bytes{4, 4, 0x44, 1}));
}

// A profile file of another kind at the device's profile path is never sent
// as its lighting.
TYPED_TEST(LitDeviceTest, AProfileOfAnotherKindIsNotSent) {
    auto& rig = this->rig;
    rig.device.ReadState();
    ASSERT_TRUE(std::filesystem::copy_file(padheadset::DefaultData() + "mouse.Json",
                                           rig.device.ProfilePath(),
                                           std::filesystem::copy_options::overwrite_existing));
    rig.device.LoadProfile();
    rig.model->ClearHostReports();
    EXPECT_EQ(rig.device.SendSettings(), devices::kResultNoAnswer);
    EXPECT_TRUE(rig.model->HostReports().empty());
    // The factory profile mends it; the page follows.
    ASSERT_TRUE(rig.device.LoadDefaultProfile());
    EXPECT_EQ(rig.device.SendSettings(), devices::kResultOk);
    // Both factory profiles: wave (0), brightness 4, speed 2, multi-colour, red.
    const Bytes page = rig.Page();
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 9),
              (Bytes{0x00, 0x00, 0x04, 0x02, 0x44, 0x01, 0xFF, 0x00, 0x00}));
}

// A closed channel: reads change nothing, writes send nothing.
TYPED_TEST(LitDeviceTest, ClosedChannelSendsNothing) {
    auto& rig = this->rig;
    rig.device.Command().SetOpen(false);
    rig.device.ReadState();
    EXPECT_FALSE(rig.device.Engine()->SettingsValid());
    EXPECT_EQ(rig.device.ApplyLightRecord(Light(3, 4, 2, 0, 1, 2, 3)), devices::kResultNoAnswer);
    EXPECT_TRUE(rig.model->HostReports().empty());
}

// --- the pad's own ---------------------------------------------------------------

// The pad's start-up read wakes it with its DeviceInfo inside a write
// group, then reads the page; the headset is never asked for DeviceInfo.
TEST(PadAndHeadset, StartUpReads) {
    PadRig pad;
    pad.device.ReadState();
    std::vector<uint8_t> codes;
    for (const auto& r : pad.model->HostReports())
        codes.push_back(r[3]);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x01, 0x03, 0x02, 0x05, 0x05}));
    HeadsetRig headset;
    headset.device.ReadState();
    codes.clear();
    for (const auto& r : headset.model->HostReports())
        codes.push_back(r[3]);
    EXPECT_EQ(codes, (std::vector<uint8_t>{0x05, 0x05}));
}

// Profile byte 1 on the device: the page is read at 1 × 33 and byte 0 keeps
// the profile; the write goes to profile 0's place (0 × 64), as every
// caller passes profile 0.
TEST(PadAndHeadset, PadOnAnotherProfileIsReadAtItsPageAndWrittenAtProfileZero) {
    PadRig pad(true, [](sim::models::FirmwareFacts& f) {
        f.settings[0] = 1;
        for (size_t i = 1; i < 21; ++i)
            f.settings[33 + i] = uint8_t(0xA0 + i);
        f.settings[33 + 1] = 4;  // blink
        f.settings[33 + 3] = 1;  // speed 3
    });
    pad.device.ReadState();
    EXPECT_EQ(pad.device.Engine()->CurrentProfile(), 1);
    EXPECT_EQ(pad.device.Engine()->Mirror().bytes[0], 1);
    EXPECT_EQ(pad.device.LightRecord()->selectItem, 4);
    EXPECT_EQ(pad.device.LightRecord()->speed, 3);
    ASSERT_EQ(pad.device.SendSettings(), devices::kResultOk);
    const auto writes = pad.Sent(devices::kCmdWriteMemory);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0][5], 0);
    EXPECT_EQ(writes[0][6], 0);
    // Brightness 0xA2 and the flag 0xA5 were held to 4 and 1 when read.
    EXPECT_EQ(Bytes(writes[0].begin() + 8, writes[0].begin() + 14),
              (Bytes{0x01, 0x04, 0x04, 0x01, 0xA4, 0x01}));
}

struct ReloadListener : devices::IDeviceListener {
    void OnReloadRequested(int delayMs) override { reload.store(delayMs); }
    void OnProfileSwitched(const devices::events::ProfileSwitch&) override { switched.store(true); }
    std::atomic<int> reload{0};
    std::atomic<bool> switched{false};
};

// Device event 0x401 from the pad's cable reader starts the 500 ms reload
// timer; 0x402 and profile switches are not acted on.
TEST(PadAndHeadset, PadEvent401StartsTheHalfSecondReloadTimer) {
    PadRig pad;
    ReloadListener listener;
    pad.device.SetListener(&listener);
    ASSERT_TRUE(pad.device.Events().OpenEventInterface(pad.PathWith("&col03"), hid::kTypeMousePad));
    ASSERT_TRUE(WaitUntil([&] { return pad.device.Events().IsReaderRunning(hid::kTypeMousePad); }));
    pad.model->RaiseEvent(0x402);
    pad.model->RaiseProfileSwitch(3);
    pad.model->RaiseEvent(0x401);
    EXPECT_TRUE(WaitUntil([&] { return listener.reload.load() != 0; }));
    EXPECT_EQ(listener.reload.load(), 500);
    EXPECT_FALSE(listener.switched.load());
    pad.device.StopThreads();
    pad.device.SetListener(nullptr);
}

TEST(PadAndHeadset, PowerStatusCarriesThePhoneOnThePad) {
    PadRig pad;
    pad.model->SetStatusBlock({57, 1, 0, 9, 4, 3});
    const auto status = pad.device.ReadPowerStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->bytes, (std::array<uint8_t, 6>{57, 1, 0, 0, 4, 3}));  // byte 3: the cable
    EXPECT_EQ(status->PhoneKind(), 3);
    HeadsetRig headset;
    headset.model->SetStatusBlock({42, 2, 0, 0, 0, 0});
    ASSERT_TRUE(headset.device.ReadPowerStatus());
    EXPECT_EQ(headset.device.ReadPowerStatus()->Battery(), 42);
}

// --- the headset's LED stream -----------------------------------------------------

// One frame: twelve reports, red, green, blue, each block to 0x22 then 0x44;
// a component of 255 at alpha 255 arrives as 247; the headset refuses no
// report (none carries LEDs 13..15).
TEST(HeadsetStream, FrameGoesOutAsTwelveReportsInOrder) {
    HeadsetRig rig;
    rig.device.SetLightColor(0, 0xFFFFFFFF);              // white, full
    rig.device.SetLightColor(12, 0xFF0000FFu);            // red, full
    rig.device.SetLightColor(7, 0x80000000u | 0x6432C8);  // b 0x64, g 0x32, r 0xC8, alpha 128
    ASSERT_EQ(rig.device.StreamFrame(), devices::kResultOk);
    const std::vector<std::pair<uint8_t, uint8_t>> order = {
        {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD}, {0x22, 0xAB}, {0x22, 0xAE},
        {0x44, 0xAB}, {0x44, 0xAE}, {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    EXPECT_EQ(rig.headsetModel->LedReportOrder(), order);
    EXPECT_EQ(rig.headsetModel->RefusedLedReports(), 0u);
    using Reg = std::array<uint8_t, 7>;
    for (uint8_t target : {0x22, 0x44}) {
        SCOPED_TRACE(int(target));
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAA), (Reg{247, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAB), (Reg{247, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAC), (Reg{247, 0, 0, 0, 0, 0, 0}));
        // LED 7 is the first of the second registers, LED 12 the sixth.
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAD), (Reg{100, 0, 0, 0, 0, 247, 0}));
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAE), (Reg{25, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(rig.headsetModel->LedRegister(target, 0xAF), (Reg{50, 0, 0, 0, 0, 0, 0}));
    }
    // The channel's trace shows the twelve reports as written.
    const auto trace = rig.Trace();
    ASSERT_EQ(trace.size(), 12u);
    EXPECT_EQ(trace[1].report,
              (Bytes{0xFF, 0x22, 0xAD, 0x00, 100, 0, 0, 0, 0, 247, 0, 0, 0, 0, 0, 0, 0}));
}

// The lighting thread streams every pass while the program has the lights,
// and stops when it gives them up.
TEST(HeadsetStream, ThreadStreamsOnlyWhileTheProgramHasTheLights) {
    HeadsetRig rig;
    rig.device.ReadState();
    rig.device.SetPreviewsSeen(false);  // the stream keeps its pace regardless
    ASSERT_TRUE(rig.device.StartLightThread());
    EXPECT_TRUE(WaitUntil([&] { return rig.headsetModel->LedReportCount() >= 24; }));
    rig.device.OnLightControlStatus(0);
    std::this_thread::sleep_for(50ms);  // a pass under way ends
    const size_t stopped = rig.headsetModel->LedReportCount();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), stopped);
    EXPECT_EQ(stopped % 12, 0u);  // whole frames only
    rig.device.StopThreads();
}

// Choosing a mode the headset cannot play itself (the synchronised effect)
// sends its first frame at once; a mode of its own does not need one.
TEST(HeadsetStream, HostDrivenModeIsShownAtOnce) {
    HeadsetRig rig;
    rig.device.ReadState();
    EXPECT_TRUE(rig.device.IsHostDrivenMode(5));
    EXPECT_FALSE(rig.device.IsHostDrivenMode(3));
    ASSERT_EQ(rig.device.ApplyLightRecord(Light(3, 4, 2, 0, 255, 0, 0)), devices::kResultOk);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), 0u);
    ASSERT_EQ(rig.device.ApplyLightRecord(Light(5, 4, 2, 0, 255, 0, 0)), devices::kResultOk);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), 12u);
    EXPECT_EQ(rig.Page()[1], 5);
    // Without the lights, nothing is streamed.
    rig.device.OnLightControlStatus(0);
    ASSERT_EQ(rig.device.ApplyLightRecord(Light(5, 3, 2, 0, 255, 0, 0)), devices::kResultOk);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), 12u);
}

}  // namespace
