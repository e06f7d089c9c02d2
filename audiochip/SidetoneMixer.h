#pragma once
// CSidetoneMixer: the headset's side-tone (the microphone heard in the
// earphones) on its USB sound card's ALSA mixer: the element's playback
// volume as a level 0..1 and in dB, and its playback switch as the mute.
#include <optional>
#include <span>
#include <string>
#include <vector>

struct _snd_mixer;
struct _snd_mixer_elem;

namespace audiochip {

// What the element picker needs to know of a simple mixer element.
struct MixerElementInfo {
    std::string name;  // the simple element name ("Sidetone", "Mic", ...)
    bool playbackVolume = false;
    bool playbackSwitch = false;
};

// The side-tone element among a card's elements, by the names cards use for
// it ("Sidetone", "Side Tone", then the microphone's playback path "Mic"),
// compared without regard to case; nullopt when none of them is there with a
// playback volume or switch.
std::optional<size_t> PickSidetoneElement(std::span<const MixerElementInfo> elements);

class CSidetoneMixer {
  public:
    CSidetoneMixer() = default;
    ~CSidetoneMixer();
    CSidetoneMixer(const CSidetoneMixer&) = delete;
    CSidetoneMixer& operator=(const CSidetoneMixer&) = delete;

    // Opens the control device ("hw:2", "pulse") and finds the element:
    // `element` when given, else the picker's. False when either is missing.
    [[nodiscard]] bool Open(const std::string& device, const std::string& element = {});
    bool IsOpen() const { return elem_ != nullptr; }
    void Close();
    const std::string& ElementName() const { return elementName_; }

    std::optional<double> Level();
    std::optional<double> Db();
    // The element's dB range; nullopt when it has none.
    std::optional<std::pair<double, double>> DbRange();
    std::optional<bool> Muted();
    [[nodiscard]] bool SetLevel(double level);
    [[nodiscard]] bool SetMuted(bool muted);

  private:
    _snd_mixer* mixer_ = nullptr;
    _snd_mixer_elem* elem_ = nullptr;
    std::string elementName_;
};

}  // namespace audiochip
