// The macro list and files of a device folder: names, import, rename, delete
// with the renumbering of keys in every profile, the check of files from
// outside, and event names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "devices/macro/MacroStore.h"
#include "profiles/JsonFile.h"
#include "profiles/MouseProfiledata.h"
#include "tests/profiles/TempDir.h"

namespace {

using namespace devices::macro;

// Builds macro.config text, a "MacroInfo" array of name and Guid objects joined by commas. Names
// and identifiers are pasted in as they are, so they must hold no quote or backslash.
std::string ListText(const std::vector<std::pair<std::string, std::string>>& macros) {
    std::string text = R"({"MacroInfo": [)";
    for (size_t i = 0; i < macros.size(); ++i)
        text += (i ? "," : "") + std::string(R"({"MacroName": ")") + macros[i].first +
                R"(", "Guid": ")" + macros[i].second + R"("})";
    return text + "]}";
}

// Entry names in the store's own order, which is the index order keys refer to.
std::vector<std::string> Names(const CMacroStore& store) {
    std::vector<std::string> names;
    for (const auto& e : store.Entries())
        names.push_back(e.name);
    return names;
}

// A clock that stands still, so that every new identifier is the same moment.
profiles::IdentifierClock StillClock() {
    // 50 x 365 days after the clock's epoch, on every call, so distinct identifiers cannot come
    // from the clock's time.
    return [] { return std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50)); };
}

// FreeName takes the lowest macro_N not yet used, compared without case: with macro_1 and macro_3
// present it is macro_2, and after the list becomes MACRO_1 alone it is still macro_2.
TEST(MacroStore, NewNamesTakeTheFirstFreeNumberWhateverTheCase) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"macro_1", "a"}, {"macro_3", "b"}}));
    CMacroStore store(dir.path(), StillClock());
    store.Read();
    const MacroChangeResult first = store.Add();
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(first.name, "macro_2");
    EXPECT_EQ(first.index, 2);  // appended: keys hold macros by index

    dir.Write("macro.config", ListText({{"MACRO_1", "a"}}));
    store.Read();
    // Read replaces the entries with the file's, so the first Add's macro_2 is gone here.
    EXPECT_EQ(store.FreeName(), "macro_2");

    // Two macros added in the same millisecond get different identifiers.
    const MacroChangeResult a = store.Add(), b = store.Add();
    ASSERT_TRUE(a.Ok() && b.Ok());
    // Entry(index) returns a pointer, and these indices come from successful adds.
    EXPECT_NE(store.Entry(a.index)->guid, store.Entry(b.index)->guid);
    // Written: a fresh read sees them.
    CMacroStore again(dir.path());
    again.Read();
    // The two adds took macro_2 and then macro_3, each one appended after MACRO_1.
    EXPECT_EQ(Names(again), (std::vector<std::string>{"MACRO_1", "macro_2", "macro_3"}));
}

// With 50 entries Add and Import both answer kLimit, and the count stays 50.
TEST(MacroStore, FiftyMacrosRefuseAddAndImport) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 50; ++i)
        many.push_back({"m" + std::to_string(i), "g" + std::to_string(i)});
    dir.Write("macro.config", ListText(many));
    // A valid macro file, so the Import refusal can only come from the limit.
    const std::string importable = dir.Write("x.mac", R"({"Events": []})");
    CMacroStore store(dir.path());
    store.Read();
    EXPECT_EQ(store.Add().change, MacroChange::kLimit);
    EXPECT_EQ(store.Import(importable).change, MacroChange::kLimit);
    EXPECT_EQ(store.Count(), 50u);
}

// The name comes from the file name, not the "MacroName" inside it. "Gun" and "gun_1" both count
// as taken regardless of case, and the expected result is "Gun_1_2".
TEST(MacroStore, ImportNamesAfterTheFileAndCopiesItUnchanged) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"Gun", "a"}, {"gun_1", "b"}}));
    const std::string text =
        "{\"Events\": [{\"Type\": 10, \"Action\": \"down\", \"Button\": 4, \"Delay\": \"70000\"}],"
        " /* kept */ \"MacroName\": \"other\"}";
    const std::string path = dir.Write("Gun.mac", text);
    CMacroStore store(dir.path());
    store.Read();
    const MacroChangeResult r = store.Import(path);
    ASSERT_TRUE(r.Ok()) << r.reason;
    EXPECT_EQ(r.name, "Gun_1_2");
    EXPECT_EQ(TempDir::Read(store.FilePath(r.index)), text);
    // Shown with its delay held at 65535.
    const std::vector<MacroEvent> events = store.Events(r.index);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (MacroEvent{kMacroKey, true, 4, 65535}));
}

// Each refused file answers kNotAMacro with a reason naming the fault, and macro.config is
// compared before and after to show none of them wrote the list.
TEST(MacroStore, ImportRefusesWhatIsNoMacroFileAndChangesNothing) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"keep", "a"}}));
    std::string tooMany = R"({"Events": [)";
    for (int i = 0; i < 4001; ++i)
        tooMany += std::string(i ? "," : "") + R"({"Type": 1, "Action": "up", "Button": 1})";
    tooMany += "]}";
    const struct {
        const char* name;
        std::string text;
        const char* said;
    } cases[] = {
        {"empty.mac", "", "is empty"},
        {"broken.mac", "{ \"Events\": [", "is not JSON"},
        {"array.mac", "[]", "no JSON object"},
        {"noevents.mac", R"({"MacroName": "x"})", "no \"Events\""},
        {"type.mac", R"({"Events": [{"Type": "10", "Action": "down", "Button": 4}]})", "\"Type\""},
        {"kind.mac", R"({"Events": [{"Type": 7, "Action": "down", "Button": 4}]})", "\"Type\""},
        {"action.mac", R"({"Events": [{"Type": 10, "Action": "press", "Button": 4}]})",
         "\"Action\""},
        {"button.mac", R"({"Events": [{"Type": 10, "Action": "up", "Button": 256}]})",
         "\"Button\""},
        {"delay.mac", R"({"Events": [{"Type": 10, "Action": "up", "Button": 4, "Delay": "-5"}]})",
         "\"Delay\""},
        {"element.mac", R"({"Events": [3]})", "not an object"},
        // Whole numbers beyond a signed 64-bit value are refused, not thrown.
        {"hugebutton.mac",
         R"({"Events": [{"Type": 10, "Action": "up", "Button": 14764527522127515190}]})",
         "\"Button\""},
        {"hugetype.mac",
         R"({"Events": [{"Type": 18446744073709551615, "Action": "up", "Button": 4}]})",
         "\"Type\""},
        {"many.mac", tooMany, "4001 events"},
    };
    CMacroStore store(dir.path());
    store.Read();
    const std::string listBefore = TempDir::Read(store.ListPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // dir.Write returns the written file's path, which is what Import takes.
        const MacroChangeResult r = store.Import(dir.Write(c.name, c.text));
        EXPECT_EQ(r.change, MacroChange::kNotAMacro);
        EXPECT_NE(r.reason.find(c.said), std::string::npos) << r.reason;
    }
    // A path with no file behind it is refused the same way.
    EXPECT_EQ(store.Import(dir.File("absent.mac")).change, MacroChange::kNotAMacro);
    EXPECT_EQ(TempDir::Read(store.ListPath()), listBefore);
}

// Names compare without case and include the renamed entry's own name, so "Fire" to "FIRE" or
// "Fire" is refused. Whitespace-only is blank, and index 2 with two entries is kNoMacro.
TEST(MacroStore, RenameRefusesBlankAndTakenNamesItsOwnIncluded) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"Fire", "a"}, {"Jump", "b"}}));
    CMacroStore store(dir.path());
    store.Read();
    EXPECT_EQ(store.Rename(0, "FIRE").change, MacroChange::kDuplicateName);
    EXPECT_EQ(store.Rename(0, "Fire").change, MacroChange::kDuplicateName);
    EXPECT_EQ(store.Rename(0, "jump").change, MacroChange::kDuplicateName);
    EXPECT_EQ(store.Rename(0, " \t ").change, MacroChange::kBlankName);
    EXPECT_EQ(store.Rename(2, "x").change, MacroChange::kNoMacro);
    // Surrounding spaces are trimmed before the check and the write: "  Burst " becomes "Burst".
    const MacroChangeResult r = store.Rename(0, "  Burst ");
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.name, "Burst");
    CMacroStore again(dir.path());
    again.Read();
    EXPECT_EQ(Names(again), (std::vector<std::string>{"Burst", "Jump"}));
}

TEST(MacroStore, SaveWritesTheFileAndExportCopiesIt) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"m", "2018_01_08_09_05_03_007"}}));
    CMacroStore store(dir.path());
    store.Read();
    // Before any Save the macro has no events, so Export refuses with kNoEvents.
    EXPECT_EQ(store.Export(0, dir.File("out.mac")).change, MacroChange::kNoEvents);
    const std::vector<MacroEvent> events = {{kMacroModifier, true, 0x02, 0},
                                            {kMacroKey, true, 0x04, 120},
                                            {kMacroHorizontalMove, false, 44, 50}};
    // Save writes Version 64, the list's Guid and name, and each event with "down" or "up" and its
    // delay as text. Events reads that back equal to the input.
    ASSERT_TRUE(store.Save(0, events).Ok());
    const Json::Value file = profiles::CJsonFile().ReadJsonFile(store.FilePath(0));
    EXPECT_EQ(file["Version"].asInt(), 64);
    EXPECT_EQ(file["Guid"].asString(), "2018_01_08_09_05_03_007");
    EXPECT_EQ(file["MacroName"].asString(), "m");
    EXPECT_EQ(file["Events"][1]["Delay"], Json::Value("120"));  // delays are text
    EXPECT_EQ(file["Events"][2]["Action"].asString(), "up");
    EXPECT_EQ(store.Events(0), events);

    ASSERT_TRUE(store.Export(0, dir.File("out.mac")).Ok());
    // Export copies the saved file as it is.
    EXPECT_EQ(TempDir::Read(dir.File("out.mac")), TempDir::Read(store.FilePath(0)));
}

// Identifiers holding "..", a separator or a colon give no file path, and Save and Export answer
// kBadIdentifier instead of writing.
TEST(MacroStore, IdentifiersThatNameOtherFilesTouchNothing) {
    TempDir dir;
    const std::string outside = dir.Write("outside.mac", "keep");
    ::mkdir(dir.File("dev").c_str(), 0700);
    // The store sits one folder down, so "../outside" would name outside.mac beside it.
    const std::string folder = dir.File("dev/");
    profiles::CJsonFile().WriteTextFile(
        folder + "macro.config",
        ListText({{"up", "../outside"}, {"colon", "a:b"}, {"dots", "x..y"}}));
    CMacroStore store(folder);
    store.Read();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(store.FilePath(i), "");
        EXPECT_EQ(store.Save(i, {}).change, MacroChange::kBadIdentifier);
        EXPECT_EQ(store.Export(i, dir.File("e.mac")).change, MacroChange::kBadIdentifier);
    }
    ASSERT_TRUE(store.Delete(0).Ok());  // the entry goes, the file it named stays
    EXPECT_EQ(TempDir::Read(outside), "keep");
    EXPECT_EQ(store.Count(), 2u);
}

// Assignments read as type in the high byte, then macro index: 7340288 is 0x700100, macro 1.
// Deleting macro 1 returns its keys to their default, lowers higher indices by one and leaves
// lower ones and non-macro keys alone.
TEST(MacroStore, DeletingAMacroRenumbersTheKeysOfEveryProfile) {
    TempDir dir;
    dir.Write("macro.config", ListText({{"m0", "g0"}, {"m1", "g1"}, {"m2", "g2"}}));
    dir.Write("g1.mac", R"({"Events": []})");
    // Key 0: macro 1 (type 0x70) over its default 10 01 00; key 1: macro 2
    // (0x71); key 2: macro 0; key 3: a key, not a macro, whose data1 is 2.
    const std::string keys =
        R"({"Device": [{"KeyList": [
            {"Assignment": 7340288, "DefaultAssignment": 1048832},
            {"Assignment": 7406080, "DefaultAssignment": 1049088},
            {"Assignment": 7340032, "DefaultAssignment": 1049600},
            {"Assignment": 2097668, "DefaultAssignment": 1050624}]}]})";
    const std::vector<std::string> profilesPaths = {dir.Write("p1.Json", keys),
                                                    dir.Write("p2.Json", keys)};
    profiles::CMouseProfiledata profile;
    profile.LoadSecondaryProfile(profilesPaths[0]);
    // KeysUseMacro finds index 1 in key 0 and no key holding index 3.
    EXPECT_TRUE(KeysUseMacro(profile.GetSecondaryKeyList(), 1));
    EXPECT_FALSE(KeysUseMacro(profile.GetSecondaryKeyList(), 3));
    // Rewrites both profile files before the store deletes the entry; an empty result is expected.
    EXPECT_TRUE(RenumberProfileFilesAfterMacroDelete(profile, profilesPaths, 1).empty());
    CMacroStore store(dir.path());
    store.Read();
    ASSERT_TRUE(store.Delete(1).Ok());
    EXPECT_EQ(Names(store), (std::vector<std::string>{"m0", "m2"}));
    // Delete also removes the macro's own file, named by its identifier g1.
    EXPECT_FALSE(profiles::PathExists(dir.File("g1.mac")));

    for (const std::string& path : profilesPaths) {
        SCOPED_TRACE(path);
        const Json::Value file = profiles::CJsonFile().ReadJsonFile(path);
        const Json::Value& list = file["Device"][0]["KeyList"];
        EXPECT_EQ(list[0]["Assignment"].asInt(), 0x100100);  // back to its default
        EXPECT_EQ(list[1]["Assignment"].asInt(), 0x710100);  // macro 2 is now 1
        EXPECT_EQ(list[2]["Assignment"].asInt(), 0x700000);  // macro 0 stays
        EXPECT_EQ(list[3]["Assignment"].asInt(), 0x200204);  // not a macro
    }
}

// Single modifier bits have names but the combined bits 0x03 do not, and type 2 has none. Move
// names come from the down flag: a horizontal move with down true is left, and a vertical one with
// down false is down.
TEST(MacroModel, EventNamesAndMoveDistances) {
    const struct {
        MacroEvent event;
        const char* name;
    } cases[] = {
        {{kMacroKey, true, 0x04, 0}, "keyboard_key_A"},
        {{kMacroKey, false, 0x58, 0}, "keyboard_key_Num Enter"},
        {{kMacroKey, true, 0x32, 0}, "keyboard_key_K42"},
        {{kMacroModifier, true, 0x10, 0}, "keyboard_key_RCtrl"},
        {{kMacroModifier, true, 0x03, 0}, ""},
        {{kMacroMouseButton, true, 0x08, 0}, "mouse_key_back"},
        {{kMacroMouseButton, false, 0x10, 0}, "mouse_key_forward"},
        {{kMacroHorizontalMove, true, 9, 0}, "mouse_move_to_left_text"},
        {{kMacroVerticalMove, false, 9, 0}, "mouse_move_to_down_text"},
        {{2, true, 0, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MacroEventName(c.event), c.name) << c.event.type << " " << int(c.event.button);
    // Distances wrap to a byte, 300 - 256 = 44, unlike delays, which are held; empty or
    // non-numeric text gives 0.
    EXPECT_EQ(MoveDistance("300"), 44);
    EXPECT_EQ(MoveDistance("255"), 255);
    EXPECT_EQ(MoveDistance(""), 0);
    EXPECT_EQ(MoveDistance("x"), 0);
}

}  // namespace
