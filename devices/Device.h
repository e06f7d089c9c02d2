#pragma once
// CDevice: the wire side of one device, the base every kind builds on
// (devices/<kind>/). It owns the device's command channel and event channel,
// its interface row, its light state, light preview and lighting thread,
// and the kind's operations (start-up read, settings read, power status,
// profile switches made on the device). It knows nothing about controls: the
// device's page owns a CDevice, calls it and paints what it computes, and
// hears from it through IDeviceListener.
//
// Threads: the event readers (in the event channel) and the lighting thread
// call the IEventSink operations and the lighting hooks on their own
// threads; everything else runs on the thread that owns the page. A kind
// that overrides any operation the workers call stops the threads in its own
// destructor (StopThreads), so no thread calls into a half-destroyed object.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "devices/DeviceThread.h"
#include "devices/EffectSequence.h"
#include "devices/KindTraits.h"
#include "devices/LightPreview.h"
#include "devices/Result.h"
#include "devices/events/EventChannel.h"
#include "hid/Catalog.h"
#include "profiles/ConfigLists.h"
#include "profiles/ProfileRecords.h"

namespace devices {

// One lighting mode of a kind: its mode index, the thresholds (counted
// passes) for speed 0..4 and the preview step it runs.
struct LightModeRow {
    int mode;
    std::array<uint8_t, 5> thresholds;
    void (LightPreview::*step)();
};

// The previews every kind shares, in the mouse's numbering: 1 spectrum,
// 2 breathing, 3 static, 4 blink, 7 breathing over the fixed colours, 8 blink
// over them, 10 off. A kind's own table adds or replaces rows.
std::span<const LightModeRow> BasePreviewModes();
// The row of a mode in a table; nullptr when the table has none.
const LightModeRow* FindLightMode(std::span<const LightModeRow> rows, int mode);

// Thresholds of the parameterised previews of the effect sequence.
inline constexpr std::array<uint8_t, 5> kSequenceThresholds = {8, 6, 4, 2, 1};

// What the device tells its page, on the thread where it happens (event
// readers): the page moves the call to its own thread.
class IDeviceListener {
  public:
    virtual ~IDeviceListener() = default;
    // Values 0x401 / 0x402: the page's reload timer (1002) should start.
    virtual void OnReloadRequested(int delayMs) = 0;
    // The device switched its current profile (and DPI stage).
    virtual void OnProfileSwitched(const events::ProfileSwitch& change) = 0;
};

// What the main window gives a device when it builds its page.
struct DeviceSetup {
    std::string appDataFolder;      // ends with "/"
    std::string defaultDataFolder;  // ends with "/"
    std::string deviceName;         // also names the device's data folder
    std::string lightConfigName;    // the kind's light configuration file, without ".config"
    hid::HidInterfaceEntry row;
    uint16_t screenWidth = 0;
    uint16_t screenHeight = 0;

    std::string DeviceFolder() const { return appDataFolder + deviceName + "/"; }
};

// What a whole-profile apply sent, step by step.
struct ProfileApplyOutcome {
    bool sent = false;           // the kind sends its profile (false: nothing went out)
    bool open = false;           // the command channel was open when the steps began
    int settings = 0;            // the settings write: 1 written
    int macros = 0;              // the macro upload: 0 done, -1 failed, > 0 did not fit
    std::optional<int> keys;     // the key table, written only after the macros were done
    std::optional<int> colours;  // custom colours, for a kind that keeps them on the device
    // A step that went to an open device and was not taken.
    bool Failed() const {
        return sent && open &&
               (settings != kResultOk || macros < 0 || (keys && *keys != kResultOk) ||
                (colours && *colours != kResultOk));
    }
};

// The wire steps of a whole-profile apply, bound to a copy of what they send
// (taken from the profile on the device's own thread). They touch only the
// command channel and the kind's engine, never the profile, so they may run on
// a worker while nothing else uses the device.
using ProfileSendSteps = std::function<ProfileApplyOutcome()>;

// What a page does after the device took a profile switch of its own.
enum class SwitchFollowUp {
    None,     // nothing changed
    Refresh,  // show the profile again (the same settings page)
    Reload,   // the device holds another settings page: it was read, show it
};

class CKeyEngine;

class CDevice : public events::IEventSink {
  public:
    explicit CDevice(const KindTraits& traits);
    ~CDevice() override;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    const KindTraits& Traits() const { return traits_; }
    hid::DeviceKind Kind() const { return traits_.kind; }
    DeviceChannel& Command() { return command_; }
    events::CEventChannel& Events() { return events_; }
    bool ShowsPower() const { return traits_.Catalog().showPower != 0; }
    bool IsOpen() const { return command_.IsOpen(); }
    bool OnReceiver() const { return command_.OnReceiver(); }

    // The interface row the device serves; storing it sets the type code
    // and channel together.
    hid::HidInterfaceEntry InterfaceRow() const;
    void SetInterfaceRow(const hid::HidInterfaceEntry& row);
    hid::DeviceTypeCode TypeCode() const;

    // Folders and screen, from the main window. A kind that keeps files or a
    // profile prepares them here.
    virtual void Setup(const DeviceSetup& setup);
    const DeviceSetup& SetupValues() const { return setup_; }
    std::string DeviceFolder() const { return setup_.DeviceFolder(); }
    void SetListener(IDeviceListener* listener) { listener_.store(listener); }

    // --- the kind's operations (defaults for a kind that lacks them) -------
    // The start-up read when the device is connected (connection timer):
    // ReadState, then the lighting thread.
    virtual void ReadDevice() {}
    // What the device holds, read into the device and its profile, without
    // starting anything (also for the tool).
    virtual void ReadState() {}
    // The settings read after device event 0x401 / 0x402 (timer 1002).
    virtual Result ReloadSettings() { return kResultNoAnswer; }
    // Whether the device answers through its receiver (the cable: always).
    virtual bool IsReceiverLinkUp() { return true; }
    // The status block, with the link flag set; nullopt when it could not be
    // read (closed; link down where the kind checks it).
    std::optional<StatusBlock> ReadPowerStatus();
    // The light-control status of the program (1: this program controls the
    // lights). OnLightControlStatus keeps it and, when it is 1, gives the
    // device the host's lights at once (ReapplyHostLights); Set only keeps it.
    void OnLightControlStatus(int status);
    void SetLightControlStatus(int status) { lightControl_.store(status); }
    int LightControlStatus() const { return lightControl_.load(); }
    // What lives only on the host goes to the device again: a device forgets
    // it without power (system sleep, unplugging). While the program controls
    // the lights, the host's lights (ReapplyHostLights); then what the kind
    // keeps besides (the headset's sound). kResultNoAnswer while closed; a
    // result other than kResultOk means the device did not take it all.
    [[nodiscard]] virtual Result ReapplyHostState();
    // A profile switch made on the device, on the page's thread.
    virtual SwitchFollowUp ApplyProfileSwitch(const events::ProfileSwitch& change) {
        (void)change;
        return SwitchFollowUp::None;
    }
    // --- profiles (the defaults: a kind that keeps no profile files) -----------
    // The profile the device works on, by its identifier in the device
    // folder's profile list (the file is the identifier + ".Json"). Only
    // names it; ReloadProfile reads it. False for a kind without profiles.
    virtual bool UseProfile(const std::string& identifier) {
        (void)identifier;
        return false;
    }
    // Reads the profile in use into the device's records.
    virtual void ReloadProfile() {}
    // Key assignments naming a macro the macro list no longer has get their
    // defaults back; true (and the profile saved) when any did.
    virtual bool DropStaleMacroAssignments() { return false; }
    // The wire steps that send the profile as it is now; empty when the
    // kind sends nothing.
    virtual ProfileSendSteps PrepareProfileSend() { return {}; }
    // The profile number the device itself runs; -1 for a kind without one.
    virtual int CurrentDeviceProfile() const { return -1; }
    // The whole apply at once, for callers without a page (the tool):
    // ReloadProfile, DropStaleMacroAssignments, then the wire steps.
    ProfileApplyOutcome ApplyWholeProfile();

    // Lighting as the lighting editor and the tool set it: the profile's
    // light record; nullopt for a kind without lighting.
    virtual std::optional<profiles::LightInfo> LightRecord() { return std::nullopt; }
    // Stores the record in the profile (saved), takes it into the light
    // state and sends it to the device; the write's result.
    virtual Result ApplyLightRecord(const profiles::LightInfo& light) {
        (void)light;
        return kResultNoAnswer;
    }
    // The kind's lighting modes as its page lists them (names, visibility,
    // the codes the device is sent), from the default data; a mode index is
    // a position in this list. Empty for a kind without lighting.
    virtual std::vector<profiles::BuiltInLightMode> LightModeList() const { return {}; }
    // How many lighting modes the kind's mode list offers.
    int LightModeCount() const { return int(LightModeList().size()); }
    // The profile's audio-reactive record; nullopt for a kind without one.
    virtual std::optional<profiles::AudioLightInfo> AudioRecord() { return std::nullopt; }
    // Stores the audio record in the profile (saved), takes it into the
    // lighting and sends the lighting; kResultNoAnswer for a kind without one.
    virtual Result ApplyAudioRecord(const profiles::AudioLightInfo& audio) {
        (void)audio;
        return kResultNoAnswer;
    }
    // Every key of the current custom lighting group takes `colour` (off is
    // black); the profile keeps the group (saved) and, while the custom mode
    // runs, the device takes it. kResultNoAnswer for a kind without groups.
    virtual Result SetCustomGroupColour(Rgb colour) {
        (void)colour;
        return kResultNoAnswer;
    }
    // In the custom-colour mode, the key at a position takes the light
    // state's colour (the profile keeps it, the device takes it);
    // kResultNoAnswer for a kind or mode without per-key colours.
    virtual Result SetCustomKeyColor(int position) {
        (void)position;
        return kResultNoAnswer;
    }
    // One preview step of the light state at once, so that a change shows
    // before the lighting thread's next step.
    void RefreshLightPreview() { StepPreviewNow(); }
    // The steps of a kind with keys (key list, assignments, key table);
    // nullptr for a kind without keys or before Setup.
    virtual CKeyEngine* KeyEngine() { return nullptr; }
    // Game-event lighting: a mode shown for a while, then the light state
    // from before.
    void BeginGameLight(int mode);
    void EndGameLight();

    // --- light state and preview ----------------------------------------
    size_t LightCount() const { return lightCount_; }
    // One RGBA value per light button (red lowest byte, intensity highest).
    void SetLightColor(size_t index, uint32_t rgba);
    uint32_t GetLightColor(size_t index) const;
    std::vector<Rgba> LightColours() const;
    void SetLightState(const LightState& state);
    LightState GetLightState() const;
    CEffectSequence& Sequence() { return sequence_; }

    // Starts the lighting thread (from ReadDevice); false when it runs.
    bool StartLightThread();
    void StopLightThread();
    bool LightThreadRunning() const { return lightThread_.IsRunning(); }
    // Light steps run since construction.
    uint64_t LightSteps() const { return lightSteps_.load(); }
    // Whether anyone can see the previews (the window is shown). While
    // nobody can, a kind that only previews lets its lighting thread idle
    // at 100 ms instead of waking at every tick change.
    void SetPreviewsSeen(bool seen) { previewsSeen_.store(seen); }
    bool PreviewsSeen() const { return previewsSeen_.load(); }

    // Stops the lighting thread and closes both event interfaces.
    void StopThreads();

    // IEventSink: handed to the listener.
    void StartReloadTimer(int delayMs) override;
    void OnProfileSwitch(const events::ProfileSwitch& change) override;

  protected:
    // The host's part of the lighting, for a kind whose lights the host
    // drives (the keyboard's host light control and stream, the headset's
    // LED stream): taken again, and the next frame sent even when it is the
    // one sent last. Called only while open; the default has nothing.
    [[nodiscard]] virtual Result ReapplyHostLights() { return kResultOk; }
    // Whether the status read waits for the receiver link (mouse, keyboard).
    virtual bool PowerStatusNeedsLink() const { return false; }
    // The kind's lighting modes; a mode index without a row runs the
    // effect sequence.
    virtual std::span<const LightModeRow> LightModes() const { return BasePreviewModes(); }
    // After every pass of the lighting thread (keyboard, headset: stream the
    // frame); a pause waits on `stop`, so that stopping never waits for it.
    // True when a frame went to the device (the link then paces the thread).
    virtual bool AfterLightPass(platform::StopEvent& stop) {
        (void)stop;
        return false;
    }
    // Whether a mode without a row of LightModes runs the effect sequence;
    // false: such a mode only leaves the preview as it is.
    virtual bool RunsEffectSequence() const { return true; }
    // Whether the lighting thread sends frames to the device, so that it
    // must keep its pace while the previews are not seen.
    virtual bool StreamsLights() const { return false; }
    // A kind's own preview step for a mode of its table, run with the light
    // lock held instead of the row's step; false leaves the row's step to run.
    virtual bool RunKindStep(const LightState& state, LightPreview& preview) {
        (void)state;
        (void)preview;
        return false;
    }
    // Runs fn on the preview with the light lock held.
    void WithPreview(const std::function<void(LightPreview&)>& fn);
    // One step of the current mode at once, outside the lighting thread's
    // count (its row's step, or the effect sequence's current step): a kind
    // that sends its frames shows a change before the thread's next step.
    void StepPreviewNow();
    IDeviceListener* Listener() const { return listener_.load(); }

  private:
    void LightThreadProc(platform::StopEvent& stop);
    // Waits for the next pass: the next tick change, or for a stream at full
    // speed the link's own pace; false when stopped.
    bool NextLightPass(platform::StopEvent& stop);
    // Threshold of the current mode at the current speed.
    int CurrentThreshold(const LightState& state) const;
    void RunLightStep(const LightState& state);
    void RunSequenceStep();
    // Paints a sequence step's state (nullopt: no step, the preview is off).
    void PaintSequenceState(const std::optional<LightState>& state);

    const KindTraits& traits_;
    const size_t lightCount_;
    DeviceSetup setup_;
    std::atomic<IDeviceListener*> listener_{nullptr};
    std::atomic<int> lightControl_{1};
    DeviceChannel command_;
    events::CEventChannel events_;

    mutable std::mutex rowMutex_;
    hid::HidInterfaceEntry row_;

    mutable std::mutex lightMutex_;
    LightState lightState_;
    LightPreview preview_;
    CEffectSequence sequence_;
    int sequenceCounter_ = 0;
    std::atomic<uint64_t> lightSteps_{0};
    std::atomic<bool> previewsSeen_{true};
    CDeviceThread lightThread_;
    std::chrono::steady_clock::time_point lastPass_{};  // lighting thread only
    bool lastPassSent_ = false;                         // lighting thread only

    LightState gameSaved_;
    bool inGameLight_ = false;
};

}  // namespace devices
