/*
 * Maps a device's key table onto the profile's key positions, and writes profile key assignments
 * and macros back to the device. For each position, the device key whose three bytes equal that
 * position's default is searched for. A map remembered as JSON in the device folder fills the
 * positions the search missed. ReadStartup reads DeviceInfo and the key table inside one
 * BeginWrite/EndWrite group and rebuilds the map. Writes go through that map, with macros
 * renumbered in upload order.
 */
#include "devices/KeyEngine.h"

#include <algorithm>
#include <utility>

#include "devices/MacroImage.h"
#include "devices/SmallKinds.h"
#include "devices/macro/MacroFiles.h"
#include "platform/Debug.h"
#include "profiles/JsonFile.h"

namespace devices {

// For each position the first matching key wins, and a position with no match keeps noDeviceKey.
// The key count is capped at noDeviceKey, so a found index never equals that marker. For example,
// a 9-byte table gives 3 keys; if key 2's bytes equal defaults[0], map[0] becomes 2.
std::vector<uint8_t> BuildKeyMap(std::span<const uint8_t> keyTable,
                                 std::span<const KeyAssignmentBytes> defaults,
                                 uint8_t noDeviceKey) {
    std::vector<uint8_t> map(defaults.size(), noDeviceKey);
    const size_t keys = std::min<size_t>(keyTable.size() / 3, noDeviceKey);
    for (size_t pos = 0; pos < defaults.size(); ++pos) {
        for (size_t key = 0; key < keys; ++key) {
            KeyAssignmentBytes have;
            KeyAssignmentBytes::FromTable(keyTable, key, have);
            if (have == defaults[pos]) {
                map[pos] = static_cast<uint8_t>(key);
                break;
            }
        }
    }
    return map;
}

std::vector<uint8_t> MergeRememberedKeyMap(std::vector<uint8_t> searched,
                                           std::span<const uint8_t> remembered, size_t keyCount,
                                           uint8_t noDeviceKey) {
    // A remembered map of another length, an empty one included, is ignored whole.
    if (remembered.size() != searched.size()) return searched;
    // Only gaps are filled: a key the search found always beats the remembered one. A remembered
    // index must name an existing key and differ from the marker.
    for (size_t pos = 0; pos < searched.size(); ++pos)
        if (searched[pos] == noDeviceKey && remembered[pos] < keyCount &&
            remembered[pos] < noDeviceKey)
            searched[pos] = remembered[pos];
    return searched;
}

std::vector<uint8_t> ReadRememberedKeyMap(const std::string& path, size_t positions,
                                          size_t keyCount) {
    // Any mismatch gives an empty map, which MergeRememberedKeyMap then ignores. Mismatches are: a
    // root that is not an object, another key count or position count, a non-integer entry, or an
    // entry above 255.
    const Json::Value root = profiles::CJsonFile().ReadJsonFile(path);
    if (!root.isObject()) return {};
    const Json::Value& count = root["KeyCount"];
    const Json::Value& map = root["KeyMap"];
    if (!count.isUInt() || count.asUInt() != keyCount || !map.isArray() || map.size() != positions)
        return {};
    std::vector<uint8_t> out;
    out.reserve(positions);
    for (const Json::Value& entry : map) {
        if (!entry.isUInt() || entry.asUInt() > 255) return {};
        out.push_back(static_cast<uint8_t>(entry.asUInt()));
    }
    return out;
}

bool WriteRememberedKeyMap(const std::string& path, std::span<const uint8_t> map, size_t keyCount) {
    Json::Value root(Json::objectValue);
    root["KeyCount"] = static_cast<Json::UInt>(keyCount);
    root["KeyMap"] = Json::Value(Json::arrayValue);
    for (uint8_t entry : map)
        root["KeyMap"].append(entry);
    return profiles::CJsonFile().WriteJsonFile(path, root);
}

// Each mapped position gets its profile assignment. A macro number is replaced by its index in
// uploadList, in order of first use, so the device sees macros numbered from 0 in upload order.
// For example, positions using macros 5, 2, 5 get 0, 1, 0, and uploadList becomes {5, 2}. A macro
// number at or past macroCount falls back to the position's default. Positions without a device
// key or a profile record stay empty.
MacroRenumbering RenumberMacros(const std::vector<profiles::KeyRecord>& keys,
                                std::span<const uint8_t> keyMap,
                                std::span<const KeyAssignmentBytes> defaults, int macroCount,
                                uint8_t noDeviceKey) {
    MacroRenumbering out;
    out.assignments.resize(keyMap.size());
    for (size_t pos = 0; pos < keyMap.size(); ++pos) {
        if (keyMap[pos] == noDeviceKey || pos >= keys.size()) continue;
        const profiles::KeyRecord& k = keys[pos];
        KeyAssignmentBytes a{k.type, k.data1, k.data2};
        if (a.IsMacro()) {
            if (a.first < macroCount) {
                auto it = std::find(out.uploadList.begin(), out.uploadList.end(), a.first);
                if (it == out.uploadList.end()) it = out.uploadList.insert(it, a.first);
                a.first = static_cast<uint8_t>(it - out.uploadList.begin());
            } else {
                a = pos < defaults.size() ? defaults[pos] : KeyAssignmentBytes{};
            }
        }
        out.assignments[pos] = a;
    }
    return out;
}

// keyMap_ holds noDeviceKey at every position until a key table has been read.
CKeyEngine::CKeyEngine(DeviceChannel& channel, profiles::CBasicProfiledata& profile,
                       KeyEngineFolders folders, const KeyEngineKind& kind)
    : channel_(channel),
      profile_(profile),
      folders_(std::move(folders)),
      kind_(kind),
      keyMap_(kind.positionDefaults.size(), kind.noDeviceKey) {}

void CKeyEngine::LoadConfigLists() {
    profiles::ConfigListFiles files;
    files.macroList = MacroListPath();
    files.defaultLight = folders_.defaultDataFolder + "default_light.json";
    files.lightConfig = folders_.deviceFolder + kind_.lightConfigFile;
    files.lightTable = kind_.lightTable;
    profiles::LoadConfigLists(lists_, files);
}

void CKeyEngine::StoreInfo(const DeviceInfo& info) {
    info_ = info;
    infoValid_ = true;
    OnInfoRead();
}

Result CKeyEngine::ReadInfoStep() {
    DeviceInfo fresh;
    const Result r = channel_.ReadInfo(fresh);
    if (r.Ok()) StoreInfo(fresh);
    return r;
}

bool CKeyEngine::EnsureDeviceInfo() {
    LinkSteps step = Steps();
    return EnsureDeviceInfo(step);
}

// Returns false when the link was abandoned, even if DeviceInfo had been stored by an earlier
// read.
bool CKeyEngine::EnsureDeviceInfo(LinkSteps& step) {
    if (!infoValid_) (void)ReadStartup(step);  // the state it leaves is what counts
    return infoValid_ && !step.Abandoned();
}

Result CKeyEngine::ReadStartup() {
    LinkSteps step = Steps();
    return ReadStartup(step);
}

Result CKeyEngine::ReadStartup(LinkSteps& step) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    if (!step([&] { return channel_.BeginWrite(); })) return kResultNoAnswer;
    // The config length is set before the table read because ReadKeyTable reads only
    // min(configLength, buffer) bytes. KeyTableLength is at most 512, so SetConfigLength does not
    // refuse it.
    bool ok = step([&] { return ReadInfoStep(); }) == kResultOk &&
              channel_.SetConfigLength(static_cast<uint16_t>(info_.KeyTableLength())).Ok();
    // Reading into a local buffer means a failed read leaves the previous keyTable_ and key map in
    // place.
    std::vector<uint8_t> table(info_.KeyTableLength());
    ok = ok && step([&] { return channel_.ReadKeyTable(table); }) == kResultOk;
    ok = ok && ReadStartupExtra(step);
    // The group is closed after a failed read too: the device is not left
    // waiting (unless the link is gone).
    step([&] { return channel_.EndWrite(); });
    // A read the link cut short is not taken (DeviceInfo, once read, is).
    if (!ok || step.Abandoned()) return kResultNoAnswer;
    keyTable_ = std::move(table);
    keyTableValid_ = true;
    BuildKeyMapFromTable();
    OnKeyTableRead();
    return kResultOk;
}

// The remembered map is read with the current key count, so a map saved for a table of another
// size is dropped and the search result stands alone. The file is written only when the merged map
// differs from what was read.
void CKeyEngine::BuildKeyMapFromTable() {
    const size_t keyCount = keyTable_.size() / 3;
    const std::string path = folders_.deviceFolder + kKeyMapFile;
    const std::vector<uint8_t> remembered =
        ReadRememberedKeyMap(path, kind_.positionDefaults.size(), keyCount);
    keyMap_ =
        MergeRememberedKeyMap(BuildKeyMap(keyTable_, kind_.positionDefaults, kind_.noDeviceKey),
                              remembered, keyCount, kind_.noDeviceKey);
    // Kept for the next read, which may find keys that were re-assigned since.
    if (keyMap_ != remembered && !WriteRememberedKeyMap(path, keyMap_, keyCount))
        platform::DebugOutF("key map: cannot write %s", path.c_str());
}

bool CKeyEngine::EnsureKeyTable(LinkSteps& step) {
    return keyTableValid_ || ReadStartup(step).Ok();
}

// The list file is read on each call. A missing list counts as zero macros, and then every macro
// assignment falls back to its default.
int CKeyEngine::MacroCount() const {
    const auto list = macro::ReadMacroList(MacroListPath());
    return list ? static_cast<int>(list->size()) : 0;
}

std::vector<int> CKeyEngine::CollectUsedMacros(const std::vector<profiles::KeyRecord>& keys) {
    return RenumberMacros(keys, AssignableMap(), kind_.positionDefaults, MacroCount(),
                          kind_.noDeviceKey)
        .uploadList;
}

// Outcomes are checked in this order: an unreachable device or nothing to upload gives Done; a
// missing DeviceInfo gives Failed; an image that is too large gives Overflow; otherwise the result
// of the write is returned.
MacroUploadResult CKeyEngine::UploadMacros(const std::vector<int>& macroNumbers) {
    LinkSteps step = Steps();
    // The capacity is read before every upload; through the receiver a device
    // that is not reachable ends the upload here, with nothing to report.
    if (channel_.IsOpen() && !step([&] { return ReadInfoStep(); }))
        return MacroUploadResult::Done();
    const auto list = macro::ReadMacroList(MacroListPath());
    if (!list || list->empty() || macroNumbers.empty()) return MacroUploadResult::Done();

    // Each file is read once: the same events are counted and uploaded.
    MacroImage image;
    // AddMacro is called once per number, even with no events, so the i-th macro added matches
    // uploadList[i] and the numbers RenumberMacros assigned. An unknown number adds an empty macro
    // instead of shifting the later ones.
    for (int n : macroNumbers) {
        std::vector<MacroImageEvent> events;
        if (n >= 0 && static_cast<size_t>(n) < list->size())
            events = macro::ReadMacroEvents(
                macro::MacroFilePath(folders_.deviceFolder, (*list)[static_cast<size_t>(n)].guid));
        image.AddMacro(std::move(events));
    }
    if (!channel_.IsOpen()) return MacroUploadResult::Done();
    // Without DeviceInfo the capacity is unknown: that is a failure to reach
    // the device, not macros that do not fit.
    if (!infoValid_) return MacroUploadResult::Failed();
    const size_t size = image.Size();
    const size_t capacity = info_.MacroMemoryBytes();
    // The excess is reported in 4-byte units and capped at 2^28: a 600-byte image with 512 bytes
    // of capacity gives 22.
    if (size > capacity)
        return MacroUploadResult::Overflow(
            static_cast<int>(std::min<size_t>((size - capacity) >> 2, 1 << 28)));

    std::vector<uint8_t> bytes;
    if (!image.Build(bytes)) return MacroUploadResult::Failed();
    return step.Group([&] { return channel_.WriteMacros(bytes); }) == kResultOk
               ? MacroUploadResult::Done()
               : MacroUploadResult::Failed();
}

// DeviceInfo is read first, so an unreachable device fails before any table is built. The key
// table is read only when none is cached. The cached table is copied, and only positions with a
// planned assignment are overwritten, at the device key the map gives them. Every other key keeps
// its current bytes.
Result CKeyEngine::WriteKeyAssignments(int bank, const std::vector<profiles::KeyRecord>& keys) {
    if (!channel_.IsOpen()) return kResultNoAnswer;
    LinkSteps step = Steps();
    if (step([&] { return ReadInfoStep(); }) != kResultOk) return kResultNoAnswer;
    if (!EnsureKeyTable(step)) return kResultNoAnswer;

    std::vector<uint8_t> table = keyTable_;
    const MacroRenumbering plan = RenumberMacros(keys, AssignableMap(), kind_.positionDefaults,
                                                 MacroCount(), kind_.noDeviceKey);
    for (size_t pos = 0; pos < plan.assignments.size(); ++pos)
        if (plan.assignments[pos]) plan.assignments[pos]->StoreInto(table, keyMap_[pos]);

    return ResultOf(step.Group([&] { return channel_.WriteKeyTable(table, bank); }));
}

// Only the first assignablePositions entries take part in assignment and macro renumbering.
std::span<const uint8_t> CKeyEngine::AssignableMap() const {
    return std::span<const uint8_t>(keyMap_).first(
        std::min(keyMap_.size(), kind_.assignablePositions));
}

bool CKeyEngine::ProfileIsOwnKind() const {
    return profiles::EntryKindError(profile_.GetActiveRoot(), kind_.profileKind).empty();
}

Result CKeyEngine::WriteProfileKeyAssignments(int bank) {
    if (!ProfileIsOwnKind()) return kResultNoAnswer;
    return WriteKeyAssignments(bank, profile_.GetKeyList());
}

// The lists are reloaded so the macro count is current. Any key whose macro number is past the
// list reverts to its record's default, and the profile is saved only when something changed.
bool CKeyEngine::DropStaleMacroAssignments() {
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

bool CKeyEngine::StoreKeyAssignment(size_t position, KeyAssignmentBytes a) {
    std::vector<profiles::KeyRecord> keys = profile_.GetKeyList();
    if (position >= keys.size() || position >= kind_.assignablePositions) return false;
    keys[position].SetAssignment(a.ToInt());
    profile_.SetKeyList(keys);
    SaveProfile();
    return true;
}

// Keys are not written when the macro upload did not finish, so no key is left pointing at a macro
// the device lacks. In that case the upload's result is returned as an int; otherwise the result
// is 0 or -1.
int CKeyEngine::SendKeyAssignments() {
    const std::vector<profiles::KeyRecord> keys = profile_.GetKeyList();
    const MacroUploadResult macros = UploadMacros(CollectUsedMacros(keys));
    if (!macros.IsDone()) return macros;
    // A device that cannot be reached did not take the keys: that is a
    // failure, never a success.
    return WriteKeyAssignments(0, keys) == kResultOk ? 0 : -1;
}

// True only when this position holds the left button and no other position does. A kind that does
// not keep a left button always gets false.
bool CKeyEngine::IsOnlyLeftButton(size_t position) {
    if (!kind_.keepsLeftButton) return false;
    constexpr int32_t kLeftButton = 0x100100;
    const std::vector<profiles::KeyRecord> keys = profile_.GetKeyList();
    if (position >= keys.size() || keys[position].Assignment() != kLeftButton) return false;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i != position && keys[i].Assignment() == kLeftButton) return false;
    return true;
}

bool CKeyEngine::LoadDefaultProfile() {
    return LoadFactoryProfile(profile_, folders_.defaultDataFolder + kind_.defaultProfileFile,
                              kind_.profileKind);
}

void CKeyEngine::SaveProfile() {
    // A profile that was never given a file (a tool's look at a tree) is not written.
    if (!profile_.GetProfilePath().empty()) (void)profile_.Save();
}

}  // namespace devices
