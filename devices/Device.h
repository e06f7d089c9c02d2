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
    // lights).
    virtual void OnLightControlStatus(int status) { (void)status; }
    // A profile switch made on the device, on the page's thread.
    virtual SwitchFollowUp ApplyProfileSwitch(const events::ProfileSwitch& change) {
        (void)change;
        return SwitchFollowUp::None;
    }
    // Lighting as the lighting editor and the tool set it: the profile's
    // light record; nullopt for a kind without lighting.
    virtual std::optional<profiles::LightInfo> LightRecord() { return std::nullopt; }
    // Stores the record in the profile (saved), takes it into the light
    // state and sends it to the device; the write's result.
    virtual Result ApplyLightRecord(const profiles::LightInfo& light) {
        (void)light;
        return kResultNoAnswer;
    }
    // How many lighting modes the kind's mode list offers.
    virtual int LightModeCount() const { return 0; }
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
