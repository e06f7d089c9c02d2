// The audio light in the real main window against a simulated keyboard and a
// stand-in capture window on a private session bus: level frames and colours
// to the keyboard, the light sliders, the music window, the profile reset of
// the styles. One window per process.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/AudioLight.h"
#include "app/MainWnd.h"
#include "app/MusicWnd.h"
#include "app/pages/KeyboardDevice.h"
#include "audiolight/AudioLevels.h"
#include "hid/HidBus.h"
#include "platform/Debug.h"
#include "profiles/JsonFile.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/DialogAnswers.h"
#include "tests/app/MainWindowRig.h"
#include "tests/audiolight/CapturePeer.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using apptest::BoxAnswers;
using apptest::PumpUntil;
using uitest::Pump;

// A generous bound for the device scan and the keyboard's start-up read on a
// busy machine.
constexpr std::chrono::seconds kPlugLimit{30};

// The whole shell environment is registered with gtest and applies to every test in this process.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// Reads the file as raw bytes, so that a before/after comparison catches any rewrite, including
// changes in formatting.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AudioLightWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const std::string h = home.path().toStdString();
        // Set to an empty value before the window opens and removed in TearDown; the tests bring
        // their own capture peer through CCapturePeer.
        setenv("BROMMELIVANTOS_AUDIO_CAPTURE", "", 1);  // never start one
        // This is where the window keeps its audio styles under the private home; tests read it
        // back after confirms and resets.
        audioFile = h + "/data/BROMMELIVANTOS/AudioFile.json";
        // OpenOnSimBus fills `bus`; devices appear only when a test adds a model to it.
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
    }
    void PlugKeyboard() {
        keyboard = sim::models::MakeFirmwareModel("keyboard");
        bus->Add(keyboard);
        // Audio bands are only checked once the current page is the keyboard page and its engine
        // holds valid settings; earlier reads would not reflect the frames sent.
        ASSERT_TRUE(PumpUntil(
            [&] {
                page = dynamic_cast<app::pages::CTervanicKeyboardDevice*>(wnd->CurrentDevice());
                return page && page->Keyboard().Engine() &&
                       page->Keyboard().Engine()->SettingsValid();
            },
            kPlugLimit));
    }
    void TearDown() override {
        // The window is closed before the variable is removed, so it never runs without the
        // setting.
        apptest::CloseMainWindow(wnd);
        unsetenv("BROMMELIVANTOS_AUDIO_CAPTURE");
    }
    // Builds the same copy-data record another process would send and delivers it as WM_COPYDATA.
    // The result is the window's answer, which these tests use as the byte count taken (2000 for a
    // level frame, 24 for colours).
    int64_t CopyData(uintptr_t type, const void* data, uint32_t size) {
        app::CopyDataStruct cds{type, size, data};
        return int64_t(wnd->SendMessage(ui::WM_COPYDATA, 0, ui::LPARAM(&cds)));
    }
    // EncodeLevelFrame gives the little-endian byte form of the frame, 2000 bytes as the answers
    // below show.
    int64_t SendFrame(const audiolight::LevelFrame& frame) {
        const auto bytes = audiolight::EncodeLevelFrame(frame);
        return CopyData(app::kCopyDataAudioLevels, bytes.data(), uint32_t(bytes.size()));
    }
    ui::CControlUI* Find(const std::string& name) {
        // EXPECT rather than ASSERT: a missing control is reported by name, and the caller gets
        // null.
        ui::CControlUI* c = wnd->FindControl(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Opens the music window with a click; `act` drives it once it is open
    // and ends it (a window still open after two seconds is cancelled).
    void RunMusicWindow(const std::function<void(app::MusicWnd&)>& act) {
        // This timer fires inside the music window's modal loop, which the click below starts;
        // `act` must end the window itself.
        QTimer::singleShot(100, [&] {
            auto* music = dynamic_cast<app::MusicWnd*>(wnd->ChildWindowAt(app::kChildMusic));
            ASSERT_NE(music, nullptr);
            act(*music);
        });
        // A fallback in case `act` failed to close the window, so the click below cannot block
        // forever.
        QTimer::singleShot(2000, [&] {
            if (ui::CWindowWnd* m = wnd->ChildWindowAt(app::kChildMusic)) m->Close(0);
        });
        // The click returns only when the music window has closed, so the check after it sees the
        // window gone.
        wnd->GetPaintManager().SendNotify(Find("music_setting_btn"), "click");
        EXPECT_EQ(wnd->ChildWindowAt(app::kChildMusic), nullptr);
    }

    QTemporaryDir home;
    std::string audioFile;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> keyboard;
    std::unique_ptr<app::CMainWnd> wnd;
    app::pages::CTervanicKeyboardDevice* page = nullptr;
};

TEST_F(AudioLightWindowTest, LevelFramesReachTheKeyboardOnEveryThirdFrameSmoothedPerSlot) {
    PlugKeyboard();
    // The cable keyboard claims two slots, so each frame is smoothed twice.
    ASSERT_EQ(wnd->ClaimedKeyboardSlots(), 2);  // the cable keyboard: commands and key events
    audiolight::LevelFrame frame{};
    EXPECT_EQ(SendFrame(frame), 2000);
    // The first two frames are taken but not forwarded, so band 0 is still 0 on the keyboard.
    EXPECT_EQ(SendFrame(frame), 2000);
    EXPECT_EQ(page->Keyboard().AudioBand(0), 0);
    frame[0] = 100;
    frame[1] = 300;    // band 0's changes: 400
    // Band 12 is positions 60..63; a change of 2000 there becomes 2000 / 4 = 500 after the first
    // slot.
    frame[60] = 2000;  // band 12
    EXPECT_EQ(SendFrame(frame), 2000);
    // The keyboard took the bands after the first slot's smoothing.
    EXPECT_EQ(page->Keyboard().AudioBand(0), 100);
    // Band 0 went 0 → (0 + 400) / 4 = 100 in the first slot; the keyboard got that value.
    EXPECT_EQ(page->Keyboard().AudioBand(12), 500);
    // The second slot smooths again: (100 + 400) / 4 = 125, which stays in the processor and is
    // not sent.
    EXPECT_EQ(wnd->AudioLight().Levels().Bands()[0], 125);
    // A block longer than the buffer is cut to it.
    std::vector<uint8_t> longer(3000, 0);
    // 3000 bytes are cut to the 2000-byte buffer; a zero-length block is taken as nothing.
    EXPECT_EQ(CopyData(app::kCopyDataAudioLevels, longer.data(), 3000), 2000);
    EXPECT_EQ(CopyData(app::kCopyDataAudioLevels, longer.data(), 0), 0);
}

TEST_F(AudioLightWindowTest, ColoursReachTheKeyboardAndLongerBlocksAreCut) {
    PlugKeyboard();
    // The first 24 bytes are six little-endian 32-bit words: 10, 20, 30, 1, 2, 3. The last four
    // bytes of 99 lie past the block and must be dropped.
    const uint8_t colours[28] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0,  0,  1,  0,
                                 0,  0, 2, 0, 0,  0, 3, 0, 0,  0, 99, 99, 99, 99};
    // The answer 24 shows the cut. The keyboard colour comes from the first three words.
    EXPECT_EQ(CopyData(app::kCopyDataAudioColours, colours, sizeof colours), 24);
    EXPECT_EQ(page->Keyboard().AudioColour(), (devices::Rgb{10, 20, 30}));
}

TEST_F(AudioLightWindowTest, WithoutAKeyboardObjectDataChangesNoKeyboard) {
    // Before any keyboard is plugged the page exists but nothing is claimed.
    ASSERT_TRUE(
        PumpUntil([&] { return wnd->IsThreadRunning(app::kAudioLightThreadSlot); }, kPlugLimit));
    EXPECT_EQ(wnd->ClaimedKeyboardSlots(), 0);
    audiolight::LevelFrame frame{};
    frame[0] = 4000;
    for (int i = 0; i < 3; ++i)
        (void)SendFrame(frame);
    EXPECT_EQ(wnd->AudioLight().Levels().Bands()[0], 0);
    // With no claimed slot the bands stay 0 while the frame counter still counts the three frames.
    EXPECT_EQ(wnd->AudioLight().Levels().FrameCounter(), 3);
}

TEST_F(AudioLightWindowTest, SlidersLabelAlwaysAndReachOnlyAConnectedCapture) {
    PlugKeyboard();
    CCapturePeer peer;
    // The peer has published the capture window title, so ConnectAudioCapture can find it.
    ASSERT_TRUE(peer.Published());
    auto slide = [&](const char* name, int value) {
        auto* s = dynamic_cast<ui::CSliderUI*>(Find(name));
        s->SetValue(value);
        wnd->GetPaintManager().SendNotify(s, "valuechanged");
    };
    slide("R_light_slider", 100);
    EXPECT_EQ(Find("R_light_label")->GetText(), "R 100");
    // Before connecting, the slider only relabels and nothing is sent.
    EXPECT_TRUE(peer.Messages().empty());
    wnd->AudioLight().ConnectAudioCapture();
    ASSERT_TRUE(wnd->AudioLight().Link().IsConnected());
    slide("G_light_slider", 7);
    slide("B_light_slider", 255);
    EXPECT_EQ(Find("G_light_label")->GetText(), "G 7");
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {0, int64_t(QCoreApplication::applicationPid())}, {3, 0}, {1, 0}, {7, 7}, {8, 255}};
    EXPECT_EQ(peer.Messages(), expected);
}

TEST_F(AudioLightWindowTest, ConfirmedStylesAreSavedAndSentCancelledOnesLeaveFileAndRecord) {
    CCapturePeer peer;
    wnd->AudioLight().ConnectAudioCapture();  // no keyboard needed for the styles
    ASSERT_TRUE(wnd->AudioLight().Link().IsConnected());
    // The window creates this file from the template at start-up, and the cancel check compares
    // against it.
    ASSERT_TRUE(std::filesystem::exists(audioFile));  // copied from the template
    const std::string before = ReadText(audioFile);
    // The record is taken before the music window opens, so the test can show a cancel leaves it
    // untouched.
    const audiolight::AudioStyleInfo record = wnd->AudioLight().CurrentStyle();

    // Cancel after moving a slider and editing a name.
    RunMusicWindow([&](app::MusicWnd& m) {
        auto* r = m.FindControlAs<ui::CSliderUI>("audio_r_slider");
        r->SetValue(2);
        m.GetPaintManager().SendNotify(r, "valuechanged");
        m.FindControl("audio_edit_name1")->SetText("Changed");
        m.GetPaintManager().SendNotify(m.FindControl("audio_edit_name1"), "killfocus");
        // The close button cancels. The slider move and name edit above must leave the file, the
        // record and the peer untouched.
        m.GetPaintManager().SendNotify(m.FindControl("closebtn"), "click");
    });
    EXPECT_EQ(ReadText(audioFile), before);
    EXPECT_EQ(wnd->AudioLight().CurrentStyle(), record);
    EXPECT_TRUE(peer.DataBlocks().empty());

    // Confirm: group 3 selected, its blue at 5, its name cleared.
    RunMusicWindow([&](app::MusicWnd& m) {
        // The third tab is style index 2, since style numbers count from 0.
        auto* tab = m.FindControlAs<ui::COptionUI>("audio_select_tab3");
        tab->Selected(true);
        auto* b = m.FindControlAs<ui::CSliderUI>("audio_b_slider");
        b->SetValue(5);
        m.GetPaintManager().SendNotify(b, "valuechanged");
        auto* g = m.FindControlAs<ui::CSliderUI>("audio_g_slider");
        g->SetValue(0);
        m.GetPaintManager().SendNotify(g, "valuechanged");
        auto* r = m.FindControlAs<ui::CSliderUI>("audio_r_slider");
        r->SetValue(0);
        m.GetPaintManager().SendNotify(r, "valuechanged");
        m.FindControl("audio_edit_name3")->SetText("");
        m.GetPaintManager().SendNotify(m.FindControl("audio_edit_name3"), "killfocus");
        // An emptied name is refilled with the group's default name when the field loses focus.
        EXPECT_EQ(m.FindControl("audio_edit_name3")->GetText(), "第三组");
        m.GetPaintManager().SendNotify(m.FindControl("okbtn"), "click");
    });
    const audiolight::AudioStyleInfo now = wnd->AudioLight().CurrentStyle();
    EXPECT_EQ(now.style, 2);
    EXPECT_EQ(now.names[2], "第三组");
    const Json::Value saved = profiles::CJsonFile().ReadJsonFile(audioFile);
    const Json::Value& info = saved["Device"]["AudioLightInfo"];
    EXPECT_EQ(info["nAudioStyle"].asInt(), 2);
    // Name keys count from 1 (nStyleName3 holds names[2]) while colour keys count from 0 (nStyleR2
    // is group 2).
    EXPECT_EQ(info["nStyleName3"].asString(), "第三组");
    EXPECT_EQ(info["nStyleR2"].asInt(), 0);
    EXPECT_EQ(info["nStyleG2"].asInt(), 0);
    EXPECT_EQ(info["nStyleB2"].asInt(), 5);
    // Sent: style 2 with red 0, green 0, blue 5 goes out as 0, 1, 5.
    const auto blocks = peer.DataBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, 10);
    // Three 4-byte words make up the colour: green's 1 is at offset 4, blue's 5 at offset 8. The
    // other bytes are zero.
    QByteArray expected(40, '\0');
    expected[4] = 1;
    expected[8] = 5;
    EXPECT_EQ(blocks[0].bytes, expected);
}

TEST_F(AudioLightWindowTest, AStoredStyleOutsideTheGroupsShowsTheFirstUntilConfirmed) {
    // Style 9 is outside the groups; group 0's colours are 4, 5 and 6, and group 2 has only a red
    // value.
    std::ofstream(audioFile) << R"({ "Device": { "AudioLightInfo": { "nAudioStyle": 9,
        "nStyleR0": 4, "nStyleG0": 5, "nStyleB0": 6, "nStyleR2": 1 } } })";
    wnd->AudioLight().LoadAudioFile();
    ASSERT_EQ(wnd->AudioLight().CurrentStyle().style, 9);
    bool firstSelected = false;
    int shownRed = -1;
    uint8_t styleWhileOpen = 0;
    RunMusicWindow([&](app::MusicWnd& m) {
        firstSelected = m.FindControlAs<ui::COptionUI>("audio_select_tab1")->IsSelected();
        shownRed = m.FindControlAs<ui::CSliderUI>("audio_r_slider")->GetValue();
        // The window's own copy of the style is read before OK, to show it still holds the stored
        // 9.
        styleWhileOpen = m.GetAudioStyleInfo().style;
        m.GetPaintManager().SendNotify(m.FindControl("okbtn"), "click");
    });
    EXPECT_TRUE(firstSelected);
    EXPECT_EQ(shownRed, 4);
    EXPECT_EQ(styleWhileOpen, 9);  // kept until the window is confirmed
    // Confirming stores the group that was shown, index 0.
    EXPECT_EQ(wnd->AudioLight().CurrentStyle().style, 0);
}

TEST_F(AudioLightWindowTest, AProfileResetPutsTheTemplateBackAndSendsNothing) {
    CCapturePeer peer;
    wnd->AudioLight().ConnectAudioCapture();
    ASSERT_TRUE(wnd->AudioLight().Link().IsConnected());
    // Writing style 3 straight to the file and reloading gives the reset something to undo.
    std::ofstream(audioFile) << R"({ "Device": { "AudioLightInfo": { "nAudioStyle": 3 } } })";
    wnd->AudioLight().LoadAudioFile();
    ASSERT_EQ(wnd->AudioLight().CurrentStyle().style, 3);
    // The count is taken now, so the comparison after the pump shows the reset itself sent
    // nothing.
    const size_t sent = peer.Received();
    wnd->AudioLight().ResetAudioFile();
    // The record's names[1] and the file's nStyleName1, which holds names[0], come from the
    // template.
    EXPECT_EQ(wnd->AudioLight().CurrentStyle().names[1], "Warm");  // the template's
    EXPECT_EQ(profiles::CJsonFile()
                  .ReadJsonFile(audioFile)["Device"]["AudioLightInfo"]["nStyleName1"]
                  .asString(),
              "Spectrum");
    // The pump gives any queued send time to reach the peer before the count is compared.
    Pump(100);
    EXPECT_EQ(peer.Received(), sent);
}

// The profile list's reset puts the template in "AudioFile.json"; the window
// takes it as its record too, so the music window shows it and a later
// confirm does not write the old styles back.
TEST_F(AudioLightWindowTest, TheResetButtonOfAPageMakesTheTemplateStylesCurrentAndSendsNothing) {
    CCapturePeer peer;
    wnd->AudioLight().ConnectAudioCapture();
    ASSERT_TRUE(wnd->AudioLight().Link().IsConnected());
    audiolight::AudioStyleInfo mine = wnd->AudioLight().CurrentStyle();
    mine.style = 3;
    mine.names[1] = "Mine";
    // Confirming writes the record; names[1] is saved under nStyleName2.
    wnd->AudioLight().ConfirmAudioStyle(mine);
    const Json::Value saved = profiles::CJsonFile().ReadJsonFile(audioFile);
    ASSERT_EQ(saved["Device"]["AudioLightInfo"]["nStyleName2"].asString(), "Mine");

    // The mouse page brings a profile panel with the reset button; the keyboard page is not needed
    // here.
    bus->Add(sim::models::MakeFirmwareModel("mouse"));
    app::pages::CTervanicUSBDevice* mouse = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            mouse = wnd->CurrentDevice();
            // The test waits until the page has finished applying its profile, so the reset click
            // does not meet a profile still being applied.
            return mouse && mouse->Kind() == hid::kKindMouse && mouse->ProfilePanel() &&
                   !mouse->IsApplyingProfile();
        },
        kPlugLimit));
    const size_t sent = peer.Received();
    // BoxAnswers answers yes to the confirmation box and records each box shown.
    BoxAnswers yes(true);
    wnd->GetPaintManager().SendNotify(
        ui::CPaintManagerUI::FindSubControlByName(mouse, "device_reset_btn"), "click");
    ASSERT_EQ(yes.said.size(), 1u);  // the reset was asked and confirmed
    const audiolight::AudioStyleInfo now = wnd->AudioLight().CurrentStyle();
    EXPECT_EQ(now.style, 0);
    EXPECT_EQ(now.names[1], "Warm");  // the template's
    EXPECT_EQ(profiles::CJsonFile()
                  .ReadJsonFile(audioFile)["Device"]["AudioLightInfo"]["nStyleName2"]
                  .asString(),
              "Warm");
    std::string shown;
    // The music window must show the template name, proving the record was replaced and not just
    // the file.
    RunMusicWindow([&](app::MusicWnd& m) {
        shown = m.FindControl("audio_edit_name2")->GetText();
        m.GetPaintManager().SendNotify(m.FindControl("closebtn"), "click");
    });
    EXPECT_EQ(shown, "Warm");
    Pump(100);
    EXPECT_EQ(peer.Received(), sent);
}

// The audio light before it was given a keyboard: level frames are smoothed
// and counted, and neither they nor a colour block go anywhere.
TEST(AudioLightPart, WithoutAKeyboardObjectFramesAndColoursAreTakenAndDropped) {
    QTemporaryDir home;
    app::ipc::CBusLink bus;
    // The audio light is built on its own, with a default bus link and no window or keyboard.
    app::CAudioLight light(bus, 1, "", home.filePath("AudioFile.json").toStdString(), "");
    app::CCopyDataBuffers buffers;
    audiolight::LevelFrame frame{};
    frame[0] = 400;
    const auto bytes = audiolight::EncodeLevelFrame(frame);
    // Take copies a block into the buffer for its kind and returns the number of bytes taken; the
    // levels and the colours each keep a buffer.
    ASSERT_EQ(buffers.Take({app::kCopyDataAudioLevels, uint32_t(bytes.size()), bytes.data()}),
              bytes.size());
    const uint8_t colours[24] = {10, 0, 0, 0, 20, 0, 0, 0, 30};
    ASSERT_EQ(buffers.Take({app::kCopyDataAudioColours, sizeof colours, colours}), 24u);
    light.ProcessAudioLevels(buffers, 2);
    EXPECT_EQ(light.Levels().Bands()[0], 125);  // 100 after the first slot, 125 after the second
    // The third frame is the one handed to the keyboard: there is none.
    for (int i = 0; i < 2; ++i) {
        // The same buffers are processed again, so each later frame is unchanged and band 0 falls.
        light.ProcessAudioLevels(buffers, 2);
        light.ForwardAudioColor(buffers);
    }
    EXPECT_EQ(light.Levels().Bands()[0], 0);  // unchanged frames: 125, 7, 0
    // The third frame is the hand-over frame; the first slot restarts the counter there even with
    // no keyboard to receive it.
    EXPECT_EQ(light.Levels().FrameCounter(), 0);
    EXPECT_FALSE(light.AudioInUse());
}

TEST(MusicWindow, DpiOutsideTheListIs96WithItsTraceLine) {
    app::MusicWnd m;
    // A bare popup is enough to test the DPI setting; the title and size are arbitrary.
    ASSERT_TRUE(m.Create(nullptr, "  ", ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0, 369, 276));
    std::vector<std::string> lines;
    // Debug lines are captured so the test can count the error trace.
    platform::SetDebugSink([&](std::string_view l) { lines.emplace_back(l); });
    m.SetDpi(144);
    EXPECT_EQ(m.GetDpi(), 144);
    // 100 is not one of the accepted DPI values, so it falls back to 96 and logs one error line.
    m.SetDpi(100);
    EXPECT_EQ(m.GetDpi(), 96);
    // The sink is cleared before `lines` goes out of scope, since the lambda refers to it.
    platform::SetDebugSink(nullptr);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SET_WND DPI SET ERROR"), 1);
    m.Close(0);
    // The pump lets the closed window's deletion run before the test ends.
    Pump(20);
}

}  // namespace
