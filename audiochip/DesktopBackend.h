#pragma once
// The headset on the desktop's audio stack:
//   - its playback and capture devices are the sound server's sink and source
//     of its USB sound card (libpulse; the card found in sysfs beside the
//     headset's hidraw node), every other sink listed as another output;
//   - microphone level and mute are the source's volume and mute;
//   - the side-tone is the card's side-tone mixer element (alsa-lib);
//   - the equaliser and the voice effects are PipeWire filter-chains
//     (FilterChain.h), where the server is PipeWire's;
//   - what Linux has no facility for (surround, reverb, noise cancelling,
//     echo) is kept in memory and reported as not supported.
// BROMMELIVANTOS_HEADSET_AUDIO names the devices instead, for a headset the
// search does not find and for tests: "sink=NAME,source=NAME,mixer=DEVICE,
// sidetone=ELEMENT", each part optional.
#include <memory>
#include <string>
#include <vector>

#include "audiochip/ChipBackend.h"
#include "audiochip/FilterChain.h"
#include "audiochip/PulseClient.h"
#include "audiochip/SidetoneMixer.h"

namespace audiochip {

struct HeadsetAudioNames {
    std::string sink, source, mixer, sidetone;
};
// The names the variable gives; parts it does not name stay empty.
HeadsetAudioNames ParseHeadsetAudio(const std::string& text);

class CDesktopBackend : public IChipBackend {
  public:
    // `hidPath`: the headset's HID interface; `names`: what overrides the search.
    CDesktopBackend(std::string hidPath, HeadsetAudioNames names);
    int Init() override;
    int Refresh() override;
    std::vector<ConfAudioDevice> Devices(int flow) const override;
    SupportValues Support(const ConfAudioDevice& device) const override;
    int Read(const ConfAudioDevice& device, const PropertyRef& ref, std::optional<int32_t> second,
             double& value) override;
    int Write(const ConfAudioDevice& device, const PropertyRef& ref, double value,
              std::optional<int32_t> second) override;

  private:
    struct Listed {
        ConfAudioDevice record;
        std::string name;
    };
    const Listed* Find(const ConfAudioDevice& device) const;
    bool IsHeadsetSink(const ConfAudioDevice& device) const;
    void FindSinks(const std::vector<PulseDevice>& sinks, std::optional<int> card);
    void FindSource(const std::vector<PulseDevice>& sources, std::optional<int> card);
    void OpenSidetone(std::optional<int> card);
    int ReadMic(const PropertyRef& ref, double& value);
    int WriteMic(const PropertyRef& ref, double value);
    int ReadSidetone(const PropertyRef& ref, double& value);
    int WriteSidetone(const PropertyRef& ref, double value);
    int WriteEqualiser(const ConfAudioDevice& device, const PropertyRef& ref, double value);
    int ReadEqualiser(const ConfAudioDevice& device, const PropertyRef& ref, double& value);
    int WriteVoice(const ConfAudioDevice& device, const PropertyRef& ref, double value);
    Gains StoredGains(uint32_t device) const;

    std::string hidPath_;
    HeadsetAudioNames names_;
    CPulseClient pulse_;
    CSidetoneMixer sidetone_;
    CFilterChainProcess equaliser_{kEqualiserNode};
    CFilterChainProcess voice_{kVoiceNode};
    bool chains_ = false;  // filter-chains can run here
    std::vector<Listed> playback_, capture_;
    std::string headsetSink_, headsetSource_;
    CPropertyStore store_;
};

}  // namespace audiochip
