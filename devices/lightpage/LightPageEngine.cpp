/*
 * Keeps a mirror of the device's lighting page, guarded by stateMutex_ together with its valid
 * flag and the profile number the device reported. Reads take the current profile byte, then that
 * profile's page, into the mirror. Writes merge a light record into the mirror and send the whole
 * page in a write group, reading the page first when the mirror was never filled. A successful
 * reload or the factory profile changes the profile, which is saved only when it has a path.
 */
#include "devices/lightpage/LightPageEngine.h"

#include <utility>

#include "devices/SmallKinds.h"

namespace devices::lightpage {

CLightPageEngine::CLightPageEngine(DeviceChannel& channel, profiles::CBasicProfiledata& profile,
                                   LightPageFiles files, const LightPageEngineKind& kind)
    : channel_(channel), profile_(profile), files_(std::move(files)), kind_(kind) {}

void CLightPageEngine::LoadConfigLists() {
    profiles::ConfigListFiles files;
    files.defaultLight = files_.defaultLight;
    files.lightConfig = files_.lightConfig;
    files.lightTable = kind_.lightTable;
    profiles::LoadConfigLists(lists_, files);
}

// --- reads ------------------------------------------------------------------------

Result CLightPageEngine::ReadStartup() {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    return ReadInfoBlock(channel_) ? kResultOk : kResultNoAnswer;
}

// Byte 0 holds the current profile number, and the page is read at number × kReadStride. Its first
// kSize bytes are kept and kProfileByte is set to that number. Outputs are written only on
// success, so a failed read leaves them untouched.
Result CLightPageEngine::ReadPage(uint8_t& profile, LightPage& page) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    uint8_t current[1] = {0};
    Result r = channel_.ReadMemory(0, current);
    if (!r.Ok()) return r;
    std::array<uint8_t, LightPage::kReadSize> read{};
    r = channel_.ReadMemory(static_cast<uint16_t>(current[0] * LightPage::kReadStride), read);
    if (!r.Ok()) return r;
    LightPage fresh;
    std::copy_n(read.begin(), LightPage::kSize, fresh.bytes.begin());
    fresh.bytes[LightPage::kProfileByte] = current[0];
    profile = current[0];
    page = fresh;
    return kResultOk;
}

void CLightPageEngine::StoreMirror(const LightPage& page, int profile) {
    // One lock, so readers never see a page with another page's flag or profile number.
    std::lock_guard lock(stateMutex_);
    mirror_ = page;
    mirrorValid_ = true;
    currentProfile_ = profile;
}

bool CLightPageEngine::EnsureMirror() {
    return SettingsValid() || ReadMirror().Ok();
}

Result CLightPageEngine::ReadMirror() {
    uint8_t p = 0;
    LightPage page;
    const Result r = ReadPage(p, page);
    if (r.Ok()) StoreMirror(page, p);
    return r;
}

Result CLightPageEngine::ReloadSettings() {
    // Unpauses the channel first; on a failed read the mirror and the profile stay as they were.
    channel_.SetPaused(false);
    uint8_t p = 0;
    LightPage page;
    const Result r = ReadPage(p, page);
    if (!r.Ok()) return r;
    StoreMirror(page, p);
    // LightOf merges the page into the existing record rather than replacing it.
    profile_.SetLightInfo(LightOf(page, profile_.GetLightInfo(), lists_));
    SaveProfile();
    return kResultOk;
}

// --- writes -----------------------------------------------------------------------

Result CLightPageEngine::WriteSettings(int profileNumber) {
    // A profile of another kind (a mouse's file at the pad's path) is never
    // sent as the pad's lighting.
    if (!ProfileIsOwnKind()) return kResultNoAnswer;
    return WriteLight(profileNumber, profile_.GetLightInfo());
}

Result CLightPageEngine::WriteLight(int profileNumber, const profiles::LightInfo& light) {
    const long offset = long(profileNumber) * LightPage::kWriteStride;
    // Negative numbers and pages ending past 0x10000 are refused, so the 16-bit address below
    // cannot wrap. With a kWriteStride of 64, profile 3 starts at 192.
    if (profileNumber < 0 || offset + long(LightPage::kSize) > 0x10000) return kResultNoAnswer;
    if (!channel_.IsOpen() || !EnsureMirror()) return kResultNoAnswer;
    const LightPage page = WithLight(Mirror(), light, lists_);
    if (!channel_.BeginWrite().Ok()) return kResultNoAnswer;
    const Result r = channel_.WriteMemory(static_cast<uint16_t>(offset), page.bytes);
    // The group is closed after a failed write too.
    const Result closed = channel_.EndWrite();
    // A write error wins over a close error. The mirror is stored with the reported profile
    // number, not profileNumber, and only after both steps succeed.
    if (!r.Ok()) return r;
    if (!closed.Ok()) return closed;
    StoreMirror(page, CurrentProfile());
    return kResultOk;
}

void CLightPageEngine::LoadLightState() {
    const profiles::LightInfo light = profile_.GetLightInfo();
    std::lock_guard lock(stateMutex_);
    // The valid flag is not set, so a mirror filled only from the profile is still read from the
    // device before the next write.
    mirror_ = WithLight(mirror_, light, lists_);
}

// --- profile ------------------------------------------------------------------------

bool CLightPageEngine::LoadDefaultProfile() {
    return LoadFactoryProfile(profile_, files_.defaultProfile, kind_.profileKind);
}

bool CLightPageEngine::ProfileIsOwnKind() const {
    // An empty error text means the active root is a profile of the kind.
    return profiles::EntryKindError(profile_.GetActiveRoot(), kind_.profileKind).empty();
}

void CLightPageEngine::SaveProfile() {
    // A profile that was never given a file (the tool's look at a file) is
    // not written.
    if (!profile_.GetProfilePath().empty()) (void)profile_.Save();
}

// --- state ----------------------------------------------------------------------------

bool CLightPageEngine::SettingsValid() const {
    std::lock_guard lock(stateMutex_);
    return mirrorValid_;
}

LightPage CLightPageEngine::Mirror() const {
    std::lock_guard lock(stateMutex_);
    return mirror_;
}

int CLightPageEngine::CurrentProfile() const {
    std::lock_guard lock(stateMutex_);
    return currentProfile_;
}

}  // namespace devices::lightpage
