/*
 * Runs the mouse's settings-page traffic on top of CKeyEngine. ReadPage asks the mouse for its
 * current profile byte and then for that profile's page, and StoreMirror keeps the result under
 * stateMutex_. The write paths build a page from the profile (SourceFromProfile, then
 * BuildSettingsPage), make sure DeviceInfo and the mirror were read, write the page with
 * WritePage, and put it into the mirror only after a successful write. ReloadSettings goes the
 * other way: it copies the page's light and active stage into the profile and saves the profile. A
 * whole-profile apply is split into TakeProfileSnapshot, which reads the profile, and SendProfile,
 * which writes from that copy.
 */
#include "devices/mouse/MouseEngine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "devices/MacroImage.h"
#include "devices/macro/MacroFiles.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileCheck.h"

namespace devices::mouse {

namespace {
constexpr int kLightTableMouse = 1;

// Built once, in MouseKeyPositions order, so index i here is the default of position i both in the
// engine kind and in RenumberMacros.
const std::vector<KeyAssignmentBytes>& PositionDefaults() {
    static const std::vector<KeyAssignmentBytes> defaults = [] {
        std::vector<KeyAssignmentBytes> out;
        for (const MouseKeyPosition& p : MouseKeyPositions())
            out.push_back(p.defaultAssignment);
        return out;
    }();
    return defaults;
}

// One descriptor, built on first use, from which the key engine takes its file names, light table,
// per-position defaults and position count.
const KeyEngineKind& MouseEngineKind() {
    static const KeyEngineKind kind{profiles::ProfileKind::kMouse,
                                    "mouse.Json",
                                    CMouseEngine::kMacroListFile,
                                    "korva_light.config",
                                    kLightTableMouse,
                                    PositionDefaults(),
                                    kNoDeviceKey,
                                    kKeyPositions,
                                    true,
                                    true,
                                    true};
    return kind;
}

// Slots with no entry keep kNoDeviceKey, and entries beyond the map's size are dropped, so a short
// list leaves the tail unassigned.
KeyMap ToKeyMap(const std::vector<uint8_t>& entries) {
    KeyMap map;
    map.fill(kNoDeviceKey);
    std::copy_n(entries.begin(), std::min(entries.size(), map.size()), map.begin());
    return map;
}
}  // namespace

MacroRenumbering RenumberMacros(const std::vector<profiles::KeyRecord>& keys, const KeyMap& map,
                                int macroCount) {
    // The generic renumbering, given the mouse's position defaults and kNoDeviceKey as the empty
    // slot.
    return devices::RenumberMacros(keys, map, PositionDefaults(), macroCount, kNoDeviceKey);
}

CMouseEngine::CMouseEngine(DeviceChannel& channel, profiles::CMouseProfiledata& profile,
                           MouseEngineFolders folders)
    : CKeyEngine(channel, profile, std::move(folders), MouseEngineKind()), mouseProfile_(profile) {}

// Not locked; WriteSettings() and TakeProfileSnapshot read these values when they build a page.
void CMouseEngine::SetScreenSize(uint16_t width, uint16_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

// --- reads --------------------------------------------------------------------

Result CMouseEngine::ReadPage(LinkSteps& step, uint8_t& profile, MouseSettingsPage& page) {
    // A closed channel sends nothing and returns kResultNoAnswer.
    if (!channel_.IsOpen()) return kResultNoAnswer;
    uint8_t current[1] = {0};
    // First step: the single byte at address 0, which holds the mouse's current profile.
    int r = ResultOf(step([&] { return channel_.ReadMemory(0, current); }));
    if (r != kResultOk) return r;
    MouseSettingsPage fresh;
    r = ResultOf(step([&] {
        // Second step: that profile's page at current × kStride, so profile 2 is read at 2 ×
        // kStride.
        return channel_.ReadMemory(static_cast<uint16_t>(current[0] * MouseSettingsPage::kStride),
                                   fresh.bytes);
    }));
    if (r != kResultOk) return r;
    // Byte 0 of the page is set to the profile number, as WriteMirrorPage does. The outputs are
    // assigned only after both reads succeeded, so a failure leaves the caller's values as they
    // were.
    fresh.bytes[0] = current[0];
    profile = current[0];
    page = fresh;
    return kResultOk;
}

void CMouseEngine::StoreMirror(const MouseSettingsPage& page, int profile) {
    // The page, its valid flag and the profile number change together under one lock, so the
    // getters called from event readers never see a mix of old and new values.
    std::lock_guard lock(stateMutex_);
    mirror_ = page;
    mirrorValid_ = true;
    currentProfile_ = profile;
}

Result CMouseEngine::ReadMirror() {
    LinkSteps step = Steps();
    return ReadMirror(step);
}

Result CMouseEngine::ReadMirror(LinkSteps& step) {
    uint8_t p = 0;
    MouseSettingsPage page;
    const int r = ReadPage(step, p, page);
    if (r == kResultOk) StoreMirror(page, p);
    return r;
}

Result CMouseEngine::ReloadSettings() {
    // The channel is unpaused before the two reads are sent.
    channel_.SetPaused(false);
    LinkSteps step = Steps();
    uint8_t p = 0;
    MouseSettingsPage page;
    // On a failed read this returns 0 and leaves the mirror, light_ and the profile untouched.
    if (ReadPage(step, p, page) != kResultOk) return 0;
    StoreMirror(page, p);

    profiles::LightInfo light = mouseProfile_.GetLightInfo();  // keeps the direction
    // The mode index is looked up from the page's mode code in the configured lists.
    light.selectItem = static_cast<uint8_t>(ModeIndexForCode(Lists(), page.ModeCode()));
    // Brightness and speed index the five levels; a device byte outside them
    // is kept in range so that the saved profile stays a valid one.
    light.light = static_cast<uint8_t>(std::clamp<int>(page.Brightness(), 0, 4));
    light.speed = static_cast<uint8_t>(std::clamp(page.Speed(), 0, 4));
    light.multiColor = page.MultiColor();
    light.red = page.Red();
    light.green = page.Green();
    light.blue = page.Blue();
    {
        // light_ is shared with LightState() and SetLightState(), so it is replaced under the same
        // lock.
        std::lock_guard lock(stateMutex_);
        light_ = light;
    }
    // The profile is changed and saved only after the mirror was stored; success returns 1.
    mouseProfile_.SetActiveStage(page.ActiveStage());
    mouseProfile_.SetLightInfo(light);
    SaveProfile();
    return 1;
}

bool CMouseEngine::EnsureMirror(LinkSteps& step) {
    // A read is made only while the mirror is not valid; if that read fails, the callers send
    // nothing.
    return SettingsValid() || ReadMirror(step) == kResultOk;
}

// --- writes -------------------------------------------------------------------

MouseSettingsSource CMouseEngine::SourceFromProfile() {
    MouseSettingsSource src;
    src.light = mouseProfile_.GetLightInfo();
    // The polling index is bits 16 to 23 of the third system-stage value; for example, 0x00020000
    // gives 2.
    src.pollingIndex = static_cast<uint8_t>(mouseProfile_.GetSystemStages()[2] >> 16);
    src.activeStage = static_cast<uint8_t>(mouseProfile_.GetActiveStage());
    src.stages = mouseProfile_.GetDPIStages();
    src.corrections = mouseProfile_.GetCorrectInfo();
    return src;
}

MouseSettingsPage CMouseEngine::PageFromProfile(uint8_t byte0, uint8_t byte59, uint16_t width,
                                                uint16_t height) {
    MouseSettingsSource src = SourceFromProfile();
    src.byte0 = byte0;
    src.byte59 = byte59;
    src.screenWidth = width;
    src.screenHeight = height;
    // Only byte 0, byte 59 and the screen size come from the caller; everything else comes from
    // the profile.
    return BuildSettingsPage(src, Lists());
}

Result CMouseEngine::WriteSettings(int profileNumber, uint8_t byte0, uint8_t byte59, uint16_t width,
                                   uint16_t height) {
    // Without a mouse profile (none loaded, the factory one missing too) the
    // page would switch every DPI stage off: nothing is sent.
    if (!ProfileIsMouse()) return kResultNoAnswer;
    return WriteSettingsPage(profileNumber, PageFromProfile(byte0, byte59, width, height));
}

Result CMouseEngine::WriteSettingsPage(int profileNumber, const MouseSettingsPage& page) {
    // The profile number must fit in one byte; 256 or -1 is refused before any traffic.
    if (profileNumber < 0 || profileNumber > 0xFF) return kResultNoAnswer;
    // A mouse that did not answer its start-up read is asked again, so that
    // its DPI rules are known from the first settings it takes.
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step = Steps();
    // DeviceInfo is ensured first, so OnInfoRead has set the DPI rules, and then the mirror; if
    // either fails, nothing is written.
    if (!EnsureDeviceInfo(step) || !EnsureMirror(step)) return kResultNoAnswer;
    const int r = WritePage(step, profileNumber, page);
    // The mirror takes the written page and its profile number only after the write succeeded.
    if (r == kResultOk) StoreMirror(page, profileNumber);
    return r;
}

Result CMouseEngine::WriteSettings() {
    return WriteSettings(0, 0, 1, screenWidth_, screenHeight_);
}

Result CMouseEngine::WriteMirrorPage(const MouseSettingsPage& page) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step = Steps();
    if (!EnsureMirror(step)) return kResultNoAnswer;
    const int p = CurrentProfile();
    MouseSettingsPage out = page;
    // Byte 0 is forced to the current profile, so the stored mirror matches the offset it was
    // written to.
    out.bytes[0] = static_cast<uint8_t>(p);
    const int r = WritePage(step, p, out);
    if (r == kResultOk) StoreMirror(out, p);
    return r;
}

Result CMouseEngine::WritePage(LinkSteps& step, int profileNumber, const MouseSettingsPage& page) {
    // The whole page goes out as one grouped step at profileNumber × kStride.
    return ResultOf(step.Group([&] {
        return channel_.WriteMemory(
            static_cast<uint16_t>(profileNumber * MouseSettingsPage::kStride), page.bytes);
    }));
}

Result CMouseEngine::UploadShootData() {
    constexpr int kRefused = -1;
    LinkSteps step = Steps();
    // While the channel is open, the info read must succeed first; a closed channel skips that
    // read and goes on to build the image.
    if (channel_.IsOpen() && !step([&] { return ReadInfoStep(); })) return kResultNoAnswer;
    MacroImage image;
    // Files ShootData_0.Shoot to ShootData_3.Shoot are read from the device folder, one macro
    // each, in gun order.
    for (int g = 0; g < kShootGuns; ++g)
        image.AddMacro(macro::ReadMacroEvents(Folders().deviceFolder + "ShootData_" +
                                              std::to_string(g) + ".Shoot"));
    std::vector<uint8_t> bytes;
    if (!image.Build(bytes)) return kRefused;  // above 65535 bytes
    // The image is built before the open check, so an oversized image reports -1 even when the
    // channel is closed.
    if (!channel_.IsOpen()) return kResultNoAnswer;
    return ResultOf(step.Group([&] { return channel_.WriteShootData(bytes); }));
}

MouseApplyResults CMouseEngine::ApplyWholeProfile(const std::function<void()>& refreshPage) {
    // Stale macro assignments are dropped before the refresh and the snapshot, so neither of them
    // sees those assignments.
    const bool dropped = DropStaleMacroAssignments();
    if (refreshPage) refreshPage();
    MouseApplyResults out = SendProfile(TakeProfileSnapshot());
    out.droppedStaleMacros = dropped;
    return out;
}

MouseProfileSnapshot CMouseEngine::TakeProfileSnapshot() {
    MouseProfileSnapshot s;
    // A settings page is built only for a mouse profile, with byte 0 = 0 and byte 59 = 1 as in
    // WriteSettings(); the key list is always copied.
    if (ProfileIsMouse()) s.settings = PageFromProfile(0, 1, screenWidth_, screenHeight_);
    s.keys = profile_.GetKeyList();
    return s;
}

MouseApplyResults CMouseEngine::SendProfile(const MouseProfileSnapshot& snapshot) {
    MouseApplyResults out;
    // Without a settings page, the result is kResultNoAnswer and no traffic is sent.
    out.settings =
        snapshot.settings ? WriteSettingsPage(0, *snapshot.settings) : Result(kResultNoAnswer);
    // Only the macros that the snapshot's keys use are collected and uploaded.
    out.usedMacros = CollectUsedMacros(snapshot.keys);
    out.macros = UploadMacros(out.usedMacros);
    // The key table of a profile that is no mouse profile's is not sent either.
    if (out.macros == 0)
        out.keys =
            snapshot.settings ? WriteKeyAssignments(0, snapshot.keys) : Result(kResultNoAnswer);
    return out;
}

// --- events and state -----------------------------------------------------------

void CMouseEngine::OnProfileSwitch(const events::ProfileSwitch& change) {
    std::lock_guard lock(stateMutex_);
    // Bytes 0 and 12 of the mirror are updated in place and mirrorValid_ is left as it was; a
    // negative dpiStage leaves byte 12 unchanged.
    currentProfile_ = change.profile;
    mirror_.bytes[0] = static_cast<uint8_t>(change.profile);
    if (change.dpiStage >= 0) mirror_.bytes[12] = static_cast<uint8_t>(change.dpiStage);
}

KeyMap CMouseEngine::Map() const {
    // The key table entries held by the base class, padded or cut by ToKeyMap.
    return ToKeyMap(KeyMapEntries());
}

bool CMouseEngine::SettingsValid() const {
    // This and the getters below lock stateMutex_ because event readers call them from other
    // threads.
    std::lock_guard lock(stateMutex_);
    return mirrorValid_;
}

MouseSettingsPage CMouseEngine::Mirror() const {
    std::lock_guard lock(stateMutex_);
    return mirror_;
}

int CMouseEngine::CurrentProfile() const {
    std::lock_guard lock(stateMutex_);
    return currentProfile_;
}

profiles::LightInfo CMouseEngine::LightState() const {
    std::lock_guard lock(stateMutex_);
    return light_;
}

void CMouseEngine::SetLightState(const profiles::LightInfo& light) {
    std::lock_guard lock(stateMutex_);
    light_ = light;
}

}  // namespace devices::mouse
