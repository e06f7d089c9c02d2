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

// The result of a step that may have been abandoned: no answer when it was.
int ResultOf(const std::optional<int>& step) {
    return step.value_or(kResultNoAnswer);
}

}  // namespace

// The steps of one operation on the mouse, including the reads it makes on
// the way. Through the receiver every step is preceded by a link check, and
// the first check that fails abandons the operation: neither that step nor
// any later one is sent. On the cable the check sends nothing and passes.
class LinkSteps {
  public:
    explicit LinkSteps(DeviceChannel& channel) : channel_(channel) {}

    // The step's result; nullopt when the link is down (now or at an earlier
    // step of the operation) and nothing was sent.
    template <class Step>
    std::optional<int> operator()(Step&& step) {
        if (abandoned_ || !channel_.IsLinkUp()) {
            abandoned_ = true;
            return std::nullopt;
        }
        return std::forward<Step>(step)();
    }
    bool Abandoned() const { return abandoned_; }

    // A write group: BeginWrite, the write, EndWrite, each a step. The
    // write's result; none when the link dropped at any of the three (a
    // group that was not closed is not done). A failed write is closed too.
    template <class Write>
    std::optional<int> Group(Write&& write) {
        if (!(*this)([&] { return channel_.BeginWrite(); })) return std::nullopt;
        const std::optional<int> r = (*this)(std::forward<Write>(write));
        if (!(*this)([&] { return channel_.EndWrite(); })) return std::nullopt;
        return r;
    }

  private:
    DeviceChannel& channel_;
    bool abandoned_ = false;
};

MacroRenumbering RenumberMacros(const std::vector<profiles::KeyRecord>& keys, const KeyMap& map,
                                int macroCount) {
    MacroRenumbering out;
    for (size_t pos = 0; pos < kKeyPositions; ++pos) {
        if (map[pos] == kNoDeviceKey || pos >= keys.size()) continue;
        const profiles::KeyRecord& k = keys[pos];
        KeyAssignmentBytes a{k.type, k.data1, k.data2};
        if (a.IsMacro()) {
            if (a.first < macroCount) {
                auto it = std::find(out.uploadList.begin(), out.uploadList.end(), a.first);
                if (it == out.uploadList.end()) it = out.uploadList.insert(it, a.first);
                a.first = static_cast<uint8_t>(it - out.uploadList.begin());
            } else {
                a = DefaultAssignment(pos);
            }
        }
        out.assignments[pos] = a;
    }
    return out;
}

CMouseEngine::CMouseEngine(DeviceChannel& channel, profiles::CMouseProfiledata& profile,
                           MouseEngineFolders folders)
    : channel_(channel), profile_(profile), folders_(std::move(folders)) {
    keyMap_.fill(kNoDeviceKey);
}

void CMouseEngine::SetScreenSize(uint16_t width, uint16_t height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void CMouseEngine::LoadConfigLists() {
    profiles::ConfigListFiles files;
    files.macroList = MacroListPath();
    files.defaultLight = folders_.defaultDataFolder + "default_light.json";
    files.lightConfig = folders_.deviceFolder + "korva_light.config";
    files.lightTable = kLightTableMouse;
    profiles::LoadConfigLists(lists_, files);
}

void CMouseEngine::StoreInfo(const DeviceInfo& info) {
    info_ = info;
    infoValid_ = true;
    dpi_ = CMouseDpiRules(info_);
}

int CMouseEngine::ReadInfoStep() {
    DeviceInfo fresh;
    const int r = channel_.ReadInfo(fresh);
    if (r == kResultOk) StoreInfo(fresh);
    return r;
}

bool CMouseEngine::EnsureDeviceInfo() {
    LinkSteps step(channel_);
    return EnsureDeviceInfo(step);
}

bool CMouseEngine::EnsureDeviceInfo(LinkSteps& step) {
    if (!infoValid_) ReadStartup(step);
    return infoValid_ && !step.Abandoned();
}

// --- reads --------------------------------------------------------------------

int CMouseEngine::ReadStartup() {
    LinkSteps step(channel_);
    return ReadStartup(step);
}

int CMouseEngine::ReadStartup(LinkSteps& step) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    if (!step([&] { return channel_.BeginWrite(); })) return kResultNoAnswer;
    bool ok = step([&] { return ReadInfoStep(); }) == kResultOk &&
              channel_.SetConfigLength(static_cast<uint16_t>(info_.KeyTableLength())) == kResultOk;
    std::vector<uint8_t> table(info_.KeyTableLength());
    ok = ok && step([&] { return channel_.ReadKeyTable(table); }) == kResultOk;
    // The group is closed after a failed read too: the mouse is not left
    // waiting (unless the link is gone).
    step([&] { return channel_.EndWrite(); });
    // A read the link cut short is not taken (DeviceInfo, once read, is).
    if (!ok || step.Abandoned()) return kResultNoAnswer;
    keyTable_ = std::move(table);
    keyTableValid_ = true;
    keyMap_ = BuildKeyMap(keyTable_);
    return kResultOk;
}

int CMouseEngine::ReadPage(LinkSteps& step, uint8_t& profile, MouseSettingsPage& page) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    uint8_t current[1] = {0};
    int r = ResultOf(step([&] { return channel_.ReadMemory(0, current); }));
    if (r != kResultOk) return r;
    MouseSettingsPage fresh;
    r = ResultOf(step([&] {
        return channel_.ReadMemory(static_cast<uint16_t>(current[0] * MouseSettingsPage::kStride),
                                   fresh.bytes);
    }));
    if (r != kResultOk) return r;
    fresh.bytes[0] = current[0];
    profile = current[0];
    page = fresh;
    return kResultOk;
}

void CMouseEngine::StoreMirror(const MouseSettingsPage& page, int profile) {
    std::lock_guard lock(stateMutex_);
    mirror_ = page;
    mirrorValid_ = true;
    currentProfile_ = profile;
}

int CMouseEngine::ReadMirror() {
    LinkSteps step(channel_);
    return ReadMirror(step);
}

int CMouseEngine::ReadMirror(LinkSteps& step) {
    uint8_t p = 0;
    MouseSettingsPage page;
    const int r = ReadPage(step, p, page);
    if (r == kResultOk) StoreMirror(page, p);
    return r;
}

int CMouseEngine::ReloadSettings() {
    channel_.SetPaused(false);
    LinkSteps step(channel_);
    uint8_t p = 0;
    MouseSettingsPage page;
    if (ReadPage(step, p, page) != kResultOk) return 0;
    StoreMirror(page, p);

    profiles::LightInfo light = profile_.GetLightInfo();  // keeps the direction
    light.selectItem = static_cast<uint8_t>(ModeIndexForCode(lists_, page.ModeCode()));
    // Brightness and speed index the five levels; a device byte outside them
    // is kept in range so that the saved profile stays a valid one.
    light.light = static_cast<uint8_t>(std::clamp<int>(page.Brightness(), 0, 4));
    light.speed = static_cast<uint8_t>(std::clamp(page.Speed(), 0, 4));
    light.multiColor = page.MultiColor();
    light.red = page.Red();
    light.green = page.Green();
    light.blue = page.Blue();
    {
        std::lock_guard lock(stateMutex_);
        light_ = light;
    }
    profile_.SetActiveStage(page.ActiveStage());
    profile_.SetLightInfo(light);
    SaveProfile();
    return 1;
}

bool CMouseEngine::EnsureKeyTable(LinkSteps& step) {
    return keyTableValid_ || ReadStartup(step) == kResultOk;
}

bool CMouseEngine::EnsureMirror(LinkSteps& step) {
    return SettingsValid() || ReadMirror(step) == kResultOk;
}

// --- writes -------------------------------------------------------------------

MouseSettingsSource CMouseEngine::SourceFromProfile() {
    MouseSettingsSource src;
    src.light = profile_.GetLightInfo();
    src.pollingIndex = static_cast<uint8_t>(profile_.GetSystemStages()[2] >> 16);
    src.activeStage = static_cast<uint8_t>(profile_.GetActiveStage());
    src.stages = profile_.GetDPIStages();
    src.corrections = profile_.GetCorrectInfo();
    return src;
}

bool CMouseEngine::ProfileIsMouse() const {
    return profiles::EntryKindError(profile_.GetActiveRoot(), profiles::ProfileKind::kMouse)
        .empty();
}

int CMouseEngine::WriteSettings(int profileNumber, uint8_t byte0, uint8_t byte59, uint16_t width,
                                uint16_t height) {
    // Without a mouse profile (none loaded, the factory one missing too) the
    // page would switch every DPI stage off: nothing is sent.
    if (!ProfileIsMouse()) return kResultNoAnswer;
    MouseSettingsSource src = SourceFromProfile();
    src.byte0 = byte0;
    src.byte59 = byte59;
    src.screenWidth = width;
    src.screenHeight = height;
    const MouseSettingsPage page = BuildSettingsPage(src, lists_);
    if (profileNumber < 0 || profileNumber > 0xFF) return kResultNoAnswer;
    // A mouse that did not answer its start-up read is asked again, so that
    // its DPI rules are known from the first settings it takes.
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step(channel_);
    if (!EnsureDeviceInfo(step) || !EnsureMirror(step)) return kResultNoAnswer;
    const int r = WritePage(step, profileNumber, page);
    if (r == kResultOk) StoreMirror(page, profileNumber);
    return r;
}

int CMouseEngine::WriteSettings() {
    return WriteSettings(0, 0, 1, screenWidth_, screenHeight_);
}

int CMouseEngine::WriteMirrorPage(const MouseSettingsPage& page) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step(channel_);
    if (!EnsureMirror(step)) return kResultNoAnswer;
    const int p = CurrentProfile();
    MouseSettingsPage out = page;
    out.bytes[0] = static_cast<uint8_t>(p);
    const int r = WritePage(step, p, out);
    if (r == kResultOk) StoreMirror(out, p);
    return r;
}

int CMouseEngine::WritePage(LinkSteps& step, int profileNumber, const MouseSettingsPage& page) {
    return ResultOf(step.Group([&] {
        return channel_.WriteMemory(
            static_cast<uint16_t>(profileNumber * MouseSettingsPage::kStride), page.bytes);
    }));
}

int CMouseEngine::MacroCount() const {
    const auto list = macro::ReadMacroList(MacroListPath());
    return list ? static_cast<int>(list->size()) : 0;
}

std::vector<int> CMouseEngine::CollectUsedMacros(const std::vector<profiles::KeyRecord>& keys) {
    return RenumberMacros(keys, keyMap_, MacroCount()).uploadList;
}

int CMouseEngine::UploadMacros(const std::vector<int>& macroNumbers) {
    constexpr int kFailure = -1;
    LinkSteps step(channel_);
    // The capacity is read before every upload; through the receiver a mouse
    // that is not reachable ends the upload here, with nothing to report.
    if (channel_.IsOpen() && !step([&] { return ReadInfoStep(); })) return 0;
    const auto list = macro::ReadMacroList(MacroListPath());
    if (!list || list->empty() || macroNumbers.empty()) return 0;

    // Each file is read once: the same events are counted and uploaded.
    MacroImage image;
    for (int n : macroNumbers) {
        std::vector<MacroImageEvent> events;
        if (n >= 0 && static_cast<size_t>(n) < list->size())
            events = macro::ReadMacroEvents(
                macro::MacroFilePath(folders_.deviceFolder, (*list)[static_cast<size_t>(n)].guid));
        image.AddMacro(std::move(events));
    }
    if (!channel_.IsOpen()) return 0;
    // Without DeviceInfo the capacity is unknown: that is a failure to reach
    // the mouse, not macros that do not fit.
    if (!infoValid_) return kFailure;
    const size_t size = image.Size();
    const size_t capacity = info_.MacroMemoryBytes();
    if (size > capacity)
        return static_cast<int>(std::min<size_t>((size - capacity) >> 2, 1 << 28)) + 1;

    std::vector<uint8_t> bytes;
    if (!image.Build(bytes)) return kFailure;
    return step.Group([&] { return channel_.WriteMacros(bytes); }) == kResultOk ? 0 : kFailure;
}

int CMouseEngine::WriteKeyAssignments(int bank, const std::vector<profiles::KeyRecord>& keys) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step(channel_);
    if (step([&] { return ReadInfoStep(); }) != kResultOk) return kResultNoAnswer;
    if (!EnsureKeyTable(step)) return kResultNoAnswer;

    std::vector<uint8_t> table = keyTable_;
    const MacroRenumbering plan = RenumberMacros(keys, keyMap_, MacroCount());
    for (size_t pos = 0; pos < kKeyPositions; ++pos)
        if (plan.assignments[pos]) plan.assignments[pos]->StoreInto(table, keyMap_[pos]);

    return ResultOf(step.Group([&] { return channel_.WriteKeyTable(table, bank); }));
}

int CMouseEngine::WriteProfileKeyAssignments(int bank) {
    if (!ProfileIsMouse()) return kResultNoAnswer;
    return WriteKeyAssignments(bank, profile_.GetKeyList());
}

bool CMouseEngine::DropStaleMacroAssignments() {
    LoadConfigLists();
    const size_t names = lists_.macroNames.size();
    std::vector<profiles::KeyRecord> keys = profile_.GetKeyList();
    bool changed = false;
    for (profiles::KeyRecord& k : keys) {
        const KeyAssignmentBytes a{k.type, k.data1, k.data2};
        if (a.IsMacro() && a.first >= names) {
            k.SetAssignment(k.DefaultAssignment());
            changed = true;
        }
    }
    if (!changed) return false;
    profile_.SetKeyList(keys);
    SaveProfile();
    return true;
}

bool CMouseEngine::LoadDefaultProfile() {
    const Json::Value file = profiles::CJsonFile().ReadJsonFile(folders_.defaultDataFolder +
                                                                kFolderName + std::string(".Json"));
    // A factory file that is no valid mouse profile is not taken either.
    if (!profiles::CheckProfileTree(file, profiles::ProfileKind::kMouse).Valid()) return false;
    const Json::Value& entry = profiles::json::Element(profiles::json::Member(file, "Device"), 0);
    const std::string path = profile_.GetProfilePath();
    if (path.empty()) return profile_.UseProfileTree(file);
    if (!profile_.WriteDeviceEntry(entry, path)) return false;
    profile_.LoadProfile(path);
    return true;
}

int CMouseEngine::UploadShootData() {
    constexpr int kRefused = -1;
    LinkSteps step(channel_);
    if (channel_.IsOpen() && !step([&] { return ReadInfoStep(); })) return kResultNoAnswer;
    MacroImage image;
    for (int g = 0; g < kShootGuns; ++g)
        image.AddMacro(macro::ReadMacroEvents(folders_.deviceFolder + "ShootData_" +
                                              std::to_string(g) + ".Shoot"));
    std::vector<uint8_t> bytes;
    if (!image.Build(bytes)) return kRefused;  // above 65535 bytes
    if (!channel_.IsOpen()) return kResultNoAnswer;
    return ResultOf(step.Group([&] { return channel_.WriteShootData(bytes); }));
}

MouseApplyResults CMouseEngine::ApplyWholeProfile(const std::function<void()>& refreshPage) {
    MouseApplyResults out;
    out.droppedStaleMacros = DropStaleMacroAssignments();
    if (refreshPage) refreshPage();
    out.settings = WriteSettings();
    out.usedMacros = CollectUsedMacros(profile_.GetKeyList());
    out.macros = UploadMacros(out.usedMacros);
    if (out.macros == 0) out.keys = WriteProfileKeyAssignments(0);
    return out;
}

// --- events and state -----------------------------------------------------------

MouseDeviceEvent CMouseEngine::OnDeviceEvent(uint16_t value) {
    MouseDeviceEvent ev;
    const int high = value >> 8;
    if (high != 0x10 && high != 0x11) return ev;
    ev.refresh = true;
    ev.profile = value & 0x0F;
    if (high == 0x11) ev.activeStage = (value >> 4) & 0x0F;
    std::lock_guard lock(stateMutex_);
    currentProfile_ = ev.profile;
    mirror_.bytes[0] = static_cast<uint8_t>(ev.profile);
    if (ev.activeStage >= 0) mirror_.bytes[12] = static_cast<uint8_t>(ev.activeStage);
    return ev;
}

bool CMouseEngine::SettingsValid() const {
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

void CMouseEngine::SaveProfile() {
    if (!profile_.GetProfilePath().empty()) profile_.Save();
}

}  // namespace devices::mouse
