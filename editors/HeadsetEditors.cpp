/*
 * Implements the two headset sound editors and registers them, plus the page skin's placeholders,
 * with the control factory. Each editor's InitControls fills an empty editor from its skin file,
 * then caches pointers to its named controls. The setters and getters work only through those
 * cached pointers and guard each one against null. Preset and effect choices are kept as a 1-based
 * number beside the option controls. Options are changed through SelectQuietly, so setting state
 * from the device uses the no-notification form the header describes.
 */
#include "editors/HeadsetEditors.h"

#include "editors/SkinnedEditor.h"
#include "ui/Builder.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/Text.h"

namespace editors {

namespace {

// The control of a name that ends with a number.
std::string Numbered(const char* prefix, int n) {
    // Appends the number's decimal text to the prefix, so ("6533_eq_option_", 3) gives
    // "6533_eq_option_3".
    return prefix + std::to_string(n);
}

// Passes false as the second argument, which is the no-notification form. An option that was never
// found is simply skipped.
void SelectQuietly(ui::COptionUI* option, bool on) {
    if (option) option->Selected(on, false);
}

}  // namespace

// ---- CVoice6533ControlUI ------------------------------------------------------

void* CVoice6533ControlUI::GetInterface(std::string_view name) {
    // Matches its own interface name without regard to case and hands every other name to the
    // layout base, so lookups of base interfaces still succeed.
    if (ui::EqualsNoCase(name, "Voice6533Control")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

bool CVoice6533ControlUI::InitControls() {
    // An editor with no children yet is built from kSkin first. If that load fails, no lookups
    // happen and false is returned at once.
    if (GetCount() == 0 && !LoadEditorSkin(*this, kSkin)) return false;
    bool all = true;
    // Preset options are named from 1 to 13 but stored from index 0, so eqOptions_[n] holds option
    // n + 1. SelectEqPreset depends on this offset.
    for (int n = 0; n < kPresets; ++n) {
        eqOptions_[n] =
            FindInEditor<ui::COptionUI>(this, Numbered("6533_eq_option_", n + 1), "Option");
        all = all && eqOptions_[n];
    }
    for (int b = 0; b < kBands; ++b) {
        // Band sliders are named from 0, the same as their index in bands_, unlike the presets.
        bands_[b] = FindInEditor<ui::CSliderUI>(this, Numbered("6533_eq_hz_slider_", b), "Slider");
        all = all && bands_[b];
    }
    customLayout_ = FindInEditor(this, "custom_eq_option_layout");
    customNames_ = FindInEditor<ui::CComboUI>(this, "custom_eq_name_combo", "Combo");
    customName_ = FindInEditor<ui::CEditUI>(this, "custom_eq_name_edit", "Edit");
    micIn_ = FindInEditor<ui::COptionUI>(this, "6533_MicIn_option", "Option");
    // The monitor controls are looked up under the spelling "Moniter" used in the skin, so these
    // names must match that file exactly.
    micMonitor_ = FindInEditor<ui::COptionUI>(this, "6533_MicMoniter_option", "Option");
    micInLevel_ = FindInEditor<ui::CSliderUI>(this, "6533_MicIn_slider", "Slider");
    micMonitorLevel_ = FindInEditor<ui::CSliderUI>(this, "6533_MicMoniter_slider", "Slider");
    // Returns false if any control is missing, but every pointer that was found stays cached. The
    // editor then works in part, and its missing parts fall back as the header describes.
    return all && customLayout_ && customNames_ && customName_ && micIn_ && micMonitor_ &&
           micInLevel_ && micMonitorLevel_;
}

void CVoice6533ControlUI::SetCustomEqEnabled(bool on) {
    if (customLayout_) customLayout_->SetEnabled(on);
}

void CVoice6533ControlUI::SelectEqPreset(int n) {
    // Every option is cleared first, so at most one remains selected, and none remains selected
    // when n is out of range.
    for (ui::COptionUI* o : eqOptions_)
        SelectQuietly(o, false);
    // For example, n = 5 keeps preset_ at 5 and selects eqOptions_[4], while n = 0, 14 or -1 keeps
    // 0 and leaves all options cleared.
    preset_ = n >= 1 && n <= kPresets ? n : 0;
    if (preset_) SelectQuietly(eqOptions_[preset_ - 1], true);
}

void CVoice6533ControlUI::SetEqBandValue(int band, int value) {
    // A band outside 0..9, or a slider that was not found, is ignored silently.
    if (band >= 0 && band < kBands && bands_[band]) bands_[band]->SetValue(value);
}

int CVoice6533ControlUI::GetEqBandValue(int band) const {
    // Returns -1 both for a band outside 0..9 and for a slider that was not found.
    if (band < 0 || band >= kBands || !bands_[band]) return -1;
    return bands_[band]->GetValue();
}

void CVoice6533ControlUI::SetMicInOn(bool on) {
    SelectQuietly(micIn_, on);
}

void CVoice6533ControlUI::SetMicMonitorOn(bool on) {
    SelectQuietly(micMonitor_, on);
}

bool CVoice6533ControlUI::IsMicInOn() const {
    return micIn_ && micIn_->IsSelected();
}

bool CVoice6533ControlUI::IsMicMonitorOn() const {
    return micMonitor_ && micMonitor_->IsSelected();
}

void CVoice6533ControlUI::SetMicInLevel(int v) {
    if (micInLevel_) micInLevel_->SetValue(v);
}

int CVoice6533ControlUI::GetMicInLevel() const {
    // Returns -1 when the slider is missing, the same convention as GetEqBandValue.
    return micInLevel_ ? micInLevel_->GetValue() : -1;
}

void CVoice6533ControlUI::SetMicMonitorLevel(int v) {
    if (micMonitorLevel_) micMonitorLevel_->SetValue(v);
}

int CVoice6533ControlUI::GetMicMonitorLevel() const {
    return micMonitorLevel_ ? micMonitorLevel_->GetValue() : -1;
}

void CVoice6533ControlUI::SetCustomEqNameText(const std::string& s) {
    if (customName_) customName_->SetText(s);
}

std::string CVoice6533ControlUI::GetCustomEqNameText() const {
    return customName_ ? customName_->GetText() : std::string();
}

void CVoice6533ControlUI::AddCustomEqName(const std::string& s) {
    if (!customNames_) return;
    // The name as it is, not a language key.
    auto* item = new ui::CListLabelElementUI;
    item->SetResourceText(false);
    item->SetText(s);
    // The name is also stored as the item's user data, alongside its displayed text.
    item->SetUserData(s);
    // Gives every entry in the drop-down the fixed height kNameItemHeight, which is 30.
    item->SetFixedHeight(kNameItemHeight);
    customNames_->Add(item);
}

int CVoice6533ControlUI::GetSelectedCustomEq() const {
    // Returns -1 when the combo is missing, which is the same value the header uses for a cleared
    // selection.
    return customNames_ ? customNames_->GetCurSel() : -1;
}

int CVoice6533ControlUI::GetCustomEqCount() const {
    return customNames_ ? customNames_->GetCount() : 0;
}

std::string CVoice6533ControlUI::GetCustomEqName(int i) const {
    if (!customNames_ || i < 0 || i >= customNames_->GetCount()) return {};
    // Reads back the displayed text, which AddCustomEqName set to the name exactly as given.
    return customNames_->GetItemAt(i)->GetText();
}

void CVoice6533ControlUI::SelectCustomEq(int i) {
    if (customNames_) customNames_->SelectItem(i, false, false);
    // The name edit is emptied even when the combo is missing.
    SetCustomEqNameText("");
}

void CVoice6533ControlUI::RemoveCustomEq(int i) {
    // An index outside the list is ignored.
    if (customNames_ && i >= 0 && i < customNames_->GetCount()) customNames_->RemoveAt(i);
}

void CVoice6533ControlUI::RemoveAllCustomEq() {
    if (customNames_) customNames_->RemoveAll();
}

// ---- CMagicControlUI ------------------------------------------------------------

void* CMagicControlUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "MagicControl")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

bool CMagicControlUI::InitControls() {
    if (GetCount() == 0 && !LoadEditorSkin(*this, kSkin)) return false;
    enable_ = FindInEditor<ui::COptionUI>(this, "magic_enable_option", "Option");
    layout_ = FindInEditor(this, "magic_option_layout");
    // The enable option and the layout are checked before the loop, but all four effect options
    // are still looked up even if either of them is missing.
    bool all = enable_ && layout_;
    for (int n = 0; n < kEffects; ++n) {
        // Effect options are named 1 to 4 but stored at indices 0 to 3.
        effects_[n] = FindInEditor<ui::COptionUI>(this, Numbered("magic_option_", n + 1), "Option");
        all = all && effects_[n];
    }
    return all;
}

void CMagicControlUI::SetVoiceEffectOn(bool on) {
    SelectQuietly(enable_, on);
    // The effect choices are enabled exactly when the switch is on. SetVoiceEffectLayoutEnabled by
    // itself changes only the layout and leaves the switch alone.
    SetVoiceEffectLayoutEnabled(on);
}

void CMagicControlUI::SetVoiceEffectLayoutEnabled(bool on) {
    if (layout_) layout_->SetEnabled(on);
}

bool CMagicControlUI::IsVoiceEffectOn() const {
    return enable_ && enable_->IsSelected();
}

void CMagicControlUI::ShowVoiceEffect(int n) {
    for (ui::COptionUI* o : effects_)
        SelectQuietly(o, false);
    effect_ = n >= 1 && n <= kEffects ? n : 0;
    // For example, n = 2 selects effects_[1], while n = 5 leaves all four cleared and effect_ at
    // 0.
    if (effect_) SelectQuietly(effects_[effect_ - 1], true);
}

void RegisterHeadsetEditors() {
    ui::CControlFactory& f = ui::CControlFactory::Instance();
    // Each class name maps to a factory that creates a bare editor. Its children are added later
    // by InitControls.
    f.RegisterControl("CVoice6533ControlUI", [] { return new CVoice6533ControlUI(); });
    f.RegisterControl("CMagicControlUI", [] { return new CMagicControlUI(); });
    // The page skin's placeholders, each built from its own skin file.
    const struct {
        const char* name;
        const char* skin;
    } kPlaceholders[] = {{"Voice6533SetControlUI", CVoice6533ControlUI::kSkin},
                         {"MagicSetControlUI", CMagicControlUI::kSkin},
                         {"VirtualSetControlUI", kVirtualSetSkin}};
    for (const auto& p : kPlaceholders) {
        // The skin pointer is copied into the lambda by value, because p exists only during this
        // loop.
        const char* skin = p.skin;
        f.RegisterControl(p.name, [skin]() -> ui::CControlUI* {
            ui::CDialogBuilder builder;
            // Every creation uses a new builder and builds a fresh control tree from the skin
            // file.
            return builder.Create(skin);
        });
    }
}

}  // namespace editors
