#pragma once
// CHeadsetDevice: the headset's HID side. Its lighting page is the pad's
// (devices/lightpage); while the program controls the lights its lighting
// thread streams every frame of the preview to the LEDs (HeadsetLeds.h),
// and a mode the headset cannot play itself (the synchronised effect) is
// shown at once when it is chosen. Its sound half (HeadsetSound.h) drives
// the audio chip through the audio-chip library; it is part of the state
// that lives only on the host (ReapplyHostState): started at the headset's
// first connection, its settings sent again at every later one and after
// the system slept.
//
// Threads: the stream runs on the lighting thread, and on the page's thread
// when a lighting change is applied; both send under the channel's light
// lock and drop a frame that finds a command on the wire.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "devices/FrameRepeat.h"
#include "devices/headset/HeadsetLeds.h"
#include "devices/headset/HeadsetSound.h"
#include "devices/lightpage/LightPageDevice.h"
#include "profiles/Ze6533Profiledata.h"

namespace devices::headset {

extern const KindTraits kHeadsetTraits;
extern const lightpage::LightPageKind kHeadsetLightPage;

class CHeadsetDevice : public lightpage::CLightPageDevice {
  public:
    CHeadsetDevice();
    ~CHeadsetDevice() override;
    profiles::CZe6533Profiledata& Profile() { return profile_; }
    CHeadsetSound& Sound() { return sound_; }

    // The sound half from the profile, then the library start-up the first
    // time or the settings sent again (reconnect, resume from sleep). False
    // when the library is unavailable.
    bool StartSound();
    // The host's lights (the LED stream's next frame), then the sound
    // (StartSound). kResultOk when the chip took every setting, or when
    // there is no library to send them with.
    Result ReapplyHostState() override;
    // A profile switch: the new profile's sound goes to the chip as well.
    void ReloadProfile() override;
    // The profile's sound into the sound half and, once started, to the chip.
    void ApplyProfileSound();

    // A mode the program drives (the synchronised effect): the headset has
    // no effect of its own for it.
    bool IsHostDrivenMode(int mode) const;

    // The preview's colours as one LED frame: 1 sent, or dropped because a
    // command was on the wire; 0 while closed; -1 a report was refused.
    Result StreamFrame();
    uint64_t FailedFrames() const { return failedFrames_.load(); }

    // The page and the profile as for the pad; in a host-driven mode the
    // first frame of the effect goes to the LEDs at once.
    Result ApplyLightRecord(const profiles::LightInfo& light) override;

  protected:
    // The LEDs follow the program's frames while it controls the lights.
    bool StreamsLights() const override { return LightControlStatus() != 0; }
    bool AfterLightPass(platform::StopEvent& stop) override;
    // The next frame goes out even when the LEDs showed it last.
    Result ReapplyHostLights() override;

  private:
    // The sound from the profile to the chip: the library start-up the
    // first time, every setting again later. nullopt without the library,
    // else whether the chip took every setting.
    std::optional<bool> SendSound();
    // The frame of the preview's colours; with skipRepeat a frame the LEDs
    // already show is not sent (no result) until it is due again.
    std::optional<Result> SendFrame(bool skipRepeat);

    profiles::CZe6533Profiledata profile_;
    CHeadsetSound sound_;
    std::mutex streamLock_;  // the repeat gate, between the two sending threads
    CFrameRepeatGate repeat_;
    std::atomic<uint64_t> failedFrames_{0};
};

}  // namespace devices::headset
