#pragma once
// CKeyboardEngine: the keyboard's own command sequences on top of the steps
// every kind with keys shares (CKeyEngine). The keyboard makes no link
// checks of its own, also through its receiver.
//
// It keeps what is the keyboard's own: the key light map and the LED map
// (which light each position has), the mirror of the settings page and the
// current profile. The mirror carries a valid flag: a write never starts
// from a page that was never read (it is read first; nothing is sent when
// that fails).
//
// Threads: every operation runs on the thread that owns the page, except
// the state getters, which the lighting thread and the event readers call.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "devices/KeyEngine.h"
#include "devices/LightPreview.h"
#include "devices/events/EventValues.h"
#include "devices/keyboard/KeyboardKeys.h"
#include "devices/keyboard/KeyboardSettingsPage.h"
#include "profiles/KeyboardProfiledata.h"

namespace devices::keyboard {

// Colour memory: bank b of per-LED colours (3 bytes each) at b × 512.
inline constexpr unsigned kColourBankStride = 512;
// LED indices above this are never written (the keyboard has 170 lights).
inline constexpr size_t kMaxLedIndex = 170;

// The LED map entry of a position, when it is usable in a buffer of
// `length` bytes: its 3 bytes fit (3e + 3 ≤ length) and it names one of the
// keyboard's lights; nullopt otherwise.
std::optional<size_t> LedOffset(uint8_t ledEntry, size_t length);

// What a settings read found.
struct KeyboardSettingsRead {
    profiles::LightInfo light;  // as taken into the profile
    bool modeChanged = false;   // the mode index differs from the one before
};

// The custom colours are sent when the mode uses them.
using KeyboardApplyResults = KeyApplyResults;

// What a whole-profile apply sends, copied from the profile: the settings
// (none when the profile is no keyboard profile's), the key list, and the
// custom colours of the bank the mode uses (scaled by alpha) when it does.
struct KeyboardProfileSnapshot {
    std::optional<KeyboardSettingsSource> settings;
    std::vector<profiles::KeyRecord> keys;
    std::optional<std::vector<Rgb>> colours;
    int bank = 0;
};

class CKeyboardEngine : public CKeyEngine {
  public:
    CKeyboardEngine(DeviceChannel& channel, profiles::CKeyboardProfiledata& profile,
                    KeyEngineFolders folders);

    // --- reads ----------------------------------------------------------------
    // The settings page into mirror and profile: the light state (a host-driven
    // code keeps the mode in force), the three switches; the profile is saved.
    // 1 when read; otherwise mirror and profile stay as they were.
    Result ReloadSettings(KeyboardSettingsRead* read = nullptr);
    // The custom colours of a bank, per position (positions without a usable
    // light read black). 1 when read.
    Result ReadCustomColours(int bank, std::array<Rgb, kPositions>& colours);

    // --- writes ---------------------------------------------------------------
    // The page built from the mirror and the profile at profile × 33.
    Result WriteSettings(int profileNumber = 0);
    // Per-position colours to bank (unscaled), each at its light's place.
    Result WriteCustomColours(std::span<const Rgb> colours, int bank);
    // The profile's custom colours of a bank, each component scaled by its
    // alpha (component × alpha ÷ 256).
    Result WriteProfileCustomColours(int bank);

    // The profile apply of a profile switch: stale macros, refresh, settings,
    // used macros, upload, the key table when the upload was done, and the
    // custom colours when the mode uses them.
    KeyboardApplyResults ApplyWholeProfile(const std::function<void()>& refreshPage = {});
    // The apply in two halves. The snapshot reads the profile (on the page's
    // thread); the send reads nothing of the profile, so it may run on a
    // worker while nothing else uses the engine. Its droppedStaleMacros stays
    // false.
    KeyboardProfileSnapshot TakeProfileSnapshot();
    KeyboardApplyResults SendProfile(const KeyboardProfileSnapshot& snapshot);

    // --- events and state ---------------------------------------------------------
    // A profile switch the keyboard made: its current profile (and page byte
    // 17) in the mirror.
    void OnProfileSwitch(const events::ProfileSwitch& change);
    // The position of a device key (for the reactive triggers); -1 when no
    // position has it.
    int PositionOfDeviceKey(int deviceKey) const;
    // The LED map: one entry per position, kAbsent where there is no light.
    std::array<uint8_t, kPositions> LedMap() const;
    // Bytes of a light frame or colour bank: DeviceInfo's key count × 3,
    // capped at 512 and at the channel's configured length.
    size_t FrameLength() const;
    bool SettingsValid() const;
    KeyboardSettingsPage Mirror() const;
    int CurrentProfile() const;

  protected:
    bool ReadStartupExtra(LinkSteps& step) override;
    void OnKeyTableRead() override;

  private:
    Result ReadPage(LinkSteps& step, uint8_t& profile, KeyboardSettingsPage& page);
    bool EnsureMirror(LinkSteps& step);
    KeyboardSettingsSource SourceFromProfile();
    // The page built from the mirror and `source` at profile × 33.
    Result WriteSettingsFrom(int profileNumber, const KeyboardSettingsSource& source);
    // The profile's colours of a bank, scaled by their alpha.
    std::vector<Rgb> ProfileColours(int bank);
    void StoreMirror(const KeyboardSettingsPage& page, int profile);
    // The colour bytes of a bank from per-position colours.
    std::vector<uint8_t> ColourFrame(std::span<const Rgb> colours) const;

    profiles::CKeyboardProfiledata& keyboardProfile_;
    mutable std::mutex stateMutex_;  // mirror, profile number, LED map
    KeyboardSettingsPage mirror_;
    bool mirrorValid_ = false;
    int currentProfile_ = 0;
    std::vector<uint8_t> keyLightMap_;
    std::vector<uint8_t> freshLightMap_;  // read in the start-up group, taken with the key table
    std::array<uint8_t, kPositions> ledMap_{};
    std::vector<uint8_t> deviceKeys_;  // the key map, for the event readers
};

}  // namespace devices::keyboard
