#pragma once
// CHeadsetSound: the headset's sound half, driven through the audio-chip
// library: microphone level and mute, the side-tone (monitor) level and mute,
// the ten-band equaliser with its twelve presets and named custom curves, and
// the voice effects. It keeps the eight settings of the profile's
// "SystemSetStages", the current band gains, the custom names and the
// selected custom curve; the page shows them (State) and calls the
// operations, each of which ends by saving the profile when it changed it.
//
// Without the library every operation fails at once and calls nothing.
// Threads: the page's (or the tool's) thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/headset/AudioChipLibrary.h"
#include "profiles/Ze6533Profiledata.h"

namespace devices::headset {

// Positions of the eight settings ("SystemSetStages", in this order).
enum SoundSetting : size_t {
    kMagicEnable,
    kMagicType,
    kEqType,
    kCustomEqIndex,
    kMicInSelect,
    kMicInValue,
    kMonitorSelect,
    kMonitorValue,
};

using Bands = profiles::CZe6533Profiledata::Bands;
inline constexpr int kEqPresetCount = 12;
inline constexpr int kCustomEqType = profiles::CZe6533Profiledata::kCustomEqPreset;
inline constexpr int kVoiceEffectCount = 4;
// The gains of presets 1..12, band 0 first (index preset - 1).
extern const std::array<Bands, kEqPresetCount> kEqPresets;

// Messages the page shows as they are (not language texts).
inline constexpr const char* kInitFailedMessage = "ConfLibInit called failed!";
inline constexpr const char* kSupportFailedMessage = "UpdateAPOAvailable failed!";

struct SoundState {
    bool available = false;     // the library is loaded
    bool voiceEffects = false;  // the capture device can run voice effects
    bool monitorPath = false;   // the side-tone path exists (its limits read)
    std::array<int32_t, 8> settings{};
    Bands gains{};
    std::vector<std::string> customNames;
    int selectedCustom = -1;  // -1: no custom curve selected
    bool micMuted = false;
    bool monitorMuted = false;
    // Levels in dB as the chip gives them ("%.2f"), empty when not read.
    std::string micDb, micMaxDb, micMinDb, monitorDb;
    std::optional<ConfAudioDevice> playback, capture;
    std::array<uint32_t, 3> playbackSupport{}, captureSupport{};
};

class CHeadsetSound {
  public:
    CHeadsetSound(profiles::CZe6533Profiledata& profile, std::function<bool()> save);

    // Library start-up: load it from `sdkFolder`, name the headset by its HID
    // path, ConfLibInit, the device list, the devices and their support
    // values, the property check and the chip read; a chip whose equaliser
    // is off gets the profile's (loaded before). False when the library is
    // unavailable (nothing is called then, now or later).
    bool Start(const std::string& sdkFolder, const std::string& hidPath);
    bool Started() const { return started_; }
    // Whether a start-up was tried (the library then loaded, or not).
    bool Tried() const { return tried_; }
    // After the headset came back (reconnect, resume; `hidPath` as it is
    // now): the devices again and every setting sent again, since a headset
    // loses them without power. False when the devices were not found or a
    // setting was not taken (true when the sound never started).
    [[nodiscard]] bool Restart(const std::string& hidPath);
    // The settings, the current gains and the custom names from the profile.
    void LoadFromProfile();
    // What the chip holds into the settings (levels, mutes, bands, effect).
    void ReadChip();
    // Every setting to the chip; false when any write failed.
    [[nodiscard]] bool Reapply();

    // --- the editors' operations (false: nothing done, or the chip refused) --
    [[nodiscard]] bool SetMicVolume(int level);
    [[nodiscard]] bool ToggleMicMute();
    [[nodiscard]] bool SetMonitorVolume(int level);
    [[nodiscard]] bool ToggleMonitorMute();
    [[nodiscard]] bool SelectEqType(int type);
    [[nodiscard]] bool SetEqBand(int band, int gain);
    // The custom curve `index` (the combo's selection) to the chip.
    [[nodiscard]] bool ApplyCustomEq(int index);
    // 1 saved, 0 the name exists (case ignored), -1 refused (empty name and
    // nothing selected, or a new name when the list is full).
    [[nodiscard]] int SaveCustomEq(const std::string& name);
    [[nodiscard]] bool DeleteCustomEq();
    [[nodiscard]] bool ToggleVoiceEffect(bool on);
    [[nodiscard]] bool SelectVoiceEffect(int effect);

    // The custom curve of a name (case ignored); -1 when none has it.
    int FindCustomEq(const std::string& name) const;

    const SoundState& State() const { return state_; }
    CAudioChipLibrary& Library() { return library_; }
    // Messages for the user since the last call.
    std::vector<std::string> TakeMessages();

  private:
    using Args = std::span<const int32_t>;
    // 0 when written; CONF_NOT_INITIALISED without the library or device.
    int WriteInt(const std::optional<ConfAudioDevice>& device, const char* property, int32_t value,
                 Args second = {});
    int WriteFloat(const std::optional<ConfAudioDevice>& device, const char* property, float value,
                   Args second);
    std::optional<double> ReadNumber(const std::optional<ConfAudioDevice>& device,
                                     const char* property, Args second = {});
    std::string ReadDb(const std::optional<ConfAudioDevice>& device, const char* property,
                       Args second = {});
    void SelectDevices();
    void ReadSupportValues();
    void CheckProperties();
    // A mute and level pair of the capture device into the settings.
    void ReadPath(const char* mute, const char* scalar, Args second, bool& muted,
                  SoundSetting onSetting, SoundSetting levelSetting);
    bool WriteBands(const Bands& gains);
    bool Save();
    // The settings into the profile, then the file.
    bool SaveSettings();
    // A custom curve index that names one of the custom names.
    bool IsCustomIndex(int index) const;
    bool ToggleMute(bool& muted, const char* property, SoundSetting setting);
    bool SetLevel(int level, const char* scalar, int32_t scalarSecond, const char* db,
                  int32_t dbSecond, std::string& shown, SoundSetting setting);

    profiles::CZe6533Profiledata& profile_;
    std::function<bool()> save_;
    CAudioChipLibrary library_;
    SoundState state_;
    bool started_ = false;
    bool tried_ = false;
    std::vector<std::string> messages_;
};

}  // namespace devices::headset
