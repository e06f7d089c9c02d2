// The mouse pad's and the headset's pages in the real main window: the scan
// finds the simulated products, the window builds their pages, and the
// pages follow their devices: the lights they paint, the lighting changes
// that reach the device and the profile, the pad's reload after its event,
// the headset's battery and its LEDs while the program has the lights.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppEntry.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/MousePadDevice.h"
#include "app/pages/ZE6533Device.h"
#include "editors/CustomControls.h"
#include "hid/HidBus.h"
#include "profiles/BasicProfiledata.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/PaintManager.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// The first item after the mouse's and the keyboard's.
constexpr int kItem = 2;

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

class LitPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
        wnd->CenterWindow();
        ASSERT_TRUE(PumpUntil([&] { return wnd->IsWindowVisible(); }));
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }
    // Plugs a product and waits until its page has read it.
    app::pages::CLitDevicePage* Plug(const std::string& name) {
        model = sim::models::MakeFirmwareModel(name);
        bus->Add(model);
        app::pages::CLitDevicePage* page = nullptr;
        const bool ready = PumpUntil([&] {
            if (wnd->DeviceItemCount() <= kItem || !wnd->DeviceItem(kItem)->IsOwnVisible())
                return false;
            page = dynamic_cast<app::pages::CLitDevicePage*>(wnd->DeviceItem(kItem)->Device());
            return page && page->LitDevice().Engine() &&
                   page->LitDevice().Engine()->SettingsValid();
        });
        return ready ? page : nullptr;
    }
    Bytes DevicePage() const {
        const auto mem = model->Settings();
        return Bytes(mem.begin(), mem.begin() + 21);
    }

    // The page of a kind binds its lights, its picture row and its two
    // items, and every lighting change made through its device reaches the
    // device as the page the profile describes.
    void CheckPageAndLightingChanges(const char* product, const char* pageClass,
                                     const char* lightArea, size_t lights) {
        app::pages::CLitDevicePage* page = Plug(product);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetClass(), pageClass);
        EXPECT_NE(page->GetInterface(pageClass), nullptr);
        ASSERT_EQ(page->LightButtons().size(), lights);
        for (auto* b : page->LightButtons())
            EXPECT_NE(b, nullptr);
        ASSERT_NE(page->LightArea(), nullptr);
        EXPECT_EQ(page->LightArea()->GetName(), lightArea);
        EXPECT_NE(page->ProfileItem(), nullptr);
        EXPECT_NE(page->LightEditor(), nullptr);

        const struct {
            profiles::LightInfo light;
            Bytes page;
        } changes[] = {
            {Light(3, 4, 2, 0, 0x11, 0x22, 0x33),
             {0x00, 0x03, 0x04, 0x02, 0x44, 0x00, 0x11, 0x22, 0x33, 0x59, 0x5A,
              0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}},
            {Light(6, 1, 4, 1, 0x11, 0x22, 0x33),
             {0x00, 0x06, 0x01, 0x00, 0x44, 0x01, 0x11, 0x22, 0x33, 0x59, 0x5A,
              0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64}},
        };
        for (const auto& c : changes) {
            EXPECT_EQ(page->LitDevice().ApplyLightRecord(c.light), devices::kResultOk);
            EXPECT_EQ(DevicePage(), c.page);
            profiles::CBasicProfiledata saved;
            saved.LoadProfile(page->LitDevice().ProfilePath());
            EXPECT_EQ(saved.GetLightInfo(), c.light);
        }
    }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(LitPageTest, PadPageFollowsEachLightingChange) {
    CheckPageAndLightingChanges("mousepad", "TervanicMousePadDevice", "mousepad_device_key_light",
                                15);
}

TEST_F(LitPageTest, HeadsetPageFollowsEachLightingChange) {
    CheckPageAndLightingChanges("headset", "TervanicZE6533Device", "ze6533_device_key_light", 13);
}

// The lights show the frames the device's lighting thread computes: static
// red at full brightness on every light of the pad.
TEST_F(LitPageTest, PadPagePaintsTheFramesItsDeviceComputes) {
    app::pages::CLitDevicePage* page = Plug("mousepad");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->LitDevice().ApplyLightRecord(Light(3, 4, 2, 0, 0xFF, 0x00, 0x00)),
              devices::kResultOk);
    EXPECT_TRUE(PumpUntil([&] {
        for (auto* b : page->LightButtons())
            if (b->GetLightColor() != 0xFF0000 || b->GetLightAlpha() != 255) return false;
        return true;
    }));
    // The flow: the page paints what the device holds, light by light.
    ASSERT_EQ(page->LitDevice().ApplyLightRecord(Light(7, 4, 4, 1, 0, 0, 0)), devices::kResultOk);
    Pump(200);
    page->LitDevice().StopLightThread();
    page->RefreshLightButtons();
    const std::vector<devices::Rgba> frame = page->LitDevice().LightColours();
    ASSERT_EQ(frame.size(), 15u);
    // The flow lights the pairs facing each other alike: 14 and 13, 0 and 12.
    EXPECT_EQ(frame[14], frame[13]);
    EXPECT_EQ(frame[0], frame[12]);
    for (size_t i = 0; i < frame.size(); ++i) {
        const auto* b = page->LightButtons()[i];
        EXPECT_EQ(b->GetLightColor(),
                  uint32_t(frame[i].r) << 16 | uint32_t(frame[i].g) << 8 | frame[i].b)
            << i;
        EXPECT_EQ(b->GetLightAlpha(), frame[i].a) << i;
    }
}

// Device event 0x401: the reload timer reads the pad's page again after
// 500 ms, and the page's profile takes what the pad holds.
TEST_F(LitPageTest, PadEventReloadsItsSettings) {
    app::pages::CLitDevicePage* page = Plug("mousepad");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return page->Events().IsReaderRunning(hid::kTypeMousePad); }));
    model->SetSettingsByte(6, 0x80);  // red
    model->SetSettingsByte(1, 3);     // static
    const auto raised = std::chrono::steady_clock::now();
    model->RaiseEvent(0x401);
    ASSERT_TRUE(PumpUntil([&] { return page->LitDevice().LightRecord()->red == 0x80; }));
    EXPECT_GE(std::chrono::steady_clock::now() - raised, 450ms);
    EXPECT_EQ(page->LitDevice().LightRecord()->selectItem, 3);
    EXPECT_EQ(page->LitDevice().GetLightState().mode, 3);
}

// The headset's power item shows its battery (the pad's has only its phone).
TEST_F(LitPageTest, HeadsetPowerItemShowsItsBattery) {
    model = sim::models::MakeFirmwareModel("headset");
    model->SetStatusBlock({42, 1, 0, 0, 0, 0});
    bus->Add(model);
    ASSERT_TRUE(PumpUntil(
        [&] { return wnd->DeviceItemCount() > kItem && wnd->DeviceItem(kItem)->IsOwnVisible(); }));
    app::pages::CMpDevicePowerUI* power = wnd->DeviceItem(kItem)->Device()->PowerItem();
    ASSERT_NE(power, nullptr);
    auto part = [&](const char* name) {
        return ui::CPaintManagerUI::FindSubControlByName(power, name);
    };
    EXPECT_TRUE(PumpUntil([&] { return part("device_power_value")->GetText() == "42%"; }));
    EXPECT_TRUE(part("device_power_Layout")->IsOwnVisible());
    EXPECT_FALSE(part("device_phone_type")->IsOwnVisible());
}

// While the program has the lights the headset's LEDs follow its frames;
// when the user (or another program) gives them away, no frame is sent.
TEST_F(LitPageTest, HeadsetLedsFollowTheProgramWhileItHasTheLights) {
    app::pages::CLitDevicePage* page = Plug("headset");
    ASSERT_NE(page, nullptr);
    auto headset = std::dynamic_pointer_cast<sim::models::HeadsetModel>(model);
    ASSERT_NE(headset, nullptr);
    ASSERT_EQ(page->LitDevice().ApplyLightRecord(Light(3, 4, 2, 0, 0xFF, 0x00, 0x80)),
              devices::kResultOk);
    // Static: red 255 and blue 128 at full alpha, sent as 247 and 127.
    using Reg = std::array<uint8_t, 7>;
    EXPECT_TRUE(PumpUntil([&] {
        return headset->LedRegister(0x44, 0xAA) == Reg{247, 247, 247, 247, 247, 247, 247} &&
               headset->LedRegister(0x22, 0xAF) == Reg{127, 127, 127, 127, 127, 127, 0};
    }));
    EXPECT_EQ(headset->RefusedLedReports(), 0u);

    uitest::Click(wnd->FindControl("control_light_status"));
    ASSERT_TRUE(PumpUntil([&] { return wnd->LightControlStatus() == 0; }));
    Pump(100);
    const size_t given = headset->LedReportCount();
    Pump(300);
    EXPECT_EQ(headset->LedReportCount(), given);

    // Another program hands the lights back.
    wnd->SendMessage(app::Registered().identity[app::kLightControlStatus], 1, 1);
    EXPECT_TRUE(PumpUntil([&] { return headset->LedReportCount() >= given + 24; }));
}

}  // namespace
