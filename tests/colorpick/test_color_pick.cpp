// The colour picker on Qt's offscreen platform, built from the program's own
// skin, with its colour file in a fresh data folder per test.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ColorSelectWnd.h"
#include "platform/Debug.h"
#include "profiles/AppFolders.h"
#include "profiles/ColorOptions.h"
#include "profiles/JsonFile.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/Messages.h"

namespace {

using uitest::Pump;

// Registered during static initialisation, so this environment is set up once before every test in
// the binary; kEnv only keeps the return value.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::ResourcesOnly));

// Each test gets a fresh temporary home whose data subfolder becomes XDG_DATA_HOME, so the colour
// file starts absent.
class ColorPickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setenv("XDG_DATA_HOME", (home.path().toStdString() + "/data").c_str(), 1);
        ui::ResetUiShutdown();
    }
    void TearDown() override {
        // The sink goes first because a test's sink may capture a local trace vector that no
        // longer exists. The window is then destroyed, the object freed, and pending events
        // pumped.
        platform::SetDebugSink(nullptr);
        if (picker && picker->IsWindow()) picker->DestroyWindow();
        picker.reset();
        Pump();
    }

    // Opens a picker the way the mouse page does, without running it.
    void Open(uint32_t initial = 0xFF3DA5FFu) {
        // Reopening within one test destroys the earlier window, so one picker exists at a time.
        if (picker && picker->IsWindow()) picker->DestroyWindow();
        picker = std::make_unique<app::CColorSelectWnd>();
        ASSERT_TRUE(picker->CreatePicker(nullptr));
        picker->SetWindowDpi(96);
        picker->SetCurrentColor(initial);
        // With 0 the seven-colour layout stays hidden, which the first test checks.
        picker->EnableSevenColor(0);
        picker->CenterWindow();
        (void)QTest::qWaitForWindowExposed(picker->GetHWND());
        Pump();
        // Layout is redone after the window is exposed, so the control rectangles are final before
        // tests click by position.
        picker->GetPaintManager().DoLayout();
        Pump();
    }
    // Runs the picker modally; actions run inside the modal loop.
    int RunModal(std::function<void()> actions) {
        // The actions are queued on a zero timer so they run once ShowModal's loop is spinning;
        // run beforehand, they would act before the modal loop starts.
        QTimer::singleShot(0, [actions] {
            actions();
            Pump();
        });
        return picker->ShowModal();
    }

    ui::CControlUI* C(const std::string& name) {
        // A missing name fails the current test but still hands back null.
        ui::CControlUI* c = picker->FindControl(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Null both when the name is missing and when the control is not an option.
    ui::COptionUI* Option(const std::string& name) { return dynamic_cast<ui::COptionUI*>(C(name)); }
    // The picker's current sample is read as the background colour of color_show_btn.
    uint32_t Sample() { return C("color_show_btn")->GetBkColor(); }
    std::vector<std::string> EditTexts() {
        return {C("color_edit_r")->GetText(), C("color_edit_g")->GetText(),
                C("color_edit_b")->GetText()};
    }
    // Splits a colour into the decimal red, green and blue texts the edits show: 0xFF102030 gives
    // "16", "32", "48".
    std::vector<std::string> Components(uint32_t c) {
        return {std::to_string((c >> 16) & 0xFF), std::to_string((c >> 8) & 0xFF),
                std::to_string(c & 0xFF)};
    }
    // fx and fy are fractions of the palette's rectangle: 0.5 and 0.2 on a 200 by 100 palette
    // press and release at 100, 20 from its corner.
    void PickOnPalette(double fx, double fy) {
        ui::CControlUI* palette = C("Pallet");
        const QRect r = palette->GetPos();
        const QPoint pt(r.left() + int(r.width() * fx), r.top() + int(r.height() * fy));
        uitest::Mouse(palette, QEvent::MouseButtonPress, pt);
        uitest::Mouse(palette, QEvent::MouseButtonRelease, pt);
        Pump();
    }
    std::string UserFile() const { return profiles::ColorOptionsUserPath(); }
    Json::Value UserValue() const { return profiles::CJsonFile().ReadJsonFile(UserFile()); }
    void WriteUserFile(const std::string& text) {
        // Called before the stream opens. The ofstream writes nothing if the file's folder does
        // not exist.
        profiles::GetAppDataRoot();
        std::ofstream(UserFile(), std::ios::binary) << text;
    }

    QTemporaryDir home;
    std::unique_ptr<app::CColorSelectWnd> picker;
};

TEST_F(ColorPickTest, OpensWithEveryControlAndTheGivenColour) {
    Open(0xFF102030u);
    EXPECT_EQ(picker->GetWindowClassName(), "ColorSelectWnd");
    EXPECT_EQ(picker->GetHWND()->width(), app::CColorSelectWnd::kWidth);
    EXPECT_EQ(picker->GetHWND()->height(), app::CColorSelectWnd::kHeight);
    for (int i = 0; i < 20; ++i) {
        EXPECT_NE(Option("color_option_" + std::to_string(i)), nullptr);
        EXPECT_NE(Option("collect_color_option_" + std::to_string(i)), nullptr);
    }
    for (const char* name : {"Pallet", "okbtn", "closebtn", "laterbtn", "minbtn", "maxbtn",
                             "restorebtn", "menubtn", "7color"})
        EXPECT_NE(C(name), nullptr);
    EXPECT_FALSE(C("7color_layout")->IsVisible());
    EXPECT_EQ(Sample(), 0xFF102030u);
    EXPECT_EQ(EditTexts(), Components(0xFF102030u));
    // The colour file was made from the default copy on opening.
    EXPECT_EQ(UserValue()["coloroptioninfo"]["palletDialogcoloroption_selectitem"].asInt(), 4);
    EXPECT_EQ(picker->GetPresetIndex(), 4);
    EXPECT_EQ(picker->GetCollectionIndex(), -1);
}

TEST_F(ColorPickTest, LeavingAnEditBuildsTheColourFromAllThree) {
    struct Case {
        std::vector<std::string> typed;
        uint32_t color;
        std::vector<std::string> shown;
    };
    // Each value is held to 0..255, and empty or non-numeric text counts as 0. Out-of-range and
    // empty text is rewritten ("300" to "255", "" to "0", "-5" to "0"), while "007" and "x" stay
    // as typed. For example, 12, 300 and "" give 0x0C, 0xFF, 0x00, that is 0xFF0CFF00.
    const Case cases[] = {
        {{"10", "20", "30"}, 0xFF0A141Eu, {"10", "20", "30"}},
        {{"12", "300", ""}, 0xFF0CFF00u, {"12", "255", "0"}},
        {{"255", "0", "999"}, 0xFFFF00FFu, {"255", "0", "255"}},
        {{"007", "", "1"}, 0xFF070001u, {"007", "0", "1"}},
        {{"-5", "20", "x"}, 0xFF001400u, {"0", "20", "x"}},
    };
    Open(0xFF3DA5FFu);
    const char* edits[] = {"color_edit_r", "color_edit_g", "color_edit_b"};
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            C(edits[i])->SetText(c.typed[std::size_t(i)]);
        // Only green's edit loses focus, yet the colour is built from all three edits.
        ui::DeliverFocusEvent(C("color_edit_g"), false);
        Pump();
        EXPECT_EQ(picker->GetColor(), c.color);
        EXPECT_EQ(Sample(), c.color);
        EXPECT_EQ(EditTexts(), c.shown);
    }
    // No slot was current: the collection stays empty.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(C("collect_color_option_" + std::to_string(i))->GetUserData(), "1");
}

TEST_F(ColorPickTest, PalettePickAndPresetsSetTheSample) {
    Open(0xFFFF0000u);
    // A palette pick replaces the red the picker opened with, and the sample and edits follow it.
    PickOnPalette(0.5, 0.2);
    auto* palette = dynamic_cast<ui::CColorPaletteUI*>(C("Pallet"));
    ASSERT_NE(palette, nullptr);
    const uint32_t picked = palette->GetSelectColor();
    EXPECT_NE(picked, 0xFFFF0000u);
    EXPECT_EQ(picker->GetColor(), picked);
    EXPECT_EQ(Sample(), picked);
    EXPECT_EQ(EditTexts(), Components(picked));

    struct Case {
        int preset;
        uint32_t color;
    };
    for (const Case& c : {Case{8, 0xFF0000FFu}, Case{0, 0xFFFF0000u}, Case{13, 0xFFC0C0C0u}}) {
        uitest::Click(C("color_option_" + std::to_string(c.preset)));
        Pump();
        EXPECT_EQ(picker->GetPresetIndex(), c.preset);
        EXPECT_EQ(Sample(), c.color);
        EXPECT_EQ(EditTexts(), Components(c.color));
        // Each preset click stores its index in the colour file at once.
        EXPECT_EQ(UserValue()["coloroptioninfo"]["palletDialogcoloroption_selectitem"].asInt(),
                  c.preset);
    }
    // OK is clicked inside the modal loop, and the colour kept is that of the last preset, 13.
    EXPECT_EQ(RunModal([this] { uitest::Click(C("okbtn")); }), app::CColorSelectWnd::kResultOk);
    EXPECT_EQ(picker->GetColor(), 0xFFC0C0C0u);
}

TEST_F(ColorPickTest, CollectionSlotFillsAndPersistsAcrossAReopen) {
    Open(0xFFFF0000u);
    // A palette pick with no current slot leaves every slot empty, its UserData "0".
    PickOnPalette(0.3, 0.3);  // no slot is current yet
    EXPECT_EQ(C("collect_color_option_3")->GetUserData(), "0");

    uitest::Click(C("collect_color_option_3"));  // empty: nothing happens yet
    EXPECT_EQ(picker->GetCollectionIndex(), 3);
    PickOnPalette(0.7, 0.1);  // fills the current slot
    const uint32_t filled = picker->GetColor();
    // The filled colour must differ from the start colour and from the white of an empty slot, or
    // the checks below would prove nothing.
    ASSERT_NE(filled, 0xFFFF0000u);
    ASSERT_NE(filled, 0xFFFFFFFFu);
    auto* slot = Option("collect_color_option_3");
    EXPECT_EQ(slot->GetUserData(), "1");
    EXPECT_EQ(slot->GetBkColor(), filled);
    const Json::Value info = UserValue()["coloroptioninfo"];
    EXPECT_EQ(info["palletDialogcollectcoloroption"][3]["color"].asString(),
              profiles::ColorText(filled));
    EXPECT_EQ(info["palletDialogcollectcoloroption"][3]["UserData"].asString(), "1");
    // Filling a slot saves its colour text, its "1" flag and the slot index.
    EXPECT_EQ(info["palletDialogcollectcoloroption_selectitem"].asInt(), 3);
    EXPECT_EQ(RunModal([this] { uitest::Click(C("closebtn")); }),
              app::CColorSelectWnd::kResultCancel);

    Open(0xFF000000u);
    slot = Option("collect_color_option_3");
    EXPECT_EQ(slot->GetUserData(), "1");
    EXPECT_EQ(slot->GetBkColor(), filled);
    // After reopening, the saved slot returns while slot 4 stays white. No slot is current,
    // although the file stored 3.
    EXPECT_EQ(Option("collect_color_option_4")->GetBkColor(), 0xFFFFFFFFu);
    EXPECT_EQ(picker->GetCollectionIndex(), -1);
    // Selecting the filled slot shows it, and confirming returns it.
    uitest::Click(slot);
    EXPECT_EQ(Sample(), filled);
    EXPECT_EQ(EditTexts(), Components(filled));
    EXPECT_EQ(RunModal([this] { uitest::Click(C("okbtn")); }), app::CColorSelectWnd::kResultOk);
    EXPECT_EQ(picker->GetColor(), filled);
}

TEST_F(ColorPickTest, DamagedColourFilesLoadWhatIsUsable) {
    struct Case {
        const char* name;
        const char* text;
        uint32_t slot0;
        std::string data0;
        int presetIndex;
    };
    // Malformed text and an array root load the defaults: slot 0 empty and white, preset 4.
    // Lower-case hex is accepted. In "wrong types" the numeric colour drops the whole slot, its
    // "1" flag included, and the string index is ignored. An index beyond int range is also
    // ignored.
    const Case cases[] = {
        {"malformed", "{\"coloroptioninfo\": {", 0xFFFFFFFFu, "0", 4},
        {"array root", "[]", 0xFFFFFFFFu, "0", 4},
        {"lower case colour",
         R"({"coloroptioninfo": {"palletDialogcollectcoloroption": [{"color": "ff12ab34", "UserData": "1"}],
             "palletDialogcoloroption_selectitem": 11}})",
         0xFF12AB34u, "1", 11},
        {"wrong types",
         R"({"coloroptioninfo": {"palletDialogcollectcoloroption": [{"color": 5, "UserData": "1"}],
             "palletDialogcoloroption_selectitem": "9"}})",
         0xFFFFFFFFu, "0", 4},
        {"index out of range",
         R"({"coloroptioninfo": {"palletDialogcoloroption_selectitem": 4000000000}})", 0xFFFFFFFFu,
         "0", 4},
    };
    for (const Case& c : cases) {
        WriteUserFile(c.text);
        Open();
        EXPECT_EQ(C("collect_color_option_0")->GetBkColor(), c.slot0) << c.name;
        EXPECT_EQ(C("collect_color_option_0")->GetUserData(), c.data0) << c.name;
        EXPECT_EQ(picker->GetPresetIndex(), c.presetIndex) << c.name;
        // Saves over whatever the file held.
        uitest::Click(C("color_option_2"));
        // The click rewrites the file as a whole, so preset 2 appears in upper-case hex whatever
        // the damaged text held.
        EXPECT_EQ(UserValue()["coloroptioninfo"]["palletDialogcoloroption"][2]["color"].asString(),
                  "FFFFFF00")
            << c.name;
    }
}

TEST_F(ColorPickTest, EveryCloseButOkReturnsZero) {
    struct Case {
        const char* name;
        std::function<void(app::CColorSelectWnd&)> close;
        int result;
    };
    // Every way out ends the window, and only okbtn returns 1.
    const Case cases[] = {
        {"closebtn", [](app::CColorSelectWnd& w) { uitest::Click(w.FindControl("closebtn")); }, 0},
        {"laterbtn", [](app::CColorSelectWnd& w) { uitest::Click(w.FindControl("laterbtn")); }, 0},
        {"SC_CLOSE",
         [](app::CColorSelectWnd& w) { w.SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0); }, 0},
        {"WM_CLOSE", [](app::CColorSelectWnd& w) { w.SendMessage(ui::WM_CLOSE, 0, 0); }, 0},
        {"okbtn", [](app::CColorSelectWnd& w) { uitest::Click(w.FindControl("okbtn")); }, 1},
    };
    for (const Case& c : cases) {
        Open(0xFF445566u);
        EXPECT_EQ(RunModal([this, &c] { c.close(*picker); }), c.result) << c.name;
        EXPECT_FALSE(picker->IsWindow()) << c.name;
    }
}

// The system close of the picker ends only the picker: the application's
// own loop keeps running until it is told to stop.
TEST_F(ColorPickTest, SystemCloseKeepsTheApplicationRunning) {
    int result = -1;
    bool ranAfterPicker = false;
    // This runs inside ui::MessageLoop and opens a local picker modally. The 50 ms timer closes it
    // through the system close, and open is cleared once ShowModal returns.
    QTimer::singleShot(0, [&] {
        app::CColorSelectWnd* open = nullptr;
        QTimer::singleShot(50, [&open] {
            if (open) open->SendMessage(ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0);
        });
        app::CColorSelectWnd local;
        open = &local;
        ASSERT_TRUE(local.CreatePicker(nullptr));
        local.SetCurrentColor(0xFF00FF00u);
        local.EnableSevenColor(0);
        local.CenterWindow();
        result = local.ShowModal();
        open = nullptr;
        local.DestroyWindow();
        // A second timer ends the application loop with 42. Getting 42 back shows the picker's
        // close left that loop running.
        QTimer::singleShot(50, [&] {
            ranAfterPicker = true;
            QCoreApplication::exit(42);
        });
    });
    EXPECT_EQ(ui::MessageLoop(), 42);
    EXPECT_EQ(result, app::CColorSelectWnd::kResultCancel);
    EXPECT_TRUE(ranAfterPicker);
}

TEST_F(ColorPickTest, PickColorReturnsTheConfirmedColourOnly) {
    uint32_t chosen = 0;
    // PickColor's window is found by its title and closed directly, not through OK. The call then
    // returns 0, and chosen reads 0.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "PalletDialog") w->close();
    });
    EXPECT_EQ(app::PickColor(nullptr, 96, 0xFF123456u, &chosen), 0);
    EXPECT_EQ(chosen, 0u);
}

TEST_F(ColorPickTest, WindowDpiAcceptsOnlyTheKnownSteps) {
    std::vector<std::string> trace;
    platform::SetDebugSink([&trace](std::string_view line) { trace.emplace_back(line); });
    Open();
    struct Case {
        int dpi, expected;
        bool traced;
    };
    // 144 and 192 are accepted silently, while 100 falls back to 96 and traces an error. The sink
    // set above is cleared in TearDown.
    for (const Case& c : {Case{144, 144, false}, Case{100, 96, true}, Case{192, 192, false}}) {
        trace.clear();
        picker->SetWindowDpi(c.dpi);
        EXPECT_EQ(picker->GetWindowDpi(), c.expected) << c.dpi;
        bool found = false;
        for (const std::string& l : trace)
            found |= l.find("SET_WND DPI SET ERROR") != std::string::npos;
        EXPECT_EQ(found, c.traced) << c.dpi;
    }
}

}  // namespace
