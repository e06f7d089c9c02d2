/*
 * Implements the device page. It owns the device object and binds the skin's profile panel, select
 * panel and key and light buttons to it, and it keeps the device on the panel's selected profile.
 * ApplySelectedProfile loads and shows a profile, then hands the prepared send steps to
 * BeginProfileApply. A worker runs those steps and posts EndProfileApply back to the UI thread.
 * While applying_ is set, changes to light-control status, host state, device profile switches and
 * panel switches are parked in flags. EndProfileApply replays them in a fixed order. Listener
 * callbacks arrive on reader threads and reach the UI thread only behind the page's life token.
 */
#include "app/pages/UsbDevice.h"

#include <charconv>

#include "app/AppMessages.h"
#include "app/MsgWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/MousePadDevice.h"
#include "app/pages/ZE6533Device.h"
#include "devices/DeviceKinds.h"
#include "editors/CustomControls.h"
#include "editors/DeviceProfile.h"
#include "platform/Debug.h"
#include "profiles/AppFolders.h"
#include "profiles/ProfileList.h"
#include "ui/Application.h"
#include "ui/Builder.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

// The number after `prefix` in a control name ("light_12" → 12); -1 when the
// name is not the prefix followed by digits only.
int IndexAfter(std::string_view name, std::string_view prefix) {
    // The name must be longer than the prefix and start with it, ignoring case, so a bare "light_"
    // gives -1.
    if (name.size() <= prefix.size() || !ui::EqualsNoCase(name.substr(0, prefix.size()), prefix))
        return -1;
    int value = -1;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // end == last requires the whole rest to be parsed: "key_12a" gives -1, and an overflowing
    // number sets an error code, which also gives -1.
    return ec == std::errc() && end == last ? value : -1;
}

// The items of the two inner tab layouts a function mode selects (-1: keep).
struct ModeTabs {
    int function;
    int keyFunction;
};

// For example, kModeSystem on a keyboard or mouse selects function tab 3 and leaves the key tab
// alone; on other types it selects 0 and 2. Unlisted modes, kModeLighting among them, select {0,
// 0}.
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
    // -1 keeps the current tab; a missing control, or a control that is not a tab layout, is
    // skipped too.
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
    // The page is the device's listener from construction until the destructor clears it.
    device_->SetListener(this);
}

CTervanicUSBDevice::~CTervanicUSBDevice() {
    // A profile on its way out is waited for: its worker uses the device.
    applyThread_.Stop();
    // The device's threads end before the page they report to.
    device_->SetListener(nullptr);
    device_->StopThreads();
}

void* CTervanicUSBDevice::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "TervanicUSBDevice")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CTervanicUSBDevice::Setup(const DevicePageSetup& setup) {
    // The whole setup is kept on the page; the device gets only the fields it uses.
    setup_ = setup;
    devices::DeviceSetup wire;
    wire.appDataFolder = setup.appDataFolder;
    wire.defaultDataFolder = profiles::GetDefaultDataFolder();
    wire.deviceName = setup.deviceName;
    wire.lightConfigName = setup.lightConfigName;
    wire.row = setup.row;
    // The screen the settings page carries, taken once like the window's.
    const QRect screen = ui::GetMonitorRect({0, 0});
    // Sizes are clamped to 16 bits: a width of 70000 becomes 65535, and a negative one becomes 0.
    wire.screenWidth = uint16_t(std::clamp(screen.width(), 0, 0xFFFF));
    wire.screenHeight = uint16_t(std::clamp(screen.height(), 0, 0xFFFF));
    device_->Setup(wire);
}

std::string CTervanicUSBDevice::DeviceFolder() const {
    // appDataFolder already ends with "/", so "data/" plus "M1" gives "data/M1/".
    return setup_.appDataFolder + setup_.deviceName + "/";
}

// ---- page ---------------------------------------------------------------

void CTervanicUSBDevice::BindPageButtons() {
    // The profile panel and lighting editor are bound before the early return, so a page without a
    // page file still gets them.
    BindProfilePanel();
    BindLightEditor();
    // Both lists and the panel are cleared first, so a second bind keeps no pointers to controls
    // from an earlier skin.
    keys_.clear();
    lights_.clear();
    panel_ = nullptr;
    if (setup_.pageFile.empty()) return;
    // Negative counts give empty lists.
    keys_.assign(size_t(std::max(setup_.keyCount, 0)), nullptr);
    lights_.assign(size_t(std::max(setup_.lightZoneCount, 0)), nullptr);
    for (ui::CControlUI* c : ui::CPaintManagerUI::FindSubControlsByClass(this, "SelectPanel")) {
        // The first SelectPanel that answers the interface is used.
        panel_ = static_cast<editors::CSelectPanelUI*>(c->GetInterface("SelectPanel"));
        if (panel_) break;
    }
    if (!panel_) return;
    for (ui::CControlUI* c :
         ui::CPaintManagerUI::FindSubControlsByClass(panel_, "DeviceKeyButton")) {
        auto* button =
            static_cast<editors::CDeviceKeyButtonUI*>(c->GetInterface("DeviceKeyButton"));
        if (!button) continue;
        // "key_3" goes to keys_[3]. Out-of-range indices and other names are ignored, and light
        // buttons start painted white at full alpha.
        if (const int k = IndexAfter(c->GetName(), "key_"); k >= 0 && size_t(k) < keys_.size()) {
            keys_[size_t(k)] = button;
        } else if (const int l = IndexAfter(c->GetName(), "light_");
                   l >= 0 && size_t(l) < lights_.size()) {
            lights_[size_t(l)] = button;
            button->SetLightPaint(0xFFFFFF, 255, true);
        }
    }
    // The key and macro editors are bound only when a select panel was found.
    BindKeyEditor();
    BindMacroEditor();
}

void CTervanicUSBDevice::BindProfilePanel() {
    ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(this, "DeviceProfileItem");
    profilePanel_ =
        c ? static_cast<editors::CDeviceProfileUI*>(c->GetInterface("DeviceProfile")) : nullptr;
    // Without a device name the panel is found but not set up, and the device keeps its profile.
    if (!profilePanel_ || setup_.deviceName.empty()) return;
    profilePanel_->SetDeviceType(Traits().cableType);
    // Type and paths are set before InitProfileList reads the folder.
    profilePanel_->SetPaths(DeviceFolder(),
                            profiles::GetDefaultDataFolder() + Traits().defaultProfileFile);
    profilePanel_->InitProfileList();
    // An identifier that names no file of the folder leaves the device on
    // the profile it had.
    if (const std::string& id = profilePanel_->GetCurrentUUID();
        profiles::IsSafeProfileIdentifier(id))
        device_->UseProfile(id);
}

void CTervanicUSBDevice::RefreshLightButtons() {
    // While host light control is 0, the buttons keep their paint.
    if (!lightControl_) return;
    const std::vector<devices::Rgba> colours = device_->LightColours();
    // Only as many buttons are painted as both lists cover.
    const size_t n = std::min(colours.size(), lights_.size());
    for (size_t i = 0; i < n; ++i) {
        if (!lights_[i]) continue;
        const devices::Rgba c = colours[i];
        // Colours are packed as 0xRRGGBB with alpha apart: r=255, g=128, b=0 gives 0xFF8000.
        lights_[i]->SetLightPaint((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b, c.a, true);
    }
}

void CTervanicUSBDevice::SetFunctionMode(int mode) {
    // The mode is stored even when the skin has neither tab.
    functionMode_ = mode;
    const ModeTabs tabs = TabsForMode(mode, TypeCode());
    SelectTab(this, "device_function_switch", tabs.function);
    SelectTab(this, "device_key_function_switch", tabs.keyFunction);
}

bool CTervanicUSBDevice::DropStaleMacroAssignments() {
    // The page is refreshed only when the device dropped at least one assignment.
    if (!device_->DropStaleMacroAssignments()) return false;
    RefreshPage();
    return true;
}

// ---- profiles -------------------------------------------------------------

void CTervanicUSBDevice::SwitchToSelectedProfile() {
    if (!profilePanel_) return;
    const int index = profilePanel_->GetCurSel();
    if (index < 0) return;
    // During an apply, only the wish is recorded; EndProfileApply calls this again, which then
    // reads the selection current at that time.
    if (applying_) {
        switchWaiting_ = true;
        return;
    }
    profilePanel_->SelectProfile(index, false);
    ApplySelectedProfile();
}

// The order of the devices' whole-profile apply: the page shows the profile,
// stale macro assignments go, the page is refreshed, then the settings, the
// macros, the key table (and a kind's further steps) go out on a worker.
void CTervanicUSBDevice::ApplySelectedProfile() {
    // Unlike SwitchToSelectedProfile, a call during an apply is not queued but dropped.
    if (!profilePanel_ || applying_) return;
    const std::string& id = profilePanel_->GetCurrentUUID();
    // An unsafe identifier, or a device that refuses it, leaves page and device as they were.
    if (!profiles::IsSafeProfileIdentifier(id) || !device_->UseProfile(id)) return;
    ApplyProfileToPage();
    DropStaleMacroAssignments();
    RefreshPage();
    // Empty send steps mean nothing goes out, so no worker starts and the page stays enabled.
    if (devices::ProfileSendSteps send = device_->PrepareProfileSend())
        BeginProfileApply(std::move(send));
}

void CTervanicUSBDevice::BeginProfileApply(devices::ProfileSendSteps send) {
    // The flag is set and the page disabled before the thread starts, so the device is guarded
    // from the first moment.
    applying_ = true;
    SetEnabled(false);
    applyThread_.Stop();  // the last one has ended; its thread is joined here
    const bool started = applyThread_.Start(
        "profile apply", [this, watch = Life(), send = std::move(send)](platform::StopEvent&) {
            const devices::ProfileApplyOutcome outcome = send();
            ui::RunOnUiThread([this, watch, outcome] {
                if (!watch.expired()) EndProfileApply(outcome);
            });
        });
    // If the thread cannot start, the apply ends at once with an empty outcome, re-enabling the
    // page.
    if (!started) EndProfileApply({});
}

void CTervanicUSBDevice::EndProfileApply(const devices::ProfileApplyOutcome& outcome) {
    applyThread_.Stop();
    applying_ = false;
    SetEnabled(true);
    lastApply_ = outcome;
    ++appliesDone_;
    // The send may have learnt what the page shows (the mouse's DPI rules).
    RefreshPage();
    // The state due sends the light-control status with it.
    if (hostStateDue_) {
        // The waiting status is cleared because ReapplyHostState sends the status itself.
        lightControlWaiting_ = false;
        (void)ReapplyHostState(lightControl_);
    } else if (lightControlWaiting_) {
        lightControlWaiting_ = false;
        device_->OnLightControlStatus(lightControl_);
    }
    // A parked device switch is handled before a parked panel switch. The latter may start a new
    // apply before the message below shows.
    if (std::optional<devices::events::ProfileSwitch> change = deviceSwitchWaiting_) {
        deviceSwitchWaiting_.reset();
        ProfileSwitched(*change);
    }
    if (switchWaiting_) {
        switchWaiting_ = false;
        SwitchToSelectedProfile();
    }
    ShowApplyMessage(outcome);
}

void CTervanicUSBDevice::ShowApplyMessage(const devices::ProfileApplyOutcome& outcome) {
    // Without a paint manager the box uses 96 DPI.
    const int dpi = GetManager() ? GetManager()->GetDPI() : 96;
    // A positive macro count wins over failure. The first "%d" in the text is replaced, so 3
    // macros puts "3" there.
    if (outcome.macros > 0) {
        std::string text = ui::CResourceManager::Instance().GetText("message_text_16");
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(outcome.macros));
        ShowMessageBox(setup_.mainWnd, "", text, dpi, false, kMsgButtonsNotice);
    } else if (outcome.Failed()) {
        ShowMessageBox(setup_.mainWnd, "", "message_text_7", dpi, true, kMsgButtonsNotice);
    }
}

void CTervanicUSBDevice::FollowDeviceProfile(const devices::events::ProfileSwitch& change) {
    if (!profilePanel_ || !profilePanel_->List()) return;
    // The profile counts as other when the stage is negative or the profile number differs from
    // the device's current one.
    const bool otherProfile =
        change.dpiStage < 0 || change.profile != device_->CurrentDeviceProfile();
    const int index = change.profile;
    // A switch to the profile already selected in the panel changes nothing.
    if (!otherProfile || index == profilePanel_->GetCurSel()) return;
    // The device's profile number is used as the position in the panel's list; no entry there
    // means no change.
    const profiles::ProfileEntry* entry = profilePanel_->List()->Entry(index);
    if (!entry || !profiles::IsSafeProfileIdentifier(entry->identifier)) return;
    // The device reads what it now runs into that profile, so it takes the
    // profile's file first.
    if (!device_->UseProfile(entry->identifier)) return;
    profilePanel_->SelectProfile(index, false);
    device_->ReloadProfile();
}

bool CTervanicUSBDevice::IsReceiverLinkUp() {
    // During an apply, the cached answer is returned and the channel is left alone.
    if (!applying_) lastLinkUp_ = device_->IsReceiverLinkUp();
    return lastLinkUp_;
}

// ---- shell --------------------------------------------------------------

void CTervanicUSBDevice::SetLightControlStatus(int status) {
    lightControl_ = status;
    // The status is always stored, and the device gets it when the apply ends.
    if (applying_) {
        lightControlWaiting_ = true;
        return;
    }
    device_->OnLightControlStatus(status);
}

bool CTervanicUSBDevice::ReapplyHostState(int lightControlStatus) {
    lightControl_ = lightControlStatus;
    // Marked due first, so an apply in progress sends it when it ends.
    hostStateDue_ = true;
    if (applying_) return false;
    device_->SetLightControlStatus(lightControlStatus);
    const devices::Result r = device_->ReapplyHostState();
    // It stays due only when the send failed while the device is still open; a closed device
    // clears it.
    hostStateDue_ = !r.Ok() && device_->IsOpen();
    if (hostStateDue_)
        platform::DebugOutF("%s: the host's state not taken (%d)", Traits().name, r.Code());
    return !hostStateDue_;
}

void CTervanicUSBDevice::ReloadTexts() {
    ForEach([](ui::CControlUI* c) { c->ReloadText(); });
    // While a profile goes out, the refresh that ends the apply shows them.
    if (!applying_) RefreshPage();
}

void CTervanicUSBDevice::OnUiThread(std::function<void()> fn) {
    ui::RunOnUiThread([watch = Life(), fn = std::move(fn)] {
        if (!watch.expired()) fn();
    });
}

void CTervanicUSBDevice::OnReloadRequested(int delayMs) {
    OnUiThread([this, delayMs] {
        // A negative delay becomes 0; without an option item nothing happens.
        if (option_) option_->StartReloadTimer(unsigned(std::max(delayMs, 0)));
    });
}

void CTervanicUSBDevice::OnProfileSwitched(const devices::events::ProfileSwitch& change) {
    OnUiThread([this, change] {
        // While a profile goes out the switch waits; the last one counts.
        if (applying_)
            deviceSwitchWaiting_ = change;
        else
            ProfileSwitched(change);
    });
}

void CTervanicUSBDevice::ProfileSwitched(const devices::events::ProfileSwitch& change) {
    FollowDeviceProfile(change);
    // The panel and the device's file follow first, then the device applies the switch; here
    // Refresh and Reload both just refresh the page.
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
    if (applying_) return;  // the item's timer waits for the apply (DeviceOption)
    device_->ReadDevice();
    (void)ReapplyHostState(lightControl_);
    RefreshPage();
}

void CTervanicUSBDevice::ReloadSettings() {
    if (applying_) return;  // the item's timer waits for the apply (DeviceOption)
    // Read or not, the page shows what the device holds now.
    (void)device_->ReloadSettings();
    RefreshPage();
}

void CTervanicUSBDevice::RefreshPowerStatus() {
    // Skipped while the window is hidden or a profile is being applied.
    if (hiddenPause_ || applying_) return;
    const std::optional<devices::StatusBlock> status = device_->ReadPowerStatus();
    // When no status could be read, the power item and window are left unchanged.
    if (!status) return;
    if (setup_.power) setup_.power->SetPowerInfo(status->bytes.data(), status->bytes.size());
    // The main window gets the status value as the message's first parameter.
    if (setup_.mainWnd) setup_.mainWnd->SendMessage(kMsgPowerStatusRead, status->WindowValue(), 0);
}

void RegisterPageControls() {
    ui::CControlFactory& f = ui::CControlFactory::Instance();
    f.RegisterControl("CDeviceOptionUI", [] { return new CDeviceOptionUI; });
    f.RegisterControl("CMpDevicePowerUI", [] { return new CMpDevicePowerUI; });
    // A page created by this class name is always of the mouse kind.
    f.RegisterControl("CTervanicUSBDevice", [] { return new CTervanicUSBDevice(hid::kKindMouse); });
    f.RegisterControl("CTervanicMousePadDevice", [] { return new CTervanicMousePadDevice; });
    f.RegisterControl("CTervanicZE6533Device", [] { return new CTervanicZE6533Device; });
}

}  // namespace app::pages
