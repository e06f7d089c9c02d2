#pragma once
// CLightControlUI: the lighting editor of every device page (skin
// "XML\CustomControlXML\LightControl.xml", found on the page as
// "LightControlItem"). It shows the device's light record (mode, brightness,
// speed, direction, seven-colour flag, colour) and, on the keyboard, the
// custom group, the secondary mode and the audio-reactive colours; which
// controls can be used follows the kind's layout table (LightLayouts.h).
//
// The editor binds to the page's wire-side device (devices::CDevice: mode
// list, light and audio records, custom group colour, preview) and holds no
// lighting state of its own beyond the audio record it shows. On an event it
// reads its controls and the device's current record, and the device stores
// the change in the profile (saved) and sends it; the page repaints its
// preview.
//
// Skin faults: the audio operations need their controls and throw
// ui::CSkinFault with the fixed text when the skin lacks one; the other
// setters and getters skip a missing control (getters give 0, -1, "" or
// 0xFF000000). UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "profiles/ConfigLists.h"
#include "profiles/ProfileRecords.h"
#include "ui/Containers.h"

namespace devices {
class CDevice;
}
namespace ui {
class COptionUI;
class CComboUI;
class CColorPaletteUI;
struct TNotifyUI;
}  // namespace ui

namespace editors {

struct LayoutStep;

// The editor's own skin, which fills an editor the page skin left empty.
inline constexpr const char* kLightControlSkin = "XML\\CustomControlXML\\LightControl.xml";

// The fixed texts of the skin faults of the audio operations.
inline constexpr const char* kSetAudioFault = " SetAudioLightInfo control is NULL";
inline constexpr const char* kGetAudioFault = "GetAudioLightInfo control is NULL";
inline constexpr const char* kAudioEditFault = "GetLightAudioColor control is NULL";

class CLightControlUI : public ui::CVerticalLayoutUI {
  public:
    // Components of a colour: red, green, blue.
    enum Component { kRed = 0, kGreen = 1, kBlue = 2 };

    CLightControlUI();
    ~CLightControlUI() override;
    std::string_view GetClass() const override { return "LightControl"; }
    void* GetInterface(std::string_view name) override;

    // --- binding ---------------------------------------------------------------
    // Builds the controls from the editor's own skin when the page skin gave
    // the editor none; false when the skin has no mode list.
    bool InitControls();
    // An editor shown before a page bound it (a skin rendered on its own)
    // builds its controls when it is first shown.
    void DoInit() override;
    // The controls found so far are looked up again on their next use (after
    // the tree below the editor changed).
    void ForgetControls() { found_.clear(); }
    // The device the events change, and what repaints the page's preview.
    void Bind(devices::CDevice* device, std::function<void()> repaintPreview);
    devices::CDevice* Device() const { return device_; }
    // The device's mode list, record and audio record, shown.
    void ShowDevice();

    // --- the interface of the editor -------------------------------------------
    void SetDeviceType(int typeCode) { typeCode_ = typeCode; }
    int DeviceType() const { return typeCode_; }
    // One list item per mode (height 30, text and tool tip = the name, hidden
    // when not visible); the sliders' maxima.
    void SetModeList(const std::vector<profiles::BuiltInLightMode>& modes, int maxBrightness,
                     int maxSpeed);
    void ShowLightInfo(const profiles::LightInfo& light);
    // Selects mode item i and applies the layout; an index outside the list
    // selects nothing (and the layout of "any other" mode).
    void SelectMode(int i);
    int GetMode() const;  // -1 without the combo or a selection
    void SelectCustomGroup(int i);
    int GetCustomGroup() const;
    void SelectSecondaryMode(int i);
    int GetSecondaryMode() const;
    void SetBrightness(int v);
    int GetBrightness() const;
    void SetSpeed(int v);
    int GetSpeed() const;
    void SetColorText(Component c, const std::string& text);
    std::string GetColorText(Component c) const;
    // Also the colour button.
    void SetPaletteColor(uint32_t argb);
    uint32_t GetPaletteColor() const;
    void SetMultiColor(bool on);
    bool GetMultiColor() const;
    void SetDirection(bool left);
    // Background colour of "color_option_" + n; 0 when there is none.
    uint32_t GetPresetColor(int n) const;
    void UpdateLayout(int typeCode, int mode);
    void SetSyncAvailable(bool on);
    bool SyncAvailable() const { return syncAvailable_; }
    void ShowSameMode(bool on);

    // --- the audio record (throw ui::CSkinFault for a missing control) ---------
    void SetAudioLightInfo(const profiles::AudioLightInfo& audio);
    // The record from the controls; with takeButtonColour the audio colour
    // button's colour becomes the edited colour.
    profiles::AudioLightInfo GetAudioLightInfo(bool takeButtonColour);
    const profiles::AudioLightInfo& AudioLightInfo() const { return audio_; }
    uint32_t GetAudioPresetColor(int n) const;
    uint32_t GetAudioPaletteColor() const;
    std::string GetAudioColorText(Component c) const;

    // --- events (routed by the main window) ------------------------------------
    // The lighting controls' events; `number` is the number after the last
    // underscore of a preset's name. True when the event was the editor's.
    bool HandleLightEvent(const ui::TNotifyUI& msg, int number);
    // The audio controls' events; may throw ui::CSkinFault.
    bool HandleAudioEvent(const ui::TNotifyUI& msg, int number);

  private:
    ui::CControlUI* Control(std::string_view name) const;
    template <class T>
    T* ControlAs(std::string_view name, const char* iface) const;
    ui::CControlUI* AudioControl(std::string_view name, const char* fault) const;
    ui::COptionUI* Option(std::string_view name) const;
    ui::CComboUI* Combo(std::string_view name) const;
    void SelectComboItem(std::string_view name, int i);
    int ComboSelection(std::string_view name) const;
    void SetSlider(std::string_view name, int v);
    int SliderValue(std::string_view name) const;
    void ApplyStep(const LayoutStep& step);
    void ApplyParts(uint8_t parts, uint8_t enabled);

    // Event steps.
    void Apply(const profiles::LightInfo& light);
    void ApplyColour(uint32_t argb);
    void OnModeSelected();
    void OnDirection(const ui::TNotifyUI& msg);
    void OnColourEdit(const ui::TNotifyUI& msg);
    void ShowColour(uint32_t argb, bool edits);
    void OnCustomGroup();
    struct AudioControls {
        ui::CComboUI* modes = nullptr;
        ui::COptionUI* fore = nullptr;
        ui::COptionUI* back = nullptr;
        ui::COptionUI* seven = nullptr;
        ui::CColorPaletteUI* palette = nullptr;
        ui::CControlUI* button = nullptr;
        std::array<ui::CControlUI*, 3> edits{};
        std::array<ui::CControlUI*, 2> layouts{};
    };
    AudioControls FindAudioControls(const char* modeFault) const;
    void ShowAudioColour(const AudioControls& a, bool edits);
    void StoreAudio(const profiles::AudioLightInfo& audio, bool showEdits);
    void SetEditedAudioColour(uint32_t argb);
    void OnAudioEdit(const ui::TNotifyUI& msg);

    devices::CDevice* device_ = nullptr;
    std::function<void()> repaintPreview_;
    int typeCode_ = 0;
    bool syncAvailable_ = false;
    profiles::AudioLightInfo audio_;
    mutable std::unordered_map<std::string, ui::CControlUI*> found_;
};

// Registers "CLightControlUI" (in skins "LightControl") with the control
// factory.
void RegisterLightControls();

}  // namespace editors
