#include "app/pages/UsbDevice.h"

#include <charconv>

#include "app/AppMessages.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/MousePadDevice.h"
#include "app/pages/ZE6533Device.h"
#include "devices/DeviceKinds.h"
#include "editors/CustomControls.h"
#include "platform/Debug.h"
#include "profiles/AppFolders.h"
#include "ui/Application.h"
#include "ui/Builder.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

// The number after `prefix` in a control name ("light_12" → 12); -1 when the
// name is not the prefix followed by digits only.
int IndexAfter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || !ui::EqualsNoCase(name.substr(0, prefix.size()), prefix))
        return -1;
    int value = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last ? value : -1;
}

// The items of the two inner tab layouts a function mode selects (-1: keep).
struct ModeTabs {
    int function;
    int keyFunction;
};

ModeTabs TabsForMode(int mode, hid::DeviceTypeCode typeCode) {
    switch (mode) {
        case kModeKeys:
        case kModeHeadsetSound:
            return {0, 1};
        case kModeMacros:
        case kModeSurround:
            return {1, -1};
        case kModeSystem:
            if (typeCode == hid::kTypeKeyboard || typeCode == hid::kTypeMouse) return {3, -1};
            return {0, 2};
        case kModeVoiceEffects:
            return {0, 2};
        case kModeCursor:
            return {2, -1};
        default:
            return {0, 0};
    }
}

void SelectTab(ui::CControlUI* root, const char* name, int index) {
    if (index < 0) return;
    auto* tab =
        dynamic_cast<ui::CTabLayoutUI*>(ui::CPaintManagerUI::FindSubControlByName(root, name));
    if (tab) tab->SelectItem(index);
}

}  // namespace

CTervanicUSBDevice::CTervanicUSBDevice(hid::DeviceKind kind)
    : CTervanicUSBDevice(kind, devices::MakeDevice(kind)) {}

CTervanicUSBDevice::CTervanicUSBDevice(hid::DeviceKind kind,
                                       std::unique_ptr<devices::CDevice> device)
    : device_(device ? std::move(device) : devices::MakeDevice(kind)) {
    device_->SetListener(this);
}

CTervanicUSBDevice::~CTervanicUSBDevice() {
    // The device's threads end before the page they report to.
    device_->SetListener(nullptr);
    device_->StopThreads();
}

void* CTervanicUSBDevice::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "TervanicUSBDevice")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CTervanicUSBDevice::Setup(const DevicePageSetup& setup) {
    setup_ = setup;
    devices::DeviceSetup wire;
    wire.appDataFolder = setup.appDataFolder;
    wire.defaultDataFolder = profiles::GetDefaultDataFolder();
    wire.deviceName = setup.deviceName;
    wire.lightConfigName = setup.lightConfigName;
    wire.row = setup.row;
    // The screen the settings page carries, taken once like the window's.
    const QRect screen = ui::GetMonitorRect({0, 0});
    wire.screenWidth = uint16_t(std::clamp(screen.width(), 0, 0xFFFF));
    wire.screenHeight = uint16_t(std::clamp(screen.height(), 0, 0xFFFF));
    device_->Setup(wire);
}

std::string CTervanicUSBDevice::DeviceFolder() const {
    return setup_.appDataFolder + setup_.deviceName + "/";
}

// ---- page ---------------------------------------------------------------

void CTervanicUSBDevice::BindPageButtons() {
    keys_.clear();
    lights_.clear();
    panel_ = nullptr;
    if (setup_.pageFile.empty()) return;
    keys_.assign(size_t(std::max(setup_.keyCount, 0)), nullptr);
    lights_.assign(size_t(std::max(setup_.lightZoneCount, 0)), nullptr);
    for (ui::CControlUI* c : ui::CPaintManagerUI::FindSubControlsByClass(this, "SelectPanel")) {
        panel_ = static_cast<editors::CSelectPanelUI*>(c->GetInterface("SelectPanel"));
        if (panel_) break;
    }
    if (!panel_) return;
    for (ui::CControlUI* c :
         ui::CPaintManagerUI::FindSubControlsByClass(panel_, "DeviceKeyButton")) {
        auto* button =
            static_cast<editors::CDeviceKeyButtonUI*>(c->GetInterface("DeviceKeyButton"));
        if (!button) continue;
        if (const int k = IndexAfter(c->GetName(), "key_"); k >= 0 && size_t(k) < keys_.size()) {
            keys_[size_t(k)] = button;
        } else if (const int l = IndexAfter(c->GetName(), "light_");
                   l >= 0 && size_t(l) < lights_.size()) {
            lights_[size_t(l)] = button;
            button->SetLightPaint(0xFFFFFF, 255, true);
        }
    }
    BindKeyEditor();
}

void CTervanicUSBDevice::RefreshLightButtons() {
    if (!lightControl_) return;
    const std::vector<devices::Rgba> colours = device_->LightColours();
    const size_t n = std::min(colours.size(), lights_.size());
    for (size_t i = 0; i < n; ++i) {
        if (!lights_[i]) continue;
        const devices::Rgba c = colours[i];
        lights_[i]->SetLightPaint((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b, c.a, true);
    }
}

void CTervanicUSBDevice::SetFunctionMode(int mode) {
    functionMode_ = mode;
    const ModeTabs tabs = TabsForMode(mode, TypeCode());
    SelectTab(this, "device_function_switch", tabs.function);
    SelectTab(this, "device_key_function_switch", tabs.keyFunction);
}

// ---- shell --------------------------------------------------------------

void CTervanicUSBDevice::SetLightControlStatus(int status) {
    lightControl_ = status;
    device_->OnLightControlStatus(status);
}

void CTervanicUSBDevice::ReloadTexts() {
    ForEach([](ui::CControlUI* c) { c->ReloadText(); });
    RefreshPage();
}

void CTervanicUSBDevice::OnUiThread(std::function<void()> fn) {
    ui::RunOnUiThread([watch = Life(), fn = std::move(fn)] {
        if (!watch.expired()) fn();
    });
}

void CTervanicUSBDevice::OnReloadRequested(int delayMs) {
    OnUiThread([this, delayMs] {
        if (option_) option_->StartReloadTimer(unsigned(std::max(delayMs, 0)));
    });
}

void CTervanicUSBDevice::OnProfileSwitched(const devices::events::ProfileSwitch& change) {
    OnUiThread([this, change] { ProfileSwitched(change); });
}

void CTervanicUSBDevice::ProfileSwitched(const devices::events::ProfileSwitch& change) {
    switch (device_->ApplyProfileSwitch(change)) {
        case devices::SwitchFollowUp::None:
            break;
        case devices::SwitchFollowUp::Refresh:
        case devices::SwitchFollowUp::Reload:
            RefreshPage();
            break;
    }
}

void CTervanicUSBDevice::ReadDevice() {
    device_->ReadDevice();
    RefreshPage();
}

void CTervanicUSBDevice::ReloadSettings() {
    // Read or not, the page shows what the device holds now.
    (void)device_->ReloadSettings();
    RefreshPage();
}

void CTervanicUSBDevice::RefreshPowerStatus() {
    if (hiddenPause_) return;
    const std::optional<devices::StatusBlock> status = device_->ReadPowerStatus();
    if (!status) return;
    if (setup_.power) setup_.power->SetPowerInfo(status->bytes.data(), status->bytes.size());
    if (setup_.mainWnd) setup_.mainWnd->SendMessage(kMsgPowerStatusRead, status->WindowValue(), 0);
}

void RegisterPageControls() {
    ui::CControlFactory& f = ui::CControlFactory::Instance();
    f.RegisterControl("CDeviceOptionUI", [] { return new CDeviceOptionUI; });
    f.RegisterControl("CMpDevicePowerUI", [] { return new CMpDevicePowerUI; });
    f.RegisterControl("CTervanicUSBDevice", [] { return new CTervanicUSBDevice(hid::kKindMouse); });
    f.RegisterControl("CTervanicMousePadDevice", [] { return new CTervanicMousePadDevice; });
    f.RegisterControl("CTervanicZE6533Device", [] { return new CTervanicZE6533Device; });
}

}  // namespace app::pages
