// The headset's sound editors in the real main window: the scan finds the
// simulated headset, its page binds the two editors, and every user action
// goes through the window's routing to the device and the audio-chip
// library's simulated headset, whose write log and values the test reads.
// Each test runs in a process of its own (the library keeps one simulated
// headset per process).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/ZE6533Device.h"
#include "devices/headset/AudioChipLibrary.h"
#include "editors/HeadsetEditors.h"
#include "hid/HidBus.h"
#include "profiles/JsonFile.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/LayoutChecks.h"
#include "tests/app/MainWindowRig.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/ui/BoxCloser.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;
using Bands = std::array<int, 10>;
namespace fs = std::filesystem;

// Opens the real main window against a simulated HID bus and the audio-chip library's simulated
// headset, waits until the headset's page has tried its sound start-up, and then drives the page
// the way a user would. Start prepares everything in order: folders, the test's own library handle
// with its faults, the profile file, the bus, the window, and the headset model. Click, Button,
// MoveBand and ChooseCustom send the same notifications a user's action sends and then pump the
// loop. Results are read from three places: the editors, the chip's values and write log through
// Sim and Value, and the profile file through Entry.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// The ids 0x101 and 0x200 are the 257 and 512 that begin each line of the simulated write log.
constexpr ConfAudioDevice kPlayback{0x101, 1, CONF_FLOW_PLAYBACK, 1};
constexpr ConfAudioDevice kCapture{0x200, 2, CONF_FLOW_CAPTURE, 1};
// The first item after the mouse's and the keyboard's.
constexpr int kItem = 2;

using uitest::BoxCloser;

class SoundPageTest : public ::testing::Test {
  protected:
    // The program folder: the source tree's data and, unless `withSdk` is
    // false, the build's audio-chip library.
    void Start(const std::vector<std::string>& faults = {}, bool withSdk = true) {
        ASSERT_TRUE(home.isValid());
        // An empty SDK folder leaves the page without the library, while this test still loads the
        // library from BROM_SDK_DIR below.
        apptest::UseTestFolders(home.path().toStdString(), withSdk ? BROM_SDK_DIR : "");
        // The simulated headset, with its faults before the page starts it.
        ASSERT_TRUE(chip.Load(std::string(BROM_SDK_DIR) + "/"));
        ASSERT_EQ(chip.SetTarget("sim/test"), CONF_OK);
        ASSERT_EQ(chip.Init(), CONF_OK);
        // The faults must be set before the page starts the library, since it reads the chip
        // during start-up.
        for (const std::string& f : faults)
            Sim(f);
        // Written before the window opens, so the page reads this profile when it binds.
        WriteProfile();

        bus = apptest::UseNewSimBus();
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return wnd->IsWindowVisible(); }));
        closer = std::make_unique<BoxCloser>(wnd->GetHWND());
        // Plugging in the headset model is what makes the scan add the page.
        bus->Add(sim::models::MakeFirmwareModel("headset"));
        ASSERT_TRUE(PumpUntil([&] {
            if (wnd->DeviceItemCount() <= kItem || !wnd->DeviceItem(kItem)->IsOwnVisible())
                return false;
            page =
                dynamic_cast<app::pages::CTervanicZE6533Device*>(wnd->DeviceItem(kItem)->Device());
            // Waits until the page's sound start-up has been tried, whatever its result, so tests
            // that expect failure get here too.
            return page && page->Headset().Sound().Tried();
        }));
        sound = page->SoundEditor();
        voice = page->VoiceEditor();
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(chip.CreateDeviceList(), CONF_OK);
        // Clears the writes made during start-up, so each test sees only the writes its own
        // actions cause.
        Sim("clear-writes");
    }
    void TearDown() override {
        // The closer is released before the window it was given is closed.
        closer.reset();
        apptest::CloseMainWindow(wnd);
    }
    // The headset's profile before the page reads it: three custom curves and
    // preset 1's stored gains, on the factory profile.
    void WriteProfile() {
        const std::string folder = home.path().toStdString() + "/data/BROMMELIVANTOS/HD/";
        fs::create_directories(folder);
        profiles::CJsonFile json;
        // Starts from the factory profile in the source tree and changes only the curves, the
        // names and preset 1's gains.
        Json::Value file = json.ReadJsonFile(std::string(std::getenv("BROMMELIVANTOS_SOURCE_DIR")) +
                                             "/DefaultData/HD.Json");
        Json::Value& entry = file["Device"][0];
        const char* names[] = {"A", "ROCK", "C"};
        for (int i = 0; i < 3; ++i) {
            entry["CustomEQNameInfo"][i]["Name"] = names[i];
            for (int b = 0; b < 10; ++b)
                entry["CustomEQHzValueInfo"][i][b]["value"] = kCurves[i][size_t(b)];
        }
        for (int b = 0; b < 10; ++b)
            entry["EQHzValueInfo"][1][b]["value"] = kStoredPreset1[size_t(b)];
        file["profilename"] = "Profile1";
        file["profileUUID"] = "Profile1";
        // Saved as Profile1.Json under the headset's data folder in the temporary home.
        json.WriteJsonFile(folder + "Profile1.Json", file);
    }
    Json::Value Entry() const {
        return profiles::CJsonFile().ReadJsonFile(page->Headset().ProfilePath())["Device"][0];
    }
    std::string Sim(const std::string& command) {
        std::string reply;
        EXPECT_EQ(chip.SimControl(command, reply), CONF_OK) << command;
        return reply;
    }
    std::string Value(const ConfAudioDevice& d, const char* property) {
        std::string text;
        // A failed read returns "error", so a comparison fails with a readable value instead of an
        // empty one.
        return chip.Read(d, property, {}, text) == CONF_OK ? text : "error";
    }
    ui::CControlUI* Find(const char* name) const {
        return ui::CPaintManagerUI::FindSubControlByName(page, name);
    }
    // A user's click on an option: it changes and tells the window.
    void Click(const char* name) {
        auto* o = static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"));
        // An option in a group is selected like a radio button, and an option without a group is
        // flipped. The second argument sends the change notification.
        if (!o->GetGroup().empty())
            o->Selected(true, true);
        else
            o->Selected(!o->IsSelected(), true);
        Pump(20);
    }
    void Button(const char* name) {
        // Goes through the paint manager, so the window's own routing handles the click.
        wnd->GetPaintManager().SendNotify(Find(name), "click");
        Pump(20);
    }
    void MoveBand(int band, int value) {
        // Sets the editor's value first and then sends "valuechanged", as dragging the slider
        // would.
        sound->SetEqBandValue(band, value);
        wnd->GetPaintManager().SendNotify(
            Find(("6533_eq_hz_slider_" + std::to_string(band)).c_str()), "valuechanged");
        Pump(20);
    }
    void ChooseCustom(int index) {
        auto* combo =
            static_cast<ui::CComboUI*>(Find("custom_eq_name_combo")->GetInterface("Combo"));
        // Selects without sending its own notification, so exactly one "itemselect" reaches the
        // window.
        combo->SelectItem(index, false, false);
        wnd->GetPaintManager().SendNotify(combo, "itemselect");
        Pump(20);
    }
    Bands Sliders() const {
        Bands b{};
        for (int i = 0; i < 10; ++i)
            b[size_t(i)] = sound->GetEqBandValue(i);
        return b;
    }

    // Must match WriteProfile: curve 0 "A", curve 1 "ROCK", curve 2 "C".
    static constexpr Bands kCurves[3] = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                         {2, 4, 6, 8, 10, -2, -4, -6, -8, -10},
                                         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}};
    static constexpr Bands kStoredPreset1{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::unique_ptr<app::CMainWnd> wnd;
    std::unique_ptr<BoxCloser> closer;
    app::pages::CTervanicZE6533Device* page = nullptr;
    editors::CVoice6533ControlUI* sound = nullptr;
    editors::CMagicControlUI* voice = nullptr;
    devices::headset::CAudioChipLibrary chip;
};

TEST_F(SoundPageTest, TheEditorsShowWhatTheHeadsetAndTheProfileHold) {
    Start();
    const auto& state = page->Headset().Sound().State();
    ASSERT_TRUE(state.playback);
    // Type 1 is chosen over the digital output the simulated headset lists first.
    EXPECT_EQ(state.playback->type, 1u);  // not the digital output listed first
    // The factory profile's stored type is 5, and the custom curves are still loaded.
    EXPECT_EQ(sound->SelectedEqPreset(), 5);
    EXPECT_EQ(sound->GetCustomEqCount(), 3);
    EXPECT_EQ(sound->GetCustomEqName(1), "ROCK");
    EXPECT_TRUE(sound->IsMicInOn());
    // The simulated headset starts with the microphone on at 80 and side-tone off at 50.
    EXPECT_EQ(sound->GetMicInLevel(), 80);
    EXPECT_FALSE(sound->IsMicMonitorOn());
    EXPECT_EQ(sound->GetMicMonitorLevel(), 50);
    EXPECT_FALSE(Find("hs_sound_note")->IsOwnVisible());
    EXPECT_TRUE(Find("hs_sound_controls")->IsEnabled());
}

// The sound tab as a user sees it: nothing is cut off or clipped, and the ten
// bands share the chart's whole width (no empty strip on its right).
TEST_F(SoundPageTest, TheSoundTabFitsAndTheBandsFillTheChart) {
    Start();
    ASSERT_EQ(wnd->CurrentDevice(), page);
    Click("6533_voice_Op_tab");
    ui::CControlUI* area = Find("hs_eq_area");
    // Waits for a layout pass, so the area's position is not empty when it is measured.
    ASSERT_TRUE(PumpUntil([&] { return area->IsVisible() && !area->GetPos().isEmpty(); }));
    Pump(20);
    EXPECT_EQ(apptest::ControlsOutside(area), std::vector<std::string>{});
    EXPECT_EQ(apptest::TextsTooWide(area), std::vector<std::string>{});
    const QRect chart = Find("6533_eq_chart")->GetPos();
    const auto column = [&](int band) {
        return Find(("6533_eq_hz_slider_" + std::to_string(band)).c_str())->GetParent()->GetPos();
    };
    for (int band = 1; band < 10; ++band)
        EXPECT_NEAR(column(band).width(), column(0).width(), 1) << band;
    // The chart leaves an inset of 8 scaled pixels on each side. One more pixel is allowed for
    // rounding.
    const int inset = Find("6533_eq_chart")->Scale(8);
    EXPECT_LE(chart.right() - column(9).right(), inset + 1);
    EXPECT_LE(column(0).left() - chart.left(), inset + 1);
}

TEST_F(SoundPageTest, ASupportTextOfSixItemsIsShown) {
    Start({"support-items 6"});
    EXPECT_EQ(page->LastSoundMessage(), "UpdateAPOAvailable failed!");
    // Without support values the microphone cannot run voice effects.
    EXPECT_FALSE(voice->IsEnabled());
    EXPECT_TRUE(Find("hs_voice_note")->IsOwnVisible());
}

TEST_F(SoundPageTest, PresetFiveSetsEverySliderToZeroAndDisablesTheCustomControls) {
    Start();
    Click("6533_eq_option_2");
    EXPECT_EQ(Sliders(), (Bands{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));
    Click("6533_eq_option_13");
    // The custom controls are enabled only while the custom type (13) is selected.
    EXPECT_TRUE(Find("custom_eq_option_layout")->IsEnabled());
    Click("6533_eq_option_5");
    // Preset 5 zeroes the editor's sliders and the chip's bands, and turns the custom controls
    // off.
    EXPECT_EQ(Sliders(), Bands{});
    EXPECT_FALSE(Find("custom_eq_option_layout")->IsEnabled());
    EXPECT_EQ(sound->SelectedEqPreset(), 5);
    for (int b = 1; b <= 10; ++b)
        EXPECT_EQ(Value(kPlayback, ("EQ_Slider" + std::to_string(b)).c_str()), "0");
}

TEST_F(SoundPageTest, MovingABandUnderPresetFourSwitchesToCustomAndSendsOnlyThatBand) {
    Start();
    Click("6533_eq_option_13");
    ChooseCustom(2);
    // A half-typed name that the band move below must clear.
    sound->SetCustomEqNameText("half typed");
    Click("6533_eq_option_4");
    Sim("clear-writes");
    // Under preset 4, moving band 3 switches to custom with no curve selected and writes only
    // EQ_Slider4.
    MoveBand(3, 9);
    EXPECT_EQ(sound->SelectedEqPreset(), 13);
    EXPECT_EQ(sound->GetSelectedCustomEq(), -1);
    EXPECT_EQ(sound->GetCustomEqNameText(), "");
    EXPECT_TRUE(Find("custom_eq_option_layout")->IsEnabled());
    EXPECT_EQ(Sim("writes"), "257 EQ_Slider4 9\n");
    EXPECT_EQ(Sliders(), (Bands{2, 1, -2, 9, -5, -7, 0, 4, 9, 8}));
}

// The stored name is "ROCK", and names are compared without regard to case.
TEST_F(SoundPageTest, SavingRockWhenRockExistsSaysTheNameExists) {
    Start();
    Click("6533_eq_option_13");
    const std::string before = Entry().toStyledString();
    sound->SetCustomEqNameText("Rock");
    Button("hs_EQ_btn_save");
    // The page shows the message key as it stands and keeps the profile unchanged.
    EXPECT_EQ(page->LastSoundMessage(), "message_text_5");
    EXPECT_EQ(sound->GetCustomEqCount(), 3);
    EXPECT_EQ(Entry().toStyledString(), before);
}

TEST_F(SoundPageTest, SavingAnEmptyNameOverCustomTwoOverwritesItsGains) {
    Start();
    Click("6533_eq_option_13");
    ChooseCustom(2);
    EXPECT_EQ(Sliders(), kCurves[2]);
    MoveBand(0, -9);
    // Curve 2 keeps its 3s except band 0 (-9) and band 7 (15), and curve 1 is untouched.
    MoveBand(7, 15);
    Button("hs_EQ_btn_save");
    const Json::Value curve = Entry()["CustomEQHzValueInfo"][2];
    const Bands expected{-9, 3, 3, 3, 3, 3, 3, 15, 3, 3};
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(curve[b]["value"].asInt(), expected[size_t(b)]) << b;
    EXPECT_EQ(Entry()["CustomEQHzValueInfo"][1][0]["value"].asInt(), 2);
}

TEST_F(SoundPageTest, DeletingCustomZeroOfThreeSelectsTheFormerOne) {
    Start();
    Click("6533_eq_option_13");
    ChooseCustom(0);
    Button("hs_EQ_btn_delete");
    EXPECT_EQ(sound->GetCustomEqCount(), 2);
    EXPECT_EQ(sound->GetSelectedCustomEq(), 0);
    EXPECT_EQ(sound->GetCustomEqName(0), "ROCK");
    // After the first curve is deleted, the former second curve (ROCK) is selected and its gains
    // are applied.
    EXPECT_EQ(Sliders(), kCurves[1]);
}

TEST_F(SoundPageTest, DeletingTheLastSelectsPresetOneWithItsStoredGains) {
    Start();
    Click("6533_eq_option_13");
    // Chooses index 0 each time, since every deletion shifts the remaining curves down.
    for (int left = 3; left > 0; --left) {
        ChooseCustom(0);
        Button("hs_EQ_btn_delete");
    }
    EXPECT_EQ(sound->GetCustomEqCount(), 0);
    EXPECT_EQ(sound->SelectedEqPreset(), 1);
    // Deleting the last curve falls back to preset 1 with the gains WriteProfile stored.
    EXPECT_EQ(Sliders(), kStoredPreset1);
    EXPECT_FALSE(Find("custom_eq_option_layout")->IsEnabled());
}

TEST_F(SoundPageTest, VoiceEffectThreeSendsTwo) {
    Start();
    EXPECT_FALSE(Find("magic_option_layout")->IsEnabled());
    Click("magic_enable_option");
    EXPECT_TRUE(Find("magic_option_layout")->IsEnabled());
    Click("magic_option_3");
    // The log holds all three writes because Start cleared it: turning the effect on, silencing
    // the echo, and effect 3 sent as selection 2.
    EXPECT_EQ(Sim("writes"),
              "512 Enable_MAGICVOICE 1\n512 Enable_MICECHO 0\n512 MagicVoice_Selection 2\n");
    EXPECT_EQ(voice->ShownVoiceEffect(), 3);
    EXPECT_EQ(Entry()["SystemSetStages"]["MagicType"].asInt(), 3);
}

TEST_F(SoundPageTest, AFailingMuteToggleLeavesFlagAndOption) {
    Start({"fail-write MuteControl"});
    ASSERT_TRUE(sound->IsMicInOn());
    const std::string before = Entry().toStyledString();
    Click("6533_MicIn_option");
    // The refused write leaves the option, the mute flag and the file as they were.
    EXPECT_TRUE(sound->IsMicInOn());
    EXPECT_FALSE(page->Headset().Sound().State().micMuted);
    EXPECT_EQ(Entry().toStyledString(), before);
    // The side-tone's switch works.
    Click("6533_MicMoniter_option");
    EXPECT_TRUE(sound->IsMicMonitorOn());
    EXPECT_EQ(Value(kCapture, "AAMuteControl"), "0");
}

TEST_F(SoundPageTest, TheSoundIsSentAgainWhenTheSystemWakesUp) {
    Start();
    Click("6533_eq_option_2");
    Click("6533_MicMoniter_option");
    // The headset lost everything while the system slept.
    Sim("reset");
    ASSERT_EQ(Value(kPlayback, "EQ_Slider2"), "0");
    // The resume message makes the page send every setting again.
    wnd->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMRESUMEAUTOMATIC, 0);
    Pump(20);
    // Preset 2's table gives band 2 11 and band 10 13. Side-tone, which was switched on above, is
    // resent as 0.
    EXPECT_EQ(Value(kPlayback, "EQ_Slider2"), "11");
    EXPECT_EQ(Value(kPlayback, "EQ_Slider10"), "13");
    EXPECT_EQ(Value(kCapture, "AAMuteControl"), "0");
    EXPECT_EQ(sound->SelectedEqPreset(), 2);
    EXPECT_TRUE(sound->IsMicMonitorOn());
}

TEST_F(SoundPageTest, WithoutTheLibraryEveryActionIsANoOpAndTheControlsAreDisabled) {
    // The page finds no SDK, while this test's own handle still loads the library.
    Start({}, false);
    EXPECT_FALSE(page->Headset().Sound().State().available);
    EXPECT_TRUE(Find("hs_sound_note")->IsOwnVisible());
    EXPECT_FALSE(Find("hs_sound_controls")->IsEnabled());
    EXPECT_FALSE(voice->IsEnabled());
    const std::string before = Entry().toStyledString();
    Click("6533_eq_option_2");
    MoveBand(0, 5);
    Click("6533_MicIn_option");
    Click("magic_enable_option");
    // With the library missing, the clicks and the band move write nothing to the chip and leave
    // the profile as it was.
    EXPECT_EQ(Sim("writes"), "");
    EXPECT_EQ(Entry().toStyledString(), before);
    // The light half is there all the same.
    EXPECT_EQ(page->LightButtons().size(), 13u);
}

}  // namespace
