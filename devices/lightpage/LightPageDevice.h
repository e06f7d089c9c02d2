#pragma once
// CLightPageDevice: the wire side the mouse pad and the headset share. It
// owns the kind's lighting page engine and the previews of its own modes,
// and keeps the kind's profile (owned by the kind's class, which also adds
// what is its own: the headset's LED stream).
//
// Lighting modes (both kinds): 0 wave, 1 spectrum, 2 breathing, 3 static,
// 4 blink, 6 running light, 7 flow, 8 off, each stepped at 8, 6, 4, 2 or 1
// counted passes for speed 0..4. Any other mode runs the synchronised effect
// (the effect sequence) on the headset and leaves the pad's preview as it is.
//
// Threads: page work runs on the page's thread; the lighting thread runs the
// kind's own preview steps under the preview lock.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "devices/ProfiledDevice.h"
#include "devices/lightpage/LightPageEngine.h"
#include "devices/lightpage/LightPagePreview.h"
#include "profiles/BasicProfiledata.h"

namespace devices::lightpage {

// Mode indices with a preview step of the kind's own.
inline constexpr int kModeRunning = 6;
inline constexpr int kModeFlow = 7;

// What sets the pad and the headset apart, as one row per kind.
struct LightPageKind {
    LightPageEngineKind engine;
    // The start-up read wakes the device with its DeviceInfo (the pad); the
    // headset is never asked for it.
    bool readsInfoAtStart;
    // A mode without a preview row runs the synchronised effect (true) or
    // leaves the preview as it is.
    bool runsEffectSequence;
    // The groups of lights of the flow preview, in flow order.
    std::span<const LightGroup> flowGroups;
};

// The modes both kinds preview, with their thresholds.
std::span<const LightModeRow> LightPageModes();

class CLightPageDevice : public CProfiledDevice {
  public:
    // `profile` belongs to the kind's class and outlives every use here.
    CLightPageDevice(const KindTraits& traits, const LightPageKind& kind,
                     profiles::CBasicProfiledata& profile);
    ~CLightPageDevice() override;

    // Makes the engine and takes the profile's paths; the profile name is
    // the selected entry of the folder's profile list, else "Profile1".
    void Setup(const DeviceSetup& setup) override;
    // nullptr before Setup.
    CLightPageEngine* Engine() { return engine_.get(); }
    const CLightPageEngine* Engine() const { return engine_.get(); }
    profiles::CBasicProfiledata& BasicProfile() { return profile_; }

    // --- profile (a missing or unreadable file takes the factory profile) ----
    // The profile's light record into the light state, the mirror and (for
    // the synchronised effect) the effect sequence.
    void LoadLightState() override;
    // The lighting page, from a copy of the profile's light record.
    ProfileSendSteps PrepareProfileSend() override;
    int CurrentDeviceProfile() const override;
    // The factory profile replaces the profile (saved) and is taken into the
    // light state; false when the factory file is no valid profile of the kind.
    bool LoadDefaultProfile();

    // --- operations -----------------------------------------------------------
    // The start-up read, the profile, the page, the light state, and the
    // lighting thread.
    void ReadDevice() override;
    void ReadState() override;
    // The page into mirror and profile; the light state follows.
    Result ReloadSettings() override;
    // The profile's lighting to the device at profile 0; 0 before Setup.
    Result SendSettings();
    Result ApplyLightRecord(const profiles::LightInfo& light) override;
    int LightModeCount() const override;

    // The kind's own previews; read only while the lighting thread is
    // stopped (tests).
    const CLightPagePreview& Preview() const { return preview_; }

  protected:
    std::span<const LightModeRow> LightModes() const override { return LightPageModes(); }
    bool RunKindStep(const LightState& state, LightPreview& p) override;
    bool RunsEffectSequence() const override { return kind_.runsEffectSequence; }
    const LightPageKind& PageKind() const { return kind_; }

  private:
    const LightPageKind& kind_;
    profiles::CBasicProfiledata& profile_;
    std::unique_ptr<CLightPageEngine> engine_;
    // Touched by the lighting thread under the preview lock.
    CLightPagePreview preview_;
    int previewMode_ = -1;
};

}  // namespace devices::lightpage
