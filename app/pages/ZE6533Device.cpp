/*
 * Runs the headset's device page on top of the shared lighting page. Each override calls the base
 * class first and then adds one headset step: show the power area, bind the two sound editors,
 * show messages after a read, send the profile's sound, or refresh the sound display. headset_
 * refers to the device object that was handed to the base class at construction.
 */
#include "app/pages/ZE6533Device.h"

#include "app/pages/DeviceOption.h"
#include "editors/HeadsetEditors.h"
#include "platform/Debug.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

// headset_ is bound by casting LitDevice() back to the CHeadsetDevice created in the initialiser,
// so that cast depends on the base class returning that same object.
CTervanicZE6533Device::CTervanicZE6533Device()
    : CLitDevicePage(hid::kKindHeadset, std::make_unique<devices::headset::CHeadsetDevice>(),
                     "ze6533_device_key_light"),
      headset_(static_cast<devices::headset::CHeadsetDevice&>(LitDevice())) {}

void* CTervanicZE6533Device::GetInterface(std::string_view name) {
    // The name is matched without regard to case; any other name goes to the base class.
    if (ui::EqualsNoCase(name, "TervanicZE6533Device")) return this;
    return CLitDevicePage::GetInterface(name);
}

void CTervanicZE6533Device::Setup(const DevicePageSetup& setup) {
    CLitDevicePage::Setup(setup);
    if (CMpDevicePowerUI* power = PowerItem()) power->ShowPowerArea(true);
}

void CTervanicZE6533Device::BindPageButtons() {
    CLitDevicePage::BindPageButtons();
    auto* sound = ui::CPaintManagerUI::FindSubControlByName(this, "Voice6533ControlItem");
    auto* voice = ui::CPaintManagerUI::FindSubControlByName(this, "MagicControlItem");
    soundEditor_ =
        sound ? static_cast<editors::CVoice6533ControlUI*>(sound->GetInterface("Voice6533Control"))
              : nullptr;
    voiceEditor_ = voice
                       ? static_cast<editors::CMagicControlUI*>(voice->GetInterface("MagicControl"))
                       : nullptr;
    // An editor whose InitControls fails is set to null, so SoundEditor() and VoiceEditor() report
    // it as absent rather than half set up.
    if (soundEditor_ && !soundEditor_->InitControls()) soundEditor_ = nullptr;
    if (voiceEditor_ && !voiceEditor_->InitControls()) voiceEditor_ = nullptr;
    if (!soundEditor_ || !voiceEditor_) platform::DebugOutF("headset: a sound editor is missing");
}

void CTervanicZE6533Device::ReadDevice() {
    CLitDevicePage::ReadDevice();
    ShowMessages();
}

void CTervanicZE6533Device::ApplyProfileToPage() {
    CLitDevicePage::ApplyProfileToPage();
    headset_.ApplyProfileSound();
}

void CTervanicZE6533Device::RefreshPage() {
    CLitDevicePage::RefreshPage();
    ShowSound();
}

void CTervanicZE6533Device::SetFunctionMode(int mode) {
    CLitDevicePage::SetFunctionMode(mode);
    // Only the headset-sound, voice-effect and surround modes count as sound modes; for these the
    // light picture is hidden.
    const bool sound =
        mode == kModeHeadsetSound || mode == kModeVoiceEffects || mode == kModeSurround;
    if (ui::CControlUI* picture = LightArea()) picture->SetVisible(!sound);
}

bool CTervanicZE6533Device::ReapplyHostState(int lightControlStatus) {
    // ShowSound runs whether or not the base class succeeded, and the base class's result is
    // passed on unchanged.
    const bool done = CLitDevicePage::ReapplyHostState(lightControlStatus);
    ShowSound();
    return done;
}

}  // namespace app::pages
