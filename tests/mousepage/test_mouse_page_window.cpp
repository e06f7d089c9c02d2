// The mouse page in the real main window: the scan finds a simulated mouse,
// the window builds and reads its page, and the settings controls are
// driven through the window's own event routing. One window per process.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/AppEntry.h"
#include "app/ColorSelectWnd.h"
#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/DeviceSettings.h"
#include "app/pages/MouseDevice.h"
#include "devices/CommandReport.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/mousepage/MousePageSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using namespace std::chrono_literals;
using app::pages::CTervanicMouseDevice;
using apptest::PumpUntil;
using uitest::Pump;

// Registering at namespace scope adds the whole-shell environment during static initialisation, so
// it is in place before any test of this process runs.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// Each test gets a fresh main window on a simulated bus with one firmware mouse, and reaches the
// mouse page's controls by name through the window's paint manager.
class MainWindowMouseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The window is opened before the mouse is added, so the mouse is found by the window's
        // own scan rather than being present from the start.
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
        mouse = sim::models::MakeFirmwareModel("mouse");
        bus->Add(mouse);
        // page is reassigned on every poll, so once this succeeds it points at the current device
        // as a mouse page whose engine has valid settings.
        ASSERT_TRUE(PumpUntil([&] {
            page = dynamic_cast<CTervanicMouseDevice*>(wnd->CurrentDevice());
            return page && page->Engine() && page->Engine()->SettingsValid();
        }));
        // Extra pumping lets the remaining start-up events settle; clearing the mouse's host
        // reports afterwards means each test sees only the writes its own actions cause.
        Pump(50);
        mouse->ClearHostReports();
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }

    ui::CControlUI* Find(const std::string& name) {
        ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(page, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Pumping after the notify lets the page's handlers and any device writes finish before the
    // caller checks results.
    void Notify(const std::string& name, const char* type) {
        wnd->GetPaintManager().SendNotify(Find(name), type);
        Pump();
    }
    // The option's state is set directly and then selectchanged is sent, so the page reacts
    // through the same notify path a click would use.
    void Select(const std::string& name, bool on) {
        static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"))->Selected(on, false);
        Notify(name, "selectchanged");
    }
    ui::CSliderUI* Slider(const std::string& name) {
        return static_cast<ui::CSliderUI*>(Find(name)->GetInterface("Slider"));
    }
    // The mouse holds the page it started with and every change so far,
    // these the last.
    void ExpectMousePageWith(const mousepage::PageBytes& changes) {
        // changes_ keeps every change from earlier calls, so each check covers the whole page
        // written so far and not just the latest step.
        changes_.insert(changes_.end(), changes.begin(), changes.end());
        EXPECT_EQ(mousepage::MousePage(*mouse), mousepage::StartPageWith(*page, changes_));
    }
    mousepage::PageBytes changes_;

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> mouse;
    std::unique_ptr<app::CMainWnd> wnd;
    CTervanicMouseDevice* page = nullptr;
};

TEST_F(MainWindowMouseTest, SettingsControlsReachProfileAndMouse) {
    // Typed below the minimum: the minimum's steps, shown as the minimum.
    Find("DPI_edit_1")->SetText("150");
    // Losing focus is what makes the page read the typed value and apply it.
    Notify("DPI_edit_1", "killfocus");
    EXPECT_EQ(Find("DPI_edit_1")->GetText(), "200");
    // Stage values are kept in steps above the minimum, so the minimum itself is step 0.
    EXPECT_EQ(page->Profile().GetDPIStages()[1].stageDPIX, 0);
    ExpectMousePageWith({{mousepage::StageX(1), 0}});

    // Selecting a stage: all five slider positions, one settings write.
    const int positions[] = {4, 8, 16, 32, 64};
    // Setting the sliders sends no notify, so nothing reaches the mouse until a stage is selected.
    for (int i = 0; i < 5; ++i)
        Slider("DPI_slider_" + std::to_string(i))->SetValue(positions[i]);
    mouse->ClearHostReports();
    Select("DPI_select_check_3", true);
    // The stage selection and all five slider positions must arrive in a single write.
    EXPECT_EQ(mousepage::Sent(*mouse, devices::kCmdBeginWrite), 1u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page->Profile().GetDPIStages()[size_t(i)].stageDPIX, positions[i]);
    ExpectMousePageWith({{12, 3},
                         {mousepage::StageX(0), 4},
                         {mousepage::StageX(1), 8},
                         {mousepage::StageX(2), 16},
                         {mousepage::StageX(3), 32},
                         {mousepage::StageX(4), 64}});

    // Stages off one by one: the last one's check ends disabled.
    for (int n : {0, 1, 2, 4})
        Select("DPI_enable_check_" + std::to_string(n), false);
    // With stages 0, 1, 2 and 4 turned off, stage 3 is the only one left enabled.
    EXPECT_FALSE(Find("DPI_enable_check_3")->IsEnabled());
    ExpectMousePageWith({{mousepage::StageEnabled(0), 0},
                         {mousepage::StageEnabled(1), 0},
                         {mousepage::StageEnabled(2), 0},
                         {mousepage::StageEnabled(4), 0}});

    // Scroll lines while page scrolling is on: the check clears, nothing sent.
    Select("scrolls_page_check", true);
    // Clearing here drops the write caused by turning page scrolling on, so only the slider's
    // effect is checked.
    mouse->ClearHostReports();
    Slider("scroll_speed_slider")->SetValue(9);
    Notify("scroll_speed_slider", "valuechanged");
    EXPECT_FALSE(static_cast<ui::COptionUI*>(Find("scrolls_page_check")->GetInterface("Option"))
                     ->IsSelected());
    EXPECT_EQ(mousepage::SavedProfile(*page)->GetActiveRoot()["SystemStages"]["ScorllPage"].asInt(),
              0);
    // Clearing the check is saved to the profile, but the slider change sends nothing to the
    // mouse.
    EXPECT_TRUE(mouse->HostReports().empty());

    // The advanced DPI edit is held to its range.
    Find("korva_DPI_edit_0")->SetText("7000");
    Notify("korva_DPI_edit_0", "killfocus");
    // The typed 7000 is above the edit's range, so 6500 is shown instead.
    EXPECT_EQ(Find("korva_DPI_edit_0")->GetText(), "6500");

    // A stage colour chosen in the picker.
    constexpr uint32_t kChosen = 0xFF40C080;
    bool picked = false;
    // The timer is queued before the click so that it can find the picker the click opens, set the
    // colour there and press OK; picked records that OK was actually reached.
    QTimer::singleShot(50, [&] {
        app::CColorSelectWnd* picker = app::pages::OpenStageColourPicker();
        if (!picker) return;
        picker->SetCurrentColor(kChosen);
        if (ui::CControlUI* ok = picker->FindControl("okbtn")) {
            picked = true;
            picker->GetPaintManager().SendNotify(ok, "click");
        }
    });
    Notify("DPI_color_option_2", "click");
    EXPECT_TRUE(picked);
    const auto stage = mousepage::SavedProfile(*page)->GetDPIStages()[2];
    // For 0xFF40C080 the stage holds red 0x40, green 0xC0 and blue 0x80, which pack back to
    // 0x40C080; the option's background keeps the full colour, alpha included.
    EXPECT_EQ((uint32_t(stage.red) << 16) | (uint32_t(stage.green) << 8) | stage.blue,
              kChosen & 0xFFFFFF);
    EXPECT_EQ(Find("DPI_color_option_2")->GetBkColor(), kChosen);
    ExpectMousePageWith({{mousepage::StageRed(2), 0x40},
                         {mousepage::StageRed(2) + 1, 0xC0},
                         {mousepage::StageRed(2) + 2, 0x80}});
}

// A visible pad item is shown so the window's current device is the pad, while page still points
// at the mouse page found in SetUp.
TEST_F(MainWindowMouseTest, PollingOptionWithAPadSelectedChangesNothing) {
    auto pad = sim::models::MakeFirmwareModel("mousepad");
    bus->Add(pad);
    int padItem = -1;
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < wnd->DeviceItemCount(); ++i)
            if (auto* d = wnd->DeviceItem(i)->Device();
                d && d->TypeCode() == hid::kTypeMousePad && wnd->DeviceItem(i)->IsOwnVisible())
                padItem = i;
        return padItem >= 0;
    }));
    wnd->ShowDeviceItem(padItem, true, true);
    ASSERT_EQ(wnd->CurrentDevice()->TypeCode(), hid::kTypeMousePad);
    // The profile words and the mouse page are captured here, so any change made by the option can
    // be detected.
    const auto words = page->Profile().GetSystemStages();
    const auto held = mousepage::MousePage(*mouse);
    mouse->ClearHostReports();
    pad->ClearHostReports();
    // Choosing a polling option while the pad is current must leave the profile and the mouse
    // unchanged and send nothing to either device.
    Select("polling_rate_option_4", true);
    EXPECT_EQ(page->Profile().GetSystemStages(), words);
    EXPECT_EQ(mousepage::MousePage(*mouse), held);
    EXPECT_TRUE(mouse->HostReports().empty());
    EXPECT_TRUE(pad->HostReports().empty());
}

}  // namespace
