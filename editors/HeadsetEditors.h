#pragma once
// The headset's sound editors. They only read and set their controls: every
// user action goes through the main window's routing to the headset's page,
// whose device changes the chip and the profile and then shows the result
// here.
//
// CVoice6533ControlUI ("XML\CustomControlXML\Voice6533Control.xml"): the
// equaliser presets "6533_eq_option_1".."13" (13 custom), the band sliders
// "6533_eq_hz_slider_0".."9", the custom curves ("custom_eq_option_layout"
// with "custom_eq_name_combo", "custom_eq_name_edit", "hs_EQ_btn_save",
// "hs_EQ_btn_delete"), and the microphone and side-tone switches and levels
// ("6533_MicIn_option", "6533_MicIn_slider", "6533_MicMoniter_option",
// "6533_MicMoniter_slider").
//
// CMagicControlUI ("XML\CustomControlXML\MagicControl.xml"): voice effects on
// ("magic_enable_option") and the four effects ("magic_option_1".."4" in
// "magic_option_layout").
//
// Each looks its controls up once (InitControls); a missing control makes a
// getter return -1, 0 or an empty text and a setter do nothing.
#include <array>
#include <string>

#include "ui/Containers.h"

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
}  // namespace ui

namespace editors {

class CVoice6533ControlUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr const char* kSkin = "XML\\CustomControlXML\\Voice6533Control.xml";
    static constexpr int kPresets = 13;
    static constexpr int kBands = 10;
    static constexpr int kNameItemHeight = 30;

    std::string_view GetClass() const override { return "Voice6533Control"; }
    void* GetInterface(std::string_view name) override;
    // Looks the controls up (building them from the editor's skin when it has
    // no children); false when one the page needs is missing.
    bool InitControls();

    void SetCustomEqEnabled(bool on);
    // Selects preset n (1..13) without notifications; any other n selects
    // none and is kept as 0.
    void SelectEqPreset(int n);
    int SelectedEqPreset() const { return preset_; }
    void SetEqBandValue(int band, int value);
    int GetEqBandValue(int band) const;
    void SetMicInOn(bool on);
    void SetMicMonitorOn(bool on);
    bool IsMicInOn() const;
    bool IsMicMonitorOn() const;
    void SetMicInLevel(int v);
    int GetMicInLevel() const;
    void SetMicMonitorLevel(int v);
    int GetMicMonitorLevel() const;
    void SetCustomEqNameText(const std::string& s);
    std::string GetCustomEqNameText() const;
    void AddCustomEqName(const std::string& s);
    int GetSelectedCustomEq() const;
    int GetCustomEqCount() const;
    std::string GetCustomEqName(int i) const;
    // Selects item i without notification (-1 clears the selection), then
    // empties the name edit.
    void SelectCustomEq(int i);
    void RemoveCustomEq(int i);
    void RemoveAllCustomEq();

  private:
    ui::COptionUI* eqOptions_[kPresets] = {};
    ui::CSliderUI* bands_[kBands] = {};
    ui::CControlUI* customLayout_ = nullptr;
    ui::CComboUI* customNames_ = nullptr;
    ui::CEditUI* customName_ = nullptr;
    ui::COptionUI* micIn_ = nullptr;
    ui::COptionUI* micMonitor_ = nullptr;
    ui::CSliderUI* micInLevel_ = nullptr;
    ui::CSliderUI* micMonitorLevel_ = nullptr;
    int preset_ = 0;
};

class CMagicControlUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr const char* kSkin = "XML\\CustomControlXML\\MagicControl.xml";
    static constexpr int kEffects = 4;

    std::string_view GetClass() const override { return "MagicControl"; }
    void* GetInterface(std::string_view name) override;
    bool InitControls();

    // Selects "magic_enable_option" without notification and enables the
    // effect choices with it.
    void SetVoiceEffectOn(bool on);
    void SetVoiceEffectLayoutEnabled(bool on);
    bool IsVoiceEffectOn() const;
    // Selects effect n (1..4) alone; any other n selects none and is kept as 0.
    void ShowVoiceEffect(int n);
    int ShownVoiceEffect() const { return effect_; }

  private:
    ui::COptionUI* enable_ = nullptr;
    ui::CControlUI* layout_ = nullptr;
    ui::COptionUI* effects_[kEffects] = {};
    int effect_ = 0;
};

// The surround panel: the skin alone.
inline constexpr const char* kVirtualSetSkin = "XML\\CustomControlXML\\VirtualSet.xml";

// Registers both editors with the control factory, and the page skin's
// placeholders ("Voice6533SetControlUI", "MagicSetControlUI",
// "VirtualSetControlUI") that build them from their skin files.
void RegisterHeadsetEditors();

}  // namespace editors
