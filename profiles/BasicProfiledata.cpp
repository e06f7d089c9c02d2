/*
 * Maps the JSON of a device's profile onto fixed light, audio light, light list, key and effect
 * records, through byte field tables. Loading takes Device[deviceIndex_] of a profile file into
 * the active or the secondary root. When that entry is missing or refused, it falls back to the
 * default profile file and writes the result back. Getters read from the roots and cache the
 * record in a member; setters update both cache and root. The root stays in memory until Save,
 * SaveSecondaryTo or WriteDeviceEntry merges it into a file. GetCustomEffectList depends on the
 * cached light record's selectItem, so GetLightInfo or SetLightInfo must come first.
 */
#include "profiles/BasicProfiledata.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/Debug.h"
#include "profiles/FieldTables.h"
#include "profiles/JsonAccess.h"

namespace profiles {
namespace {

// Names and byte positions of the light record's members; bytes 8 to 10 have no member in this
// table.
constexpr ByteField kLightFields[] = {
    {"SelectItem", 0, false},   {"Light", 1, false},       {"Speed", 2, false},
    {"Fx", 3, false},           {"MultiColor", 4, true},   {"Red", 5, false},
    {"Green", 6, false},        {"Blue", 7, false},        {"ZZCCLedMode", 11, false},
    {"CustomGroup", 12, false}, {"OldLedmode", 13, false},
};

constexpr ByteField kAudioLightFields[] = {
    {"AudioMode", 0, false}, {"BkColorR", 1, false},   {"BkColorG", 2, false},
    {"BkColorB", 3, false},  {"FgColorR", 4, false},   {"FgColorG", 5, false},
    {"FgColorB", 6, false},  {"7ColorFlags", 7, true}, {"ColorTypeFlags", 8, true},
};

// Same names and positions as kEffectStepFields, but with the flag set for LEDDirection and
// LEDMultiColor.
constexpr ByteField kLightListFields[] = {
    {"LEDREGMode", 0, false},  {"LEDBrightness", 1, false}, {"LEDSpeed", 2, false},
    {"LEDDirection", 3, true}, {"LEDMultiColor", 4, true},  {"red", 5, false},
    {"green", 6, false},       {"blue", 7, false},
};

// Custom effect steps read every field as an integer.
constexpr ByteField kEffectStepFields[] = {
    {"LEDREGMode", 0, false},   {"LEDBrightness", 1, false}, {"LEDSpeed", 2, false},
    {"LEDDirection", 3, false}, {"LEDMultiColor", 4, false}, {"red", 5, false},
    {"green", 6, false},        {"blue", 7, false},
};

// present is 0 for a null element, such as a gap in the array, and 1 for any other.
LightListEntry LightListEntryOf(const Json::Value& element) {
    auto b = ReadByteFields<8>(element, kLightListFields);
    LightListEntry e{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 0};
    e.present = element.isNull() ? 0 : 1;
    return e;
}

LightEffectStep EffectStepOf(const Json::Value& element) {
    auto b = ReadByteFields<8>(element, kEffectStepFields);
    LightEffectStep s{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 0, 0};
    // Time and Cyle are outside the byte table; they are read as integers and narrowed to 32 bits.
    s.time = static_cast<std::int32_t>(json::IntMember(element, "Time"));
    s.cyle = static_cast<std::int32_t>(json::IntMember(element, "Cyle"));
    return s;
}

// Both indices are the array position, so the third element gets 2 for each.
std::vector<KeyRecord> ReadKeyList(const Json::Value& root) {
    const Json::Value& keys = json::Member(root, "KeyList");
    std::vector<KeyRecord> list;
    list.reserve(json::Size(keys));
    for (Json::ArrayIndex i = 0; i < json::Size(keys); ++i) {
        const Json::Value& key = keys[i];
        KeyRecord r;
        r.index = r.defaultIndex = static_cast<std::uint16_t>(i);
        r.SetAssignment(json::IntMember(key, "Assignment"));
        r.SetDefaultAssignment(json::IntMember(key, "DefaultAssignment"));
        list.push_back(r);
    }
    return list;
}

// Only elements 0 to list.size()-1 are touched, and in each only Assignment is assigned; later
// elements stay as they were.
void WriteKeyList(Json::Value& root, const std::vector<KeyRecord>& list) {
    Json::Value& keys = json::ObjectMember(root, "KeyList");
    for (std::size_t i = 0; i < list.size(); ++i) {
        Json::Value& key = json::ArrayElement(keys, static_cast<Json::ArrayIndex>(i));
        json::ObjectMember(key, "Assignment") = json::IntValue(list[i].Assignment());
    }
}

// Any non-object value, such as an array or a number, is replaced by an empty object and its
// content is dropped.
Json::Value& AsObject(Json::Value& root) {
    if (!root.isObject()) root = Json::Value(Json::objectValue);
    return root;
}

}  // namespace

void CBasicProfiledata::SetProfilePath(const std::string& path) {
    if (!path.empty()) profilePath_ = path;
}

void CBasicProfiledata::SetDefaultProfilePath(const std::string& path) {
    if (!path.empty()) defaultProfilePath_ = path;
}

void CBasicProfiledata::SetDeviceIndex(int index) {
    // Out-of-range values leave the index unchanged, so no entry past Device[3] is addressed.
    if (index >= 0 && index <= kMaxDeviceIndex) deviceIndex_ = index;
}

Json::Value CBasicProfiledata::DeviceEntryOf(const Json::Value& file) const {
    // Returned by value, so the root does not share data with the file tree it came from.
    const Json::Value& entry =
        json::Element(json::Member(file, "Device"), static_cast<Json::ArrayIndex>(deviceIndex_));
    // An entry of any other type is as good as missing.
    return entry.isObject() ? entry : Json::Value();
}

std::string CBasicProfiledata::FileRefusal(const Json::Value&) const {
    return {};
}

Json::Value CBasicProfiledata::LoadInto(Json::Value& root, const std::string& path,
                                        bool forDevice) {
    Json::Value file = jsonFile_.ReadJsonFile(path);
    root = DeviceEntryOf(file);
    // The refusal is asked only for an entry that was found, and only in a load meant for the
    // device; secondary loads take any entry.
    const std::string refusal = root.isNull() || !forDevice ? std::string() : FileRefusal(file);
    if (!refusal.empty()) {
        platform::DebugOutF("profile %s refused: %s\n", path.c_str(), refusal.c_str());
        root = Json::Value();
    }
    if (root.isNull()) {
        // The file is null when it is missing, empty, too large or not JSON. KeepUnreadableFile
        // renames only an existing non-empty regular file, so a missing one is simply created.
        if (file.isNull() || !refusal.empty()) KeepUnreadableFile(path);
        const Json::Value defaults = jsonFile_.ReadJsonFile(defaultProfilePath_);
        // A refused default file leaves the root null, and that null entry is still written into
        // the profile.
        const bool refused = forDevice && !FileRefusal(defaults).empty();
        root = refused ? Json::Value() : DeviceEntryOf(defaults);
        // The write keeps the file's other members and other device entries; only
        // Device[deviceIndex_] changes.
        if (!file.isObject()) file = Json::Value(Json::objectValue);
        json::ArrayElement(json::ObjectMember(file, "Device"),
                           static_cast<Json::ArrayIndex>(deviceIndex_)) = root;
        jsonFile_.WriteJsonFile(path, file);
    }
    return root;
}

Json::Value CBasicProfiledata::LoadProfile(const std::string& path) {
    return LoadInto(activeRoot_, path, true);
}

Json::Value CBasicProfiledata::LoadSecondaryProfile(const std::string& path) {
    return LoadInto(secondaryRoot_, path, false);
}

bool CBasicProfiledata::UseProfileTree(const Json::Value& file) {
    activeRoot_ = DeviceEntryOf(file);
    return !activeRoot_.isNull();
}

Json::Value& CBasicProfiledata::MutableRoot() {
    return AsObject(activeRoot_);
}

Json::Value CBasicProfiledata::LoadLightConfig(const std::string& path) {
    lightConfig_ = jsonFile_.ReadJsonFile(path);
    // Recorded even when the read fails, so relative effect names still resolve against this
    // folder.
    lightConfigLoadedFrom_ = path;
    return lightConfig_;
}

std::string CBasicProfiledata::ResolveEffectPath(const std::string& name) const {
    // Example: with the light configuration loaded from /data/dev/light.json, abc.light becomes
    // /data/dev/abc.light. An absolute name is kept as it is.
    if (!name.empty() && name.front() == '/') return name;
    // Relative names belong to the device folder, where the light
    // configuration lives, whatever folder the program was started from.
    const std::string& config =
        lightConfigLoadedFrom_.empty() ? lightConfigPath_ : lightConfigLoadedFrom_;
    // A configuration path without a slash leaves the name as given.
    const std::size_t slash = config.rfind('/');
    if (slash == std::string::npos) return name;
    return config.substr(0, slash + 1) + name;
}

std::vector<LightEffectStep> CBasicProfiledata::GetCustomEffectList() {
    // Cleared first, so a call without a light configuration returns no steps rather than the
    // previous list.
    effectSteps_.clear();
    if (!lightConfig_.isNull()) {
        const Json::Value& effects = json::Element(json::Member(lightConfig_, "LightInfo"),
                                                   static_cast<Json::ArrayIndex>(deviceIndex_));
        const std::string guid =
            json::String(json::Member(json::Element(effects, light_.selectItem), "Guid"));
        // The selected entry's Guid names the effect file: a Guid ab12 reads ab12.light from the
        // light configuration's folder.
        const Json::Value effect = jsonFile_.ReadJsonFile(ResolveEffectPath(guid + ".light"));
        const Json::Value& steps = json::Member(effect, "LEDEffectList");
        for (Json::ArrayIndex i = 0; i < json::Size(steps); ++i)
            effectSteps_.push_back(EffectStepOf(steps[i]));
    }
    return effectSteps_;
}

LightInfo CBasicProfiledata::GetLightInfo() {
    const Json::Value& section = json::Member(activeRoot_, "LightInfo");
    // A missing or non-object section gives the whole default light record, not per-field
    // defaults.
    light_ = section.isObject()
                 ? LightInfo::FromBytes(ReadByteFields<LightInfo::kSize>(section, kLightFields))
                 : defaultLight_;
    return light_;
}

void CBasicProfiledata::SetLightInfo(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                     std::uint32_t w3) {
    SetLightInfo(LightInfo::FromWords(w0, w1, w2, w3));
}

void CBasicProfiledata::SetLightInfo(const LightInfo& info) {
    light_ = info;
    // The cached record and the JSON change together; a null root becomes an object first.
    WriteByteFields(json::ObjectMember(MutableRoot(), "LightInfo"), kLightFields, info.Bytes());
}

AudioLightInfo CBasicProfiledata::GetAudioLightInfo() {
    // A missing section gives a value-initialised record.
    const Json::Value& section = json::Member(activeRoot_, "AudioLightInfo");
    audioLight_ = section.isObject()
                      ? AudioLightInfo::FromBytes(
                            ReadByteFields<AudioLightInfo::kSize>(section, kAudioLightFields))
                      : AudioLightInfo{};
    return audioLight_;
}

void CBasicProfiledata::SetAudioLightInfo(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2) {
    SetAudioLightInfo(AudioLightInfo::FromWords(w0, w1, w2));
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightInfo& info) {
    audioLight_ = info;
    WriteByteFields(json::ObjectMember(MutableRoot(), "AudioLightInfo"), kAudioLightFields,
                    info.Bytes());
}

std::vector<LightListEntry> CBasicProfiledata::GetLightList() {
    const Json::Value& list = json::Member(activeRoot_, "LightList");
    // The cache is rebuilt from the root on each call.
    lightList_.clear();
    for (Json::ArrayIndex i = 0; i < json::Size(list); ++i)
        lightList_.push_back(LightListEntryOf(list[i]));
    return lightList_;
}

std::vector<KeyRecord> CBasicProfiledata::GetKeyList() {
    keyList_ = ReadKeyList(activeRoot_);
    return keyList_;
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyRecord>& list) {
    keyList_ = list;
    WriteKeyList(MutableRoot(), list);
}

std::vector<KeyRecord> CBasicProfiledata::GetSecondaryKeyList() {
    secondaryKeyList_ = ReadKeyList(secondaryRoot_);
    return secondaryKeyList_;
}

void CBasicProfiledata::SetSecondaryKeyList(const std::vector<KeyRecord>& list) {
    secondaryKeyList_ = list;
    // AsObject is used directly because the secondary root is kept apart from the active one.
    WriteKeyList(AsObject(secondaryRoot_), list);
}

bool CBasicProfiledata::Save() {
    // Merged into the file at profilePath_; an empty path makes the write fail.
    return WriteDeviceEntry(activeRoot_, profilePath_);
}

bool CBasicProfiledata::WriteDeviceEntry(const Json::Value& entry, const std::string& path) {
    // Read-modify-write: the file is read again so that other device entries and members are kept.
    // A file that does not read as an object is replaced by one.
    Json::Value file = jsonFile_.ReadJsonFile(path);
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    json::ArrayElement(json::ObjectMember(file, "Device"),
                       static_cast<Json::ArrayIndex>(deviceIndex_)) = entry;
    return jsonFile_.WriteJsonFile(path, file);
}

bool CBasicProfiledata::SaveSecondaryTo(const std::string& path) {
    return WriteDeviceEntry(secondaryRoot_, path);
}

bool CBasicProfiledata::WriteWholeFile(const Json::Value& value, const std::string& path) {
    // Writes value as the whole file, with no merge.
    return jsonFile_.WriteJsonFile(path, value);
}

}  // namespace profiles
