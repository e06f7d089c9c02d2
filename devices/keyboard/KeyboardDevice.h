#pragma once
// CKeyboardDevice: the keyboard on the wire. It owns the keyboard's profile
// and engine (the command sequences), checks the firmware's age at every
// start-up read, keeps the custom colours of mode 17 on the keyboard, and
// takes the host light control when the program controls the lights.
//
// Threads: page work runs on the page's thread; the event readers report
// key presses and releases (reactive lighting) on theirs.
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "devices/FrameRepeat.h"
#include "devices/ProfiledDevice.h"
#include "devices/keyboard/KeyboardEngine.h"
#include "devices/keyboard/KeyboardLighting.h"
#include "profiles/KeyboardProfiledata.h"

namespace devices::keyboard {

extern const KindTraits kKeyboardTraits;

// The firmware below which the keyboard's update tool is started.
inline constexpr uint16_t kOldestCurrentFirmware = 0x0107;
// The update tool's file name in the default data folder.
inline constexpr const char* kUpdateToolName = "usb_ota_tool";

enum class FirmwareCheck {
    Current,     // nothing to do
    ToolRan,     // the update tool was started and has ended
    ToolFailed,  // it could not be started ("Update failed!")
};

class CKeyboardDevice : public CProfiledDevice {
  public:
    CKeyboardDevice();
    ~CKeyboardDevice() override;

    void Setup(const DeviceSetup& setup) override;
    // The update tool started for an old firmware: the default data folder's
    // "usb_ota_tool", unless a command was configured.
    void SetUpdateTool(const std::string& program) { updateTool_ = program; }
    const std::string& UpdateTool() const { return updateTool_; }

    // nullptr before Setup.
    CKeyboardEngine* Engine() { return engine_.get(); }
    profiles::CKeyboardProfiledata& Profile() { return profile_; }

    // --- profile ------------------------------------------------------------
    // "LightInfo" of the profile into the light state, and its audio record
    // into the lighting engine's audio style.
    void LoadLightState() override;
    bool DropStaleMacroAssignments() override;
    // Settings page, macros, key table and, in the custom-colour mode, the
    // colours, from a snapshot of the profile.
    ProfileSendSteps PrepareProfileSend() override;
    int CurrentDeviceProfile() const override;

    // --- operations -----------------------------------------------------------
    // Firmware check, start-up read (key table, key light map, LED map), the
    // profile, the settings page, the light state, the lighting thread.
    void ReadDevice() override;
    void ReadState() override;
    // The result of the last start-up read's firmware check (then cleared).
    FirmwareCheck TakeFirmwareCheck();
    // After the program-wide 0x402 mark the profile is taken again first
    // (and the mark cleared); then the settings page is read.
    Result ReloadSettings() override;
    bool IsReceiverLinkUp() override;
    SwitchFollowUp ApplyProfileSwitch(const events::ProfileSwitch& change) override;
    Result SendSettings();
    // The page, and in mode 17 the custom colours too: entering the mode or
    // another group reads that group's bank. A new group is also kept as the
    // profile's selected custom group.
    Result ApplyLightRecord(const profiles::LightInfo& light) override;
    std::vector<profiles::BuiltInLightMode> LightModeList() const override;
    std::optional<profiles::AudioLightInfo> AudioRecord() override;
    // The profile keeps it (saved), the audio style takes it and the page is
    // sent.
    Result ApplyAudioRecord(const profiles::AudioLightInfo& audio) override;
    // The current group (the light record's) in the profile; in mode 17 the
    // keyboard's bank too.
    Result SetCustomGroupColour(Rgb colour) override;
    CKeyEngine* KeyEngine() override { return engine_.get(); }
    // The custom colours of the page's positions to the keyboard (mode 17
    // only), or the profile's; the result of the write, 0 when not sent.
    Result WriteCustomColours();
    Result WriteProfileCustomColours();
    // Position's colour becomes the light state's colour (mode 17 only) and
    // the colours are written.
    Result SetCustomKeyColor(int position) override;

    // --- lighting ---------------------------------------------------------------
    // Whether the keyboard is open and its lights are driven from the host
    // (modes 28 and 29 while the program controls the lights): then the
    // audio light feeds it. Any thread.
    bool TakesHostLights() const { return IsOpen() && StreamsLights(); }
    // Audio levels and colours from the audio light (any thread).
    void FeedAudioSpectrum(std::span<const int32_t> levels);
    void FeedAudioColor(std::span<const uint32_t> values);
    void SetAudioStyle(const AudioStyle& style);
    // The band level the last audio feed left (until a music-mode step takes
    // it) and the audio colour's red, green, blue.
    int32_t AudioBand(size_t band);
    Rgb AudioColour();
    // Frames sent to the keyboard since the start, and dropped because the
    // channel was busy.
    uint64_t StreamedFrames() const { return streamed_.load(); }
    // Seeds the lighting engine's random effects (tests).
    void SeedLighting(uint32_t seed);

    // IEventSink: a key pressed (kind 1) or released (2) on the cable.
    void OnKeyTrigger(int deviceKey, int kind) override;

  protected:
    bool PowerStatusNeedsLink() const override { return true; }
    std::span<const LightModeRow> LightModes() const override;
    bool RunKindStep(const LightState& state, LightPreview& preview) override;
    bool AfterLightPass(platform::StopEvent& stop) override;
    bool StreamsLights() const override;
    // Host light control again, and the next frame of the stream goes out
    // even when it is the last one sent.
    Result ReapplyHostLights() override;

  private:
    FirmwareCheck CheckFirmware();
    // Mode 17 reads the bank into the profile and writes it back.
    void PrepareCustomColours();

    profiles::CKeyboardProfiledata profile_;
    std::unique_ptr<CKeyboardEngine> engine_;
    std::string updateTool_;
    std::optional<FirmwareCheck> lastCheck_;
    std::array<Rgb, kPositions> customColours_{};
    // Under the preview lock: the lighting engine and the last frame.
    CKeyboardLighting lighting_;
    CKeyboardLighting::Frame frame_{};
    bool frameReady_ = false;
    std::atomic<uint64_t> streamed_{0};
    // The lighting thread's own: the frame last sent and when.
    CFrameRepeatGate repeat_;  // lighting thread only
    std::atomic<bool> resendFrame_{false};
};

}  // namespace devices::keyboard
