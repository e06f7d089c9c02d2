// Sleep, resume and replugging in the real main window: logind is a mock
// (python3-dbusmock's logind template) on a private system bus, the devices
// are simulated products found by the real scan thread, the headset's sound
// goes to the audio-chip library's simulated headset, on Qt's offscreen
// platform. What the devices received is read from the simulator (reports,
// light frames) and from the simulated chip (its write log and values).
// Each test runs in a process of its own (the library keeps one simulated
// headset per process, and the process's system bus is the mock's).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/KeyboardDevice.h"
#include "app/pages/ZE6533Device.h"
#include "devices/headset/AudioChipLibrary.h"
#include "devices/keyboard/KeyboardDevice.h"
#include "editors/HeadsetEditors.h"
#include "hid/HidBus.h"
#include "platform/Debug.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/app/MockLogind.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/ui/BoxCloser.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using apptest::Inhibitor;
using apptest::PumpUntil;
using uitest::Pump;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr int kMouseItem = 0;
constexpr int kKeyboardItem = 1;
constexpr ConfAudioDevice kCapture{0x200, 2, CONF_FLOW_CAPTURE, 1};

const Inhibitor kInhibitor{"sleep", "brommelivantos", "Finishing a profile write to a device",
                           "delay"};

// The keyboard's host light control: report ID 4, checksum 0x001C (the
// code is the only byte that is not 0), code 0x1C, nothing else.
Bytes HostLightControlReport() {
    Bytes r(64, 0);
    r[0] = 0x04;
    r[1] = 0x1C;
    r[3] = 0x1C;
    return r;
}

// The host-driven colour (mode 29) the keyboard streams: the audio colour
// 0x40, 0x80, 0xC0 at the top brightness is 255/256 of it, 0x3F, 0x7F,
// 0xBF, on the keyboard's 126 LEDs (device key k lights LED k). The page's
// layout has no key for device keys 19, 20 and 104: their LEDs stay dark,
// as does the rest of the 512-byte frame.
Bytes HostColourFrame() {
    Bytes frame;
    for (int led = 0; led < 126; ++led) {
        const bool dark = led == 19 || led == 20 || led == 104;
        frame.insert(frame.end(), {uint8_t(dark ? 0 : 0x3F), uint8_t(dark ? 0 : 0x7F),
                                   uint8_t(dark ? 0 : 0xBF)});
    }
    frame.resize(512, 0);
    return frame;
}

class SleepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mock's bus becomes the system bus before anything opens one.
        logind = std::make_unique<apptest::CMockLogind>();
        ASSERT_TRUE(logind->Ready()) << logind->Logs();
        ASSERT_TRUE(home.isValid());
        apptest::UseTestFolders(home.path().toStdString(), BROM_SDK_DIR);
        ASSERT_TRUE(chip.Load(std::string(BROM_SDK_DIR) + "/"));
        ASSERT_EQ(chip.SetTarget("sim/test"), CONF_OK);
        ASSERT_EQ(chip.Init(), CONF_OK);
        trace = std::make_unique<apptest::CTraceLog>();
        bus = apptest::UseNewSimBus();
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        ASSERT_TRUE(
            PumpUntil([&] { return wnd->DeviceItemCount() >= 2 && wnd->IsWindowVisible(); }));
        closer = std::make_unique<uitest::BoxCloser>(wnd->GetHWND());
    }
    void TearDown() override {
        closer.reset();
        apptest::CloseMainWindow(wnd);
        trace.reset();
        logind.reset();
    }

    template <class Model = sim::models::FirmwareModel>
    std::shared_ptr<Model> Plug(const char* name, int* id = nullptr) {
        auto model = std::dynamic_pointer_cast<Model>(sim::models::MakeFirmwareModel(name));
        const int added = bus->Add(model);
        if (id) *id = added;
        return model;
    }
    app::pages::CTervanicUSBDevice* Page(int item) { return wnd->DeviceItem(item)->Device(); }
    bool Visible(int item) {
        return wnd->DeviceItemCount() > item && wnd->DeviceItem(item)->IsOwnVisible();
    }
    devices::keyboard::CKeyboardDevice& Keyboard() {
        return static_cast<app::pages::CTervanicKeyboardDevice*>(Page(kKeyboardItem))->Keyboard();
    }
    app::pages::CTervanicZE6533Device* Headset() {
        return dynamic_cast<app::pages::CTervanicZE6533Device*>(Page(headsetItem));
    }
    // The headset is connected (its item shown, its sound started).
    bool HeadsetReady() {
        return Visible(headsetItem) && Headset() && Headset()->Headset().Sound().Started();
    }

    // The keyboard streams one colour from the host (mode 29, top brightness,
    // the audio colour 0x40, 0x80, 0xC0 as the capture program gives it).
    void StreamHostColour() {
        profiles::LightInfo light = *Keyboard().LightRecord();
        light.selectItem = 29;
        light.light = 4;
        light.speed = 4;
        ASSERT_EQ(Keyboard().ApplyLightRecord(light), devices::kResultOk);
        const uint32_t colour[] = {0x40, 0x80, 0xC0};
        Keyboard().FeedAudioColor(colour);
    }
    // The side-tone on at 70, as the user sets it on the headset's page.
    void SetSideTone() {
        wnd->ShowDeviceItem(headsetItem, true, true);
        ASSERT_EQ(wnd->CurrentItemIndex(), headsetItem);
        app::pages::CTervanicZE6533Device* page = Headset();
        editors::CVoice6533ControlUI* sound = page->SoundEditor();
        ASSERT_NE(sound, nullptr);
        auto* option = static_cast<ui::COptionUI*>(
            ui::CPaintManagerUI::FindSubControlByName(page, "6533_MicMoniter_option")
                ->GetInterface("Option"));
        option->Selected(!option->IsSelected(), true);
        Pump(20);
        sound->SetMicMonitorLevel(70);
        wnd->GetPaintManager().SendNotify(
            ui::CPaintManagerUI::FindSubControlByName(page, "6533_MicMoniter_slider"),
            "valuechanged");
        Pump(20);
        ASSERT_EQ(ChipValue("AAMuteControl"), "0");
        ASSERT_EQ(ChipValue("AAVolumeScalarControl"), "0.70");
    }

    // The keyboard shows the host's colour: it took host light control and
    // its last frame is the colour's.
    static bool ShowsHostColour(const sim::models::FirmwareModel& keyboard) {
        return keyboard.HostLightControlOn() && keyboard.LastLightFrame() == HostColourFrame();
    }
    // A frame of the stream (a chunk at offset 0) went to the keyboard after
    // the host light control report: a frame sent before it may have gone
    // unseen.
    static bool FrameAfterHostLightControl(const sim::models::FirmwareModel& keyboard) {
        const std::vector<Bytes> reports = keyboard.HostReports();
        const auto control = std::find(reports.begin(), reports.end(), HostLightControlReport());
        return std::find_if(control, reports.end(), [](const Bytes& r) {
                   return r[3] == 0x12 && r[5] == 0 && r[6] == 0;
               }) != reports.end();
    }
    static long HostLightControlsSent(const sim::models::FirmwareModel& keyboard) {
        const std::vector<Bytes> reports = keyboard.HostReports();
        return std::count(reports.begin(), reports.end(), HostLightControlReport());
    }
    // The keyboard took host light control (once) and shows the host's
    // colour, sent after it.
    bool KeyboardGetsTheHostColour(std::chrono::milliseconds limit = 10s) {
        const bool shown = PumpUntil(
            [&] { return ShowsHostColour(*keyboard) && FrameAfterHostLightControl(*keyboard); },
            limit);
        return shown && HostLightControlsSent(*keyboard) == 1;
    }

    std::string Sim(const std::string& command) {
        std::string reply;
        EXPECT_EQ(chip.SimControl(command, reply), CONF_OK) << command;
        return reply;
    }
    std::string ChipValue(const char* property) {
        std::string text;
        return chip.Read(kCapture, property, {}, text) == CONF_OK ? text : "error";
    }
    // The side-tone as the user left it: on, at 0.70.
    bool ChipHasSideTone() {
        return ChipValue("AAMuteControl") == "0" && ChipValue("AAVolumeScalarControl") == "0.70";
    }
    bool SideToneWritten() {
        const std::string writes = Sim("writes");
        return writes.find("512 AAVolumeScalarControl 0.70\n") != std::string::npos &&
               writes.find("512 AAMuteControl 0\n") != std::string::npos;
    }
    // logind announces sleep; the window has stopped and let the inhibitor go.
    void Sleep() {
        ASSERT_TRUE(logind->EmitPrepareForSleep(true));
        ASSERT_TRUE(PumpUntil([&] { return !wnd->IsPowerGateOpen(); }));
        ASSERT_TRUE(PumpUntil([&] { return logind->Inhibitors().empty(); }));
    }
    void Wake() {
        ASSERT_TRUE(logind->EmitPrepareForSleep(false));
        ASSERT_TRUE(PumpUntil([&] { return wnd->IsPowerGateOpen(); }));
    }

    // The keyboard and the headset connected, the keyboard streaming the
    // host's colour and the headset's side-tone set.
    void ConnectKeyboardAndHeadset() {
        keyboard = Plug("keyboard", &keyboardId);
        headset = Plug<sim::models::HeadsetModel>("headset", &headsetId);
        ASSERT_TRUE(PumpUntil([&] {
            return Visible(kKeyboardItem) && Keyboard().LightThreadRunning() &&
                   wnd->DeviceItemCount() == 3 && HeadsetReady();
        }));
        StreamHostColour();
        SetSideTone();
        ASSERT_TRUE(PumpUntil([&] { return ShowsHostColour(*keyboard); }));
    }

    std::unique_ptr<apptest::CMockLogind> logind;
    QTemporaryDir home;
    std::unique_ptr<apptest::CTraceLog> trace;
    std::shared_ptr<sim::SimBus> bus;
    std::unique_ptr<app::CMainWnd> wnd;
    std::unique_ptr<uitest::BoxCloser> closer;
    devices::headset::CAudioChipLibrary chip;
    std::shared_ptr<sim::models::FirmwareModel> keyboard;
    std::shared_ptr<sim::models::HeadsetModel> headset;
    int keyboardId = -1, headsetId = -1;
    // The headset's page is built at its first arrival, after the mouse's and the
    // keyboard's.
    const int headsetItem = 2;
};

TEST_F(SleepTest, TheInhibitorIsTakenAtStartLetGoForSleepAndTakenAgainAfter) {
    ASSERT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
    EXPECT_TRUE(wnd->PowerWatch().IsWatching());
    EXPECT_TRUE(wnd->PowerWatch().HoldsInhibitor());
    Sleep();
    EXPECT_FALSE(wnd->PowerWatch().HoldsInhibitor());
    Wake();
    EXPECT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
    // A second night goes the same way.
    Sleep();
    Wake();
    EXPECT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
}

// A whole profile on its way to the mouse (through its receiver, 8 ms a
// report: more than a second) holds the system's sleep back until it has
// gone out; then the inhibitor goes.
TEST_F(SleepTest, AProfileWriteInProgressHoldsSleepBackUntilItEnds) {
    Plug("mouse-receiver");
    app::pages::CTervanicUSBDevice* mouse = Page(kMouseItem);
    ASSERT_TRUE(PumpUntil([&] { return Visible(kMouseItem); }));
    ASSERT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
    bus->SetLatencyMs(8);
    const int done = mouse->ProfileAppliesDone();
    mouse->ApplySelectedProfile();
    ASSERT_TRUE(mouse->IsApplyingProfile());
    ASSERT_TRUE(logind->EmitPrepareForSleep(true));
    ASSERT_TRUE(PumpUntil([&] { return !wnd->IsPowerGateOpen(); }));
    ASSERT_TRUE(mouse->IsApplyingProfile()) << "the write must outlast the signal";
    EXPECT_EQ(logind->Inhibitors(), std::vector{kInhibitor});
    // The moment the inhibitor goes, the write has ended.
    bool writingWhenReleased = true;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (wnd->PowerWatch().HoldsInhibitor()) return false;
            writingWhenReleased = mouse->IsApplyingProfile();
            return true;
        },
        10s));
    EXPECT_FALSE(writingWhenReleased);
    EXPECT_EQ(mouse->ProfileAppliesDone(), done + 1);
    EXPECT_FALSE(mouse->LastProfileApply().Failed());
    EXPECT_TRUE(PumpUntil([&] { return logind->Inhibitors().empty(); }));
    bus->SetLatencyMs(0);
    Wake();
    EXPECT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
}

// The devices stay plugged but go without power while the system sleeps:
// after the resume the keyboard takes host light control and the host's
// colour again, and the headset its side-tone.
TEST_F(SleepTest, HostColourAndSideToneAreSentAgainAfterResume) {
    ConnectKeyboardAndHeadset();
    // Connecting gave the keyboard host light control.
    EXPECT_TRUE(keyboard->HostLightControlOn());
    Sleep();
    keyboard->LosePower();
    headset->LosePower();
    Sim("reset");
    ASSERT_EQ(ChipValue("AAMuteControl"), "1");
    ASSERT_EQ(ChipValue("AAVolumeScalarControl"), "0.50");
    keyboard->ClearHostReports();
    Sim("clear-writes");
    Wake();
    EXPECT_TRUE(KeyboardGetsTheHostColour());
    EXPECT_TRUE(ChipHasSideTone());
    EXPECT_TRUE(SideToneWritten());
    // The headset's LEDs follow the program's frames again.
    EXPECT_TRUE(
        PumpUntil([&] { return headset->LedRegister(0x22, 0xAA) != std::array<uint8_t, 7>{}; }));
    EXPECT_TRUE(Headset()->SoundEditor()->IsMicMonitorOn());
    EXPECT_EQ(Headset()->SoundEditor()->GetMicMonitorLevel(), 70);
    EXPECT_TRUE(PumpUntil([&] { return logind->Inhibitors() == std::vector{kInhibitor}; }));
}

// A device that is unplugged and plugged again gets the host's state when it
// is connected: while the system is awake, and when it comes back only 5 s
// after a resume. Unplugged, a device keeps its memories and forgets what
// only the host gave it.
TEST_F(SleepTest, ADeviceThatComesBackGetsTheHostStateWhenItIsConnected) {
    struct Case {
        const char* what;
        bool sleeps;
        std::chrono::milliseconds backAfter;  // after the resume
    };
    const Case cases[] = {{"replugged while awake", false, 0ms},
                          {"back 5 s after the resume", true, 5000ms}};
    ConnectKeyboardAndHeadset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.sleeps) Sleep();
        bus->Remove(keyboardId);
        bus->Remove(headsetId);
        ASSERT_TRUE(PumpUntil(
            [&] { return !Page(kKeyboardItem)->IsOpen() && !Page(headsetItem)->IsOpen(); }));
        keyboard->LosePower();
        headset->LosePower();
        keyboard->ClearHostReports();
        Sim("reset");
        Sim("clear-writes");
        if (c.sleeps) {
            Wake();
            Pump(int(c.backAfter.count()));
        }
        keyboardId = bus->Add(keyboard);
        headsetId = bus->Add(headset);
        EXPECT_TRUE(KeyboardGetsTheHostColour());
        EXPECT_TRUE(PumpUntil([&] { return ChipHasSideTone(); }, 10s));
        EXPECT_TRUE(SideToneWritten());
    }
}

// A keyboard that does not answer at once after the resume (it is still
// waking) is asked again until it takes host light control.
TEST_F(SleepTest, AKeyboardThatWakesLateIsAskedAgain) {
    ConnectKeyboardAndHeadset();
    Sleep();
    keyboard->LosePower();
    keyboard->ClearHostReports();
    keyboard->SetFault({.kind = sim::models::FaultKind::NoAnswer, .commands = 1, .onlyCode = 0x1C});
    Wake();
    EXPECT_TRUE(PumpUntil(
        [&] { return ShowsHostColour(*keyboard) && FrameAfterHostLightControl(*keyboard); }, 15s));
    EXPECT_TRUE(trace->Has("keyboard: the host's state not taken"));
    // The unanswered report and the one the keyboard took.
    EXPECT_EQ(HostLightControlsSent(*keyboard), 2);
}

}  // namespace
