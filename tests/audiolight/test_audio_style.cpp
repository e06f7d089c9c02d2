// "AudioFile.json": loading with the template, bad files, reset and save;
// the colour block of kind 10.
#include <gtest/gtest.h>

#include <filesystem>

#include "audiolight/AudioStyle.h"
#include "profiles/JsonFile.h"
#include "tests/profiles/TempDir.h"

namespace {

using audiolight::AudioStyleInfo;
using audiolight::CAudioFile;

constexpr const char* kTemplate = R"({ "Device": { "AudioLightInfo": {
  "nAudioStyle": 1, "nStyleName1": "Spectrum", "nStyleName2": "Warm", "nStyleName3": "Cool",
  "nStyleName4": "Mono", "nStyleR0": 9, "nStyleG0": 9, "nStyleB0": 9, "nStyleR1": 9,
  "nStyleG1": 5, "nStyleB1": 1, "nStyleR2": 1, "nStyleG2": 5, "nStyleB2": 9, "nStyleR3": 6,
  "nStyleG3": 6, "nStyleB3": 6 } } })";

AudioStyleInfo TemplateRecord() {
    AudioStyleInfo info;
    info.style = 1;
    info.names = {"Spectrum", "Warm", "Cool", "Mono"};
    info.levels = {9, 9, 9, 9, 5, 1, 1, 5, 9, 6, 6, 6};
    return info;
}

class AudioFileTest : public ::testing::Test {
  protected:
    std::string Settings() const { return dir.File("AudioFile.json"); }
    CAudioFile MakeFile() const { return CAudioFile(Settings(), templatePath); }
    Json::Value ReadBack() const { return profiles::CJsonFile().ReadJsonFile(Settings()); }

    TempDir dir;
    std::string templatePath = dir.Write("template.json", kTemplate);
};

// Each case starts clean by removing the settings file and any ".unreadable" copy left by the case
// before. Text that is not JSON, or is an array, is kept beside as ".unreadable". An object
// without a usable "Device" keeps its other members, such as "Skin", next to the template's block.
TEST_F(AudioFileTest, AnUnusableFileTakesTheTemplateAndLosesNothing) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        bool keptBeside;   // the old text is kept as ".unreadable"
        const char* otherMember;
    };
    const Case cases[] = {
        {"missing", nullptr, false, nullptr},
        {"not JSON", "{ \"Device\": ", true, nullptr},
        {"an array", "[1, 2]", true, nullptr},
        {"no Device", "{ \"Skin\": 3 }", false, "Skin"},
        {"Device of the wrong type", "{ \"Device\": 7, \"Skin\": 3 }", false, "Skin"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Settings());
        std::filesystem::remove(Settings() + ".unreadable");
        if (c.text) dir.Write("AudioFile.json", c.text);
        CAudioFile file = MakeFile();
        file.LoadAudioFile();
        EXPECT_EQ(file.Current(), TemplateRecord()) << c.name;
        const Json::Value back = ReadBack();
        EXPECT_EQ(back["Device"]["AudioLightInfo"]["nStyleName2"].asString(), "Warm") << c.name;
        if (c.otherMember) {
            EXPECT_EQ(back[c.otherMember].asInt(), 3) << c.name;
        }
        EXPECT_EQ(TempDir::Read(Settings() + ".unreadable"), c.keptBeside ? c.text : "") << c.name;
    }
}

// A value of the wrong type reads as if it were absent, so nAudioStyle "2" leaves style at 0. A
// number becomes a byte: 300 − 256 = 44. The text on disk stays byte for byte the same.
TEST_F(AudioFileTest, WrongTypesReadAsMissingAndTheFileIsLeftAlone) {
    const std::string text = R"({ "Device": { "AudioLightInfo": { "nAudioStyle": "2",
        "nStyleName1": 5, "nStyleName2": "Zwei", "nStyleR0": "9", "nStyleG0": 3.0,
        "nStyleB0": 300, "nStyleR1": [1], "nStyleG1": true } }, "Other": 1 })";
    dir.Write("AudioFile.json", text);
    CAudioFile file = MakeFile();
    file.LoadAudioFile();
    AudioStyleInfo expected;
    expected.names = {"", "Zwei", "", ""};
    // 300 keeps its low byte; true counts as 1.
    expected.levels = {0, 3, 44, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(file.Current(), expected);
    EXPECT_EQ(TempDir::Read(Settings()), text);
}

// The first 255 bytes end just before the three-byte character, so the whole character is dropped
// rather than keeping part of its bytes.
TEST_F(AudioFileTest, AnOversizedNameIsCutAtACharacterBoundary) {
    std::string name(255, 'a');
    name += "第";  // three bytes: it would end at byte 258
    dir.Write("AudioFile.json",
              "{ \"Device\": { \"AudioLightInfo\": { \"nStyleName3\": \"" + name + "\" } } }");
    CAudioFile file = MakeFile();
    file.LoadAudioFile();
    EXPECT_EQ(file.Current().names[2], std::string(255, 'a'));
}

// With no template file, the record stays default-constructed and no settings file is created.
TEST_F(AudioFileTest, WithoutTemplateTheRecordIsNewAndNothingIsWritten) {
    CAudioFile file(Settings(), dir.File("no-template.json"));
    file.LoadAudioFile();
    EXPECT_EQ(file.Current(), AudioStyleInfo{});
    EXPECT_FALSE(std::filesystem::exists(Settings()));
}

// Saving replaces only "AudioLightInfo": "Top" and "Device"."Extra" survive. Levels map in R, G, B
// order per group, so index 6 is nStyleR2 (7) and index 11 is nStyleB3 (2).
TEST_F(AudioFileTest, ASavedRecordReplacesOnlyItsOwnMember) {
    dir.Write("AudioFile.json", R"({ "Device": { "AudioLightInfo": { "nAudioStyle": 0 },
        "Extra": "kept" }, "Top": 5 })");
    CAudioFile file = MakeFile();
    file.LoadAudioFile();
    AudioStyleInfo info;
    info.style = 3;
    info.names = {"A", "B", "C", "第四组"};
    info.levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2};
    file.SetAudioStyleInfo(info);
    ASSERT_TRUE(file.SaveAudioFile());
    const Json::Value back = ReadBack();
    EXPECT_EQ(back["Top"].asInt(), 5);
    EXPECT_EQ(back["Device"]["Extra"].asString(), "kept");
    const Json::Value& a = back["Device"]["AudioLightInfo"];
    EXPECT_EQ(a["nAudioStyle"].asInt(), 3);
    EXPECT_EQ(a["nStyleName4"].asString(), "第四组");
    EXPECT_EQ(a["nStyleR2"].asInt(), 7);
    EXPECT_EQ(a["nStyleB3"].asInt(), 2);
    // 1 style + 4 names + 12 levels = 17 members.
    EXPECT_EQ(a.getMemberNames().size(), 17u);
    // Read again from the disk, the record is the same.
    CAudioFile again = MakeFile();
    again.LoadAudioFile();
    EXPECT_EQ(again.Current(), info);
}

// Reset drops the loaded style 2 and writes the template's style 1 back to disk.
TEST_F(AudioFileTest, ResetPutsTheTemplateBack) {
    dir.Write("AudioFile.json", R"({ "Device": { "AudioLightInfo": { "nAudioStyle": 2 } } })");
    CAudioFile file = MakeFile();
    file.LoadAudioFile();
    ASSERT_EQ(file.Current().style, 2);
    file.ResetAudioFile();
    EXPECT_EQ(file.Current(), TemplateRecord());
    EXPECT_EQ(ReadBack()["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 1);
}

// The first three entries are the R, G, B of the group chosen by style. A green of 0 is raised to
// 1; red and blue stay 0. Style 2 gives group {0,0,5} → {0,1,5}, and style 3 gives {2,0,7} →
// {2,1,7}. Styles 9 and 255 fall back to group 0, {3,4,5}.
TEST(AudioStyle, TheColourBlockTakesTheUsedGroupAndNeverAZeroGreen) {
    struct Case {
        uint8_t style;
        std::array<int32_t, 3> expected;
    };
    AudioStyleInfo info;
    info.levels = {3, 4, 5, 9, 9, 9, 0, 0, 5, 2, 0, 7};
    const Case cases[] = {
        {2, {0, 1, 5}}, {0, {3, 4, 5}}, {3, {2, 1, 7}}, {9, {3, 4, 5}}, {255, {3, 4, 5}}};
    for (const Case& c : cases) {
        info.style = c.style;
        const auto block = audiolight::AudioStyleColourValues(info);
        EXPECT_EQ((std::array<int32_t, 3>{block[0], block[1], block[2]}), c.expected)
            << "style " << int(c.style);
        // Every entry after the first three stays 0.
        for (size_t i = 3; i < block.size(); ++i)
            EXPECT_EQ(block[i], 0);
    }
}

}  // namespace
