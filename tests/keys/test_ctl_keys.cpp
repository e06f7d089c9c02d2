// The key commands of brommelivantos-ctl, run as a program against the
// simulated mouse and keyboard with a private data folder: an assignment
// made from a script reaches the device's key table and the profile's
// "KeyList", and refusals leave both as they were.
#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "profiles/JsonFile.h"
#include "tests/CtlFixture.h"

namespace {

// Runs the tool through the fixture's Ctl and reads back the profile JSON it writes under home_,
// so each test checks both the printed output and the saved file.
class CtlKeys : public CtlFixture<> {
  protected:
    // "Assignment" of a position in the kind's selected profile file.
    int Saved(const std::string& kind, int position) {
        const Json::Value file =
            json_.ReadJsonFile(home_ + "/BROMMELIVANTOS/" + kind + "/Profile1.Json");
        // Walks Device[0].KeyList[position].Assignment on a const jsoncpp value, where a missing
        // member along the way yields a null value that reads as 0.
        return file["Device"][0]["KeyList"][position]["Assignment"].asInt();
    }
    profiles::CJsonFile json_;
};

TEST_F(CtlKeys, AssignReachesTheMouseAndTheProfile) {
    // Back is found by its name and reported as position 4.
    CtlRun r = Ctl("--simulate=mouse assign mouse back key:Shift+A");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("position 4 (back): key:Shift+A"), std::string::npos) << r.out;
    // The device bytes printed as 200204 are stored as the integer 0x200204, one byte per hex
    // pair: 0x20, 0x02, 0x04.
    EXPECT_NE(r.out.find("device: 200204"), std::string::npos) << r.out;
    EXPECT_EQ(Saved("mouse", 4), 0x200204);

    // The profile keeps it; a fresh demo mouse holds its factory key.
    r = Ctl("--simulate=mouse --json keys mouse");
    // Each run simulates a new mouse, so "device" is the factory 100800 while "assignment" is the
    // 200204 kept in home_'s profile.
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(R"({"assignment":"200204","default":"100800","device":"100800",)"
                         R"("function":"key:Shift+A","name":"back","position":4})"),
              std::string::npos)
        << r.out;

    // Through the receiver, by number, every report shown.
    r = Ctl("--simulate=mouse-receiver --trace assign mouse 5 wheel:down,count=10,delay=3,speed=5");
    // Position 5 is given by number; delay 3, speed 5, count 10 downwards pack to 12 35 f6, the
    // wheel packing that RepetitionPacking checks.
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // With --trace the reports are listed; this only requires one outgoing line that starts with
    // 04.
    EXPECT_NE(r.out.find("> 04 "), std::string::npos);
    EXPECT_NE(r.out.find("device: 1235f6"), std::string::npos) << r.out;
    EXPECT_EQ(Saved("mouse", 5), 0x1235F6);

    r = Ctl("--simulate=mouse assign mouse back default");
    // "default" puts the position back to its factory value, 0x100800 for back.
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(Saved("mouse", 4), 0x100800);
}

TEST_F(CtlKeys, AMacroGoesUpBeforeTheKeyThatUsesIt) {
    // The tool finds macros by name in macro.config of the mouse folder, so the list must exist
    // before the run; Reload is entry 0 there.
    const std::string folder = home_ + "/BROMMELIVANTOS/mouse/";
    std::filesystem::create_directories(folder);
    Json::Value list(Json::objectValue);
    Json::Value e(Json::objectValue);
    e["MacroName"] = "Reload";
    e["Guid"] = "g0";
    list["MacroInfo"].append(e);
    ASSERT_TRUE(json_.WriteJsonFile(folder + "macro.config", list));
    const CtlRun r = Ctl("--simulate=mouse assign mouse forward macro:Reload,repeat=3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // repeat=3 gives type 0x71, macro index 0 and count 3, the same form as "Build, then
    // run,repeat=3" at index 1 giving 71 01 03 in ToolNamesBothWays.
    EXPECT_NE(r.out.find("device: 710003"), std::string::npos) << r.out;
    EXPECT_EQ(Saved("mouse", 3), 0x710003);
}

TEST_F(CtlKeys, RefusalsChangeNothing) {
    struct Case {
        const char* args;
        int exitCode;
        const char* says;
    };
    // Every refusal exits with 2 and prints a message that contains the given fragment.
    const Case cases[] = {
        {"--simulate=mouse assign mouse left mouse:back", 2, "only left button"},
        {"--simulate=keyboard assign keyboard Esc dpi:up", 2, "no DPI functions"},
        {"--simulate=keyboard assign keyboard 0 gun:1", 2, "no gun keys"},
        {"--simulate=mouse assign mouse back macro:Nothing", 2, "no macro named"},
        {"--simulate=mouse assign mouse 11 mouse:left", 2, "no single key position"},
        {"--simulate=mouse assign mouse back Shift+A", 2, "KIND:VALUE"},
        {"--simulate=mousepad assign mousepad 0 default", 2, "only the mouse and the keyboard"},
        {"--simulate=mouse keys mouse extra", 2, "usage"},
    };
    for (const Case& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    // Passes when no profile was created, or when position 0 still holds 0x100100, the single left
    // button the first case refuses to change.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/BROMMELIVANTOS/mouse/Profile1.Json") &&
                 Saved("mouse", 0) != 0x100100);
}

TEST_F(CtlKeys, KeyboardKeysByName) {
    CtlRun r = Ctl("--simulate=keyboard assign keyboard Esc media:Mute");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Esc is found by its name on the keyboard.
    EXPECT_NE(r.out.find("device: 30e200"), std::string::npos) << r.out;
    EXPECT_EQ(Saved("keyboard", 0), 0x30E200);
    r = Ctl("--simulate=keyboard keys keyboard");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Plain output is tab-separated: position, name, profile bytes, function name, then the bytes
    // the freshly simulated keyboard still holds.
    EXPECT_NE(r.out.find("0\tEsc\t30e200\tmedia:Mute\tdevice 200029"), std::string::npos) << r.out;
    // A position holding its default prints "default" followed by that default's name in
    // parentheses.
    EXPECT_NE(r.out.find("1\tF1\t20003a\tdefault (key:F1)\tdevice 20003a"), std::string::npos)
        << r.out;
}

}  // namespace
