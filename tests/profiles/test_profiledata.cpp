// Profile objects: loading with the template fallback, the records and the
// rules of each section.
#include <gtest/gtest.h>
#include <unistd.h>

#include "profiles/JsonAccess.h"
#include "profiles/KeyboardProfiledata.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/Ze6533Profiledata.h"
#include "tests/profiles/TempDir.h"

using namespace profiles;

namespace {

// Template file for the fallback tests: its single device entry has LightInfo with Red 10 and four
// KeyList records, so a loaded entry equal to it, or a red of 10, shows the template was taken.
const char* kTemplate = R"({"Device": [{
    "LightInfo": {"SelectItem": 3, "Light": 4, "Speed": 2, "Fx": 1, "MultiColor": 1,
                  "Red": 10, "Green": 20, "Blue": 30, "ZZCCLedMode": 5, "CustomGroup": 6, "OldLedmode": 7},
    "KeyList": [{"Assignment": 1052672, "DefaultAssignment": 1052672},
                {"Assignment": 1049088, "DefaultAssignment": 1049088},
                {"Assignment": 1049600, "DefaultAssignment": 1049600},
                {"Assignment": 1052672, "DefaultAssignment": 1052672}]}]})";

// Each test gets a fresh TempDir for its files; Read and Parse go through CJsonFile, the same
// reader the profile code is checked against.
class ProfileTest : public ::testing::Test {
  protected:
    Json::Value Read(const std::string& path) { return CJsonFile().ReadJsonFile(path); }
    Json::Value Parse(const std::string& text) { return CJsonFile::ParseJsonText(text); }
    // A profile object whose active root is the given device entry.
    template <class P>
    void Use(P& p, const std::string& entry) {
        // Wraps the entry in a one-element "Device" array, so the entry becomes Device[0]; a
        // rejected tree stops the test and prints the entry text.
        ASSERT_TRUE(p.UseProfileTree(Parse("{\"Device\": [" + entry + "]}"))) << entry;
    }
    TempDir dir;
};

// Each case gives a file whose Device[0] is absent or unusable; LoadProfile is expected to return
// the template entry, write it back as Device[0] and keep the file's other top-level members.
TEST_F(ProfileTest, MissingOrEntrylessFileTakesTheTemplateAndKeepsItsOtherMembers) {
    const std::string templ = dir.Write("default.Json", kTemplate);
    const Json::Value templateEntry = Read(templ)["Device"][0];
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty device array",
         R"({"Device": [], "profilename": "Mine", "profileUUID": "2024_01_02_03_04_05_006"})"},
        {"null entry",
         R"({"Device": [null], "profilename": "Mine", "profileUUID": "2024_01_02_03_04_05_006"})"},
        {"entry of wrong type",
         R"({"Device": [17], "profilename": "Mine", "profileUUID": "2024_01_02_03_04_05_006"})"},
        {"device not an array",
         R"({"Device": "x", "profilename": "Mine", "profileUUID": "2024_01_02_03_04_05_006"})"},
        {"unparsable", "{\"Device\": [ {"},
    };
    for (const Case& c : cases) {
        // The path is built even when no file is written, so the "missing" case loads a path that
        // does not exist.
        const std::string path = dir.File(std::string(c.name) + ".Json");
        if (c.text) dir.Write(std::string(c.name) + ".Json", c.text);
        CBasicProfiledata p;
        p.SetDefaultProfilePath(templ);
        p.SetDeviceIndex(0);
        p.SetProfilePath(path);
        EXPECT_EQ(p.LoadProfile(path), templateEntry) << c.name;
        const Json::Value written = Read(path);
        EXPECT_EQ(written["Device"][0], templateEntry) << c.name;
        // Only the cases whose text contains "Mine" have top-level members to keep; "missing" and
        // "unparsable" have none to check.
        if (c.text && std::string(c.text).find("Mine") != std::string::npos) {
            EXPECT_EQ(written["profilename"].asString(), "Mine") << c.name;
            EXPECT_EQ(written["profileUUID"].asString(), "2024_01_02_03_04_05_006") << c.name;
        }
        // Red 10 can only come from the template's LightInfo, so the getters read the substituted
        // entry and not the file's.
        EXPECT_EQ(p.GetLightInfo().red, 10) << c.name;
        // Text that does not parse is kept aside rather than lost.
        const bool unparsable = std::string(c.name) == "unparsable";
        // Only the unparsable case is expected to leave a ".unreadable" copy holding the original
        // text; for every other case the read is expected to be empty.
        EXPECT_EQ(TempDir::Read(path + ".unreadable"), unparsable ? c.text : "") << c.name;
    }
}

// Device[0] here is an object, so it is used as it stands: red reads 99 although the template says
// 10, and the file text is unchanged byte for byte.
TEST_F(ProfileTest, PresentEntryIsNotReplacedAndNothingIsWritten) {
    const std::string templ = dir.Write("default.Json", kTemplate);
    const std::string text = R"({"Device": [{"LightInfo": {"Red": 99}}], "profilename": "A"})";
    const std::string path = dir.Write("p.Json", text);
    CBasicProfiledata p;
    p.SetDefaultProfilePath(templ);
    p.LoadProfile(path);
    EXPECT_EQ(p.GetLightInfo().red, 99);
    EXPECT_EQ(TempDir::Read(path), text);
}

TEST_F(ProfileTest, MouseLoadTakesTheFactoryProfileForAFileItCouldNotSend) {
    // The factory data is found under the source folder named by this variable, or under the
    // working folder when it is unset.
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    const std::string data = std::string(src ? src : ".") + "/DefaultData/";
    const Json::Value factoryFile = Read(data + "mouse.Json");
    const Json::Value factory = factoryFile["Device"][0];
    ASSERT_TRUE(factory.isObject());
    // Copies the factory file, sets profilename to "Mine", applies one edit to Device[0] and
    // renders styled text, so each case differs from a valid mouse profile by a single change.
    auto changed = [&](void (*change)(Json::Value&)) {
        Json::Value file = factoryFile;
        file["profilename"] = "Mine";
        change(file["Device"][0]);
        return CJsonFile::StyledText(file);
    };
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"keyboard profile", TempDir::Read(data + "keyboard.Json")},
        {"speed as text", changed([](Json::Value& e) { e["LightInfo"]["Speed"] = "fast"; })},
        {"steps beyond 16 bits",
         changed([](Json::Value& e) { e["DPIStages"]["StageDPIs"][1]["StageDPIX"] = 70000; })},
        {"no DPI stages", changed([](Json::Value& e) { e.removeMember("DPIStages"); })},
    };
    // The cases are a whole keyboard profile, a text Speed, a DPI of 70000 (over 65535) and no
    // DPIStages; each is expected to be refused outright.
    for (const Case& c : cases) {
        const std::string path = dir.Write(std::string(c.name) + ".Json", c.text);
        CMouseProfiledata p;
        p.SetDefaultProfilePath(data + "mouse.Json");
        p.SetProfilePath(path);
        // Nothing of the file is taken: the whole entry is the factory one.
        EXPECT_EQ(p.LoadProfile(path), factory) << c.name;
        // Five stages is the count in the factory mouse entry, so the DPI list comes from the
        // factory profile and not from the rejected file.
        EXPECT_EQ(p.GetDPIStages().size(), 5u) << c.name;
        const Json::Value written = Read(path);
        EXPECT_EQ(written["Device"][0], factory) << c.name;
        if (c.text.find("Mine") != std::string::npos) {
            EXPECT_EQ(written["profilename"].asString(), "Mine") << c.name;
        }
        // Unlike the basic profile, where only unparsable text is kept, the mouse profile keeps
        // aside every rejected file, even one that parses.
        EXPECT_EQ(TempDir::Read(path + ".unreadable"), c.text) << c.name << ": kept beside";
    }

    // A valid profile is taken as it stands and not written.
    const std::string text = changed([](Json::Value& e) { e["LightInfo"]["Speed"] = 4; });
    // Speed 4 is an integer, so this file passes the mouse checks that the text Speed failed.
    const std::string valid = dir.Write("valid.Json", text);
    CMouseProfiledata p;
    p.SetDefaultProfilePath(data + "mouse.Json");
    EXPECT_EQ(p.LoadProfile(valid)["LightInfo"]["Speed"].asInt(), 4);
    EXPECT_EQ(TempDir::Read(valid), text);

    // A factory file that is no mouse profile is not taken either.
    const std::string broken = dir.Write("broken.Json", "{");
    // The factory path points at the keyboard file, which fails the same checks, so with an
    // unparsable profile nothing at all is loaded.
    CMouseProfiledata q;
    q.SetDefaultProfilePath(data + "keyboard.Json");
    EXPECT_TRUE(q.LoadProfile(broken).isNull());
    EXPECT_TRUE(q.GetKeyList().empty());
    // The unparsable text is still kept beside even though no replacement entry could be found.
    EXPECT_EQ(TempDir::Read(broken + ".unreadable"), "{");
}

// With no template and no file, LoadProfile gives null; every getter is then expected to give
// zeroed values, and Save still succeeds, writing a "Device" array whose first entry is null.
TEST_F(ProfileTest, WithoutTemplateEveryGetterGivesZerosAndSaveWritesANullEntry) {
    const std::string path = dir.File("p.Json");
    CMouseProfiledata p;
    p.SetDefaultProfilePath(dir.File("absent.Json"));
    p.SetProfilePath(path);
    EXPECT_TRUE(p.LoadProfile(path).isNull());
    EXPECT_EQ(p.GetLightInfo(), LightInfo{});
    EXPECT_TRUE(p.GetKeyList().empty());
    EXPECT_TRUE(p.GetDPIStages().empty());
    EXPECT_EQ(p.GetSystemStages(), (std::array<std::uint32_t, 3>{}));
    EXPECT_TRUE(p.Save());
    const Json::Value written = Read(path);
    ASSERT_TRUE(written["Device"].isArray());
    EXPECT_TRUE(written["Device"][0].isNull());
}

// Fields read from LightInfo: a key that is missing or holds a string reads as 0, MultiColor reads
// as a boolean and colours keep their low byte, so Red 300 becomes 44.
TEST_F(ProfileTest, LightInfoMissingKeysReadZeroAndWordsPackLittleEndian) {
    CKeyboardProfiledata p;
    Use(p,
        R"({"LightInfo": {"SelectItem": 3, "Light": 4, "Speed": "fast", "MultiColor": 7, "Red": 300}})");
    LightInfo info = p.GetLightInfo();
    EXPECT_EQ(info.selectItem, 3);
    EXPECT_EQ(info.light, 4);
    EXPECT_EQ(info.speed, 0) << "a string reads as missing";
    EXPECT_EQ(info.fx, 0);
    EXPECT_EQ(info.multiColor, 1) << "read as a boolean";
    EXPECT_EQ(info.red, 300 & 0xFF) << "truncated to a byte";
    // An entry without LightInfo is expected to give GetDefaultLightInfo, while a LightInfo that
    // is an array gives an all-zero LightInfo.
    Use(p, R"({"Other": 1})");
    EXPECT_EQ(p.GetLightInfo(), p.GetDefaultLightInfo());
    Use(p, R"({"LightInfo": [1, 2, 3]})");
    EXPECT_EQ(p.GetLightInfo(), LightInfo{});

    // The four words are split into sixteen bytes, low byte first: byte 0 (0x01) is SelectItem,
    // byte 3 (0x04) is Fx, byte 7 (0x08) is Blue, byte 11 (0x0C) is ZZCCLedMode, byte 12 (0x0D) is
    // CustomGroup and byte 13 (0xFF) is OldLedmode.
    p.SetLightInfo(0x04030201u, 0x08070605u, 0x0C0B0A09u, 0x0000FF0Du);
    const Json::Value& s = p.GetActiveRoot()["LightInfo"];
    EXPECT_EQ(s["SelectItem"].asInt(), 1);
    EXPECT_EQ(s["Fx"].asInt(), 4);
    EXPECT_EQ(s["Blue"].asInt(), 8);
    EXPECT_EQ(s["ZZCCLedMode"].asInt(), 0x0C);
    EXPECT_EQ(s["CustomGroup"].asInt(), 0x0D);
    EXPECT_EQ(s["OldLedmode"].asInt(), 0xFF);
    // Eleven keys remain: eight from bytes 0 to 7 and three from bytes 11 to 13.
    EXPECT_EQ(s.size(), 11u) << "the unused bytes 8-10 have no keys";
    // "MultiColor" 5 reads back as 1; the unused bytes read back as 0.
    EXPECT_EQ(p.GetLightInfo().Words(),
              (std::array<std::uint32_t, 4>{0x04030201u, 0x08070601u, 0x0C000000u, 0xFF0Du}));
}

// An empty entry gives a default AudioLightInfo; packing nine fields into three words and setting
// them must read back equal, with the "7ColorFlags" key written as 1.
TEST_F(ProfileTest, AudioLightInfoRoundTripsThroughWords) {
    CKeyboardProfiledata p;
    Use(p, R"({})");
    EXPECT_EQ(p.GetAudioLightInfo(), AudioLightInfo{});
    AudioLightInfo a{2, 1, 2, 3, 4, 5, 6, 1, 1};
    auto w = a.Words();
    p.SetAudioLightInfo(w[0], w[1], w[2]);
    EXPECT_EQ(p.GetActiveRoot()["AudioLightInfo"]["7ColorFlags"].asInt(), 1);
    EXPECT_EQ(p.GetAudioLightInfo(), a);
}

// KeyList records are read in order, and each record's index is its position, so keys[3].index is
// 3.
TEST_F(ProfileTest, SetKeyListTouchesOnlyAssignment) {
    CKeyboardProfiledata p;
    Use(p, R"({"KeyList": [{"Assignment": 1, "DefaultAssignment": 11, "Extra": "x"},
                           {"Assignment": 2, "DefaultAssignment": 12},
                           {"Assignment": 3, "DefaultAssignment": 13},
                           {"Assignment": 4, "DefaultAssignment": 14}]})");
    std::vector<KeyRecord> keys = p.GetKeyList();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[3].index, 3);
    EXPECT_EQ(keys[3].DefaultAssignment(), 14);
    // Only three records are given back for four stored ones; the fourth keeps Assignment 4.
    keys.resize(3);
    keys[0].SetAssignment(0x700102);
    keys[1].SetAssignment(0x200004);
    keys[2].SetAssignment(0x000000);
    keys[2].SetDefaultAssignment(0x555555);  // never written
    // SetKeyList writes only Assignment: every DefaultAssignment stays 11 + i, even the one
    // changed to 0x555555, and the unknown "Extra" member survives.
    p.SetKeyList(keys);
    const Json::Value& list = p.GetActiveRoot()["KeyList"];
    const int assignments[] = {0x700102, 0x200004, 0, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i]["Assignment"].asInt(), assignments[i]) << i;
        EXPECT_EQ(list[i]["DefaultAssignment"].asInt(), 11 + i) << i;
    }
    EXPECT_EQ(list[0]["Extra"].asString(), "x");
}

// The secondary root comes from another file and is edited on its own: resetting the key to its
// default turns 7340288 into 1052672, while the file's LightInfo and profilename are kept and the
// active root still reads Assignment 1.
TEST_F(ProfileTest, SecondaryRootEditsAnotherProfileFile) {
    const std::string other = dir.Write(
        "other.Json",
        R"({"Device": [{"KeyList": [{"Assignment": 7340288, "DefaultAssignment": 1052672}],
                                                          "LightInfo": {"Red": 5}}], "profilename": "B"})");
    CMouseProfiledata p;
    Use(p, R"({"KeyList": [{"Assignment": 1, "DefaultAssignment": 1}]})");
    p.LoadSecondaryProfile(other);
    std::vector<KeyRecord> keys = p.GetSecondaryKeyList();
    ASSERT_EQ(keys.size(), 1u);
    keys[0].SetAssignment(keys[0].DefaultAssignment());
    p.SetSecondaryKeyList(keys);
    ASSERT_TRUE(p.SaveSecondaryTo(other));
    const Json::Value written = Read(other);
    EXPECT_EQ(written["Device"][0]["KeyList"][0]["Assignment"].asInt(), 1052672);
    EXPECT_EQ(written["Device"][0]["LightInfo"]["Red"].asInt(), 5);
    EXPECT_EQ(written["profilename"].asString(), "B");
    EXPECT_EQ(p.GetKeyList()[0].Assignment(), 1) << "the active root is untouched";
}

// SystemStages packs two 16-bit fields per word, low half first: Repeat 20 and RepeatDelay 1 give
// 0x00010014, and WinFlag 65537 keeps its low 16 bits (1) in the high half of the third word.
TEST_F(ProfileTest, KeyboardSystemStagesAndCustomColours) {
    CKeyboardProfiledata p;
    Use(p,
        R"({"SystemStages": {"Repeat": 20, "RepeatDelay": 1, "Key6Flag": 1, "PollingRate": 3, "WFlag": 0, "WinFlag": 65537}})");
    EXPECT_EQ(p.GetSystemStages(),
              (std::array<std::uint32_t, 3>{0x00010014u, 0x00030001u, 0x00010000u}));
    // Unpacking the other way: 0x00020010 sets Repeat 0x10 and RepeatDelay 2, and 0x00000001 sets
    // WFlag 1 and WinFlag 0.
    p.SetSystemStages(0x00020010u, 0x00020000u, 0x00000001u);
    EXPECT_EQ(p.GetActiveRoot()["SystemStages"]["RepeatDelay"].asInt(), 2);
    EXPECT_EQ(p.GetActiveRoot()["SystemStages"]["WFlag"].asInt(), 1);

    Use(p, R"({"LightInfo": {}})");
    EXPECT_EQ(p.GetCustomLightModeGroupIndex(), 0);
    // Reading group 1 creates the tree it reads: a LightColorInfo array of two groups with group 0
    // left null and group 1 filled with 104 zero colours.
    std::vector<CustomLightColor> colors = p.GetCustomLightColors(1, 104);
    EXPECT_EQ(colors, std::vector<CustomLightColor>(104));
    const Json::Value& groups = p.GetActiveRoot()["CustomLightMode"]["LightColorInfo"];
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].isNull());
    ASSERT_EQ(groups[1].size(), 104u);
    EXPECT_EQ(groups[1][103]["Alpha"].asInt(), 0);

    colors[5] = {1, 2, 3, 4};
    p.SetCustomLightColors(colors, 1);
    // Reading 110 colours from a group of 104 extends it to 110, keeping the colour just set at
    // position 5.
    EXPECT_EQ(p.GetCustomLightColors(1, 110)[5], (CustomLightColor{1, 2, 3, 4}));
    EXPECT_EQ(p.GetActiveRoot()["CustomLightMode"]["LightColorInfo"][1].size(), 110u)
        << "missing elements created";

    // A group or count from a device or file never grows the tree past its bounds.
    EXPECT_EQ(p.GetCustomLightColors(200, 5).size(), 5u);
    EXPECT_EQ(p.GetCustomLightColors(-1, 5).size(), 5u);
    EXPECT_EQ(p.GetCustomLightColors(0, 1 << 30).size(),
              size_t(CKeyboardProfiledata::kMaxCustomColors));
    // A group index of one million is ignored, so the array still holds two groups.
    p.SetCustomLightColors(colors, 1000000);
    EXPECT_EQ(p.GetActiveRoot()["CustomLightMode"]["LightColorInfo"].size(), 2u);
    p.SetCustomLightModeGroupIndex(1);
    EXPECT_EQ(p.GetCustomLightModeGroupIndex(), 1);
}

TEST_F(ProfileTest, DpiListIsOverwrittenElementByElement) {
    // Builds n stages with StageDPIX base + i and StageDPIY 70000, and StageActive 2.
    auto stages = [](int n, int base) {
        std::string s = R"({"DPIStages": {"StageActive": 2, "StageDPIs": [)";
        for (int i = 0; i < n; ++i) {
            s += (i ? "," : "") + std::string(R"({"StageActive": 1, "StageDPIX": )") +
                 std::to_string(base + i) + R"(, "StageDPIY": 70000, "StageColorR": 255})";
        }
        return s + "]}}";
    };
    CMouseProfiledata p;
    Use(p, stages(7, 100));
    EXPECT_EQ(p.GetDPIStages().size(), 7u);
    // Loading five stages over seven overwrites the first five and keeps stages 5 and 6 from the
    // earlier tree (105 and 106), so the list persists across UseProfileTree calls.
    Use(p, stages(5, 200));
    std::vector<DPIStage> list = p.GetDPIStages();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[4].stageDPIX, 204);
    EXPECT_EQ(list[5].stageDPIX, 105);
    EXPECT_EQ(list[6].stageDPIX, 106);
    // 70000 keeps its low 16 bits, 4464.
    EXPECT_EQ(list[0].stageDPIY, 70000 & 0xFFFF);
    EXPECT_EQ(p.GetActiveStage(), 2);
    Use(p, R"({})");
    EXPECT_EQ(p.GetDPIStages().size(), 7u) << "a missing section keeps the list";

    list.resize(2);
    list[1].stageDPIX = 31;
    // Writing back two stages leaves exactly two in StageDPIs; unlike KeyList, the stored list
    // shrinks to what is given.
    p.SetDPIStages(list);
    p.SetActiveStage(1);
    const Json::Value& written = p.GetActiveRoot()["DPIStages"];
    EXPECT_EQ(written["StageDPIs"].size(), 2u);
    EXPECT_EQ(written["StageDPIs"][1]["StageDPIX"].asInt(), 31);
    EXPECT_EQ(written["StageActive"].asInt(), 1);
}

// Word 0 is DoubleClickTime 500 (0x1F4) with MouseSpeed 10 above it, word 1 is PointerPrecision
// and ScorllPage, word 2 is WheelScorlllinse 3 with ReportStages.StageActive 4 in its high half.
TEST_F(ProfileTest, MouseSystemStagesIncludeTheReportStage) {
    struct Case {
        const char* entry;
        std::array<std::uint32_t, 3> words;
    } cases[] = {
        {R"({"SystemStages": {"DoubleClickTime": 500, "MouseSpeed": 10, "PointerPrecision": 1, "ScorllPage": 1,
             "WheelScorlllinse": 3}, "ReportStages": {"StageActive": 4}})",
         {0x000A01F4u, 0x00010001u, 0x00040003u}},
        {R"({"SystemStages": {"WheelScorlllinse": 3}})", {0, 0, 3}},
        {R"({"ReportStages": {"StageActive": 4}})", {0, 0, 0}},
        {R"({"SystemStages": 5, "ReportStages": {"StageActive": 4}})", {0, 0, 0}},
    };
    // A ReportStages section alone, or beside a SystemStages that is not an object, gives three
    // zero words, so the report stage is only read with an object SystemStages.
    for (const Case& c : cases) {
        CMouseProfiledata p;
        Use(p, c.entry);
        EXPECT_EQ(p.GetSystemStages(), c.words) << c.entry;
    }
    CMouseProfiledata p;
    Use(p, "{}");
    // Setting the words also writes ReportStages.StageActive from the high half of the third word.
    p.SetSystemStages(0x000A01F4u, 0x00010001u, 0x00040003u);
    EXPECT_EQ(p.GetActiveRoot()["ReportStages"]["StageActive"].asInt(), 4);
    EXPECT_EQ(p.GetActiveRoot()["SystemStages"]["ScorllPage"].asInt(), 1);
    EXPECT_EQ(p.GetSystemStages(),
              (std::array<std::uint32_t, 3>{0x000A01F4u, 0x00010001u, 0x00040003u}));
}

TEST_F(ProfileTest, CorrectPresetsAndLightList) {
    CMouseProfiledata p;
    Use(p,
        R"({"CorrectInfo": [{"CorrectPixThresh": 4, "CorrectMinSq": 9, "CorrectSelect": 1, "CorrectName": "Mid"}, 3],
               "LightList": [null, {"LEDREGMode": 2, "LEDDirection": 5, "red": 9}, "x"]})");
    // A CorrectInfo element that is not an object still gives a preset, with an empty name.
    std::vector<CorrectPreset> presets = p.GetCorrectInfo();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0].minSq, 9);
    EXPECT_EQ(presets[0].name, "Mid");
    EXPECT_EQ(presets[1].name, "");
    // In LightList a null gives present 0 but any other element, even the string "x", gives
    // present 1; LEDDirection 5 reads as the boolean 1.
    std::vector<LightListEntry> lights = p.GetLightList();
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[0].present, 0);
    EXPECT_EQ(lights[1].present, 1);
    EXPECT_EQ(lights[1].ledDirection, 1) << "read as a boolean";
    EXPECT_EQ(lights[1].red, 9);
    EXPECT_EQ(lights[2].present, 1);
}

TEST_F(ProfileTest, EqualiserPresetNumbersAreNormalisedAndMissingBandsCreated) {
    CZe6533Profiledata p;
    Use(p,
        R"({"EQHzValueInfo": [null, [{"value": 7}, {"value": 11}, {"value": 2}, {"value": -3}, {"value": -1},
                                        {"value": 4}, {"value": 9}, {"value": 12}, {"value": 9}, {"value": 5}]]})");
    // Indices 0, 20 and -4 are all expected to read the preset stored at position 1, and 13 reads
    // nothing.
    const std::vector<int> preset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
    EXPECT_EQ(p.GetEQValues(0), preset1);
    EXPECT_EQ(p.GetEQValues(20), preset1);
    EXPECT_EQ(p.GetEQValues(-4), preset1);
    EXPECT_TRUE(p.GetEQValues(13).empty());

    Use(p, R"({"SystemSetStages": {"EqType": 3}})");
    // Reading preset 2 from an entry without EQHzValueInfo creates three presets: 0 and 1 stay
    // null and 2 gets ten bands of {"value": 0}.
    EXPECT_EQ(p.GetEQValues(2), std::vector<int>(10, 0));
    const Json::Value& eq = p.GetActiveRoot()["EQHzValueInfo"];
    ASSERT_EQ(eq.size(), 3u);
    EXPECT_TRUE(eq[0].isNull());
    EXPECT_TRUE(eq[1].isNull());
    ASSERT_EQ(eq[2].size(), 10u);
    EXPECT_EQ(eq[2][9].size(), 1u);
    EXPECT_EQ(eq[2][9]["value"].asInt(), 0);

    // Setting preset 13 writes nothing, so the list keeps its three presets.
    p.SetEQValues(13, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(p.GetActiveRoot()["EQHzValueInfo"].size(), 3u)
        << "the custom preset is not stored here";
    p.SetEQValues(4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(p.GetEQValues(4)[9], 10);

    // EqType is the third of the SystemSetStages values.
    EXPECT_EQ(p.GetSystemSetStages()[2], 3);
    // Of the eight values written, the fourth goes to CustomEqSeletIndex and the eighth to
    // MicMoniterValue.
    p.SetSystemSetStages({1, 2, 13, 4, 1, 80, 0, 50});
    EXPECT_EQ(p.GetActiveRoot()["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 4);
    EXPECT_EQ(p.GetActiveRoot()["SystemSetStages"]["MicMoniterValue"].asInt(), 50);
}

TEST_F(ProfileTest, CustomEqualisersAreBoundedByTheirMaximum) {
    CZe6533Profiledata p;
    // A name that is not a string reads as empty, and reading custom preset 1 creates a second
    // CustomEQHzValueInfo entry of ten zeros.
    Use(p, R"({"CustomEQNameInfo": [{"Name": "Bass"}, {"Name": 5}]})");
    EXPECT_EQ(p.GetCustomEQNames(), (std::vector<std::string>{"Bass", ""}));
    EXPECT_EQ(p.GetCustomEQValues(1), std::vector<int>(10, 0));
    EXPECT_EQ(p.GetActiveRoot()["CustomEQHzValueInfo"].size(), 2u);
    // An index taken from "CustomEqSeletIndex" never grows the list past 20.
    EXPECT_EQ(p.GetCustomEQValues(2000000000), std::vector<int>(10, 0));
    p.SetCustomEQValues(25, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(p.GetActiveRoot()["CustomEQHzValueInfo"].size(), 2u);
    p.SetCustomEQValues(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(p.GetCustomEQValues(0)[4], 5);
    // Thirty names are cut to twenty, and a shorter list replaces the stored names instead of
    // overwriting only their front.
    p.SetCustomEQNames(std::vector<std::string>(30, "n"));
    EXPECT_EQ(p.GetCustomEQNames().size(), 20u);
    p.SetCustomEQNames({"Only"});
    EXPECT_EQ(p.GetCustomEQNames(), (std::vector<std::string>{"Only"}));
}

TEST_F(ProfileTest, CustomEffectNameResolvesAgainstTheDeviceFolder) {
    // Effect files beside the configuration: "fx1.light" has two steps and ".light" one.
    dir.Write("fx1.light",
              R"({"LEDEffectList": [{"LEDREGMode": 3, "red": 255, "Time": 1500, "Cyle": 2},
                                                  {"LEDREGMode": 2, "LEDDirection": 1, "Time": 3000}]})");
    dir.Write(".light", R"({"LEDEffectList": [{"LEDREGMode": 9}]})");
    // The third name's Guid is this file's absolute path without its six-character ".light"
    // suffix.
    const std::string absolute = dir.Write("abs.light", R"({"LEDEffectList": [{}, {}, {}]})");
    const std::string config =
        dir.Write("korva_light.config",
                  R"({"LightInfo": [[{"LightName": "A", "Guid": "fx1"}, {"LightName": "B"},
                           {"LightName": "C", "Guid": ")" +
                      absolute.substr(0, absolute.size() - 6) + R"("},
                           {"LightName": "D", "Guid": "none"}]]})");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The working folder is moved to the root so that the relative Guids can only resolve against
    // the configuration's folder.
    ASSERT_EQ(::chdir("/"), 0);  // started from some other folder
    struct Case {
        int selectItem;
        size_t steps;
    } cases[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}, {9, 1}};
    for (const Case& c : cases) {
        CBasicProfiledata p;
        Use(p, R"({"LightInfo": {"SelectItem": )" + std::to_string(c.selectItem) + "}}");
        p.SetLightConfigPath(config);
        p.GetLightInfo();
        p.LoadLightConfig(config);
        EXPECT_EQ(p.GetCustomEffectList().size(), c.steps) << c.selectItem;
        if (c.selectItem == 0) {
            const LightEffectStep s = p.CustomEffectSteps()[0];
            EXPECT_EQ(s.ledRegMode, 3);
            EXPECT_EQ(s.red, 255);
            EXPECT_EQ(s.time, 1500);
            EXPECT_EQ(s.cyle, 2);
            EXPECT_EQ(p.CustomEffectSteps()[1].ledDirection, 1);
        }
    }
    // Restores the working folder so later tests see their own paths.
    ASSERT_EQ(::chdir(cwd), 0);
    CBasicProfiledata none;
    // An object that never loaded a light configuration gives an empty effect list.
    EXPECT_TRUE(none.GetCustomEffectList().empty()) << "no light configuration loaded";
}

// Save is expected to rewrite Device[0] while keeping Device[1] and the top-level members, and a
// second object loading the file must read the same LightInfo and active root.
TEST_F(ProfileTest, SaveKeepsOtherMembersAndRoundTrips) {
    const std::string path =
        dir.Write("p.Json", R"({"Device": [{"LightInfo": {"Red": 1}}, {"Second": true}],
                                                    "profilename": "Name", "profileUUID": "id"})");
    CKeyboardProfiledata p;
    p.SetProfilePath(path);
    p.LoadProfile(path);
    LightInfo info = p.GetLightInfo();
    info.green = 77;
    p.SetLightInfo(info);
    ASSERT_TRUE(p.Save());
    const Json::Value written = Read(path);
    EXPECT_EQ(written["profilename"].asString(), "Name");
    EXPECT_TRUE(written["Device"][1]["Second"].asBool());
    CKeyboardProfiledata q;
    q.LoadProfile(path);
    EXPECT_EQ(q.GetLightInfo(), info);
    EXPECT_EQ(q.GetActiveRoot(), p.GetActiveRoot());
    // WriteWholeFile replaces the file with any value given, here a JSON string.
    ASSERT_TRUE(p.WriteWholeFile(Json::Value("whole"), path));
    EXPECT_EQ(Read(path).asString(), "whole");
}

// Two entries with every section of the wrong type, or holding elements of the wrong type; every
// getter and setter, including those that create missing parts, must not throw.
TEST_F(ProfileTest, HandEditedFilesOfAnyShapeNeverThrow) {
    const char* entries[] = {
        R"({"LightInfo": 5, "KeyList": {"a": 1}, "DPIStages": [1], "SystemStages": "x", "ReportStages": [],
            "CorrectInfo": {"x": 1}, "CustomLightMode": [], "SystemSetStages": [], "EQHzValueInfo": {"a": 1},
            "CustomEQNameInfo": "x", "CustomEQHzValueInfo": 3, "AudioLightInfo": null, "LightList": 7})",
        R"({"DPIStages": {"StageDPIs": [null, 1, "x", {"StageDPIX": {}}]}, "KeyList": [null, 1, [], {"Assignment": "x"}],
            "CustomLightMode": {"LightColorInfo": [5, [1, null, {"Red": []}]], "CustomLightModeGroupIndex": {}},
            "EQHzValueInfo": [1, [1, {"value": "x"}, {"value": 1e300}]], "CustomEQHzValueInfo": [[{"value": []}]]})",
    };
    for (const char* entry : entries) {
        CMouseProfiledata m;
        CKeyboardProfiledata k;
        CZe6533Profiledata h;
        Use(m, entry);
        Use(k, entry);
        Use(h, entry);
        EXPECT_NO_THROW({
            m.GetLightInfo();
            m.GetAudioLightInfo();
            m.GetLightList();
            m.GetKeyList();
            m.GetDPIStages();
            m.GetActiveStage();
            m.GetSystemStages();
            m.GetCorrectInfo();
            k.GetSystemStages();
            k.GetCustomLightColors(1, 3);
            k.GetCustomLightColors(0, 3);
            k.GetCustomLightModeGroupIndex();
            h.GetSystemSetStages();
            h.GetEQValues(1);
            h.GetEQValues(2);
            h.GetCustomEQNames();
            h.GetCustomEQValues(0);
            k.SetKeyList(k.GetKeyList());
            m.SetDPIStages(m.GetDPIStages());
        }) << entry;
        // Even with such an EQHzValueInfo, preset 1 is expected to read ten values.
        EXPECT_EQ(h.GetEQValues(1).size(), 10u);
    }
}

}  // namespace
