#pragma once
// The headset's page: its light half ("ze6533_device_key_light": the headset
// with its 13 lights, the profile and lighting items) on the shared lighting
// page, its power item with the battery, and its sound editors: the
// equaliser and microphone editor (CVoice6533ControlUI) and the voice-effect
// editor (CMagicControlUI) on the sound and voice tabs, and the surround
// panel of the skin alone. The page only routes: every sound action goes to
// the device's sound half (devices::headset::CHeadsetSound), and the editors
// then show what it holds. Without the audio-chip library the sound editors
// are disabled with a note; the light half works as before.
#include <string>

#include "app/pages/LitDevicePage.h"
#include "devices/headset/HeadsetDevice.h"
#include "ui/Control.h"

namespace editors {
class CMagicControlUI;
class CVoice6533ControlUI;
}  // namespace editors

namespace app::pages {

class CTervanicZE6533Device : public CLitDevicePage {
  public:
    CTervanicZE6533Device();
    std::string_view GetClass() const override { return "TervanicZE6533Device"; }
    void* GetInterface(std::string_view name) override;
    // The headset has a battery: its power item shows it.
    void Setup(const DevicePageSetup& setup) override;
    devices::headset::CHeadsetDevice& Headset() { return headset_; }

    // The light half's parts, then the sound editors.
    void BindPageButtons() override;
    // The start-up read (with the host's state: the sound started, or sent
    // again when the headset came back), then the messages the library
    // start-up gave.
    void ReadDevice() override;
    // The profile and its light record; the profile's sound goes to the chip.
    void ApplyProfileToPage() override;
    void RefreshPage() override;
    // The sound, voice and surround tabs take the picture's room.
    void SetFunctionMode(int mode) override;
    // The host's state (the sound among it), then the sound editors show
    // what the chip took.
    bool ReapplyHostState(int lightControlStatus) override;

    // A sound editor's event ("6533_eq_option_", "magic_option_" ... with
    // the number after the prefix).
    void OnSoundEditorEvent(const ui::TNotifyUI& msg, int number);
    editors::CVoice6533ControlUI* SoundEditor() const { return soundEditor_; }
    editors::CMagicControlUI* VoiceEditor() const { return voiceEditor_; }
    // The last message shown to the user (a language key or a plain text).
    const std::string& LastSoundMessage() const { return lastMessage_; }

  private:
    devices::headset::CHeadsetSound& Sound() { return headset_.Sound(); }
    void ShowSound();
    void ShowAvailability();
    void ShowEqualiser();
    void ShowCustomNames();
    void ShowLevels();
    void ShowVoice();
    void ShowMessages();
    void ShowMessage(const std::string& text, bool isLanguageKey);
    void OnEqualiserEvent(const std::string& name, int number);
    void OnLevelEvent(const std::string& name);
    void OnVoiceEvent(const std::string& name, int number, bool selected);

    devices::headset::CHeadsetDevice& headset_;
    editors::CVoice6533ControlUI* soundEditor_ = nullptr;
    editors::CMagicControlUI* voiceEditor_ = nullptr;
    std::string lastMessage_;
};

}  // namespace app::pages
