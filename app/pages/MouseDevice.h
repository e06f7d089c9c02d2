#pragma once
// The mouse's page: the glue between the page's controls and the mouse's
// wire side (devices::mouse::CMouseDevice: profile, engine, previews). The
// engine exists from Setup on; before that every operation is a no-op.
//
// Threads: page work runs on the UI thread; the device's lighting thread
// computes the previews the page paints.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/pages/UsbDevice.h"
#include "devices/mouse/MouseDevice.h"
#include "devices/mouse/MouseEngine.h"
#include "profiles/MouseProfiledata.h"

namespace editors {
class CShootControlUI;
}

namespace app::pages {

class CTervanicMouseDevice : public CTervanicUSBDevice {
  public:
    static constexpr int kStageCount = 5;
    static constexpr int kPollingOptions = 5;
    static constexpr const char* kDefaultProfileName =
        devices::mouse::CMouseDevice::kDefaultProfileName;

    CTervanicMouseDevice();
    ~CTervanicMouseDevice() override;
    // The mouse shares the base class name.
    std::string_view GetClass() const override { return "TervanicUSBDevice"; }
    void* GetInterface(std::string_view name) override;

    // --- base overrides ----------------------------------------------------
    void BindPageButtons() override;
    void SetFunctionMode(int mode) override;
    void ApplyProfileToPage() override;
    void RefreshPage() override;
    // The key and light buttons and the logo from the preview colours, also
    // while the host does not control the lights.
    void RefreshLightButtons() override;

    // --- appended operations ------------------------------------------------
    void InitMousePage();

    // --- profile and engine -------------------------------------------------
    devices::mouse::CMouseDevice& Mouse() { return mouse_; }
    // nullptr before Setup.
    devices::mouse::CMouseEngine* Engine() { return mouse_.Engine(); }
    const devices::mouse::CMouseEngine* Engine() const { return mouse_.Engine(); }
    profiles::CMouseProfiledata& Profile() { return mouse_.Profile(); }
    // The profile file of the device folder (name without ".Json"); by
    // default the selected entry of the profile list, else "Profile1".
    void SetProfileName(const std::string& name) { mouse_.SetProfileName(name); }
    const std::string& ProfileName() const { return mouse_.ProfileName(); }
    std::string ProfilePath() const { return mouse_.ProfilePath(); }
    // Loads the profile file (a missing file takes the factory profile) and
    // its companion light configuration file.
    void LoadProfile() { mouse_.LoadProfile(); }
    bool SaveProfile() { return mouse_.SaveProfile(); }
    // WriteSettings(0, 0, 1, screen width, screen height); 0 before Setup.
    // When the write is what first reads DeviceInfo, the stages show their
    // DPI from then on.
    devices::Result SendSettings();
    // Keys naming a macro beyond the macro list get their default back; the
    // page is refreshed when any changed.
    bool DropStaleMacroAssignments() override;
    // The factory profile replaces the profile (saved) and is shown.
    bool LoadDefaultProfile();
    // The whole profile to page and mouse, in the apply order of a profile
    // switch: page, stale macros, refresh, settings, macros, key table.
    devices::mouse::MouseApplyResults ApplyWholeProfile();
    uint16_t ScreenWidth() const { return mouse_.SetupValues().screenWidth; }
    uint16_t ScreenHeight() const { return mouse_.SetupValues().screenHeight; }

    std::vector<profiles::DPIStage> GetDPIStages() { return Profile().GetDPIStages(); }
    // Keeps the stages and writes "DPIStages" into the profile record.
    void SetDPIStages(const std::vector<profiles::DPIStage>& stages) {
        Profile().SetDPIStages(stages);
    }
    std::array<uint32_t, 3> GetSystemStages() { return Profile().GetSystemStages(); }
    void SetSystemStages(const std::array<uint32_t, 3>& w) {
        Profile().SetSystemStages(w[0], w[1], w[2]);
    }

    // --- page operations of the settings controls ---------------------------
    // Slider and edit of stage n show steps; the active stage is marked.
    void ShowStage(int n, int steps);
    // Stage n's row enabled; the last enabled stage's check cannot be cleared.
    void EnableStage(int n, bool on);
    // The profile's active stage becomes n and its option is selected.
    void SelectStage(int n);
    void ShowPolling(int n);
    void ShowScroll(int page, int lines);
    // The DPI text of a slider position (the mouse's conversion).
    int StepsToDpi(int steps) const;
    // The steps of a DPI typed for a stage. DeviceInfo is read first when it
    // never was; while the mouse's DPI rule stays unknown the stage keeps its
    // steps.
    int TypedDpiToSteps(int stage, const std::string& text);

    // The caption of an assignment, empty when the name table has none.
    std::string AssignmentCaption(uint8_t type, uint8_t p1, uint8_t p2);

    // --- the fire-key editor (ShootPage.cpp) ------------------------------------
    // The page's fire-key editor ("ShootControlItem"), built on first show or
    // on this call; nullptr when none.
    editors::CShootControlUI* ShootEditor() const { return shootEditor_.Get(); }
    // The editor's events as the main window routes them: the page runs
    // import, export (file dialogs), reset and the write of the four guns to
    // the mouse ("shootdate_save_btn"), the editor the rest.
    void HandleShootEvent(const std::string& type, const std::string& name);
    // The language key of the last fire-key message shown (for tests).
    const std::string& LastShootMessage() const { return lastShootMessage_; }

  private:
    void BindShootEditor();
    void TellShootTrouble(const char* key, const std::string& detail);
    void ImportGun();
    void ExportGun();
    void ResetGun();
    void WriteGuns();
    void ShowKeyList();
    void ShowDpiStages();
    void ShowSystemValues();
    void ShowDpiRanges();
    // Ranges and stages, once the DPI rule is known.
    void ShowDpiStageValues();
    void RefreshKeyCaptions();
    void RefreshKeyInfoRow(size_t position, ui::CControlUI* button);
    void RefreshLogoTip();
    std::string Text(const std::string& key) const;
    ui::CControlUI* Find(const std::string& name) const;
    template <class T>
    T* FindAs(const std::string& name, const char* iface) const;

    devices::mouse::CMouseDevice& mouse_;
    CLazyEditor<editors::CShootControlUI> shootEditor_;
    std::string lastShootMessage_;
    ui::CControlUI* logo_ = nullptr;
    ui::CControlUI* settingLayout_ = nullptr;
};

}  // namespace app::pages
