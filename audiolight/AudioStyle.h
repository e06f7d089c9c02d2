#pragma once
// The global audio colour styles: four named groups, each with a red, green
// and blue level (the music window edits each in 0..9), and the selected
// group. They live in "AudioFile.json" under the application data root:
//
//   { "Device": { "AudioLightInfo": { "nAudioStyle": 0,
//       "nStyleName1": "...", ... "nStyleName4": "...",
//       "nStyleR0": 9, "nStyleG0": 9, "nStyleB0": 9, ... "nStyleB3": 6 } } }
//
// The template of the same form is "AudioFile.json" in the default data
// folder. Other members of the file and of "Device" survive every save.
// No Qt.
#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace audiolight {

inline constexpr int kStyleGroups = 4;
inline constexpr int kStyleLevelMax = 9;
inline constexpr const char* kAudioFileName = "AudioFile.json";
// A group name read from the file is cut to this many bytes (at a character
// boundary): the names are labels, and a hand-edited file may hold anything.
inline constexpr size_t kMaxStyleNameBytes = 256;
// Data kind 10: red, green and blue of the selected group, then seven zeros.
inline constexpr size_t kStyleColourValues = 10;

enum StyleChannel { kStyleRed = 0, kStyleGreen = 1, kStyleBlue = 2 };

struct AudioStyleInfo {
    uint8_t style = 0;  // the selected group; a stored value may lie outside 0..3
    std::array<std::string, kStyleGroups> names;
    // Red, green, blue of group 0, then of groups 1, 2 and 3.
    std::array<uint8_t, 3 * kStyleGroups> levels{};

    uint8_t Level(int group, StyleChannel channel) const;
    void SetLevel(int group, StyleChannel channel, uint8_t value);
    bool operator==(const AudioStyleInfo&) const = default;
};

// "第一组" .. "第四组" for groups 0..3.
std::string_view DefaultStyleName(int group);
// The group a style value stands for when it is used: 0..3 as stored, and 0
// for anything else (the stored value is kept until the user confirms).
int UsedGroup(uint8_t style);
// The data block of kind 10 for a record: the used group's red, green and
// blue (a green of 0 goes out as 1), then seven zeros.
std::array<int32_t, kStyleColourValues> AudioStyleColourValues(const AudioStyleInfo& info);

// The record in an "AudioLightInfo" object (missing or wrong-typed keys give
// 0 or an empty name; numbers keep their low byte).
AudioStyleInfo AudioStyleFromJson(const Json::Value& audioLightInfo);
// The "AudioLightInfo" object of a record, keys in the file's order.
Json::Value AudioStyleToJson(const AudioStyleInfo& info);

// "AudioFile.json": loading (with the template copied in when the file is
// unusable), reset, the current record, and saving. Writes are atomic.
class CAudioFile {
  public:
    CAudioFile(std::string settingsPath, std::string templatePath);

    // Reads the settings file. When it yields no "Device" object the
    // template's "Device" is taken and written into it; an unparsable file
    // is first kept beside as ".unreadable", and the other members of a
    // readable file stay. Then the current record is read.
    void LoadAudioFile();
    // The template replaces the file (when the template can be read) and its
    // record becomes current.
    void ResetAudioFile();
    // The record LoadAudioFile would make current (the file's, else the
    // template's), read without writing or keeping anything.
    AudioStyleInfo ReadAudioStyleInfo() const;
    // The record of the loaded settings, made current.
    AudioStyleInfo GetAudioStyleInfo();
    // The record becomes current and goes into the loaded settings.
    void SetAudioStyleInfo(const AudioStyleInfo& info);
    // Writes the loaded settings into the file as its "Device"; false when
    // the file could not be written (the old one is then intact).
    bool SaveAudioFile();

    const AudioStyleInfo& Current() const { return current_; }
    const Json::Value& LoadedSettings() const { return loaded_; }
    const std::string& SettingsPath() const { return settingsPath_; }

  private:
    Json::Value TemplateRoot() const;

    std::string settingsPath_;
    std::string templatePath_;
    Json::Value loaded_;  // the "Device" object, or null
    AudioStyleInfo current_;
};

// The user's file under the application data root, and the template.
std::string AudioFileUserPath();
std::string AudioFileTemplatePath();

}  // namespace audiolight
