// brommelivantos-ctl macro, run as the built program on a private data folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "profiles/JsonFile.h"
#include "tests/RunCommand.h"
#include "tests/profiles/TempDir.h"

namespace {

// Result of one command run: the exit code, or -1 if it was never set, and everything the program
// printed, since stderr is joined to stdout.
struct CtlRun {
    int status = -1;
    std::string out;
};

// Runs the built ctl program with its data under dir/data and its runtime folder at dir itself, so
// no run touches the user's real folders. The program folder comes from BROMMELIVANTOS_SOURCE_DIR,
// or "." when it is unset. args is appended as it stands, so callers wrap each path in single
// quotes themselves.
CtlRun Ctl(const TempDir& dir, const std::string& args) {
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    const std::string command = "XDG_DATA_HOME='" + dir.File("data") + "' XDG_RUNTIME_DIR='" +
                                dir.path() + "' BROMMELIVANTOS_PROGRAM_DIR='" +
                                std::string(src ? src : ".") + "' '" BROM_CTL_PATH "' " + args +
                                " 2>&1";
    CtlRun r;
    r.out = RunCommand(command, r.status);
    return r;
}

class CtlMacro : public ::testing::Test {
  protected:
    // The keyboard's folder under the private XDG_DATA_HOME, made up front so tests can place
    // profiles and lists there before the first run.
    void SetUp() override {
        folder_ = dir_.File("data/BROMMELIVANTOS/keyboard/");
        std::filesystem::create_directories(folder_);
    }
    std::string Folder(const std::string& name) const { return folder_ + name; }
    TempDir dir_;
    std::string folder_;
};

// Add makes "macro_1" at index 0 with no events. Import names the macro after the file's stem.
// Show finds it as "combo", so names match whatever their case.
TEST_F(CtlMacro, AddImportShowExportAndList) {
    EXPECT_EQ(Ctl(dir_, "macro add keyboard").out, "added 0 \"macro_1\"\n");
    const std::string mac =
        dir_.Write("Combo.mac",
                   R"({"Events": [{"Type": 9, "Action": "down", "Button": 2, "Delay": "30"},
                       {"Type": 10, "Action": "down", "Button": 4, "Delay": 99999},
                       {"Type": 4, "Action": "up", "Button": 44, "Delay": "0"}]})");
    // The file mixes string and numeric delays and has one delay above 65535, to test how import
    // reads each.
    CtlRun r = Ctl(dir_, "macro import keyboard '" + mac + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "imported 1 \"Combo\"\n");

    r = Ctl(dir_, "macro show keyboard combo");
    EXPECT_EQ(r.status, 0) << r.out;
    // Show prints index, type, key name, action, button and delay. The string "30" is read as the
    // number 30.
    EXPECT_NE(r.out.find("0: 9 keyboard_key_LShift down 2 30\n"), std::string::npos) << r.out;
    // A delay of 99999 shows as 65535, the largest delay kept.
    EXPECT_NE(r.out.find("1: 10 keyboard_key_A down 4 65535\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2: 4 mouse_move_to_right_text right 44 0\n"), std::string::npos) << r.out;

    r = Ctl(dir_, "--json macro list keyboard");
    EXPECT_EQ(r.status, 0) << r.out;
    const Json::Value list = profiles::CJsonFile::ParseJsonText(r.out);
    ASSERT_EQ(list["macros"].size(), 2u) << r.out;
    EXPECT_EQ(list["macros"][1]["name"].asString(), "Combo");
    EXPECT_EQ(list["macros"][1]["events"].asInt(), 3);
    // macro_1 was only added and never saved, so it reports 0 events.
    EXPECT_EQ(list["macros"][0]["events"].asInt(), 0);

    r = Ctl(dir_, "macro export keyboard 1 '" + dir_.File("out.mac") + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    // Export hands back the imported file byte for byte, string delays included.
    EXPECT_EQ(TempDir::Read(dir_.File("out.mac")), TempDir::Read(mac));
    // The macro that was never saved has nothing to export.
    r = Ctl(dir_, "macro export keyboard macro_1 '" + dir_.File("none.mac") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no events saved yet"), std::string::npos) << r.out;
}

// Status 1 marks a refused operation and status 2 a usage error, such as an unknown device or
// verb. Each case must also print its reason.
TEST_F(CtlMacro, RefusalsSayWhyAndChangeNothing) {
    ASSERT_EQ(Ctl(dir_, "macro add keyboard").status, 0);
    const std::string before = TempDir::Read(Folder("macro.config"));
    const std::string bad =
        dir_.Write("bad.mac", R"({"Events": [{"Type": 10, "Action": "down", "Button": "A"}]})");
    const struct {
        std::string args;
        int status;
        const char* said;
    } cases[] = {
        {"macro import keyboard '" + bad + "'", 1, "event 0: \"Button\" is not a whole number"},
        {"macro import keyboard '" + dir_.File("absent.mac") + "'", 1, "does not exist"},
        {"macro rename keyboard 0 MACRO_1", 1, "already has the name"},
        {"macro rename keyboard 0 ' '", 1, "empty or only white space"},
        {"macro delete keyboard 7", 1, "no macro \"7\""},
        {"macro show mousepad 0", 2, "usage:"},
        {"macro frobnicate keyboard", 2, "usage:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CtlRun r = Ctl(dir_, c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    // The list must be byte-identical afterwards, so no refusal wrote it.
    EXPECT_EQ(TempDir::Read(Folder("macro.config")), before);
}

TEST_F(CtlMacro, DeleteRenumbersTheKeysOfEveryProfile) {
    // Two profiles in the list; both give key 0 macro 1 and key 1 macro 2.
    const std::string keys =
        R"({"Device": [{"KeyList": [{"Assignment": 7340288, "DefaultAssignment": 2097156},
                                    {"Assignment": 7340544, "DefaultAssignment": 2097157}]}]})";
    // 7340288 and 7340544 are 0x700100 and 0x700200, the macro-1 and macro-2 assignments. 2097156
    // is 0x200004, key 0's default.
    dir_.Write("data/BROMMELIVANTOS/keyboard/a.Json", keys);
    dir_.Write("data/BROMMELIVANTOS/keyboard/b.Json", keys);
    // Both profiles are listed by UUID so the program finds a.Json and b.Json and renumbers both,
    // not only the selected one.
    dir_.Write("data/BROMMELIVANTOS/keyboard/ProfileList.ini",
               R"({"profilelist": [{"profilename": "A", "profileUUID": "a"},
                                   {"profilename": "B", "profileUUID": "b"}],
                   "profileselect": 1})");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Ctl(dir_, "macro add keyboard").status, 0);
    // macro_2 sits at index 1 among three added macros. Deleting it by name reports that index.
    const CtlRun r = Ctl(dir_, "--json macro delete keyboard macro_2");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(profiles::CJsonFile::ParseJsonText(r.out)["index"].asInt(), 1) << r.out;
    for (const char* name : {"a.Json", "b.Json"}) {
        SCOPED_TRACE(name);
        const Json::Value file = profiles::CJsonFile().ReadJsonFile(Folder(name));
        // Key 0 held the deleted macro 1, so it falls back to its default 0x200004. Key 1's macro
        // 2 moves down to 1, which gives 0x700100.
        EXPECT_EQ(file["Device"][0]["KeyList"][0]["Assignment"].asInt(), 0x200004);
        EXPECT_EQ(file["Device"][0]["KeyList"][1]["Assignment"].asInt(), 0x700100);
    }
    // macro_3 takes index 1 after the delete.
    EXPECT_NE(Ctl(dir_, "macro list keyboard").out.find("1  \"macro_3\""), std::string::npos);
}

TEST_F(CtlMacro, ADeleteWhoseListCannotBeWrittenLeavesTheProfilesKeys) {
    const std::string keys =
        R"({"Device": [{"KeyList": [{"Assignment": 7340288, "DefaultAssignment": 2097156},
                                    {"Assignment": 7340544, "DefaultAssignment": 2097157}]}]})";
    dir_.Write("data/BROMMELIVANTOS/keyboard/a.Json", keys);
    dir_.Write("data/BROMMELIVANTOS/keyboard/ProfileList.ini",
               R"({"profilelist": [{"profilename": "A", "profileUUID": "a"}],
                   "profileselect": 0})");
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Ctl(dir_, "macro add keyboard").status, 0);
    // The list reads through a link to a file whose name leaves no room for
    // the temporary file written beside it: it cannot be written.
    const std::string kept = Folder(std::string(250, 'm'));
    std::filesystem::rename(Folder("macro.config"), kept);
    // Reads follow the link to the long-named file, but the write fails when it tries to place its
    // temporary file beside it.
    std::filesystem::create_symlink(kept, Folder("macro.config"));
    const std::string listBefore = TempDir::Read(kept);
    const std::string profileBefore = TempDir::Read(Folder("a.Json"));

    const CtlRun r = Ctl(dir_, "macro delete keyboard macro_2");
    // A failed list write must leave the profile's keys unrenumbered too, not just the list.
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("cannot be written"), std::string::npos) << r.out;
    EXPECT_EQ(TempDir::Read(kept), listBefore);
    EXPECT_EQ(TempDir::Read(Folder("a.Json")), profileBefore);
}

// brommelivantos-ctl gun: the mouse's fire-key guns in the same folders.
TEST(CtlGun, ShowSetImportExportResetAndWrite) {
    TempDir dir;
    const std::string folder = dir.File("data/BROMMELIVANTOS/mouse/");
    std::filesystem::create_directories(folder);
    const std::string gun0 = folder + "ShootData_0.Shoot";
    // Gun numbers on the command line start at 1, and gun 1 is ShootData_0.Shoot. Before any file
    // exists, show fails and names the reset that would make one.
    CtlRun r = Ctl(dir, "gun show mouse 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("gun reset mouse 1"), std::string::npos) << r.out;

    ASSERT_EQ(Ctl(dir, "gun reset mouse 1").status, 0);
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    // Reset copies the factory file from the source folder's DefaultData byte for byte.
    EXPECT_EQ(TempDir::Read(gun0),
              TempDir::Read(std::string(src) + "/DefaultData/ShootData_0.Shoot"));
    r = Ctl(dir, "gun show mouse 1");
    EXPECT_NE(r.out.find("bullet 1: x right 0, y down 4, delay 90 ms\n"), std::string::npos)
        << r.out;

    // Sets bullet 4 to x -7, y 3 and delay 25. The JSON output indexes bullets from 0, so it
    // appears as bullets[3].
    r = Ctl(dir, "gun set mouse 1 4 -7 3 25");
    EXPECT_EQ(r.status, 0) << r.out;
    r = Ctl(dir, "--json gun show mouse 1");
    const Json::Value shown = profiles::CJsonFile::ParseJsonText(r.out);
    ASSERT_EQ(shown["bullets"].size(), 30u) << r.out;
    EXPECT_EQ(shown["bullets"][3]["x"].asInt(), -7);
    EXPECT_EQ(shown["bullets"][3]["y"].asInt(), 3);
    EXPECT_EQ(shown["bullets"][3]["delay"].asInt(), 25);
    const Json::Value file = profiles::CJsonFile().ReadJsonFile(gun0);
    // Each bullet takes six events, so bullet 4 starts at event 18. Event 20 is its horizontal
    // move, where "down" marks a move to the left, and event 21 holds its delay.
    EXPECT_EQ(file["Events"][20]["Action"].asString(), "down");
    EXPECT_EQ(file["Events"][21]["Delay"].asInt(), 25);

    // Refused: nothing changes, and the exit says so.
    const std::string before = TempDir::Read(gun0);
    const std::string bad =
        dir.Write("bad.Shoot", R"({"Events": [{"Type": 4, "Action": "left", "Button": 1}]})");
    // An Action other than down or up makes the file no gun file, and the error names the member.
    r = Ctl(dir, "gun import mouse 1 '" + bad + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"Action\""), std::string::npos) << r.out;
    r = Ctl(dir, "gun import mouse 1 '" + dir.File("none.Shoot") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(TempDir::Read(gun0), before);
    // Each of these is a usage error: gun 5 past the last gun, bullet 31 past 30, x 256 out of
    // range, and a keyboard, which has no guns.
    for (const char* wrong : {"gun show mouse 5", "gun set mouse 1 31 0 0 0",
                              "gun set mouse 1 1 256 0 0", "gun show keyboard 1"})
        EXPECT_EQ(Ctl(dir, wrong).status, 2) << wrong;

    ASSERT_EQ(Ctl(dir, "gun export mouse 1 '" + dir.File("out.Shoot") + "'").status, 0);
    EXPECT_EQ(TempDir::Read(dir.File("out.Shoot")), before);
    // Importing the exported file into gun 2 gives ShootData_1.Shoot the same bytes.
    ASSERT_EQ(Ctl(dir, "gun import mouse 2 '" + dir.File("out.Shoot") + "'").status, 0);
    EXPECT_EQ(TempDir::Read(folder + "ShootData_1.Shoot"), before);

    // Gives guns 2 to 4 their factory copies, so each of the four guns has a file before the
    // write.
    for (int g = 2; g <= 4; ++g)
        ASSERT_EQ(Ctl(dir, "gun reset mouse " + std::to_string(g)).status, 0);
    // The write goes to a simulated mouse, and "write: 1" must appear in what it prints.
    r = Ctl(dir, "--simulate=mouse gun write mouse");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("write: 1"), std::string::npos) << r.out;
}

}  // namespace
