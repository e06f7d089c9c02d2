/*
 * Drives the headset's sound settings through the audio-chip library. Start loads the library,
 * picks one playback and one capture device, reads their support values, writes defaults for
 * unreadable properties and reads the chip's values into state_, then puts the profile's equaliser
 * back when the chip's is off. Each editor operation writes through WriteInt or WriteFloat, which
 * refuse without a library or device, then updates the eight-setting array and gains in state_ and
 * saves through the profile and the save callback. Reapply and Restart resend the whole state from
 * state_. Custom curve names and gains share an index in the profile.
 */
#include "devices/headset/HeadsetSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/Debug.h"

namespace devices::headset {

// One row per preset type 1..12, looked up as row type - 1 by SelectEqType; row index 4 (type 5)
// is all zeros.
const std::array<Bands, kEqPresetCount> kEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

namespace {

// Extra argument lists sent after a property name; which list goes with which property is fixed in
// kCheckedProperties and in the reads and writes below.
constexpr int32_t kAllChannels[] = {-1};
constexpr int32_t kChannel0[] = {0};
constexpr int32_t kSurroundArgs[] = {4, -1, 0};

// Playback device types in order of preference.
constexpr uint32_t kPlaybackTypes[] = {CONF_TYPE_HEADSET_PLAYBACK, CONF_TYPE_DIGITAL_OUT,
                                       CONF_TYPE_LINE_OUT, CONF_TYPE_SPEAKERS};

// Band 0 becomes "EQ_Slider1" and band 9 becomes "EQ_Slider10", the same names as the ten slider
// entries of kCheckedProperties.
std::string BandProperty(int band) {
    return "EQ_Slider" + std::to_string(band + 1);
}

// Decimal text as a number: the whole text (trailing blanks allowed).
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // An end pointer still at the start means no digits were parsed. The finiteness test rejects
    // "inf", "nan" and values that overflow. For example, "-3.50 " gives -3.5, while "4dB" gives
    // nullopt because of the trailing letters.
    if (end == text.c_str() || !std::isfinite(v)) return std::nullopt;
    // Only spaces are skipped here, so a trailing tab or newline makes the whole text fail.
    while (*end == ' ')
        ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

std::string Lower(std::string text) {
    // Only ASCII A–Z are folded and every other byte is kept, so FindCustomEq ignores case only
    // for ASCII letters.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string Shown(double value) {
    char text[32];
    // Two decimals: -12.5 becomes "-12.50". The state's dB strings use this form.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A property the page does not edit, read at start and set to its default
// when the read fails.
struct CheckedProperty {
    // Selects which of the two chosen devices the property is read from and defaulted on; the
    // entry is skipped when that device is absent.
    int flow;
    const char* name;
    // Passed unchanged to both the read and the default write; empty for most properties.
    std::span<const int32_t> second;
};

// CheckProperties walks this list in order, and every fallback value it writes is 0.
const CheckedProperty kCheckedProperties[] = {
    {CONF_FLOW_PLAYBACK, "VirtualSurroundEffectControl", kSurroundArgs},
    {CONF_FLOW_CAPTURE, "Enable_ENC_LFX", kChannel0},
    {CONF_FLOW_CAPTURE, "VolumeControl", kAllChannels},
    {CONF_FLOW_PLAYBACK, "Enable_EQ_GFX", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider1", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider2", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider3", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider4", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider5", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider6", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider7", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider8", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider9", {}},
    {CONF_FLOW_PLAYBACK, "EQ_Slider10", {}},
    {CONF_FLOW_PLAYBACK, "Enable_RFX_GFX", {}},
    {CONF_FLOW_PLAYBACK, "RFX_ENVIRONMENT", {}},
    {CONF_FLOW_PLAYBACK, "RFX_ROOMSIZE", {}},
    {CONF_FLOW_CAPTURE, "MuteControl", {}},
    {CONF_FLOW_CAPTURE, "VolumeScalarControl", kAllChannels},
    {CONF_FLOW_CAPTURE, "AAVolumeControl", kChannel0},
    {CONF_FLOW_CAPTURE, "AAMuteControl", {}},
    {CONF_FLOW_CAPTURE, "AAVolumeScalarControl", kChannel0},
    {CONF_FLOW_CAPTURE, "Enable_MAGICVOICE", {}},
    {CONF_FLOW_CAPTURE, "MagicVoice_Selection", {}},
};

}  // namespace

// The profile is held by reference and must outlive this object. Save returns the callback's
// result, and an empty callback makes every save report false.
CHeadsetSound::CHeadsetSound(profiles::CZe6533Profiledata& profile, std::function<bool()> save)
    : profile_(profile), save_(std::move(save)) {}

std::vector<std::string> CHeadsetSound::TakeMessages() {
    // Hands over the queued messages and leaves the queue empty, so each message is returned once.
    return std::exchange(messages_, {});
}

// --- chip calls --------------------------------------------------------------

int CHeadsetSound::WriteInt(const std::optional<ConfAudioDevice>& device, const char* property,
                            int32_t value, Args second) {
    // The same code is returned for a missing library and a missing device, so callers that
    // compare with CONF_OK treat both as a refused write.
    if (!device || !library_.Available()) return CONF_NOT_INITIALISED;
    return library_.WriteInt(*device, property, value, second);
}

int CHeadsetSound::WriteFloat(const std::optional<ConfAudioDevice>& device, const char* property,
                              float value, Args second) {
    if (!device || !library_.Available()) return CONF_NOT_INITIALISED;
    return library_.WriteFloat(*device, property, value, second);
}

std::optional<double> CHeadsetSound::ReadNumber(const std::optional<ConfAudioDevice>& device,
                                                const char* property, Args second) {
    // No device, no library, a failed read and text that is not a whole number all give nullopt,
    // and callers cannot tell these cases apart.
    if (!device || !library_.Available()) return std::nullopt;
    std::string text;
    if (library_.Read(*device, property, second, text) != CONF_OK) return std::nullopt;
    return ParseNumber(text);
}

std::string CHeadsetSound::ReadDb(const std::optional<ConfAudioDevice>& device,
                                  const char* property, Args second) {
    const std::optional<double> v = ReadNumber(device, property, second);
    // An unreadable value gives an empty string, which SoundState treats as "not read".
    return v ? Shown(*v) : std::string();
}

// --- start-up ----------------------------------------------------------------

bool CHeadsetSound::Start(const std::string& sdkFolder, const std::string& hidPath) {
    // Set before loading, so Tried() reports true even when the load fails.
    tried_ = true;
    state_.available = library_.Load(sdkFolder);
    // Returning here leaves started_ false. Restart then returns true without calling anything,
    // and ReadChip does nothing.
    if (!state_.available) return false;
    // CONF_NOT_SUPPORTED passes silently. Any other refusal is only logged, and start-up goes on.
    if (const int r = library_.SetTarget(hidPath); r != CONF_OK && r != CONF_NOT_SUPPORTED)
        platform::DebugOutF("audio chip: target not taken (%d)", r);
    // The library is used even when its start-up failed.
    if (library_.Init() != CONF_OK) messages_.push_back(kInitFailedMessage);
    // Set even when Init failed, so Restart later tries again.
    started_ = true;
    SelectDevices();
    // With neither device there is no support read, no property check and no chip read, yet Start
    // still reports true.
    if (state_.playback || state_.capture) {
        ReadSupportValues();
        CheckProperties();
        // Captured before ReadChip overwrites state_.gains with the chip's values. It holds the
        // profile's curve only if LoadFromProfile ran first.
        const Bands profileGains = state_.gains;
        // Read after CheckProperties, which writes 0 to this flag when it cannot be read. An
        // unreadable flag also counts as off through value_or(0).
        const bool chipEq = ReadNumber(state_.playback, "Enable_EQ_GFX").value_or(0) != 0;
        ReadChip();
        // A chip whose equaliser is off lost it (the headset had no power, the
        // desktop's session ended): the profile's equaliser goes to it again.
        const int type = state_.settings[kEqType];
        // An equaliser type of 0, or one outside 1..kCustomEqType, leaves the chip's curve in
        // state_.gains and sends nothing.
        if (!chipEq && type >= 1 && type <= kCustomEqType) {
            // The profile's gains go back into state even when the chip refuses the write.
            state_.gains = profileGains;
            if (!WriteBands(profileGains)) platform::DebugOutF("audio chip: equaliser not sent");
        }
    }
    return true;
}

bool CHeadsetSound::Restart(const std::string& hidPath) {
    // Before a successful Start there is nothing to redo, so this reports success without touching
    // the library.
    if (!started_) return true;
    if (const int r = library_.SetTarget(hidPath); r != CONF_OK && r != CONF_NOT_SUPPORTED)
        platform::DebugOutF("audio chip: target not taken (%d)", r);
    if (library_.Init() != CONF_OK) platform::DebugOutF("audio chip: start-up failed again");
    // SelectDevices clears voiceEffects, and ReadSupportValues sets it again before Reapply relies
    // on it. monitorPath is not re-read and keeps its value from the last ReadChip.
    SelectDevices();
    if (!state_.playback && !state_.capture) return false;
    ReadSupportValues();
    // Sends what state_ holds; the chip is not read first, so the state overrides whatever the
    // headset came back with.
    const bool sent = Reapply();
    if (!sent) platform::DebugOutF("audio chip: settings not all sent again");
    return sent;
}

void CHeadsetSound::SelectDevices() {
    // Cleared first, so a failed listing cannot leave a device chosen earlier in place.
    state_.playback.reset();
    state_.capture.reset();
    state_.voiceEffects = false;
    // A failed list is only logged; the counts are read anyway and may be zero.
    if (library_.CreateDeviceList() != CONF_OK) platform::DebugOutF("audio chip: no device list");
    const uint32_t playbackCount = library_.DeviceCount(CONF_FLOW_PLAYBACK);
    // No playback device also skips the capture search, so capture stays empty even if the
    // headset's microphone is listed.
    if (playbackCount == 0) return;
    std::vector<ConfAudioDevice> playback;
    for (uint32_t i = 0; i < playbackCount; ++i)
        if (auto d = library_.DeviceAt(CONF_FLOW_PLAYBACK, i)) playback.push_back(*d);
    // The first type in kPlaybackTypes with an active device wins, and within a type the first
    // listed device wins. For example, an inactive headset output next to active speakers selects
    // the speakers.
    for (uint32_t type : kPlaybackTypes) {
        const auto it = std::find_if(playback.begin(), playback.end(), [&](const auto& d) {
            return d.type == type && d.state == CONF_STATE_ACTIVE;
        });
        if (it != playback.end()) {
            state_.playback = *it;
            break;
        }
    }
    const uint32_t captureCount = library_.DeviceCount(CONF_FLOW_CAPTURE);
    // The first headset-capture device is taken whatever its state, unlike playback, and the loop
    // stops once one is found.
    for (uint32_t i = 0; i < captureCount && !state_.capture; ++i)
        if (auto d = library_.DeviceAt(CONF_FLOW_CAPTURE, i);
            d && d->type == CONF_TYPE_HEADSET_CAPTURE)
            state_.capture = *d;
}

void CHeadsetSound::ReadSupportValues() {
    const auto read = [&](const std::optional<ConfAudioDevice>& device,
                          std::array<uint32_t, 3>& values) {
        // A device whose type is below 1 keeps zero support values.
        if (!device || device->type < 1) return;
        std::string text;
        if (library_.Read(*device, "GetSupportFeature", {}, text) != CONF_OK) return;
        std::vector<std::string> items;
        std::stringstream in(text);
        for (std::string item; std::getline(in, item, ',');)
            items.push_back(item);
        // A short list queues the support message once per device and keeps the zeros set below.
        if (items.size() < CONF_SUPPORT_ITEMS) {
            messages_.push_back(kSupportFailedMessage);
            return;
        }
        // Only items 0, 4 and 6 are kept. strtoul turns non-numeric text into 0.
        values = {uint32_t(std::strtoul(items[0].c_str(), nullptr, 10)),
                  uint32_t(std::strtoul(items[4].c_str(), nullptr, 10)),
                  uint32_t(std::strtoul(items[6].c_str(), nullptr, 10))};
    };
    // Zeroed before reading, so a device that is missing or fails to report has no support left
    // over from an earlier start.
    state_.playbackSupport = {};
    state_.captureSupport = {};
    read(state_.playback, state_.playbackSupport);
    read(state_.capture, state_.captureSupport);
    // Voice effects depend only on one bit of the capture device's first support value; zero
    // support means none.
    state_.voiceEffects = (state_.captureSupport[0] & CONF_FEATURE_VOICE_EFFECTS) != 0;
}

void CHeadsetSound::CheckProperties() {
    for (const CheckedProperty& p : kCheckedProperties) {
        const auto& device = p.flow == CONF_FLOW_PLAYBACK ? state_.playback : state_.capture;
        if (!device) continue;
        std::string text;
        // Readable properties are left as the chip holds them; only unreadable ones get the
        // fallback 0.
        if (library_.Read(*device, p.name, p.second, text) == CONF_OK) continue;
        // A property check that cannot set the default has nothing more to do.
        (void)WriteInt(device, p.name, 0, p.second);
    }
}

void CHeadsetSound::ReadPath(const char* mute, const char* scalar, Args second, bool& muted,
                             SoundSetting onSetting, SoundSetting levelSetting) {
    // The mute is read without extra arguments. An unreadable mute leaves both the flag and the
    // setting as they were.
    if (auto m = ReadNumber(state_.capture, mute)) {
        muted = *m != 0;
        // The on setting is the inverse of mute: 1 means unmuted.
        state_.settings[onSetting] = muted ? 0 : 1;
    }
    // The chip's 0..1 scalar becomes a 0..100 setting: 0.374 gives 37, and 0.5 gives 50.
    if (auto level = ReadNumber(state_.capture, scalar, second))
        state_.settings[levelSetting] = int32_t(std::lround(*level * 100));
}

void CHeadsetSound::ReadChip() {
    // Before Start succeeds, nothing is read and state_ keeps the profile's values.
    if (!started_) return;
    const auto& capture = state_.capture;
    auto& s = state_.settings;
    state_.micMaxDb = ReadDb(capture, "GetMaxVol");
    state_.micMinDb = ReadDb(capture, "GetMinVol");
    (void)ReadNumber(capture, "GetVolStep");
    state_.micDb = ReadDb(capture, "VolumeControl", kAllChannels);
    ReadPath("MuteControl", "VolumeScalarControl", kAllChannels, state_.micMuted, kMicInSelect,
             kMicInValue);
    // The side-tone path counts as present only when its maximum reads. Without it, the monitor
    // settings, flag and dB text keep their previous values.
    state_.monitorPath = ReadNumber(capture, "GetAAMaxVol").has_value();
    if (state_.monitorPath) {
        (void)ReadNumber(capture, "GetAAMinVol");
        (void)ReadNumber(capture, "GetAAVolStep");
        state_.monitorDb = ReadDb(capture, "AAVolumeControl", kChannel0);
        ReadPath("AAMuteControl", "AAVolumeScalarControl", kChannel0, state_.monitorMuted,
                 kMonitorSelect, kMonitorValue);
    }
    // Each band is read on its own; an unreadable band keeps its gain, and a readable one is
    // rounded, so -2.6 gives -3.
    for (int b = 0; b < profiles::CZe6533Profiledata::kBands; ++b)
        if (auto gain = ReadNumber(state_.playback, BandProperty(b).c_str()))
            state_.gains[size_t(b)] = int(std::lround(*gain));
    // The enable flag is read only when voice effects are supported, and it is stored as 0 or 1.
    if (state_.voiceEffects)
        if (auto on = ReadNumber(capture, "Enable_MAGICVOICE")) s[kMagicEnable] = *on != 0;
    // The selection is read even without voice-effect support. Only chip values 0..3 are taken,
    // stored one-based: chip value 2 becomes setting 3.
    if (auto effect = ReadNumber(capture, "MagicVoice_Selection");
        effect && *effect >= 0 && *effect <= 3)
        s[kMagicType] = int32_t(*effect) + 1;
}

// --- the profile ---------------------------------------------------------------

bool CHeadsetSound::IsCustomIndex(int index) const {
    // Valid indexes are bounded by the list of names, not by the curves the profile stores.
    return index >= 0 && size_t(index) < state_.customNames.size();
}

void CHeadsetSound::LoadFromProfile() {
    // Replaces all eight settings at once.
    state_.settings = profile_.GetSystemSetStages();
    state_.customNames = profile_.GetCustomEQNames();
    const int type = state_.settings[kEqType];
    const int index = state_.settings[kCustomEqIndex];
    // An index outside the names list becomes -1 here, but settings[kCustomEqIndex] keeps the
    // stored number.
    state_.selectedCustom = IsCustomIndex(index) ? index : -1;
    // Zeroed first, so a short list from the profile leaves the remaining bands at 0.
    state_.gains = {};
    // An index that names no custom curve means none: zeros, and nothing
    // created in the profile for it.
    std::vector<int> gains;
    if (type == kCustomEqType && state_.selectedCustom >= 0)
        gains = profile_.GetCustomEQValues(state_.selectedCustom);
    else if (type != kCustomEqType)
        gains = profile_.GetEQValues(type);
    // At most ten gains are copied; any extra values from the profile are ignored.
    std::copy_n(gains.begin(), std::min(gains.size(), state_.gains.size()), state_.gains.begin());
    // A select setting of 0 means muted, the inverse of what ReadPath and ToggleMute store.
    state_.micMuted = state_.settings[kMicInSelect] == 0;
    state_.monitorMuted = state_.settings[kMonitorSelect] == 0;
}

bool CHeadsetSound::Save() {
    return save_ ? save_() : false;
}

bool CHeadsetSound::SaveSettings() {
    profile_.SetSystemSetStages(state_.settings);
    return Save();
}

// --- operations ------------------------------------------------------------------

bool CHeadsetSound::SetLevel(int level, const char* scalar, int32_t scalarSecond, const char* db,
                             int32_t dbSecond, std::string& shown, SoundSetting setting) {
    if (!library_.Available() || !state_.capture) return false;
    // Out-of-range levels are pinned: 130 becomes 100, and -5 becomes 0.
    level = std::clamp(level, 0, 100);
    const int32_t first[] = {scalarSecond};
    // The chip takes a 0..1 scalar: level 75 is sent as 0.75. When the write is refused, nothing
    // in state_ changes and nothing is saved.
    if (WriteFloat(state_.capture, scalar, float(level) / 100.0f, first) != CONF_OK) return false;
    const int32_t second[] = {dbSecond};
    // The dB text is read back after the write and may come back empty.
    shown = ReadDb(state_.capture, db, second);
    state_.settings[setting] = level;
    (void)SaveSettings();
    return true;
}

bool CHeadsetSound::SetMicVolume(int level) {
    // The microphone uses -1 for both the scalar write and the dB read.
    return SetLevel(level, "VolumeScalarControl", -1, "VolumeControl", -1, state_.micDb,
                    kMicInValue);
}

bool CHeadsetSound::SetMonitorVolume(int level) {
    // The side-tone uses 0 for the scalar write but 1 for the dB read.
    return SetLevel(level, "AAVolumeScalarControl", 0, "AAVolumeControl", 1, state_.monitorDb,
                    kMonitorValue);
}

bool CHeadsetSound::ToggleMute(bool& muted, const char* property, SoundSetting setting) {
    if (!library_.Available() || !state_.capture) return false;
    const bool wanted = !muted;
    // A refused toggle leaves the flag, the switch and the profile as they were.
    if (WriteInt(state_.capture, property, wanted ? 1 : 0) != CONF_OK) return false;
    muted = wanted;
    state_.settings[setting] = muted ? 0 : 1;
    (void)SaveSettings();
    return true;
}

bool CHeadsetSound::ToggleMicMute() {
    return ToggleMute(state_.micMuted, "MuteControl", kMicInSelect);
}

bool CHeadsetSound::ToggleMonitorMute() {
    return ToggleMute(state_.monitorMuted, "AAMuteControl", kMonitorSelect);
}

bool CHeadsetSound::WriteBands(const Bands& gains) {
    // The equaliser is switched on before the bands are written.
    bool ok = WriteInt(state_.playback, "Enable_EQ_GFX", 1) == CONF_OK;
    for (int b = 0; b < profiles::CZe6533Profiledata::kBands; ++b)
        ok = WriteInt(state_.playback, BandProperty(b).c_str(), gains[size_t(b)]) == CONF_OK && ok;
    return ok;
}

bool CHeadsetSound::SelectEqType(int type) {
    if (!library_.Available()) return false;
    // ApplyCustomEq saves on success, so SaveSettings runs only when it fails (for example, with
    // no curve selected). That still keeps the switch to the custom type.
    if (type == kCustomEqType) {
        state_.settings[kEqType] = kCustomEqType;
        const bool applied = ApplyCustomEq(state_.selectedCustom);
        if (!applied) (void)SaveSettings();
        return applied;
    }
    // Types outside 1..12 are refused with nothing changed.
    if (type < 1 || type > kEqPresetCount) return false;
    // The row is type - 1, so type 3 reads row 2.
    const Bands& preset = kEqPresets[size_t(type - 1)];
    const bool ok = WriteBands(preset);
    // State and profile take the preset even when the chip refused it; only the return value
    // reports the refusal.
    state_.gains = preset;
    state_.settings[kEqType] = type;
    profile_.SetSystemSetStages(state_.settings);
    // Storing the preset under its type lets LoadFromProfile's GetEQValues return the same row
    // later.
    profile_.SetEQValues(type, preset);
    (void)Save();
    return ok;
}

bool CHeadsetSound::SetEqBand(int band, int gain) {
    if (!library_.Available() || band < 0 || band >= profiles::CZe6533Profiledata::kBands)
        return false;
    // Editing a band switches to custom with no curve selected. The edited gains exist only in
    // state until SaveCustomEq, and the settings are not saved here.
    if (state_.settings[kEqType] != kCustomEqType) {
        state_.settings[kEqType] = kCustomEqType;
        state_.selectedCustom = -1;
    }
    // The gain is kept in state even when the chip refuses it. Only this band is written; the
    // enable flag is not.
    state_.gains[size_t(band)] = gain;
    return WriteInt(state_.playback, BandProperty(band).c_str(), gain) == CONF_OK;
}

bool CHeadsetSound::ApplyCustomEq(int index) {
    if (!library_.Available() || !IsCustomIndex(index)) return false;
    const std::vector<int> gains = profile_.GetCustomEQValues(index);
    // Unlike LoadFromProfile, this does not zero the bands first, so a short curve leaves the
    // remaining bands as they were.
    std::copy_n(gains.begin(), std::min(gains.size(), state_.gains.size()), state_.gains.begin());
    const bool ok = WriteBands(state_.gains);
    // The selection and settings change even when the chip refused the curve.
    state_.selectedCustom = index;
    state_.settings[kEqType] = kCustomEqType;
    state_.settings[kCustomEqIndex] = index;
    (void)SaveSettings();
    return ok;
}

int CHeadsetSound::SaveCustomEq(const std::string& name) {
    if (!library_.Available()) return -1;
    // An empty name overwrites the selected curve with the current gains.
    if (name.empty()) {
        if (!IsCustomIndex(state_.selectedCustom)) return -1;
        state_.settings[kCustomEqIndex] = state_.selectedCustom;
        profile_.SetSystemSetStages(state_.settings);
        profile_.SetCustomEQValues(state_.selectedCustom, state_.gains);
        (void)Save();
        return 1;
    }
    // The full-list check comes before the duplicate check, so a duplicate name on a full list
    // gives -1, not 0.
    if (state_.customNames.size() >= size_t(profiles::CZe6533Profiledata::kMaxCustomEqualisers))
        return -1;
    if (FindCustomEq(name) >= 0) return 0;
    state_.customNames.push_back(name);
    // A new curve always takes the last index, one past the earlier names.
    const int index = int(state_.customNames.size()) - 1;
    state_.selectedCustom = index;
    state_.settings[kCustomEqIndex] = index;
    profile_.SetSystemSetStages(state_.settings);
    profile_.SetCustomEQValues(index, state_.gains);
    profile_.SetCustomEQNames(state_.customNames);
    (void)Save();
    return 1;
}

int CHeadsetSound::FindCustomEq(const std::string& name) const {
    // Both sides are lowercased on every call, and the first match wins.
    const std::string wanted = Lower(name);
    for (size_t i = 0; i < state_.customNames.size(); ++i)
        if (Lower(state_.customNames[i]) == wanted) return int(i);
    return -1;
}

bool CHeadsetSound::DeleteCustomEq() {
    if (!library_.Available() || !IsCustomIndex(state_.selectedCustom)) return false;
    const size_t index = size_t(state_.selectedCustom);
    // Names and curves move up together, so that they stay paired.
    state_.customNames.erase(state_.customNames.begin() + long(index));
    profile_.RemoveCustomEQValues(int(index));
    profile_.SetCustomEQNames(state_.customNames);
    std::vector<int> gains;
    // When the last curve goes, the equaliser falls back to preset type 1, and the stored custom
    // index is left as it was.
    if (state_.customNames.empty()) {
        state_.selectedCustom = -1;
        state_.settings[kEqType] = 1;
        gains = profile_.GetEQValues(1);
    } else {
        // Otherwise curve 0 becomes selected and the equaliser type is not changed.
        state_.selectedCustom = 0;
        state_.settings[kCustomEqIndex] = 0;
        gains = profile_.GetCustomEQValues(0);
    }
    profile_.SetSystemSetStages(state_.settings);
    // Only state's gains are updated from the chosen curve; bands beyond a short list keep their
    // old values.
    std::copy_n(gains.begin(), std::min(gains.size(), state_.gains.size()), state_.gains.begin());
    (void)Save();
    return true;
}

bool CHeadsetSound::ToggleVoiceEffect(bool on) {
    if (!library_.Available() || !state_.voiceEffects) return false;
    bool ok = WriteInt(state_.capture, "Enable_MAGICVOICE", on ? 1 : 0) == CONF_OK;
    // Switching the effect on also writes 0 to Enable_MICECHO.
    if (on) ok = WriteInt(state_.capture, "Enable_MICECHO", 0) == CONF_OK && ok;
    // The setting is stored even when the chip refused the write.
    state_.settings[kMagicEnable] = on ? 1 : 0;
    (void)SaveSettings();
    return ok;
}

bool CHeadsetSound::SelectVoiceEffect(int effect) {
    if (!library_.Available() || !state_.voiceEffects) return false;
    if (effect < 1 || effect > kVoiceEffectCount) return false;
    // Effects are 1..4 in the settings and 0..3 on the chip: effect 4 is sent as 3, matching the
    // range ReadChip accepts.
    const bool ok = WriteInt(state_.capture, "MagicVoice_Selection", effect - 1) == CONF_OK;
    state_.settings[kMagicType] = effect;
    (void)SaveSettings();
    return ok;
}

bool CHeadsetSound::Reapply() {
    if (!library_.Available()) return false;
    // Every write below is attempted, and any failure makes the result false. Capture writes fail
    // when no capture device was found.
    const auto& s = state_.settings;
    const int32_t all[] = {-1};
    const int32_t zero[] = {0};
    // The stored 0..100 level goes back as a scalar: 80 is sent as 0.8.
    bool ok = WriteFloat(state_.capture, "VolumeScalarControl", float(s[kMicInValue]) / 100.0f,
                         all) == CONF_OK;
    // The mute comes from the flags, which LoadFromProfile and ReadPath derive from the select
    // settings.
    ok = WriteInt(state_.capture, "MuteControl", state_.micMuted ? 1 : 0) == CONF_OK && ok;
    // The side-tone is sent only when the last ReadChip found its path.
    if (state_.monitorPath) {
        ok = WriteFloat(state_.capture, "AAVolumeScalarControl", float(s[kMonitorValue]) / 100.0f,
                        zero) == CONF_OK &&
             ok;
        ok =
            WriteInt(state_.capture, "AAMuteControl", state_.monitorMuted ? 1 : 0) == CONF_OK && ok;
    }
    // The equaliser is sent only for types 1..kCustomEqType, using the gains held in state.
    if (s[kEqType] >= 1 && s[kEqType] <= kCustomEqType) ok = WriteBands(state_.gains) && ok;
    if (state_.voiceEffects) {
        ok =
            WriteInt(state_.capture, "Enable_MAGICVOICE", s[kMagicEnable] ? 1 : 0) == CONF_OK && ok;
        // An out-of-range effect is skipped without failing the result.
        if (s[kMagicType] >= 1 && s[kMagicType] <= kVoiceEffectCount)
            ok = WriteInt(state_.capture, "MagicVoice_Selection", s[kMagicType] - 1) == CONF_OK &&
                 ok;
    }
    return ok;
}

}  // namespace devices::headset
