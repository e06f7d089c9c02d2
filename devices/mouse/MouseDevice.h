#pragma once
// CMouseDevice: the mouse on the wire. It owns the mouse's profile and its
// engine (the command sequences), and the mouse's lighting: its mode table
// with the thresholds, and its own preview steps (wave, flow, reactive).
// The mouse page owns one, calls it and paints its preview.
//
// Threads: page work runs on the page's thread. The lighting thread runs the
// mouse's own preview steps under the preview lock; the reactive trigger
// arrives on the cable event reader and only arms the preview.
#include <memory>
#include <span>
#include <string>

#include "devices/ProfiledDevice.h"
#include "devices/mouse/MouseEngine.h"
#include "devices/mouse/MousePreview.h"
#include "profiles/MouseProfiledata.h"

namespace devices::mouse {

extern const KindTraits kMouseTraits;

// Mode indices with a mouse preview step of their own.
inline constexpr int kModeWave = 0;
inline constexpr int kModeFlow = 5;
inline constexpr int kModeReactive = 6;

// The shared previews and the mouse's own modes, whose rows carry the
// thresholds while their steps run in the mouse's preview. Any other index
// (a custom effect the mouse cannot play) only leaves the preview as it is.
std::span<const LightModeRow> MouseLightModes();

class CMouseDevice : public CProfiledDevice {
  public:
    CMouseDevice();
    ~CMouseDevice() override;

    // Makes the engine and takes the profile's paths; the profile name is
    // the selected entry of the folder's profile list, else "Profile1".
    void Setup(const DeviceSetup& setup) override;

    // nullptr before Setup.
    CMouseEngine* Engine() { return engine_.get(); }
    const CMouseEngine* Engine() const { return engine_.get(); }
    profiles::CMouseProfiledata& Profile() { return profile_; }

    // --- profile (a missing or invalid file takes the factory profile) --------
    // "LightInfo" of the profile into the light state; a changed mode
    // restarts the mouse's own preview.
    void LoadLightState() override;

    // --- operations -----------------------------------------------------------
    // Start-up read: DeviceInfo and key table, the profile, the settings
    // page, the light state, and the lighting thread.
    void ReadDevice() override;
    void ReadState() override;
    // The settings page into mirror and profile; the light state follows.
    Result ReloadSettings() override;
    bool IsReceiverLinkUp() override;
    SwitchFollowUp ApplyProfileSwitch(const events::ProfileSwitch& change) override;
    bool DropStaleMacroAssignments() override;
    // Settings page, macros and key table, from a snapshot of the profile.
    ProfileSendSteps PrepareProfileSend() override;
    int CurrentDeviceProfile() const override;
    // WriteSettings(0, 0, 1, screen); 0 before Setup.
    Result SendSettings();
    Result ApplyLightRecord(const profiles::LightInfo& light) override;
    int LightModeCount() const override;
    CKeyEngine* KeyEngine() override { return engine_.get(); }

    // The mouse's own preview; read it only while the lighting thread is
    // stopped (tests).
    const CMousePreview& Preview() const { return preview_; }

    // IEventSink: a click while the reactive mode runs arms the preview.
    void OnReactiveTrigger() override;

  protected:
    bool PowerStatusNeedsLink() const override { return true; }
    std::span<const LightModeRow> LightModes() const override { return MouseLightModes(); }
    bool RunKindStep(const LightState& state, LightPreview& p) override;
    bool RunsEffectSequence() const override { return false; }

  private:
    profiles::CMouseProfiledata profile_;
    std::unique_ptr<CMouseEngine> engine_;
    // Touched by the lighting thread under the preview lock.
    CMousePreview preview_;
    int previewMode_ = -1;
};

}  // namespace devices::mouse
