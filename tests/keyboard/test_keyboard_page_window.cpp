// The keyboard page in the real main window: the scan finds a simulated
// keyboard, the window builds and reads its page, and its system controls are
// driven through the window's own event routing. After each change the
// keyboard's memory holds the page the profile describes. One window per
// process.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/AppEntry.h"
#include "app/MainWnd.h"
#include "app/pages/KeyboardDevice.h"
#include "devices/CommandReport.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/LayoutChecks.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using namespace std::chrono_literals;
using app::pages::CTervanicKeyboardDevice;
using apptest::PumpUntil;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

using Bytes = std::vector<uint8_t>;

class MainWindowKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
        keyboard = sim::models::MakeFirmwareModel("keyboard");
        bus->Add(keyboard);
        ASSERT_TRUE(PumpUntil([&] {
            page = dynamic_cast<CTervanicKeyboardDevice*>(wnd->CurrentDevice());
            return page && page->Keyboard().Engine() && page->Keyboard().Engine()->SettingsValid();
        }));
        Pump(50);
        keyboard->ClearHostReports();
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }

    ui::CControlUI* Find(const std::string& name) {
        ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(page, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Select(const std::string& name, bool on) {
        static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"))->Selected(on, false);
        wnd->GetPaintManager().SendNotify(Find(name), "selectchanged");
        Pump();
    }
    bool Selected(const std::string& name) {
        return static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"))->IsSelected();
    }
    Bytes Page() {
        const Bytes mem = keyboard->Settings();
        return Bytes(mem.begin(), mem.begin() + 34);
    }
    size_t Sent(uint8_t code) {
        size_t n = 0;
        for (const auto& r : keyboard->HostReports())
            if (r.size() > 3 && r[3] == code) ++n;
        return n;
    }
    std::array<uint32_t, 3> Words() { return page->Profile().GetSystemStages(); }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> keyboard;
    std::unique_ptr<app::CMainWnd> wnd;
    CTervanicKeyboardDevice* page = nullptr;
};

// The macro and system tabs have the page's height to themselves: the
// keyboard picture makes way, nothing of the tab is cut off at the page's
// bottom, the two macro lists show rows, and the lighting tab brings the
// picture back.
TEST_F(MainWindowKeyboardTest, TheMacroAndSystemTabsFitThePage) {
    ui::CControlUI* picture = Find("keyboard_device_key_light");
    const struct {
        const char* tab;
        const char* area;
    } kTabs[] = {{"macro_Op_tab", "macro_edit_area"}, {"system_Op_tab", "system_edit_area"}};
    for (const auto& t : kTabs) {
        SCOPED_TRACE(t.tab);
        Select(t.tab, true);
        Pump(20);
        EXPECT_FALSE(picture->IsVisible());
        ui::CControlUI* area = Find(t.area);
        ASSERT_TRUE(area->IsVisible());
        EXPECT_EQ(apptest::ControlsOutside(area), std::vector<std::string>{});
        EXPECT_EQ(apptest::TextsTooWide(area), std::vector<std::string>{});
    }
    Select("macro_Op_tab", true);
    Pump(20);
    for (const char* list : {"macro_name_list", "macro_action_list"})
        EXPECT_GE(Find(list)->GetPos().height(), page->Scale(90)) << list;
    Select("deng_Op_tab", true);
    Pump(20);
    EXPECT_TRUE(picture->IsVisible());
}

// The switches and the polling rate live in the keyboard: each change is in
// the profile and in the keyboard's page at once (bytes 19-22).
TEST_F(MainWindowKeyboardTest, SwitchesAndPollingReachProfileAndKeyboard) {
    struct Case {
        const char* control;
        bool on;
        size_t word;
        bool high;
        size_t pageByte;
        uint8_t value;
    } cases[] = {
        {"winlockflag_option", true, 2, true, 21, 1},
        {"wflag_option", true, 2, false, 19, 1},
        {"6flag_option", true, 1, false, 20, 1},
        {"polling_rate_option_3", true, 1, true, 22, 3},
        {"winlockflag_option", false, 2, true, 21, 0},
        {"polling_rate_option_0", true, 1, true, 22, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        keyboard->ClearHostReports();
        Select(c.control, c.on);
        const uint32_t w = Words()[c.word];
        EXPECT_EQ(c.high ? w >> 16 : w & 0xFFFF, c.value);
        EXPECT_EQ(Page()[c.pageByte], c.value);
        EXPECT_EQ(Sent(devices::kCmdWriteMemory), 1u);
    }
    // The other polling options are cleared by the group.
    EXPECT_TRUE(Selected("polling_rate_option_0"));
    EXPECT_FALSE(Selected("polling_rate_option_3"));
}

// Repeat rate and delay stay in the profile: nothing reaches the keyboard.
TEST_F(MainWindowKeyboardTest, RepeatValuesAreKeptButNeverSent) {
    const Bytes before = Page();
    Select("repeat_delay_check_2", true);
    EXPECT_EQ(Words()[0] >> 16, 2u);
    EXPECT_EQ(Find("repeat_delay_time_label1")->GetText(), "Repeat delay: 750ms");
    auto* rate = static_cast<ui::CSliderUI*>(Find("repeat_rate_slider")->GetInterface("Slider"));
    rate->SetValue(37);
    wnd->GetPaintManager().SendNotify(rate, "valuechanged");
    Pump();
    EXPECT_EQ(Words()[0] & 0xFFFF, 37u);
    EXPECT_TRUE(keyboard->HostReports().empty());
    EXPECT_EQ(Page(), before);
    // The typing test box is emptied by its button.
    Find("repeat_input_richedit")->SetText("aaaa");
    wnd->GetPaintManager().SendNotify(Find("reset_repeat_btn"), "click");
    Pump();
    EXPECT_EQ(Find("repeat_input_richedit")->GetText(), "");
}

// The keyboard switches to profile 3 by itself: the page follows on the UI
// thread and shows what the profile says.
TEST_F(MainWindowKeyboardTest, AProfileSwitchOfTheKeyboardReachesThePage) {
    keyboard->RaiseProfileSwitch(3);
    EXPECT_TRUE(PumpUntil([&] { return page->Keyboard().Engine()->CurrentProfile() == 3; }));
    // A stored repeat delay of 3 is shown after the refresh.
    page->Profile().SetSystemStages(3u << 16, 0, 0);
    keyboard->RaiseProfileSwitch(2);
    EXPECT_TRUE(PumpUntil([&] { return Selected("repeat_delay_check_3"); }));
}

}  // namespace
