/*
 * Implements the keyboard's command sequences on top of CKeyEngine. The start-up read stores the
 * key light map, and the key table read then turns it into a per-position LED map. The settings
 * page is read at the current profile's slot and copied into the profile. It is also held as a
 * mirror, which every page write builds on, so no write starts from a page that was never read.
 * Custom colours go through the LED map to colour banks. The whole-profile apply is split into a
 * snapshot of the profile and a send. The mirror, the profile number, the LED map and the device
 * keys are shared with other threads under stateMutex_.
 */
#include "devices/keyboard/KeyboardEngine.h"

#include <algorithm>

namespace devices::keyboard {

namespace {

constexpr int kLightTableKeyboard = 0;

// Built once, on the first call; every engine gets the same instance.
const KeyEngineKind& KeyboardEngineKind() {
    static const KeyEngineKind kind{profiles::ProfileKind::kKeyboard,
                                    "keyboard.Json",
                                    "macro.config",
                                    "korva_light.config",
                                    kLightTableKeyboard,
                                    PositionDefaults(),
                                    kAbsent,
                                    kKeyPositions,
                                    false};
    return kind;
}

// Reduces any non-zero byte to 1, e.g. 0x80 → 1, so saved flags are only 0 or 1.
uint8_t Flag(uint8_t byte) {
    return byte != 0 ? 1 : 0;
}

// Replaces the low 16 bits and keeps the high ones, e.g. WithLow(0x00030000, 1) → 0x00030001.
uint32_t WithLow(uint32_t word, uint32_t low) {
    return (word & 0xFFFF0000u) | (low & 0xFFFFu);
}

// Replaces the high 16 bits and keeps the low ones, e.g. WithHigh(0x00050001, 1) → 0x00010001.
// Bits of `high` above 16 are shifted out.
uint32_t WithHigh(uint32_t word, uint32_t high) {
    return (word & 0xFFFFu) | (high << 16);
}

}  // namespace

// kAbsent is rejected before the offset is computed. For example, entry 10 gives offset 30, which
// is usable only when 33 ≤ min(length, kMaxConfigLength).
std::optional<size_t> LedOffset(uint8_t ledEntry, size_t length) {
    if (ledEntry == kAbsent || ledEntry > kMaxLedIndex) return std::nullopt;
    const size_t at = 3u * ledEntry;
    if (at + 3 > std::min(length, kMaxConfigLength)) return std::nullopt;
    return at;
}

CKeyboardEngine::CKeyboardEngine(DeviceChannel& channel, profiles::CKeyboardProfiledata& profile,
                                 KeyEngineFolders folders)
    : CKeyEngine(channel, profile, std::move(folders), KeyboardEngineKind()),
      keyboardProfile_(profile) {
    // Until the key table has been read, every position reports no light.
    ledMap_.fill(kAbsent);
}

// --- start-up read --------------------------------------------------------------

bool CKeyboardEngine::ReadStartupExtra(LinkSteps& step) {
    // The map has one byte per light, a third of the frame length. It replaces freshLightMap_ only
    // when the read succeeds.
    std::vector<uint8_t> lights(FrameLength() / 3);
    if (step([&] { return channel_.ReadKeyLightMap(lights); }) != kResultOk) return false;
    freshLightMap_ = std::move(lights);
    return true;
}

void CKeyboardEngine::OnKeyTableRead() {
    std::array<uint8_t, kPositions> leds;
    leds.fill(kAbsent);
    const std::vector<uint8_t>& keys = KeyMapEntries();
    // A position's device key indexes the key light map. Positions with an absent key, or a key
    // beyond the map, keep kAbsent.
    for (size_t pos = 0; pos < kPositions && pos < keys.size(); ++pos)
        if (keys[pos] != kAbsent && keys[pos] < freshLightMap_.size())
            leds[pos] = freshLightMap_[keys[pos]];
    // The new maps are built outside the lock and published together. The lighting thread and the
    // event readers then never see a LED map from one read next to device keys from another.
    std::lock_guard lock(stateMutex_);
    keyLightMap_ = freshLightMap_;
    ledMap_ = leds;
    deviceKeys_ = keys;
}

size_t CKeyboardEngine::FrameLength() const {
    return Info().KeyTableLength(channel_.ConfigLength());
}

// --- settings page ------------------------------------------------------------------

Result CKeyboardEngine::ReadPage(LinkSteps& step, uint8_t& profile, KeyboardSettingsPage& page) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    // Memory byte 0 holds the current profile number. Its page is then read at number × kStride,
    // e.g. profile 2 at 2 × kStride.
    uint8_t current[1] = {0};
    Result r = ResultOf(step([&] { return channel_.ReadMemory(0, current); }));
    if (!r.Ok()) return r;
    KeyboardSettingsPage fresh;
    r = ResultOf(step([&] {
        return channel_.ReadMemory(
            static_cast<uint16_t>(current[0] * KeyboardSettingsPage::kStride), fresh.bytes);
    }));
    if (!r.Ok()) return r;
    // The outputs are set only after both reads succeed, with page byte 0 overwritten by the
    // profile number.
    fresh.bytes[0] = current[0];
    profile = current[0];
    page = fresh;
    return kResultOk;
}

void CKeyboardEngine::StoreMirror(const KeyboardSettingsPage& page, int profile) {
    std::lock_guard lock(stateMutex_);
    mirror_ = page;
    mirrorValid_ = true;
    currentProfile_ = profile;
}

bool CKeyboardEngine::EnsureMirror(LinkSteps& step) {
    // The page is read only while there is no valid mirror; later writes reuse the mirror.
    if (SettingsValid()) return true;
    uint8_t p = 0;
    KeyboardSettingsPage page;
    if (!ReadPage(step, p, page).Ok()) return false;
    StoreMirror(page, p);
    return true;
}

Result CKeyboardEngine::ReloadSettings(KeyboardSettingsRead* read) {
    channel_.SetPaused(false);
    LinkSteps step = Steps();
    uint8_t p = 0;
    KeyboardSettingsPage page;
    const Result r = ReadPage(step, p, page);
    if (!r.Ok()) return r;
    StoreMirror(page, p);

    const profiles::LightInfo before = keyboardProfile_.GetLightInfo();
    profiles::LightInfo light = before;
    // The page's mode code becomes a mode index, with the previous index passed as well. The clamp
    // keeps the uint8_t cast from wrapping.
    light.selectItem = static_cast<uint8_t>(
        std::clamp(KeyboardModeIndex(Lists(), page.ModeCode(), before.selectItem), 0, 0xFF));
    // Values that index fixed tables are kept in range, and flags are 0 or 1,
    // so that the saved profile stays a valid one whatever the keyboard says.
    light.light = static_cast<uint8_t>(std::clamp<int>(page.Brightness(), 0, 4));
    light.speed = static_cast<uint8_t>(std::clamp(page.Speed(), 0, 4));
    light.fx = Flag(page.Direction());
    light.multiColor = Flag(page.MultiColor());
    light.red = page.Red();
    light.green = page.Green();
    light.blue = page.Blue();
    light.zzccLedMode = page.SecondMode();
    light.customGroup = page.CustomBank();

    // Only the flag halves are changed: the low half of w[1], and both halves of w[2]. w[0] and
    // the high half of w[1] (the polling index read back in SourceFromProfile) stay as the profile
    // had them. For example, w[2] = 0x00010000 with W flag 1 and Win flag 0 becomes 0x00000001.
    std::array<uint32_t, 3> w = keyboardProfile_.GetSystemStages();
    w[1] = WithLow(w[1], Flag(page.Key6Flag()));
    w[2] = WithLow(w[2], Flag(page.WFlag()));
    w[2] = WithHigh(w[2], Flag(page.WinFlag()));
    keyboardProfile_.SetSystemStages(w[0], w[1], w[2]);
    keyboardProfile_.SetLightInfo(light);
    SaveProfile();
    if (read) *read = {light, light.selectItem != before.selectItem};
    return kResultOk;
}

KeyboardSettingsSource CKeyboardEngine::SourceFromProfile() {
    const std::array<uint32_t, 3> w = keyboardProfile_.GetSystemStages();
    KeyboardSettingsSource src;
    src.light = keyboardProfile_.GetLightInfo();
    src.key6Flag = static_cast<uint8_t>(w[1] & 0xFF);
    // The high half of w[1] is capped at 255, so 0x0100 gives 255 rather than wrapping to 0.
    src.pollingIndex = static_cast<uint8_t>(std::min<uint32_t>(w[1] >> 16, 0xFF));
    src.wFlag = static_cast<uint8_t>(w[2] & 0xFF);
    src.winFlag = static_cast<uint8_t>((w[2] >> 16) & 0xFF);
    return src;
}

Result CKeyboardEngine::WriteSettings(int profileNumber) {
    if (!ProfileIsOwnKind()) return kResultNoAnswer;
    return WriteSettingsFrom(profileNumber, SourceFromProfile());
}

Result CKeyboardEngine::WriteSettingsFrom(int profileNumber, const KeyboardSettingsSource& src) {
    // The profile number must fit the page's single profile byte, 0 to 255.
    if (profileNumber < 0 || profileNumber > 0xFF || !channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step = Steps();
    // The bytes the host does not own go back as the keyboard last gave
    // them: never from a page that was not read.
    if (!EnsureMirror(step)) return kResultNoAnswer;
    const KeyboardSettingsPage page = BuildKeyboardPage(Mirror(), src, Lists());
    const Result r = ResultOf(step.Group([&] {
        return channel_.WriteMemory(
            static_cast<uint16_t>(profileNumber * KeyboardSettingsPage::kStride), page.bytes);
    }));
    // After a successful write, the mirror becomes the page just sent and the current profile
    // becomes profileNumber.
    if (r.Ok()) StoreMirror(page, profileNumber);
    return r;
}

// --- custom colours -----------------------------------------------------------------

std::vector<uint8_t> CKeyboardEngine::ColourFrame(std::span<const Rgb> colours) const {
    const size_t length = FrameLength();
    // The frame is zero-filled, so any light that no position reaches is written black.
    std::vector<uint8_t> frame(length, 0);
    const std::array<uint8_t, kPositions> leds = LedMap();
    for (size_t pos = 0; pos < kPositions && pos < colours.size(); ++pos) {
        if (const std::optional<size_t> at = LedOffset(leds[pos], length)) {
            frame[*at] = colours[pos].r;
            frame[*at + 1] = colours[pos].g;
            frame[*at + 2] = colours[pos].b;
        }
    }
    return frame;
}

Result CKeyboardEngine::ReadCustomColours(int bank, std::array<Rgb, kPositions>& colours) {
    // FrameLength comes from Info(), so the device info is ensured before the buffer is sized.
    if (!channel_.IsOpen() || !EnsureDeviceInfo()) return kResultNoAnswer;
    std::vector<uint8_t> bytes(FrameLength());
    const Result r = channel_.ReadKeyColours(bank, bytes, kColourBankStride);
    if (!r.Ok()) return r;
    const std::array<uint8_t, kPositions> leds = LedMap();
    for (size_t pos = 0; pos < kPositions; ++pos) {
        const std::optional<size_t> at = LedOffset(leds[pos], bytes.size());
        colours[pos] = at ? Rgb{bytes[*at], bytes[*at + 1], bytes[*at + 2]} : Rgb{};
    }
    return kResultOk;
}

Result CKeyboardEngine::WriteCustomColours(std::span<const Rgb> colours, int bank) {
    if (!channel_.IsOpen() || !EnsureDeviceInfo()) return kResultNoAnswer;
    const std::vector<uint8_t> frame = ColourFrame(colours);
    // A zero frame length gives an empty frame, and then nothing is written.
    if (frame.empty()) return kResultNoAnswer;
    return channel_.WriteKeyColours(frame, bank, kColourBankStride);
}

std::vector<Rgb> CKeyboardEngine::ProfileColours(int bank) {
    const std::vector<profiles::CustomLightColor> stored =
        keyboardProfile_.GetCustomLightColors(bank, int(kPositions));
    std::vector<Rgb> colours(kPositions);
    // Each component is scaled as component × alpha ÷ 256, e.g. 200 at alpha 128 → 100, and 255 at
    // alpha 255 → 254. Positions the profile does not store stay black.
    auto scale = [](uint8_t c, uint8_t alpha) { return uint8_t(unsigned(c) * alpha / 256); };
    for (size_t pos = 0; pos < stored.size() && pos < kPositions; ++pos) {
        const profiles::CustomLightColor& c = stored[pos];
        colours[pos] = {scale(c.red, c.alpha), scale(c.green, c.alpha), scale(c.blue, c.alpha)};
    }
    return colours;
}

Result CKeyboardEngine::WriteProfileCustomColours(int bank) {
    if (!ProfileIsOwnKind()) return kResultNoAnswer;
    return WriteCustomColours(ProfileColours(bank), bank);
}

// --- whole profile -------------------------------------------------------------------

KeyboardApplyResults CKeyboardEngine::ApplyWholeProfile(const std::function<void()>& refreshPage) {
    // Stale macros are dropped before the refresh and the snapshot, so the key list that is sent
    // is already cleaned.
    const bool dropped = DropStaleMacroAssignments();
    if (refreshPage) refreshPage();
    KeyboardApplyResults out = SendProfile(TakeProfileSnapshot());
    out.droppedStaleMacros = dropped;
    return out;
}

KeyboardProfileSnapshot CKeyboardEngine::TakeProfileSnapshot() {
    KeyboardProfileSnapshot s;
    if (!ProfileIsOwnKind()) return s;
    s.settings = SourceFromProfile();
    s.keys = keyboardProfile_.GetKeyList();
    // Colours are taken only in the custom-colour mode, from the bank its light record selects.
    // Otherwise `colours` stays empty and SendProfile writes none.
    if (s.settings->light.selectItem == kModeCustomColours) {
        s.bank = s.settings->light.customGroup;
        s.colours = ProfileColours(s.bank);
    }
    return s;
}

KeyboardApplyResults CKeyboardEngine::SendProfile(const KeyboardProfileSnapshot& snapshot) {
    KeyboardApplyResults out;
    // Nothing of a profile that is no keyboard profile's is sent.
    if (!snapshot.settings) {
        out.settings = kResultNoAnswer;
        return out;
    }
    // The settings are written to profile slot 0 here.
    out.settings = WriteSettingsFrom(0, *snapshot.settings);
    out.usedMacros = CollectUsedMacros(snapshot.keys);
    out.macros = UploadMacros(out.usedMacros);
    // The key assignments are written only when UploadMacros returns 0; otherwise out.keys keeps
    // its default.
    if (out.macros == 0) out.keys = WriteKeyAssignments(0, snapshot.keys);
    if (snapshot.colours) out.colours = WriteCustomColours(*snapshot.colours, snapshot.bank);
    return out;
}

// --- events and state -------------------------------------------------------------

void CKeyboardEngine::OnProfileSwitch(const events::ProfileSwitch& change) {
    std::lock_guard lock(stateMutex_);
    currentProfile_ = change.profile;
    // Mirror byte 0 tracks the current profile, as ReadPage sets it. Byte 17 changes only when the
    // switch carries a dpiStage of 0 or more. The valid flag is left untouched.
    mirror_.bytes[0] = static_cast<uint8_t>(change.profile);
    if (change.dpiStage >= 0) mirror_.bytes[17] = static_cast<uint8_t>(change.dpiStage);
}

int CKeyboardEngine::PositionOfDeviceKey(int deviceKey) const {
    // Out-of-range keys are rejected before locking, so kAbsent never matches an empty slot. If a
    // key appears twice, the first position wins.
    if (deviceKey < 0 || deviceKey >= kAbsent) return -1;
    std::lock_guard lock(stateMutex_);
    for (size_t pos = 0; pos < deviceKeys_.size(); ++pos)
        if (deviceKeys_[pos] == deviceKey) return int(pos);
    return -1;
}

std::array<uint8_t, kPositions> CKeyboardEngine::LedMap() const {
    // A copy is returned, so callers iterate over it without holding the lock.
    std::lock_guard lock(stateMutex_);
    return ledMap_;
}

bool CKeyboardEngine::SettingsValid() const {
    std::lock_guard lock(stateMutex_);
    return mirrorValid_;
}

KeyboardSettingsPage CKeyboardEngine::Mirror() const {
    std::lock_guard lock(stateMutex_);
    return mirror_;
}

int CKeyboardEngine::CurrentProfile() const {
    std::lock_guard lock(stateMutex_);
    return currentProfile_;
}

}  // namespace devices::keyboard
