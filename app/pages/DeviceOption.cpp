/*
 * Maps a device's type code and channel to its icon files, fills the power item from a status
 * block, and drives the selector item's option images, tab binding, synchro mark and timers. The
 * timers form a chain. The connect timer reads the device and arms the light refresh, power and
 * link-monitor timers, and each of those re-arms itself while its condition holds. Every timer is
 * killed when it fires, so only the handler decides whether it comes back. Controls are looked up
 * by name on each call, so a skin without a part just skips that step. Timer work needs a device
 * from SetDevice; without one, a firing timer ends for good.
 */
#include "app/pages/DeviceOption.h"

#include <array>
#include <string_view>

#include "app/AppMessages.h"
#include "app/pages/UsbDevice.h"
#include "editors/CustomControls.h"
#include "platform/Debug.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"
#include "ui/Text.h"
#include "ui/Window.h"

namespace app::pages {

namespace {

// One icon table row; a channel of -1 matches any channel, any other value matches only that
// channel.
struct IconRow {
    hid::DeviceTypeCode typeCode;
    int channel;  // -1: any
    const char* base;
};

// Icon bases by type code (and the pad's channel); anything else is unknown.
constexpr IconRow kIconRows[] = {
    {hid::kTypeKeyboard, -1, "kb_device"},
    {hid::kTypeMouse, -1, "ms_device"},
    {hid::kTypeMousePad, 0, "hard_mp_device"},
    {hid::kTypeMousePad, 1, "soft_mp_device"},
    {4, -1, "hd_device"},
    {hid::kTypeHeadset, -1, "hd_device"},
    {5, -1, "hub_device"},
};
constexpr const char* kUnknownBase = "unknow_device";

// Builds the four image paths and the name text key from one base; for "kb_device" the first is
// "common/device_ico/kb_device_normal.png" and the key is "kb_device_name_text". The order must
// follow DeviceIcons' fields.
DeviceIcons IconsOfBase(const std::string& base) {
    const std::string stem = "common/device_ico/" + base;
    return {stem + "_normal.png", stem + "_selected.png", stem + "_synchro_selected.png",
            stem + "_synchro_normal.png", base + "_name_text"};
}

// The phone picture of a charging pad by status byte 5.
struct PhoneRow {
    const char* text;
    const char* image;
};
// Indexed by status byte 5; row 0 is also the fallback for any value outside 1 to 3.
constexpr std::array<PhoneRow, 4> kPhones = {{
    {"Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
    {"Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
    {"Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
    {"Phone_type_other", "file='power/Phone_type_other.png'"},
}};

// Indexed by status byte 1; a value of 3 or more leaves the status image as it was.
constexpr std::array<const char*, 3> kChargeImages = {
    "file='power/powered.png'", "file='power/powering.png'", "file='power/power.png'"};

// The control's "Option" interface, or nullptr for a null control.
ui::COptionUI* AsOption(ui::CControlUI* c) {
    return c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
}

}  // namespace

// Rows are tried in order and the first match wins. A mouse pad on channel 1 skips the channel-0
// row and gets "soft_mp_device".
bool IconsForType(hid::DeviceTypeCode typeCode, int channel, DeviceIcons& out) {
    for (const IconRow& row : kIconRows) {
        if (row.typeCode != typeCode) continue;
        if (row.channel >= 0 && row.channel != channel) continue;
        out = IconsOfBase(row.base);
        return true;
    }
    // A mouse pad on another channel matches no row and returns false with out untouched, rather
    // than falling back to the unknown icons.
    if (typeCode == hid::kTypeMousePad) return false;
    out = IconsOfBase(kUnknownBase);
    return true;
}

// ---- power item ---------------------------------------------------------

void* CMpDevicePowerUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "MpDevicePower")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Searches this item's subtree by name on every call; nothing is cached.
ui::CControlUI* CMpDevicePowerUI::Part(const char* name) {
    return ui::CPaintManagerUI::FindSubControlByName(this, name);
}

void CMpDevicePowerUI::SetType(hid::DeviceTypeCode typeCode, int channel) {
    typeCode_ = typeCode;
    channel_ = channel;
}

void CMpDevicePowerUI::ShowPowerArea(bool show) {
    if (ui::CControlUI* area = Part("device_power_Layout")) area->SetVisible(show);
}

// Copies into a zero-filled buffer so a null or short block reads as zeros. For the two bytes {80,
// 1}: the label shows "80%", the bar gets 20, the wireless logo is hidden, the status shows the
// second charge image, and a pad shows "no device".
void CMpDevicePowerUI::SetPowerInfo(const uint8_t* bytes, size_t length) {
    std::array<uint8_t, kMaxPowerInfo> info{};
    if (bytes) std::copy_n(bytes, std::min(length, info.size()), info.begin());
    const int battery = info[0];
    if (ui::CControlUI* value = Part("device_power_value"))
        value->SetText(std::to_string(battery) + "%");
    // The bar holds the gap to full, 100 - battery, not the battery itself.
    if (auto* bar = dynamic_cast<ui::CProgressUI*>(Part("device_Power_progress")))
        bar->SetValue(100 - battery);
    if (ui::CControlUI* logo = Part("device_wuxian_logo")) logo->SetVisible(info[3] != 0);
    if (ui::CControlUI* status = Part("device_power_status");
        status && info[1] < kChargeImages.size())
        status->SetBkImage(kChargeImages[info[1]]);
    // Only mouse pads touch the phone part; other kinds leave it as the skin has it.
    if (typeCode_ != hid::kTypeMousePad) return;
    if (ui::CControlUI* phone = Part("device_phone_type")) {
        const PhoneRow& row = kPhones[info[5] >= 1 && info[5] <= 3 ? info[5] : 0];
        // The text is a language key ("restext" in the skin): the label shows
        // the phone's name in the current language beside its picture.
        phone->SetVisible(true);
        phone->SetText(row.text);
        phone->SetBkImage(row.image);
    }
}

// ---- selector item ------------------------------------------------------

void* CDeviceOptionUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "DeviceOption")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CDeviceOptionUI::Part(const char* name) {
    return ui::CPaintManagerUI::FindSubControlByName(this, name);
}

// When IconsForType returns false, the stored type still changes but the icons, images and name
// stay as they were.
void CDeviceOptionUI::SetType(hid::DeviceTypeCode typeCode, int channel) {
    typeCode_ = typeCode;
    channel_ = channel;
    if (!IconsForType(typeCode, channel, icons_)) return;
    ApplyIcons();
    // The kind's translated name when the language has one.
    ui::CControlUI* name = Part("device_select_name");
    // Marking the label as resource text makes a later SetDeviceName set only the tooltip, so the
    // translated kind name stays.
    if (name && ui::CResourceManager::Instance().HasText(icons_.nameTextKey)) {
        name->SetResourceText(true);
        name->SetText(icons_.nameTextKey);
    }
}

// The tooltip always gets the device's own name; the label text does so only when SetType set no
// translated kind name.
void CDeviceOptionUI::SetDeviceName(const std::string& deviceName) {
    ui::CControlUI* name = Part("device_select_name");
    if (!name) return;
    name->SetToolTip(deviceName);
    if (!name->IsResourceText()) name->SetText(deviceName);
}

// The synchro mark picks which image pair the option shows; invalidating repaints it at once.
void CDeviceOptionUI::ApplyIcons() {
    ui::COptionUI* select = AsOption(Part("device_select"));
    if (!select) return;
    const bool synchro = IsSynchro();
    select->SetNormalImage(synchro ? icons_.synchroNormal : icons_.normal);
    select->SetSelectedImage(synchro ? icons_.synchroSelected : icons_.selected);
    select->Invalidate();
}

void CDeviceOptionUI::SetPowerSwitch(const std::string& name, int index) {
    powerSwitchName_ = name;
    powerIndex_ = index;
}

void CDeviceOptionUI::BindPage(const std::string& group, const std::string& tabLayout, int index) {
    ui::COptionUI* select = AsOption(Part("device_select"));
    if (!select) return;
    select->SetGroup(group);
    select->SetBindTabLayoutName(tabLayout);
    select->SetBindTabLayoutIndex(index);
}

// Part is non-const, hence the cast; -1 when the skin has no "device_select" option.
int CDeviceOptionUI::BoundPageIndex() const {
    auto* self = const_cast<CDeviceOptionUI*>(this);
    ui::COptionUI* select = AsOption(self->Part("device_select"));
    return select ? select->GetBindTabLayoutIndex() : -1;
}

bool CDeviceOptionUI::IsSelected() const {
    auto* self = const_cast<CDeviceOptionUI*>(this);
    ui::COptionUI* select = AsOption(self->Part("device_select"));
    return select && select->IsSelected();
}

void CDeviceOptionUI::Select(bool selected) {
    if (ui::COptionUI* select = AsOption(Part("device_select"))) select->Selected(selected, false);
}

bool CDeviceOptionUI::IsSynchro() const {
    auto* self = const_cast<CDeviceOptionUI*>(this);
    ui::COptionUI* mark = AsOption(self->Part("synchro_device_select"));
    return mark && mark->IsSelected();
}

// Icons are re-applied even when the mark is missing, in which case IsSynchro is false and the
// plain images return.
void CDeviceOptionUI::SetSynchro(bool on) {
    if (ui::COptionUI* mark = AsOption(Part("synchro_device_select"))) mark->Selected(on, false);
    ApplyIcons();
}

// -1 when the parent is not a container; SendItemMessage sends this index as is.
int CDeviceOptionUI::ItemIndex() const {
    auto* parent = dynamic_cast<ui::CContainerUI*>(GetParent());
    return parent ? parent->GetItemIndex(const_cast<CDeviceOptionUI*>(this)) : -1;
}

// ---- timers -------------------------------------------------------------

void CDeviceOptionUI::StartConnectTimer() {
    SetTimer(kConnectTimer, kConnectDelayMs);
}

// A closed device gets no link watch; the call does nothing.
void CDeviceOptionUI::StartLinkMonitor(unsigned ms) {
    if (device_ && device_->IsOpen()) SetTimer(kLinkMonitorTimer, ms);
}

void CDeviceOptionUI::StartReloadTimer(unsigned ms) {
    SetTimer(kReloadTimer, ms);
}

// Timer events stop here and never reach the base layout.
void CDeviceOptionUI::DoEvent(ui::TEventUI& event) {
    if (event.Type == ui::UIEVENT_TIMER) {
        OnTimer(unsigned(event.wParam));
        return;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::OnTimer(unsigned id) {
    KillTimer(id);
    if (!device_) return;
    // Nothing else talks to a device while a profile goes out to it: its
    // timers wait (the light refresh only paints the previews).
    if (device_->IsApplyingProfile() && id != kLightRefreshTimer) {
        SetTimer(id, kApplyWaitMs);
        return;
    }
    switch (id) {
        case kConnectTimer:
            OnConnectTimer();
            break;
        case kLightRefreshTimer:
            OnLightRefreshTimer();
            break;
        case kReloadTimer:
            device_->ReloadSettings();
            break;
        case kPowerTimer:
            OnPowerTimer();
            break;
        case kLinkMonitorTimer:
            OnLinkMonitorTimer();
            break;
        default:
            break;
    }
}

// Only a receiver device that is open waits for its link. A cable device, or a closed one, goes
// straight to reading.
void CDeviceOptionUI::OnConnectTimer() {
    if (device_->OnReceiver() && device_->IsOpen()) {
        if (!device_->IsReceiverLinkUp()) {
            // Counts failed link checks, wrapping at kLinkRetryWrap: after 19 comes 0.
            linkRetryCount_ = (linkRetryCount_ + 1) % kLinkRetryWrap;
            if (IsOwnVisible()) SendItemMessage(0);
            // Retries every kLinkRetryMs and skips everything below until the link is up.
            SetTimer(kConnectTimer, kLinkRetryMs);
            return;
        }
        // The link is up: the item is shown again before the device is read.
        SendItemMessage(1);
    }
    device_->ReadDevice();
    linkRetryCount_ = 0;
    // A successful connection always restarts the light refresh. Power polling starts only for
    // devices with a power item that are open.
    SetTimer(kLightRefreshTimer, kLightFirstMs);
    if (device_->PowerItem() && device_->IsOpen()) SetTimer(kPowerTimer, kPowerFirstMs);
    if (device_->OnReceiver()) StartLinkMonitor(kLinkMonitorMs);
}

// While the window is hidden or minimised nothing can be seen: the lights
// are only kept roughly current, at a slow pace, so a hidden program stays
// idle; the lighting threads of pages that are not shown idle too.
void CDeviceOptionUI::OnLightRefreshTimer() {
    // With no main window the lights count as shown.
    ui::CWindowWnd* wnd = device_->MainWindow();
    const bool shown = !wnd || (wnd->IsWindowVisible() && !wnd->IsMinimized());
    device_->RefreshLightButtons();
    ui::CControlUI* panel = device_->SelectPanel();
    // The panel repaints only when it can be seen, this item is the selected one and the device's
    // hover flag is set.
    if (shown && panel && IsSelected() && device_->HoverFlag()) panel->Invalidate();
    // Only the current page's previews can be seen.
    device_->SetPreviewsSeen(shown && IsSelected());
    // A closed device stops the refresh chain after this last pass; only another connect timer
    // starts it again.
    if (!device_->IsOpen()) return;
    const unsigned period = device_->OnReceiver() ? kLightReceiverMs : kLightCableMs;
    // Shown: every 50 ms through a receiver, 10 ms by cable; hidden or minimised: every 250 ms.
    SetTimer(kLightRefreshTimer, shown ? period : kLightHiddenMs);
}

void CDeviceOptionUI::OnPowerTimer() {
    device_->RefreshPowerStatus();
    // Repeats every kPowerPeriodMs while the device has a power item; without one the chain stops.
    if (device_->PowerItem()) SetTimer(kPowerTimer, kPowerPeriodMs);
}

void CDeviceOptionUI::OnLinkMonitorTimer() {
    // A device no longer on a receiver ends the watch without re-arming.
    if (!device_->OnReceiver()) {
        if (device_->IsOpen()) platform::DebugOut("2.4gcesvdfherhue  12312423");
        return;
    }
    const bool up = device_->IsReceiverLinkUp();
    // Messages go only on a change: a link that comes up while the item is hidden, or drops while
    // it is shown.
    if (up && !IsOwnVisible()) {
        SendItemMessage(1);
        // The device was out of reach, switched off perhaps: it gets what
        // lives only on the host again.
        (void)device_->ReapplyHostState(device_->HostLightControl());
        if (device_->PowerItem()) device_->RefreshPowerStatus();
        platform::DebugOut("2.4gcesvdfherhue  12312423 123342341");
    } else if (!up && IsOwnVisible()) {
        SendItemMessage(0);
        platform::DebugOut("2.4gcesvdfherhue");
    }
    // The first watch comes after the delay given to StartLinkMonitor; every later one after
    // kLinkRetryMs.
    SetTimer(kLinkMonitorTimer, kLinkRetryMs);
}

// The message names the item by its own position, which for the mouse and
// keyboard is their DeviceKind (their items are built first, in that order)
// and stays right for the items built later.
void CDeviceOptionUI::SendItemMessage(int show) {
    // Without a main window nothing is sent.
    if (ui::CWindowWnd* wnd = device_->MainWindow())
        wnd->SendMessage(kMsgDeviceItem, ui::WPARAM(ItemIndex()), ui::LPARAM(show));
}

}  // namespace app::pages
