// Devices in the real main window: the real scan thread finds simulated
// products, the connection code opens them and the window shows, hides and
// selects their items, on Qt's offscreen platform.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/AppEntry.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/UsbDevice.h"
#include "devices/DeviceThread.h"
#include "devices/links/LightSync.h"
#include "hid/HidBus.h"
#include "hid/scan/InterfaceSlots.h"
#include "platform/Debug.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Containers.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;
using namespace std::chrono_literals;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// Item order: the mouse and keyboard pages are built at the first layout.
constexpr int kMouseItem = 0;
constexpr int kKeyboardItem = 1;

class DeviceWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        apptest::UsePrivateFolders(home);
        trace = std::make_unique<apptest::CTraceLog>();
        bus = apptest::UseNewSimBus();
    }
    void OpenWindow() {
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        wnd->CenterWindow();
        ASSERT_TRUE(
            PumpUntil([&] { return wnd->DeviceItemCount() >= 2 && wnd->IsWindowVisible(); }));
    }
    void TearDown() override {
        apptest::CloseMainWindow(wnd);
        trace.reset();
    }

    int Plug(const std::string& name, std::shared_ptr<sim::models::FirmwareModel>* out = nullptr,
             bool linkUp = true) {
        auto model = sim::models::MakeFirmwareModel(name);
        model->SetLinkUp(linkUp);
        if (out) *out = model;
        return bus->Add(model);
    }
    app::pages::CDeviceOptionUI* Item(int i) { return wnd->DeviceItem(i); }
    app::pages::CTervanicUSBDevice* Device(int i) { return Item(i)->Device(); }
    bool Visible(int i) { return Item(i)->IsOwnVisible(); }
    int ClaimedSlots() { return int(wnd->ScanSlots().Claimed().size()); }
    // The slot of the command or event interface of a type code.
    hid::InterfaceSlot SlotOf(hid::DeviceTypeCode typeCode, uint16_t channel) {
        const hid::scan::CInterfaceSlots& list = wnd->ScanSlots();
        for (size_t i = 0; i < list.Count(); ++i)
            if (const hid::InterfaceSlot s = list.Slot(i);
                s.typeCode == typeCode && s.channel == channel)
                return s;
        return {};
    }
    std::vector<std::string> Trace() { return trace->Lines(); }
    bool Traced(const std::string& line) {
        const std::vector<std::string> lines = Trace();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void ClearTrace() { trace->Clear(); }
    int PageCount() {
        auto* tabs = dynamic_cast<ui::CContainerUI*>(wnd->FindControl("device_switch"));
        return tabs ? tabs->GetCount() : -1;
    }
    int SelectedTab(const char* name) {
        auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(wnd->FindControl(name));
        return tabs ? tabs->GetCurSel() : -2;
    }

    QTemporaryDir home;
    std::unique_ptr<apptest::CTraceLog> trace;
    std::shared_ptr<sim::SimBus> bus;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(DeviceWindowTest, MouseAndKeyboardPagesExistFromTheStartWithTheirIcons) {
    OpenWindow();
    ASSERT_EQ(wnd->DeviceItemCount(), 2);
    EXPECT_EQ(PageCount(), 2);
    EXPECT_EQ(Device(kMouseItem)->Kind(), hid::kKindMouse);
    EXPECT_EQ(Device(kKeyboardItem)->Kind(), hid::kKindKeyboard);
    EXPECT_EQ(Item(kMouseItem)->Icons().normal, "common/device_ico/ms_device_normal.png");
    EXPECT_EQ(Item(kKeyboardItem)->Icons().selected, "common/device_ico/kb_device_selected.png");
    EXPECT_FALSE(Visible(kMouseItem));
    // The "no device" page stands alone: no device page behind it, no battery.
    EXPECT_TRUE(wnd->FindControl("No_device_Link")->IsVisible());
    EXPECT_FALSE(wnd->FindControl("device_switch")->IsVisible());
    EXPECT_FALSE(wnd->FindControl("device_power_switch")->IsVisible());
    EXPECT_EQ(SelectedTab("device_switch"), 0);
    EXPECT_EQ(wnd->CurrentDevice(), nullptr);
    // The pages found their picture buttons.
    EXPECT_EQ(Device(kKeyboardItem)->LightButtons().size(), 170u);
    size_t bound = 0;
    for (auto* b : Device(kKeyboardItem)->LightButtons())
        bound += b != nullptr;
    EXPECT_EQ(bound, 170u);
}

TEST_F(DeviceWindowTest, ArrivalsAtStartComeBeforeTheInstanceMessage) {
    Plug("mouse");
    Plug("keyboard");
    OpenWindow();
    std::vector<std::string> lines;
    auto indexOf = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return int(i);
        return -1;
    };
    // The instance message is posted after the first pass: it may still be
    // queued when the items are already shown.
    ASSERT_TRUE(PumpUntil([&] {
        lines = Trace();
        return Visible(kMouseItem) && Visible(kKeyboardItem) && indexOf("软件标示 ") >= 0;
    }));
    const int instance = indexOf("软件标示 ");
    ASSERT_GE(instance, 0);
    EXPECT_GE(indexOf("添加一个鼠标设备"), 0);
    EXPECT_LT(indexOf("添加一个鼠标设备"), instance);
    EXPECT_LT(indexOf("添加一个键盘设备"), instance);
    // The first device shown is selected; the second is shown unselected.
    EXPECT_EQ(wnd->CurrentItemIndex(), kMouseItem);
    EXPECT_FALSE(wnd->FindControl("No_device_Link")->IsVisible());
    EXPECT_TRUE(wnd->FindControl("device_switch")->IsVisible());
    EXPECT_TRUE(wnd->FindControl("device_power_switch")->IsVisible());
}

TEST_F(DeviceWindowTest, ReceiverWithTheMouseOffShowsTheItemOnceTheMouseAnswers) {
    OpenWindow();
    std::shared_ptr<sim::models::FirmwareModel> rx;
    Plug("mouse-receiver", &rx, false);
    ASSERT_TRUE(PumpUntil([&] { return Device(kMouseItem)->IsOpen(); }));
    // The receiver's command slot is claimed with its path, and the mouse's
    // channel is open on the receiver link although the mouse does not answer.
    const hid::InterfaceSlot slot = SlotOf(hid::kTypeMouseReceiver, hid::kChannelCommand);
    EXPECT_EQ(slot.claimed, 1);
    EXPECT_FALSE(slot.path.empty());
    EXPECT_TRUE(Device(kMouseItem)->OnReceiver());
    EXPECT_TRUE(Device(kMouseItem)->Command().ReceiverInterface().IsOpen());
    EXPECT_FALSE(Device(kMouseItem)->Command().IsLinkUp());
    // The connection timer asks and finds no link.
    ASSERT_TRUE(PumpUntil([&] { return Item(kMouseItem)->LinkRetryCount() > 0; }));
    EXPECT_FALSE(Visible(kMouseItem));
    rx->SetLinkUp(true);
    // Shown at the next check, 3 s later at most (with room for a loaded machine).
    EXPECT_TRUE(PumpUntil([&] { return Visible(kMouseItem); }, 6s));
    EXPECT_EQ(Item(kMouseItem)->LinkRetryCount(), 0);
}

TEST_F(DeviceWindowTest, CableAndReceiverShareOnePage) {
    OpenWindow();
    const int rx = Plug("mouse-receiver");
    ASSERT_TRUE(PumpUntil([&] { return Visible(kMouseItem); }));
    ASSERT_TRUE(Device(kMouseItem)->OnReceiver());
    const int cable = Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return !Device(kMouseItem)->OnReceiver(); }));
    EXPECT_TRUE(Device(kMouseItem)->IsOpen());
    EXPECT_EQ(wnd->DeviceItemCount(), 2);
    EXPECT_EQ(PageCount(), 2);
    // The cable leaves: back to the receiver, the item stays.
    bus->Remove(cable);
    ASSERT_TRUE(PumpUntil([&] { return Device(kMouseItem)->OnReceiver(); }));
    EXPECT_TRUE(Device(kMouseItem)->IsOpen());
    EXPECT_TRUE(Visible(kMouseItem));
    // Now by cable again, and the receiver leaves: the cable goes on.
    Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return !Device(kMouseItem)->OnReceiver(); }));
    bus->Remove(rx);
    ASSERT_TRUE(PumpUntil([&] { return ClaimedSlots() == 2; }));  // the cable's two
    Pump(100);
    EXPECT_TRUE(Device(kMouseItem)->IsOpen());
    EXPECT_FALSE(Device(kMouseItem)->OnReceiver());
    EXPECT_TRUE(Visible(kMouseItem));
}

TEST_F(DeviceWindowTest, ASecondIdenticalKeyboardIsIgnored) {
    OpenWindow();
    Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return Visible(kKeyboardItem); }));
    const int claimed = ClaimedSlots();
    Plug("keyboard");
    Pump(400);
    EXPECT_EQ(ClaimedSlots(), claimed);
    EXPECT_EQ(wnd->DeviceItemCount(), 2);
    EXPECT_EQ(PageCount(), 2);
}

TEST_F(DeviceWindowTest, UnpluggingTheSelectedDeviceSelectsTheNextVisibleOne) {
    OpenWindow();
    const int mouse = Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return Visible(kMouseItem); }));
    const int pad = Plug("mousepad");
    ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceItemCount() == 3 && Visible(2); }));
    EXPECT_EQ(Item(2)->Icons().normal, "common/device_ico/hard_mp_device_normal.png");
    EXPECT_EQ(wnd->CurrentItemIndex(), kMouseItem);
    // Next and previous walk the visible items and stop at the ends.
    uitest::Click(wnd->FindControl("device_select_next"));
    Pump(30);
    EXPECT_EQ(wnd->CurrentItemIndex(), 2);
    uitest::Click(wnd->FindControl("device_select_next"));
    Pump(30);
    EXPECT_EQ(wnd->CurrentItemIndex(), 2);
    uitest::Click(wnd->FindControl("device_select_prev"));
    Pump(30);
    EXPECT_EQ(wnd->CurrentItemIndex(), kMouseItem);

    bus->Remove(mouse);
    ASSERT_TRUE(PumpUntil([&] { return !Visible(kMouseItem); }));
    EXPECT_EQ(wnd->CurrentItemIndex(), 2);
    EXPECT_EQ(SelectedTab("device_switch"), Item(2)->BoundPageIndex());
    EXPECT_FALSE(wnd->FindControl("No_device_Link")->IsVisible());

    bus->Remove(pad);
    ASSERT_TRUE(PumpUntil([&] { return !Visible(2); }));
    EXPECT_EQ(wnd->CurrentItemIndex(), -1);
    EXPECT_TRUE(wnd->FindControl("No_device_Link")->IsVisible());
    EXPECT_EQ(SelectedTab("device_switch"), 0);
    EXPECT_EQ(SelectedTab("device_power_switch"), 0);
    // The pad's page stays for its next arrival.
    EXPECT_EQ(PageCount(), 3);
}

TEST_F(DeviceWindowTest, ProfileSwitchFromTheMouseChangesItsProfileAndRefreshesThePage) {
    OpenWindow();
    std::shared_ptr<sim::models::FirmwareModel> mouse;
    Plug("mouse", &mouse);
    auto* m = dynamic_cast<app::pages::CTervanicMouseDevice*>(Device(kMouseItem));
    ASSERT_NE(m, nullptr);
    // Connected, read by its connection timer, and its reader listening.
    ASSERT_TRUE(PumpUntil([&] {
        return Visible(kMouseItem) && m->Engine() && m->Engine()->SettingsValid() &&
               m->Events().IsReaderRunning(hid::kTypeMouse);
    }));
    ui::CControlUI* edit = ui::CPaintManagerUI::FindSubControlByName(m, "DPI_edit_0");
    ASSERT_NE(edit, nullptr);
    const std::string shown = edit->GetText();
    ASSERT_FALSE(shown.empty());
    // The page no longer shows its profile; nothing but a refresh mends it.
    edit->SetText("1");
    Pump(200);
    ASSERT_EQ(edit->GetText(), "1");
    // The mouse switches to its profile 3 and reports it (input value 0x1003).
    mouse->RaiseProfileSwitch(3);
    EXPECT_TRUE(PumpUntil([&] { return m->Engine()->CurrentProfile() == 3; }));
    EXPECT_TRUE(PumpUntil([&] { return edit->GetText() == shown; }));
}

TEST_F(DeviceWindowTest, UnpluggingEndsAnEventReaderWaitingInItsReadAtOnce) {
    OpenWindow();
    const int keyboard = Plug("keyboard");
    app::pages::CTervanicUSBDevice* kb = Device(kKeyboardItem);
    ASSERT_TRUE(PumpUntil([&] {
        return Visible(kKeyboardItem) && kb->Events().IsReaderRunning(hid::kTypeKeyboard);
    }));
    Pump(100);  // the reader now waits in a read without time-out
    ClearTrace();
    // The scan's presence test fails, the window closes the event interface.
    bus->Remove(keyboard);
    ASSERT_TRUE(PumpUntil([&] { return !kb->Events().IsReaderRunning(hid::kTypeKeyboard); }));
    EXPECT_FALSE(kb->Events().IsInterfaceOpen(hid::kTypeKeyboard));
    EXPECT_FALSE(Visible(kKeyboardItem));
    // Woken by the close, the reader ended within its stop wait.
    EXPECT_TRUE(Traced("MS 设备同步线程设定退出"));
    EXPECT_TRUE(Traced(devices::kThreadEndedTrace));
    EXPECT_FALSE(Traced(devices::kThreadTimeoutTrace));
}

TEST_F(DeviceWindowTest, UnpluggingOneOfTwoSynchronisedDevicesEndsSynchronisedLighting) {
    OpenWindow();
    const int mouse = Plug("mouse");
    Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return Visible(kMouseItem) && Visible(kKeyboardItem); }));
    Device(kMouseItem)->Command().SetPaused(true);
    Device(kKeyboardItem)->Command().SetPaused(true);
    ASSERT_NE(devices::links::FirstSynchronisedDevice(wnd->Registry().Snapshot()), nullptr);
    bus->Remove(mouse);
    ASSERT_TRUE(PumpUntil([&] { return !Visible(kMouseItem); }));
    EXPECT_FALSE(Device(kMouseItem)->Command().IsPaused());
    EXPECT_FALSE(Device(kKeyboardItem)->Command().IsPaused());
}

// The whole card is the button: a click on the device's name or on the
// empty right part of the card selects the device as the icon does. The
// clicks go to the window, which finds the control under the point.
TEST_F(DeviceWindowTest, ClickingAnywhereOnADeviceCardSelectsTheDevice) {
    Plug("mouse");
    Plug("keyboard");
    OpenWindow();
    ASSERT_TRUE(PumpUntil([&] { return Visible(kMouseItem) && Visible(kKeyboardItem); }));
    ASSERT_EQ(wnd->CurrentItemIndex(), kMouseItem);
    QWindow* window = wnd->GetHWND()->windowHandle();
    ASSERT_NE(window, nullptr);
    ui::CControlUI* name =
        ui::CPaintManagerUI::FindSubControlByName(Item(kKeyboardItem), "device_select_name");
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, name->GetPos().center());
    EXPECT_TRUE(PumpUntil([&] { return wnd->CurrentItemIndex() == kKeyboardItem; }));
    const QRect card = Item(kMouseItem)->GetPos();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      QPoint(card.right() - 6, card.center().y()));
    EXPECT_TRUE(PumpUntil([&] { return wnd->CurrentItemIndex() == kMouseItem; }));
}

TEST_F(DeviceWindowTest, TheNoDevicePageButtonPlugsTheDemoDevices) {
    hid::SetActiveBus(nullptr);
    OpenWindow();
    ASSERT_NE(wnd->FindControl("nodevice_demo_btn"), nullptr);
    uitest::Click(wnd->FindControl("nodevice_demo_btn"));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return wnd->DeviceItemCount() == 4 && Visible(kMouseItem) && Visible(kKeyboardItem) &&
                   Visible(2) && Visible(3);
        },
        8s));
}

}  // namespace

namespace {

TEST_F(DeviceWindowTest, PadPowerItemShowsBatteryChargeAndPhone) {
    OpenWindow();
    std::shared_ptr<sim::models::FirmwareModel> pad;
    Plug("mousepad", &pad);
    pad->SetStatusBlock({57, 1, 0, 0, 0, 2});
    ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceItemCount() == 3 && Visible(2); }));
    app::pages::CMpDevicePowerUI* power = Device(2)->PowerItem();
    ASSERT_NE(power, nullptr);
    auto part = [&](const char* name) {
        return ui::CPaintManagerUI::FindSubControlByName(power, name);
    };
    ASSERT_TRUE(PumpUntil([&] { return part("device_power_value")->GetText() == "57%"; }));
    EXPECT_EQ(dynamic_cast<ui::CProgressUI*>(part("device_Power_progress"))->GetValue(), 43);
    EXPECT_EQ(part("device_power_status")->GetBkImage(), "file='power/powering.png'");
    EXPECT_FALSE(part("device_wuxian_logo")->IsOwnVisible());  // by cable
    EXPECT_TRUE(part("device_phone_type")->IsOwnVisible());
    // The pad reports no battery of its own: its battery area stays hidden.
    EXPECT_FALSE(part("device_power_Layout")->IsOwnVisible());

    // The phone on the pad (status byte 5) picks the label's text and picture.
    struct Phone {
        uint8_t code;
        const char* key;
    };
    const Phone phones[] = {{2, "Phone_type_samsung"},
                            {1, "Phone_type_iphone"},
                            {3, "Phone_type_other"},
                            {0, "Phone_type_no_device"},
                            {9, "Phone_type_no_device"}};
    ui::CControlUI* phone = part("device_phone_type");
    for (const Phone& p : phones) {
        SCOPED_TRACE(p.key);
        pad->SetStatusBlock({57, 1, 0, 0, 0, p.code});
        Device(2)->RefreshPowerStatus();
        EXPECT_EQ(phone->GetTextKey(), p.key);
        EXPECT_EQ(phone->GetText(), ui::CResourceManager::Instance().GetText(p.key));
        EXPECT_EQ(phone->GetBkImage(), std::string("file='power/") + p.key + ".png'");
    }
    EXPECT_NE(ui::CResourceManager::Instance().GetText("Phone_type_samsung"),
              ui::CResourceManager::Instance().GetText("Phone_type_no_device"));
}

TEST_F(DeviceWindowTest, HeadsetItemUsesTheHeadsetIconsAndReadsItsStatus) {
    OpenWindow();
    std::shared_ptr<sim::models::FirmwareModel> headset;
    Plug("headset", &headset);
    headset->SetStatusBlock({42, 2, 0, 0, 0, 0});
    ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceItemCount() == 3 && Visible(2); }));
    EXPECT_EQ(Item(2)->Icons().normal, "common/device_ico/hd_device_normal.png");
    EXPECT_EQ(Item(2)->Icons().synchroSelected, "common/device_ico/hd_device_synchro_selected.png");
    EXPECT_EQ(Device(2)->Kind(), hid::kKindHeadset);
    EXPECT_EQ(wnd->CurrentItemIndex(), 2);
    // Its power status is read like the pad's, by the item's power timer.
    ui::CControlUI* value =
        ui::CPaintManagerUI::FindSubControlByName(Device(2)->PowerItem(), "device_power_value");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return value->GetText() == "42%"; }));
}

// Timer 1007 watches the receiver link of a visible device: a link that drops
// hides the item, a link that comes back shows it again, while the channel
// stays open on the receiver all along.
TEST_F(DeviceWindowTest, ReceiverLinkWatchHidesAndShowsTheItem) {
    struct Case {
        const char* product;
        int item;
        hid::DeviceTypeCode receiverType;
        long hostLightControls;  // sent when the link came back
    };
    const Case cases[] = {{"mouse-receiver", kMouseItem, hid::kTypeMouseReceiver, 0},
                          {"keyboard-receiver", kKeyboardItem, hid::kTypeKeyboardReceiver, 1}};
    // The host light control command: report ID 4, checksum 0x001C, code 0x1C.
    std::vector<uint8_t> hostLightControl(64, 0);
    hostLightControl[0] = 0x04;
    hostLightControl[1] = 0x1C;
    hostLightControl[3] = 0x1C;
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        std::shared_ptr<sim::models::FirmwareModel> rx;
        const int id = Plug(c.product, &rx);
        ASSERT_TRUE(PumpUntil([&] { return Visible(c.item); }));
        ASSERT_TRUE(Device(c.item)->OnReceiver());
        ClearTrace();
        rx->SetLinkUp(false);
        // The first check comes 2 s after the connection, then every 3 s.
        ASSERT_TRUE(PumpUntil([&] { return !Visible(c.item); }, 8s));
        EXPECT_TRUE(Traced("2.4gcesvdfherhue"));
        EXPECT_TRUE(Device(c.item)->IsOpen());
        EXPECT_TRUE(Device(c.item)->OnReceiver());
        EXPECT_EQ(SlotOf(c.receiverType, hid::kChannelCommand).claimed, 1);
        EXPECT_TRUE(wnd->FindControl("No_device_Link")->IsVisible());
        rx->ClearHostReports();
        rx->SetLinkUp(true);
        ASSERT_TRUE(PumpUntil([&] { return Visible(c.item); }, 8s));
        EXPECT_TRUE(Traced("2.4gcesvdfherhue  12312423 123342341"));
        // The device was out of reach (switched off, perhaps): it gets what
        // lives only on the host again.
        const auto reports = rx->HostReports();
        EXPECT_EQ(std::count(reports.begin(), reports.end(), hostLightControl),
                  c.hostLightControls);
        EXPECT_EQ(wnd->CurrentItemIndex(), c.item);
        bus->Remove(id);
        ASSERT_TRUE(PumpUntil([&] { return !Device(c.item)->IsOpen(); }));
    }
}

// Only a keyboard that is open and on its receiver has a receiver link that
// can be up.
TEST_F(DeviceWindowTest, KeyboardReceiverLinkIsDownWhenClosedOrOnTheCable) {
    OpenWindow();
    app::pages::CTervanicUSBDevice* kb = Device(kKeyboardItem);
    EXPECT_FALSE(kb->IsReceiverLinkUp());  // closed
    Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return kb->IsOpen(); }));
    EXPECT_FALSE(kb->OnReceiver());
    EXPECT_FALSE(kb->IsReceiverLinkUp());
}

}  // namespace
