#pragma once
// CTervanicUSBDevice: a device's page (the page skin is loaded into this
// horizontal layout). It owns the device's wire side (devices::CDevice of its
// kind, made from the kind's traits row), routes the page's controls to it
// and paints what it computes; it never builds a report or a light frame.
// The kinds' pages derive from it.
//
// Threads: the device tells the page of events on its reader threads
// (IDeviceListener); everything that touches a control is queued to the UI
// thread here, guarded by the page's life token, so a callback never
// reaches a destroyed page. A profile switch sends the whole profile from a
// worker thread: the page takes a snapshot of what goes out, disables itself
// and keeps everything else away from the device (its device events, the
// item's timers, the settings controls) until the worker has ended.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ShellDevice.h"
#include "app/pages/LazyEditor.h"
#include "devices/Device.h"
#include "devices/KindTraits.h"
#include "devices/macro/MacroStore.h"
#include "editors/KeySetControl.h"
#include "hid/Catalog.h"
#include "platform/WorkerThread.h"
#include "ui/Containers.h"
#include "ui/Window.h"

namespace profiles {
class CFileSnapshot;
}

namespace editors {
class CDeviceKeyButtonUI;
class CLightControlUI;
class CDeviceProfileUI;
class CMacroControlUI;
class CSelectPanelUI;
}  // namespace editors

namespace app::pages {

class CDeviceOptionUI;
class CMpDevicePowerUI;

// What the main window stores in a device object when it builds the page.
struct DevicePageSetup {
    std::string pageFile;
    ui::CWindowWnd* mainWnd = nullptr;
    int keyCount = 0;
    int lightZoneCount = 0;
    hid::DeviceKind kind = hid::kKindMouse;
    int showPower = 0;
    int reservedValue = 0;      // mouse only
    std::string appDataFolder;  // ends with "/"
    std::string deviceName;     // also names the device's data folder
    CMpDevicePowerUI* power = nullptr;
    hid::HidInterfaceEntry row;
    int configIndex = -1;
    std::string lightConfigName;
};

// Function modes of a page (tabs "deng_Op_tab" .. "Virtual7.1_Op_tab").
enum FunctionMode {
    kModeLighting = 1,
    kModeKeys = 2,
    kModeMacros = 3,
    kModeSystem = 4,
    kModeCursor = 5,
    kModeHeadsetSound = 6,
    kModeVoiceEffects = 7,
    kModeSurround = 8,
};

class CTervanicUSBDevice : public ui::CHorizontalLayoutUI,
                           public devices::IDeviceListener,
                           public IShellDevice,
                           public editors::IKeySetHost {
  public:
    explicit CTervanicUSBDevice(hid::DeviceKind kind);
    ~CTervanicUSBDevice() override;

    // --- the device ---------------------------------------------------------
    devices::CDevice& Device() { return *device_; }
    const devices::CDevice& Device() const { return *device_; }
    const devices::KindTraits& Traits() const { return device_->Traits(); }
    hid::DeviceKind Kind() const { return device_->Kind(); }
    devices::DeviceChannel& Command() { return device_->Command(); }
    devices::events::CEventChannel& Events() { return device_->Events(); }
    hid::DeviceTypeCode TypeCode() const { return device_->TypeCode(); }

    std::string_view GetClass() const override { return "TervanicUSBDevice"; }
    void* GetInterface(std::string_view name) override;

    // --- set-up by the main window -------------------------------------
    virtual void Setup(const DevicePageSetup& setup);
    const DevicePageSetup& Values() const { return setup_; }
    const std::string& DeviceName() const { return setup_.deviceName; }
    // The device's data folder: application data root + device name + "/".
    std::string DeviceFolder() const;
    ui::CWindowWnd* MainWindow() const { return setup_.mainWnd; }
    void SetOptionItem(CDeviceOptionUI* item) { option_ = item; }
    CDeviceOptionUI* OptionItem() const { return option_; }
    CMpDevicePowerUI* PowerItem() const { return setup_.power; }

    // --- page -------------------------------------------------------------
    // Collects "SelectPanel" and its "key_N" / "light_N" buttons, and sets up
    // the profile panel: the device then works on the panel's selected profile.
    virtual void BindPageButtons();
    editors::CSelectPanelUI* SelectPanel() const { return panel_; }
    const std::vector<editors::CDeviceKeyButtonUI*>& KeyButtons() const { return keys_; }
    const std::vector<editors::CDeviceKeyButtonUI*>& LightButtons() const { return lights_; }
    // Paints the light buttons from the preview colours (host light control on).
    virtual void RefreshLightButtons();
    virtual void SetFunctionMode(int mode);
    int GetFunctionMode() const { return functionMode_; }
    // Loads the device's profile and shows it (the base only loads it).
    virtual void ApplyProfileToPage() { device_->ReloadProfile(); }
    virtual void RefreshPage() {}
    // Key assignments naming macros the list no longer has get their
    // defaults back; the page is refreshed when any did.
    virtual bool DropStaleMacroAssignments();

    // --- profiles -----------------------------------------------------------
    // The page's profile panel ("DeviceProfileItem"); nullptr when the page
    // skin has none.
    editors::CDeviceProfileUI* ProfilePanel() const { return profilePanel_; }
    // Timer 1055: the panel's selected profile becomes the device's profile
    // and goes out whole (nothing without a selection). While an apply runs
    // the switch waits for it.
    void SwitchToSelectedProfile();
    // The selected profile goes out again, loaded afresh (after a reset).
    void ApplySelectedProfile();
    // Whether a whole-profile apply is on its way to the device.
    bool IsApplyingProfile() const { return applying_; }
    // How many applies ended, and what the last one sent.
    int ProfileAppliesDone() const { return appliesDone_; }
    const devices::ProfileApplyOutcome& LastProfileApply() const { return lastApply_; }

    // --- device operations --------------------------------------------------
    // The device's start-up read and the state that lives only on the host
    // (ReapplyHostState), then the page shows what it read.
    virtual void ReadDevice();
    // The settings read after device event 0x401 / 0x402 (timer 1002), then
    // the page shows it.
    virtual void ReloadSettings();
    // Whether the device answers through its receiver (the cable: always).
    // While a profile goes out, what the last check found.
    bool IsReceiverLinkUp();
    // Reads the power status and shows it in the power item (not while the
    // window is hidden).
    void RefreshPowerStatus();
    bool IsOpen() const { return device_->IsOpen(); }
    bool OnReceiver() const { return device_->OnReceiver(); }
    int HostLightControl() const { return lightControl_; }
    bool HoverFlag() const { return hover_ != 0; }
    bool HiddenPause() const { return hiddenPause_; }

    // IShellDevice.
    void SetHoverFlag(int hover) override { hover_ = hover; }
    // While a profile goes out the status is kept and given to the device
    // when the apply has ended.
    void SetLightControlStatus(int status) override;
    void SetHiddenPause(bool paused) override { hiddenPause_ = paused; }
    void SetPreviewsSeen(bool seen) override { device_->SetPreviewsSeen(seen); }
    void ReloadTexts() override;
    void BeginGameLight(int mode) override { device_->BeginGameLight(mode); }
    void EndGameLight() override { device_->EndGameLight(); }
    // While a profile goes out the device is the apply's: the state is due
    // and goes when the apply has ended.
    bool ReapplyHostState(int lightControlStatus) override;
    bool HostStateDue() const override { return hostStateDue_; }

    // --- key assignment (KeyAssignPage.cpp; kinds with keys) -----------------
    // The page's key assignment editor ("KeySetControlItem"), built on first
    // show or on this call; nullptr when the page has none or the kind has
    // no keys.
    editors::CKeySetControlUI* KeyEditor() const { return keyEditor_.Get(); }
    // A click on key button `position`: in the key-assignment mode the
    // editor shows the key, unless it is the mouse's only left button
    // ("message_text_6"). True when the editor shows the key.
    bool OpenKeyEditor(int position);
    // The key's record: its current and default assignment (the position's
    // factory default where the profile's key list has no entry).
    std::optional<profiles::KeyRecord> KeyRecordAt(int position);
    // The language key of the last key-editor message shown (for tests).
    const std::string& LastKeyMessage() const { return lastKeyMessage_; }
    // IKeySetHost.
    void StoreKeyRecord(const profiles::KeyRecord& record) override;
    int SendKeyAssignments() override;
    void ShowKeyMessage(const std::string& key, int number) override;
    void RequestKeyCapture(bool on) override;

    // --- lighting (LightEditorPage.cpp) ---------------------------------------
    // The page's lighting editor ("LightControlItem"), bound to the device,
    // built on first show or on this call; nullptr when the page skin has
    // none.
    editors::CLightControlUI* LightEditor() const { return lightEditor_.Get(); }
    // The editor shows the device's mode list, light record and audio
    // record again (after anything that changed them); one not built yet
    // shows them when it is built.
    void RefreshLightEditor();
    // Whether synchronised lighting can be offered (more than one device
    // shown); the lighting editor shows it, now or when it is built.
    void SetLightSyncAvailable(bool on);
    // --- macros (MacroPage.cpp; kinds with keys) ------------------------------
    // The page's macro editor ("MacroControlItem"), built on first show or
    // on this call; nullptr when the page has none or the kind has no keys.
    editors::CMacroControlUI* MacroEditor() const { return macroEditor_.Get(); }
    // The macro list's buttons ("macro_btn_name_add", "macro_btn_name_sub",
    // "macro_btn_name_edit", "macro_btn_import", "macro_btn_export"): each
    // asks the user where it must, changes the list through the editor and
    // keeps the key editor and the device in step. False for another name.
    bool HandleMacroListButton(const std::string& name);
    // The language key of the last macro message shown (for tests).
    const std::string& LastMacroMessage() const { return lastMacroMessage_; }

    // IDeviceListener (reader threads): queued to the UI thread.
    void OnReloadRequested(int delayMs) override;
    void OnProfileSwitched(const devices::events::ProfileSwitch& change) override;

  protected:
    // A page whose device is of its own class (the mouse page).
    CTervanicUSBDevice(hid::DeviceKind kind, std::unique_ptr<devices::CDevice> device);
    // On the UI thread after the device switched its profile (and stage):
    // the device takes the switch, the page shows what it says.
    virtual void ProfileSwitched(const devices::events::ProfileSwitch& change);
    // Runs fn on the UI thread while this page lives.
    void OnUiThread(std::function<void()> fn);
    // Finds the key assignment editor, to be prepared when it is built
    // (from BindPageButtons).
    void BindKeyEditor();
    // Finds the lighting editor, to be bound to the device when it is built
    // (from BindPageButtons).
    void BindLightEditor();
    // Finds the macro editor, to show the device folder's macros when it is
    // built.
    void BindMacroEditor();

  private:
    void BindProfilePanel();
    // Macro list steps (MacroPage.cpp).
    bool AskMacroQuestion(const char* key);
    void TellMacroRefusal(const devices::macro::MacroChangeResult& r);
    void AddMacro();
    void DeleteMacro();
    void RenameMacro();
    void ImportMacro();
    void ExportMacro();
    // After macro k was deleted: the keys of every other profile of the
    // device, then of the current one; whether the current one changed, or
    // nullopt when a profile could not be written (nothing more is done).
    std::optional<bool> RenumberKeysAfterMacroDelete(int k);
    // Every profile file of the device, the current one first.
    std::vector<std::string> MacroProfilePaths() const;
    // The profile files as they were before a macro delete that failed; the
    // current profile is read again.
    void RestoreMacroProfiles(const profiles::CFileSnapshot& before);
    // The key editor's macro list and the device's macro names follow the
    // editor's list.
    void FollowMacroList();
    // The device takes the profile the device itself switched to when the
    // panel lists one at that place.
    void FollowDeviceProfile(const devices::events::ProfileSwitch& change);
    void BeginProfileApply(devices::ProfileSendSteps send);
    void EndProfileApply(const devices::ProfileApplyOutcome& outcome);
    void ShowApplyMessage(const devices::ProfileApplyOutcome& outcome);

    std::unique_ptr<devices::CDevice> device_;
    DevicePageSetup setup_;
    CDeviceOptionUI* option_ = nullptr;
    editors::CSelectPanelUI* panel_ = nullptr;
    std::vector<editors::CDeviceKeyButtonUI*> keys_;
    std::vector<editors::CDeviceKeyButtonUI*> lights_;
    CLazyEditor<editors::CKeySetControlUI> keyEditor_;
    CLazyEditor<editors::CLightControlUI> lightEditor_;
    std::optional<bool> lightSync_;
    std::string lastKeyMessage_;
    CLazyEditor<editors::CMacroControlUI> macroEditor_;
    std::string lastMacroMessage_;
    int functionMode_ = kModeLighting;
    int lightControl_ = 1;
    int hover_ = 0;
    bool hiddenPause_ = false;

    editors::CDeviceProfileUI* profilePanel_ = nullptr;
    platform::WorkerThread applyThread_;
    bool applying_ = false;
    int appliesDone_ = 0;
    devices::ProfileApplyOutcome lastApply_;
    bool lastLinkUp_ = true;
    // What waits for the apply to end.
    bool switchWaiting_ = false;
    bool lightControlWaiting_ = false;
    bool hostStateDue_ = false;
    std::optional<devices::events::ProfileSwitch> deviceSwitchWaiting_;
};

// Registers the selector item, power item and the device classes that skins
// may create by name with the control factory.
void RegisterPageControls();

}  // namespace app::pages
