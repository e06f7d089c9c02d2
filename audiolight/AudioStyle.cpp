/*
 * Converts the audio style record to and from its "AudioLightInfo" JSON object. It also manages
 * the settings file around it. CAudioFile keeps the file's "Device" object in loaded_ and the
 * parsed record in current_. Setters change only these in memory, and SaveAudioFile writes them.
 * Loading falls back to the template's "Device" when the file has none. Saving re-reads the file
 * and replaces only "Device", so other members survive.
 */
#include "audiolight/AudioStyle.h"

#include <utility>

#include "profiles/AppFolders.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace audiolight {
namespace {

namespace json = profiles::json;

constexpr const char* kDeviceKey = "Device";
constexpr const char* kInfoKey = "AudioLightInfo";
constexpr const char* kStyleKey = "nAudioStyle";
constexpr std::array<const char*, kStyleGroups> kNameKeys = {"nStyleName1", "nStyleName2",
                                                             "nStyleName3", "nStyleName4"};
constexpr std::array<const char*, 3 * kStyleGroups> kLevelKeys = {
    "nStyleR0", "nStyleG0", "nStyleB0", "nStyleR1", "nStyleG1", "nStyleB1",
    "nStyleR2", "nStyleG2", "nStyleB2", "nStyleR3", "nStyleG3", "nStyleB3"};
constexpr std::array<std::string_view, kStyleGroups> kDefaultNames = {"第一组", "第二组", "第三组",
                                                                      "第四组"};

// Cuts text to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    // The cut backs up over UTF-8 continuation bytes so it lands before a lead byte. For "第一" (6
    // bytes) with a limit of 4, byte 4 is a continuation byte and byte 3 is a lead byte, so the
    // result is "第".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A "Device" member that is not an object yields null, so callers only need to test isNull.
const Json::Value& DeviceOf(const Json::Value& root) {
    const Json::Value& device = json::Member(root, kDeviceKey);
    return device.isObject() ? device : Json::Value::nullSingleton();
}

}  // namespace

uint8_t AudioStyleInfo::Level(int group, StyleChannel channel) const {
    // An out-of-range group reads as 0, and SetLevel ignores it.
    if (group < 0 || group >= kStyleGroups) return 0;
    // Three channels per group, so the green of group 2 is at index 7.
    return levels[size_t(3 * group + channel)];
}

void AudioStyleInfo::SetLevel(int group, StyleChannel channel, uint8_t value) {
    if (group < 0 || group >= kStyleGroups) return;
    levels[size_t(3 * group + channel)] = value;
}

std::string_view DefaultStyleName(int group) {
    return group >= 0 && group < kStyleGroups ? kDefaultNames[size_t(group)] : std::string_view();
}

int UsedGroup(uint8_t style) {
    // A stored style of 7 is used as group 0.
    return style < kStyleGroups ? style : 0;
}

std::array<int32_t, kStyleColourValues> AudioStyleColourValues(const AudioStyleInfo& info) {
    const int group = UsedGroup(info.style);
    const int32_t green = info.Level(group, kStyleGreen);
    // The seven trailing elements are value-initialised to zero.
    return {info.Level(group, kStyleRed), green == 0 ? 1 : green, info.Level(group, kStyleBlue)};
}

AudioStyleInfo AudioStyleFromJson(const Json::Value& audioLightInfo) {
    AudioStyleInfo info;
    if (!audioLightInfo.isObject()) return info;
    info.style = json::ByteMember(audioLightInfo, kStyleKey);
    for (size_t g = 0; g < kNameKeys.size(); ++g)
        info.names[g] =
            CutUtf8(json::String(json::Member(audioLightInfo, kNameKeys[g])), kMaxStyleNameBytes);
    for (size_t i = 0; i < kLevelKeys.size(); ++i)
        info.levels[i] = json::ByteMember(audioLightInfo, kLevelKeys[i]);
    return info;
}

Json::Value AudioStyleToJson(const AudioStyleInfo& info) {
    Json::Value out(Json::objectValue);
    out[kStyleKey] = json::IntValue(info.style);
    for (size_t g = 0; g < kNameKeys.size(); ++g)
        out[kNameKeys[g]] = info.names[g];
    for (size_t i = 0; i < kLevelKeys.size(); ++i)
        out[kLevelKeys[i]] = json::IntValue(info.levels[i]);
    return out;
}

CAudioFile::CAudioFile(std::string settingsPath, std::string templatePath)
    : settingsPath_(std::move(settingsPath)), templatePath_(std::move(templatePath)) {}

Json::Value CAudioFile::TemplateRoot() const {
    Json::Value root = profiles::CJsonFile().ReadJsonFile(templatePath_);
    // The template counts only when it holds a "Device" object; otherwise the result is null.
    return DeviceOf(root).isNull() ? Json::Value() : root;
}

void CAudioFile::LoadAudioFile() {
    const profiles::CJsonFile file;
    Json::Value root = file.ReadJsonFile(settingsPath_);
    loaded_ = DeviceOf(root);
    // When the template is unusable as well, loaded_ stays null and the file is not touched.
    if (loaded_.isNull()) {
        const Json::Value fallback = TemplateRoot();
        loaded_ = DeviceOf(fallback);
        if (!loaded_.isNull()) {
            // A readable object keeps its other members; anything else is
            // kept beside before the template takes its place.
            if (!root.isObject()) {
                profiles::KeepUnreadableFile(settingsPath_);
                root = fallback;
            }
            // Only "Device" is replaced, so the other members of a readable object remain.
            root[kDeviceKey] = loaded_;
            file.WriteJsonFile(settingsPath_, root);
        }
    }
    GetAudioStyleInfo();
}

void CAudioFile::ResetAudioFile() {
    const Json::Value fallback = TemplateRoot();
    // An unreadable template writes nothing; loaded_ then becomes null and the current record
    // returns to its defaults.
    if (!fallback.isNull()) profiles::CJsonFile().WriteJsonFile(settingsPath_, fallback);
    loaded_ = DeviceOf(fallback);
    GetAudioStyleInfo();
}

AudioStyleInfo CAudioFile::ReadAudioStyleInfo() const {
    Json::Value device = DeviceOf(profiles::CJsonFile().ReadJsonFile(settingsPath_));
    if (device.isNull()) device = DeviceOf(TemplateRoot());
    return AudioStyleFromJson(json::Member(device, kInfoKey));
}

AudioStyleInfo CAudioFile::GetAudioStyleInfo() {
    current_ = AudioStyleFromJson(json::Member(loaded_, kInfoKey));
    return current_;
}

void CAudioFile::SetAudioStyleInfo(const AudioStyleInfo& info) {
    current_ = info;
    // Only memory changes here; the file is written by SaveAudioFile.
    json::ObjectMember(loaded_, kInfoKey) = AudioStyleToJson(info);
}

bool CAudioFile::SaveAudioFile() {
    const profiles::CJsonFile file;
    // Re-reading at save time keeps members that others changed in the file since it was loaded.
    profiles::JsonReadResult read = file.ReadJsonFileStatus(settingsPath_);
    Json::Value root = std::move(read.value);
    if (!root.isObject()) {
        // The file is kept aside when it is not JSON, is too large, or parses but is not an
        // object; other read failures start from an empty object without keeping anything.
        if (read.status == profiles::JsonReadStatus::kNotJson ||
            read.status == profiles::JsonReadStatus::kTooLarge || read.Ok())
            profiles::KeepUnreadableFile(settingsPath_);
        root = Json::Value(Json::objectValue);
    }
    root[kDeviceKey] = loaded_;
    return file.WriteJsonFile(settingsPath_, root);
}

std::string AudioFileUserPath() {
    // The user's file sits under the application data root and the template under the default data
    // folder, both with the same file name.
    return profiles::GetAppDataRoot() + kAudioFileName;
}

std::string AudioFileTemplatePath() {
    return profiles::GetDefaultDataFolder() + kAudioFileName;
}

}  // namespace audiolight
