// ProfileCheck: what makes a file a valid profile of a kind, and the reasons
// given when it is not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "profiles/JsonFile.h"
#include "profiles/ProfileCheck.h"
#include "tests/profiles/TempDir.h"

using namespace profiles;

namespace {

// The path of a shipped profile in DefaultData under BROMMELIVANTOS_SOURCE_DIR, or under the
// current folder when that variable is unset.
std::string FactoryFile(const char* name) {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/" + name;
}

// Parses test text and records a failure for text that does not parse, so a typo in a table shows
// up rather than being checked as a null tree.
Json::Value Parse(const std::string& text) {
    const Json::Value v = CJsonFile::ParseJsonText(text);
    EXPECT_FALSE(v.isNull()) << text;
    return v;
}

// Wraps one device entry in the smallest profile shape: an object whose "Device" array holds the
// entry at index 0.
Json::Value Entry(const std::string& entry) {
    return Parse("{\"Device\": [" + entry + "]}");
}

// Every shipped profile is checked as each of the four kinds. said[f][k] is the message for file f
// checked as kind k, and an empty string means it is accepted. So the diagonal is empty. The mouse
// pad file is rejected only as a mouse, for lacking "DPIStages". Each other file is named by the
// one section that marks its own kind.
TEST(ProfileCheck, EachFactoryProfileIsValidForItsKindOnly) {
    struct Row {
        const char* file;
        ProfileKind kind;
    } rows[] = {{"mouse.Json", ProfileKind::kMouse},
                {"keyboard.Json", ProfileKind::kKeyboard},
                {"MousePad.Json", ProfileKind::kMousePad},
                {"HD.Json", ProfileKind::kHeadset}};
    // What checking the row's file as the column's kind says.
    const char* said[4][4] = {
        {"", "is a mouse profile, not a keyboard profile (it has \"DPIStages\")",
         "is a mouse profile, not a mouse pad profile (it has \"DPIStages\")",
         "is a mouse profile, not a headset profile (it has \"DPIStages\")"},
        {"is a keyboard profile, not a mouse profile (it has \"AudioLightInfo\")", "",
         "is a keyboard profile, not a mouse pad profile (it has \"AudioLightInfo\")",
         "is a keyboard profile, not a headset profile (it has \"AudioLightInfo\")"},
        {"is not a mouse profile: it has no \"DPIStages\"", "", "", ""},
        {"is a headset profile, not a mouse profile (it has \"SystemSetStages\")",
         "is a headset profile, not a keyboard profile (it has \"SystemSetStages\")",
         "is a headset profile, not a mouse pad profile (it has \"SystemSetStages\")", ""},
    };
    // All sixteen pairs run, so one wrong message does not hide the others.
    for (int f = 0; f < 4; ++f) {
        for (int k = 0; k < 4; ++k) {
            const ProfileCheck c = CheckProfileFile(FactoryFile(rows[f].file), rows[k].kind);
            EXPECT_EQ(c.error, said[f][k])
                << rows[f].file << " as " << ProfileKindName(rows[k].kind);
            // A file checked as its own kind must be valid and carry the parsed tree in c.file.
            if (f == k) {
                EXPECT_TRUE(c.Valid()) << rows[f].file << ": " << c.Reason();
                EXPECT_TRUE(c.file.isObject()) << "the file as read comes with the result";
            }
        }
    }
}

// A device entry checked as a kind, and what the check says of it.
struct EntryCase {
    const char* entry;
    ProfileKind kind;
    // An empty string means the entry passes the check.
    const char* said;
};

// Kinds are told apart by which sections an entry holds. A section that belongs to two kinds, like
// "SystemStages", is placed by its keys. When those keys fit no single kind, the section is
// reported as mixed.
TEST(ProfileCheck, SectionsOfOtherKindsAreNamed) {
    const EntryCase cases[] = {
        // A keyboard's "SystemStages" is told from a mouse's by its keys.
        {R"({"DPIStages": {}, "SystemStages": {"Repeat": 20}})", ProfileKind::kMouse,
         "mixes the sections of different kinds of device: \"DPIStages\" (mouse), "
         "\"SystemStages\" (keyboard)"},
        {R"({"SystemStages": {"Repeat": 20}})", ProfileKind::kMouse,
         "is a keyboard profile, not a mouse profile (it has \"SystemStages\")"},
        {R"({"SystemStages": {"Repeat": 20, "MouseSpeed": 3}})", ProfileKind::kKeyboard,
         "mixes the sections of different kinds of device: \"SystemStages\" (no single kind)"},
        {R"({"KeyList": []})", ProfileKind::kHeadset,
         "is not a headset profile: it has \"KeyList\", which only mouse and keyboard profiles "
         "have"},
        {R"({"KeyList": [], "LightInfo": {}})", ProfileKind::kMouse,
         "is not a mouse profile: it has no \"DPIStages\""},
        // A section set to null is as missing, and unknown sections are left alone.
        {R"({"DPIStages": {"StageDPIs": [{"StageActive": 1}]}, "AudioLightInfo": null,
             "Extra": [1]})",
         ProfileKind::kMouse, ""},
        {R"({"KeyList": []})", ProfileKind::kKeyboard, ""},
    };
    // Each entry is wrapped as the only device of a profile and checked as the row's kind; the
    // whole error text must match.
    for (const EntryCase& c : cases)
        EXPECT_EQ(CheckProfileTree(Entry(c.entry), c.kind).error, c.said) << c.entry;
}

// The root must be an object whose "Device" is an array with an object at index 0. An object keyed
// "0" is not accepted in place of the array.
TEST(ProfileCheck, FilesWithoutADeviceEntryAreNoProfile) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"[1]", "is not a profile file: it holds an array, not an object"},
        {"\"text\"", "is not a profile file: it holds \"text\", not an object"},
        {"null", "is not a profile file: it holds null, not an object"},
        {"{}", "has no device entry (\"Device\"[0] is missing or not an object)"},
        {R"({"Device": []})", "has no device entry (\"Device\"[0] is missing or not an object)"},
        {R"({"Device": [7]})", "has no device entry (\"Device\"[0] is missing or not an object)"},
        {R"({"Device": {"0": {}}})",
         "has no device entry (\"Device\"[0] is missing or not an object)"},
    };
    for (const auto& c : cases) {
        // "null" is built as an empty value rather than parsed, because Parse would count the null
        // result as a test failure.
        const Json::Value tree = c.text == std::string("null") ? Json::Value() : Parse(c.text);
        // Every case uses the mouse pad kind, and the expected messages name no kind, so the shape
        // of the file is rejected before any kind is considered.
        const ProfileCheck check = CheckProfileTree(tree, ProfileKind::kMousePad);
        EXPECT_EQ(check.error, c.error) << c.text;
        EXPECT_FALSE(check.Valid()) << c.text;
    }
}

// One value of the factory mouse profile changed at a time.
struct MouseCase {
    const char* name;
    // Edits the device entry in place; it gets Device[0] of a fresh copy.
    void (*change)(Json::Value& entry);
    // When set, this is the one problem the check must report.
    const char* problem;  // nullptr: still valid
};

// Each case changes one value of the shipped mouse profile. It must still count as a mouse
// profile, and be either valid or report exactly one problem. A whole number written with a point
// and a boolean flag are accepted. A missing value reads as 0 and passes, but an explicit null is
// reported. A long text is shortened in the message.
TEST(ProfileCheck, MouseValuesOfWrongTypeOrOutOfRangeAreNamed) {
    const MouseCase cases[] = {
        {"speed as text", [](Json::Value& e) { e["LightInfo"]["Speed"] = "fast"; },
         "LightInfo.Speed is \"fast\", not a number"},
        {"speed above the levels", [](Json::Value& e) { e["LightInfo"]["Speed"] = 5; },
         "LightInfo.Speed is 5, outside 0..4"},
        {"brightness as boolean", [](Json::Value& e) { e["LightInfo"]["Light"] = true; },
         "LightInfo.Light is true, not a number"},
        {"colour above a byte", [](Json::Value& e) { e["LightInfo"]["Red"] = 256; },
         "LightInfo.Red is 256, outside 0..255"},
        {"colour with a fraction", [](Json::Value& e) { e["LightInfo"]["Green"] = 2.5; },
         "LightInfo.Green is 2.5, not a whole number"},
        {"whole number written with a point",
         [](Json::Value& e) { e["LightInfo"]["Blue"] = 255.0; }, nullptr},
        {"flag of 2", [](Json::Value& e) { e["LightInfo"]["MultiColor"] = 2; },
         "LightInfo.MultiColor is 2, not 0 or 1"},
        {"flag as boolean", [](Json::Value& e) { e["LightInfo"]["MultiColor"] = false; }, nullptr},
        {"missing value reads 0", [](Json::Value& e) { e["LightInfo"].removeMember("Speed"); },
         nullptr},
        {"value set to null", [](Json::Value& e) { e["LightInfo"]["Speed"] = Json::Value(); },
         "LightInfo.Speed is null, not a number"},
        {"section of the wrong type", [](Json::Value& e) { e["LightInfo"] = 3; },
         "LightInfo is 3, not an object"},
        {"DPI steps beyond 16 bits",
         [](Json::Value& e) { e["DPIStages"]["StageDPIs"][2]["StageDPIX"] = 65536; },
         "DPIStages.StageDPIs[2].StageDPIX is 65536, outside 0..65535"},
        {"DPI steps as text",
         [](Json::Value& e) { e["DPIStages"]["StageDPIs"][0]["StageDPIY"] = "800"; },
         "DPIStages.StageDPIs[0].StageDPIY is \"800\", not a number"},
        {"negative DPI steps",
         [](Json::Value& e) { e["DPIStages"]["StageDPIs"][4]["StageDPIX"] = -1; },
         "DPIStages.StageDPIs[4].StageDPIX is -1, outside 0..65535"},
        {"stage that is no object", [](Json::Value& e) { e["DPIStages"]["StageDPIs"][1] = 6; },
         "DPIStages.StageDPIs[1] is 6, not an object"},
        {"active stage beyond five", [](Json::Value& e) { e["DPIStages"]["StageActive"] = 5; },
         "DPIStages.StageActive is 5, outside 0..4"},
        {"active stage the profile lacks",
         [](Json::Value& e) {
             // Three stages leave indexes 0 to 2. An active stage of 3 is within 0..4 but points
             // past the last stage, and that is the problem reported.
             e["DPIStages"]["StageDPIs"].resize(3);
             e["DPIStages"]["StageActive"] = 3;
         },
         "DPIStages.StageActive is 3, but DPIStages.StageDPIs has 3 stages"},
        {"no stage", [](Json::Value& e) { e["DPIStages"]["StageDPIs"] = Json::arrayValue; },
         "DPIStages.StageDPIs has no stage"},
        {"every stage off",
         [](Json::Value& e) {
             // Switching off every stage that the shipped profile has.
             for (auto& s : e["DPIStages"]["StageDPIs"])
                 s["StageActive"] = 0;
         },
         "no stage of DPIStages.StageDPIs is enabled"},
        {"a sixth stage on its own is not sent",
         [](Json::Value& e) {
             // Index 5 is a sixth stage. The five first stages are switched off, and the check
             // still reports none enabled, so a stage past the fifth does not count.
             e["DPIStages"]["StageDPIs"][5]["StageActive"] = 1;
             for (int i = 0; i < 5; ++i)
                 e["DPIStages"]["StageDPIs"][i]["StageActive"] = 0;
         },
         "no stage of DPIStages.StageDPIs is enabled"},
        {"polling index beyond five", [](Json::Value& e) { e["ReportStages"]["StageActive"] = 5; },
         "ReportStages.StageActive is 5, outside 0..4"},
        {"assignment above three bytes",
         [](Json::Value& e) { e["KeyList"][0]["Assignment"] = 0x1000000; },
         "KeyList[0].Assignment is 16777216, outside 0..16777215"},
        {"negative default assignment",
         [](Json::Value& e) { e["KeyList"][3]["DefaultAssignment"] = -1; },
         "KeyList[3].DefaultAssignment is -1, outside 0..16777215"},
        {"null key, which would switch the key off",
         [](Json::Value& e) { e["KeyList"][0] = Json::Value(); },
         "KeyList[0] is null, not an object"},
        {"key list of the wrong type", [](Json::Value& e) { e["KeyList"] = "keys"; },
         "KeyList is \"keys\", not an array"},
        {"correction name as number",
         [](Json::Value& e) { e["CorrectInfo"][1]["CorrectName"] = 5; },
         "CorrectInfo[1].CorrectName is 5, not a text"},
        {"pointer precision flag",
         [](Json::Value& e) { e["SystemStages"]["PointerPrecision"] = 3; },
         "SystemStages.PointerPrecision is 3, not 0 or 1"},
        {"null light of the template list",
         [](Json::Value& e) { e["LightList"][0] = Json::Value(); }, nullptr},
        {"long text is cut in the message",
         [](Json::Value& e) { e["LightInfo"]["Fx"] = std::string(100, 'a'); },
         "LightInfo.Fx is \"aaaaaaaaaaaaaaaaaaaaaaaa...\", not 0 or 1"},
        {"number beyond 64 bits",
         [](Json::Value& e) { e["LightInfo"]["Red"] = Json::UInt64(18446744073709551615u); },
         "LightInfo.Red is 18446744073709551615, outside 0..255"},
    };
    // Read once. Each case edits its own copy below, so one case's change never carries into the
    // next.
    const Json::Value factory = CJsonFile().ReadJsonFile(FactoryFile("mouse.Json"));
    ASSERT_TRUE(factory.isObject());
    for (const MouseCase& c : cases) {
        Json::Value file = factory;
        c.change(file["Device"][0]);
        const ProfileCheck check = CheckProfileTree(file, ProfileKind::kMouse);
        // IsKind concerns the kind of the file, while problems list bad values, so a single bad
        // value never changes the kind.
        EXPECT_TRUE(check.IsKind()) << c.name << ": " << check.error;
        if (!c.problem) {
            EXPECT_TRUE(check.Valid()) << c.name << ": " << check.Reason();
            continue;
        }
        // ASSERT rather than EXPECT, so problems[0] is never read when the list is empty.
        ASSERT_EQ(check.problems.size(), 1u) << c.name << ": " << check.Reason();
        EXPECT_EQ(check.problems[0], c.problem) << c.name;
        EXPECT_EQ(check.Reason(), c.problem) << c.name;
    }
}

// The same value rules apply to keyboard, headset and mouse pad sections. Null elements of nested
// arrays are skipped, and a path names every index down to the bad value, as [1][1]. Numbers are
// printed in exponent form where the value is written so, as 1e+12.
TEST(ProfileCheck, OtherKindsHaveTheirValuesChecked) {
    const EntryCase cases[] = {
        {R"({"AudioLightInfo": {"AudioMode": "x"}})", ProfileKind::kKeyboard,
         "AudioLightInfo.AudioMode is \"x\", not a number"},
        {R"({"CustomLightMode": {"LightColorInfo": [null, [null, {"Alpha": 300}]]}})",
         ProfileKind::kKeyboard,
         "CustomLightMode.LightColorInfo[1][1].Alpha is 300, outside 0..255"},
        {R"({"CustomLightMode": {"LightColorInfo": [5]}})", ProfileKind::kKeyboard,
         "CustomLightMode.LightColorInfo[0] is 5, not an array"},
        {R"({"SystemStages": {"WinFlag": 2}})", ProfileKind::kKeyboard,
         "SystemStages.WinFlag is 2, not 0 or 1"},
        {R"({"SystemSetStages": {"MicInValue": 1e12}})", ProfileKind::kHeadset,
         "SystemSetStages.MicInValue is 1e+12, outside -2147483648..2147483647"},
        {R"({"EQHzValueInfo": [null, [{"value": -3}, {"value": "loud"}]]})", ProfileKind::kHeadset,
         "EQHzValueInfo[1][1].value is \"loud\", not a number"},
        {R"({"CustomEQNameInfo": [{"Name": 1}]})", ProfileKind::kHeadset,
         "CustomEQNameInfo[0].Name is 1, not a text"},
        {R"({"LightInfo": {"Light": 9}})", ProfileKind::kMousePad,
         "LightInfo.Light is 9, outside 0..4"},
    };
    for (const EntryCase& c : cases) {
        const ProfileCheck check = CheckProfileTree(Entry(c.entry), c.kind);
        EXPECT_TRUE(check.IsKind()) << c.entry << ": " << check.error;
        EXPECT_EQ(check.Reason(), c.said) << c.entry;
    }
}

// A thousand keys each hold a text for Assignment; one active DPI stage keeps the stage rules
// satisfied, so only the key problems remain.
TEST(ProfileCheck, ProblemsAreBoundedAndCounted) {
    std::string keys;
    for (int i = 0; i < 1000; ++i)
        keys += std::string(i ? "," : "") + R"({"Assignment": "x"})";
    const ProfileCheck check = CheckProfileTree(
        Entry(R"({"DPIStages": {"StageDPIs": [{"StageActive": 1}]}, "KeyList": [)" + keys + "]}"),
        ProfileKind::kMouse);
    // Only the first kMaxProblems problems are kept, and the rest are counted. The last kept one
    // is KeyList[19], so the kept ones are the first twenty in order.
    EXPECT_EQ(check.problems.size(), ProfileCheck::kMaxProblems);
    EXPECT_EQ(check.moreProblems, 1000u - ProfileCheck::kMaxProblems);
    EXPECT_EQ(check.problems.back(), "KeyList[19].Assignment is \"x\", not a number");
    // Reason gives the first problem and how many others there are: 1000 - 1 = 999.
    EXPECT_EQ(check.Reason(),
              "KeyList[0].Assignment is \"x\", not a number (and 999 more problems)");
}

TEST(ProfileCheck, FileFaultsAreToldApart) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // The JSON wrapper around the padding is 27 bytes, so the file is 16777216 + 27 = 16777243
    // bytes, which is the size the message reports.
    const std::string big =
        R"({"Device": [{}], "pad": ")" + std::string(CJsonFile::kMaxFileBytes, ' ') + "\"}";
    const struct {
        std::string path;
        const char* error;
    } cases[] = {
        {dir.File("absent.Json"), "does not exist"},
        {dir.File("absent/p.Json"), "does not exist"},
        {dir.Write("empty.Json", ""), "is empty"},
        {dir.Write("broken.Json", "{\"Device\": [ {"),
         "is not JSON (Line 1, Column 15: Missing '}' or object member name)"},
        {dir.Write("nul.Json", std::string("{\"Device\": [{\"co\0lor\": 1}]}", 27)),
         "is not JSON (a member name holds a NUL character)"},
        {dir.path(), "is a folder, not a file"},
        {dir.File("fifo"), "is a FIFO (named pipe), not a regular file"},
        {dir.Write("big.Json", big),
         "is 16777243 bytes, above the limit of 16 MiB (16777216 bytes) for data files"},
    };
    // Each fault gets its own message, and the returned tree stays null.
    for (const auto& c : cases) {
        const ProfileCheck check = CheckProfileFile(c.path, ProfileKind::kMousePad);
        EXPECT_EQ(check.error, c.error) << c.path;
        EXPECT_TRUE(check.file.isNull()) << c.path;
    }
    // Whatever stops the reading, the lenient read still gives null.
    for (const auto& c : cases)
        EXPECT_TRUE(CJsonFile().ReadJsonFile(c.path).isNull()) << c.path;

    // Mode 0 leaves the owner without read access. The message then carries the system's text for
    // the failure.
    if (::geteuid() != 0) {  // root reads anything
        const std::string locked = dir.Write("locked.Json", "{}");
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(CheckProfileFile(locked, ProfileKind::kMousePad).error,
                  "cannot be read: Permission denied");
    }
}

}  // namespace
