// The headset page's side of its sound editors: what a user action asks of
// the device's sound half, and the editors set from what it then holds.
#include "app/MsgWnd.h"
#include "app/pages/ZE6533Device.h"
#include "editors/HeadsetEditors.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace app::pages {

namespace hs = devices::headset;

namespace {

// Passed as the dpi argument of every message box on this page.
constexpr int kNoDpi = 96;
constexpr const char* kNameExists = "message_text_5";

// Compares without regard to case; the length check comes first, so a name shorter than the prefix
// is rejected before substr is taken, e.g. "magic" against "magic_" is false.
bool HasPrefix(const std::string& name, std::string_view prefix) {
    return name.size() >= prefix.size() &&
           ui::EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

// False when there is no sender or it has no "Option" interface, so plain buttons and sliders
// count as unselected.
bool IsSelectedOption(const ui::TNotifyUI& msg) {
    auto* o =
        msg.pSender ? static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option")) : nullptr;
    return o && o->IsSelected();
}

// A skin without the named note is left alone.
void ShowNote(ui::CControlUI* root, const char* name, bool shown) {
    if (ui::CControlUI* note = ui::CPaintManagerUI::FindSubControlByName(root, name))
        note->SetVisible(shown);
}

}  // namespace

// ---- showing -----------------------------------------------------------------

void CTervanicZE6533Device::ShowSound() {
    // Each part reads Sound().State() on its own and returns early when its editor is missing, so
    // any subset of editors can be shown.
    ShowAvailability();
    ShowEqualiser();
    ShowCustomNames();
    ShowLevels();
    ShowVoice();
}

void CTervanicZE6533Device::ShowAvailability() {
    const hs::SoundState& s = Sound().State();
    // Before the start-up read the library has not been tried yet.
    const bool available = s.available || !Sound().Tried();
    // The note is shown exactly when the controls are disabled, so one of the two is always in
    // view.
    if (soundEditor_) {
        ShowNote(soundEditor_, "hs_sound_note", !available);
        if (auto* c = ui::CPaintManagerUI::FindSubControlByName(soundEditor_, "hs_sound_controls"))
            c->SetEnabled(available);
    }
    if (voiceEditor_) {
        // Voice needs the sound half and the voice-effect flag; until the first attempt both count
        // as available, so the editor is not greyed out before anything is known.
        const bool voice = available && (s.voiceEffects || !Sound().Tried());
        ShowNote(voiceEditor_, "hs_voice_note", !voice);
        voiceEditor_->SetEnabled(voice);
    }
}

void CTervanicZE6533Device::ShowEqualiser() {
    if (!soundEditor_) return;
    const hs::SoundState& s = Sound().State();
    soundEditor_->SelectEqPreset(s.settings[hs::kEqType]);
    // Band b of the editor takes gains[b] for b in 0..kBands-1, so gains must hold at least kBands
    // values.
    for (int b = 0; b < editors::CVoice6533ControlUI::kBands; ++b)
        soundEditor_->SetEqBandValue(b, s.gains[size_t(b)]);
    // Band sliders can be edited only while the stored equaliser type is the custom one.
    soundEditor_->SetCustomEqEnabled(s.settings[hs::kEqType] == hs::kCustomEqType);
}

void CTervanicZE6533Device::ShowCustomNames() {
    if (!soundEditor_) return;
    const hs::SoundState& s = Sound().State();
    // The list is emptied first so repeated calls do not duplicate names, and the selection is
    // restored only after the names are back.
    soundEditor_->RemoveAllCustomEq();
    for (const std::string& name : s.customNames)
        soundEditor_->AddCustomEqName(name);
    soundEditor_->SelectCustomEq(s.selectedCustom);
}

void CTervanicZE6533Device::ShowLevels() {
    if (!soundEditor_) return;
    const hs::SoundState& s = Sound().State();
    // A non-zero setting means the switch is on.
    soundEditor_->SetMicInOn(s.settings[hs::kMicInSelect] != 0);
    soundEditor_->SetMicInLevel(s.settings[hs::kMicInValue]);
    soundEditor_->SetMicMonitorOn(s.settings[hs::kMonitorSelect] != 0);
    soundEditor_->SetMicMonitorLevel(s.settings[hs::kMonitorValue]);
}

void CTervanicZE6533Device::ShowVoice() {
    if (!voiceEditor_) return;
    const hs::SoundState& s = Sound().State();
    voiceEditor_->SetVoiceEffectOn(s.settings[hs::kMagicEnable] != 0);
    voiceEditor_->ShowVoiceEffect(s.settings[hs::kMagicType]);
}

void CTervanicZE6533Device::ShowMessages() {
    // Device messages are shown as literal text, never looked up as language keys.
    for (const std::string& m : Sound().TakeMessages())
        ShowMessage(m, false);
}

void CTervanicZE6533Device::ShowMessage(const std::string& text, bool isLanguageKey) {
    // The untranslated key or text is kept, not the string that is shown.
    lastMessage_ = text;
    const std::string shown = isLanguageKey ? ui::CResourceManager::Instance().GetText(text) : text;
    ShowMessageBox(MainWindow(), "", shown, kNoDpi, false, 0);
}

// ---- user actions ----------------------------------------------------------------

void CTervanicZE6533Device::OnSoundEditorEvent(const ui::TNotifyUI& msg, int number) {
    // Both editors are required even though each branch uses only one, so an event is dropped when
    // either editor is missing.
    if (!msg.pSender || !soundEditor_ || !voiceEditor_) return;
    const std::string name = msg.pSender->GetName();
    // Routing is by name prefix. For the remaining equaliser controls a "selectchanged" goes on
    // only from the option that became selected: switching from option 1 to 2 fires for both, and
    // only option 2 passes.
    if (HasPrefix(name, "magic_"))
        OnVoiceEvent(name, number, IsSelectedOption(msg));
    else if (HasPrefix(name, "6533_Mic"))
        OnLevelEvent(name);
    else if (msg.sType != "selectchanged" || IsSelectedOption(msg))
        OnEqualiserEvent(name, number);
}

void CTervanicZE6533Device::OnEqualiserEvent(const std::string& name, int number) {
    hs::CHeadsetSound& sound = Sound();
    if (HasPrefix(name, "6533_eq_option_")) {
        (void)sound.SelectEqType(number);
        // Editors are reset from the stored state whatever the select returned, so a refused type
        // shows the old one again.
        ShowEqualiser();
    } else if (HasPrefix(name, "6533_eq_hz_slider_")) {
        // Read before SetEqBand, because setting a band can itself change the stored type to
        // custom.
        const bool wasCustom = sound.State().settings[hs::kEqType] == hs::kCustomEqType;
        (void)sound.SetEqBand(number, soundEditor_->GetEqBandValue(number));
        // Under a preset, a moved band makes the equaliser custom with no curve.
        if (!wasCustom && sound.State().settings[hs::kEqType] == hs::kCustomEqType) {
            soundEditor_->SelectEqPreset(hs::kCustomEqType);
            soundEditor_->SelectCustomEq(-1);
            soundEditor_->SetCustomEqEnabled(true);
        }
    } else if (ui::EqualsNoCase(name, "custom_eq_name_combo")) {
        (void)sound.ApplyCustomEq(soundEditor_->GetSelectedCustomEq());
        ShowEqualiser();
    } else if (ui::EqualsNoCase(name, "hs_EQ_btn_save")) {
        // Result 0 shows the duplicate-name message and 1 re-lists the names; any other value
        // changes nothing on the page.
        const int r = sound.SaveCustomEq(soundEditor_->GetCustomEqNameText());
        if (r == 0) ShowMessage(kNameExists, true);
        if (r == 1) ShowCustomNames();
    } else if (ui::EqualsNoCase(name, "hs_EQ_btn_delete")) {
        // On a failed delete neither the list nor the bands are redrawn.
        if (!sound.DeleteCustomEq()) return;
        ShowCustomNames();
        ShowEqualiser();
    }
}

void CTervanicZE6533Device::OnLevelEvent(const std::string& name) {
    hs::CHeadsetSound& sound = Sound();
    if (ui::EqualsNoCase(name, "6533_MicIn_option")) {
        (void)sound.ToggleMicMute();
    } else if (ui::EqualsNoCase(name, "6533_MicMoniter_option")) {
        (void)sound.ToggleMonitorMute();
    } else if (ui::EqualsNoCase(name, "6533_MicIn_slider")) {
        (void)sound.SetMicVolume(soundEditor_->GetMicInLevel());
    } else if (ui::EqualsNoCase(name, "6533_MicMoniter_slider")) {
        (void)sound.SetMonitorVolume(soundEditor_->GetMicMonitorLevel());
    }
    // A change the chip refused shows the stored switch and level again.
    ShowLevels();
}

void CTervanicZE6533Device::OnVoiceEvent(const std::string& name, int number, bool selected) {
    hs::CHeadsetSound& sound = Sound();
    // The editor's current switch state is passed on, not the stored one.
    if (ui::EqualsNoCase(name, "magic_enable_option")) {
        (void)sound.ToggleVoiceEffect(voiceEditor_->IsVoiceEffectOn());
    } else if (HasPrefix(name, "magic_option_")) {
        // The effect left behind in the group says nothing.
        if (!selected) return;
        (void)sound.SelectVoiceEffect(number);
    }
    // Runs after the toggle and after a selected effect, and also for any other "magic_" name, so
    // the editor always ends up matching the stored state.
    ShowVoice();
}

}  // namespace app::pages
