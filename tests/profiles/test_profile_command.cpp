// brommelivantos-ctl profile show, run as the built program.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/InstanceLock.h"
#include "profiles/JsonFile.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/ProfileList.h"
#include "tests/profiles/TempDir.h"

namespace {

// status stays -1 when popen fails or the tool does not exit normally.
struct CtlRun {
    int status = -1;
    std::string out;
};

// Runs the tool with the given arguments and environment prefix; stderr is
// folded into the output unless withErr is false.
CtlRun Ctl(const std::string& env, const std::string& args, bool withErr = true) {
    // The path literal is joined to the quotes at compile time. The tool's stderr is either merged
    // into the captured output or discarded, so a test can see stdout alone.
    const std::string command =
        env + " '" BROM_CTL_PATH "' " + args + (withErr ? " 2>&1" : " 2>/dev/null");
    CtlRun r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    // Reads until the end of the output, so the whole of it is captured before pclose waits for
    // the tool to exit.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The data folder is pointed at dir/data, which lets tests check that nothing was created there.
// The runtime folder is the temporary one. The program folder is the source tree, or "." when
// BROMMELIVANTOS_SOURCE_DIR is unset.
std::string ProgramEnv(const TempDir& dir) {
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return "XDG_DATA_HOME='" + dir.File("data") + "' XDG_RUNTIME_DIR='" + dir.path() +
           "' BROMMELIVANTOS_PROGRAM_DIR='" + std::string(src ? src : ".") + "'";
}

// 7340290 is 0x700102, shown as "70 01 02". The default 1048832 is 0x100100, shown as "10 01 00",
// and since they differ the key is marked changed. A missing colour part reads as 0, so red 255
// alone shows as "ff 00 00".
TEST(ProfileCommand, ShowsKeysInHexWithTheirDefaults) {
    TempDir dir;
    const std::string path = dir.Write(
        "p.Json",
        R"({"Device": [{"KeyList": [{"Assignment": 7340290, "DefaultAssignment": 1048832}],
                                   "DPIStages": {"StageActive": 1, "StageDPIs": [{"StageActive": 1, "StageDPIX": 31,
                                   "StageDPIY": 31, "StageColorR": 255}]},
                                   "LightInfo": {"SelectItem": 2, "Red": 255}}], "profilename": "Mine"})");
    const CtlRun r = Ctl(ProgramEnv(dir), "profile show mouse '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("name: Mine"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0: 70 01 02  default 10 01 00  (changed)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mode 2 "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("x 31  y 31  colour ff 00 00"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("unreadable"), std::string::npos) << r.out;
}

TEST(ProfileCommand, AFileThatIsNoProfileOfTheKindIsAnErrorThatSaysWhy) {
    TempDir dir;
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    const std::string data = std::string(src ? src : ".") + "/DefaultData/";
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // A valid profile just above the size limit.
    const std::string big = dir.Write("big.Json", R"({"Device": [{"LightInfo": {}}], "pad": ")" +
                                                      std::string(21'000'000, ' ') + "\"}");
    const struct {
        std::string kind, path;
        const char* said;
    } cases[] = {
        {"mouse", dir.File("absent.Json"), "absent.Json does not exist\n"},
        {"mouse", dir.Write("empty.Json", ""), "empty.Json is empty\n"},
        {"keyboard", dir.Write("broken.Json", "{ not json"), "broken.Json is not JSON (Line 1"},
        {"headset", dir.path(), " is a folder, not a file\n"},
        {"mousepad", dir.File("fifo"), "fifo is a FIFO (named pipe), not a regular file\n"},
        {"mouse", big,
         "big.Json is 21000042 bytes, above the limit of 16 MiB (16777216 bytes) for data files\n"},
        {"mouse", dir.Write("list.Json", "[1, 2]"),
         "list.Json is not a profile file: it holds an array, not an object\n"},
        {"mousepad", dir.Write("nodevice.Json", R"({"Device": [], "profilename": "A"})"),
         "nodevice.Json has no device entry"},
        {"mouse", data + "keyboard.Json",
         "keyboard.Json is a keyboard profile, not a mouse profile (it has \"AudioLightInfo\")\n"},
        {"headset", data + "MousePad.Json", ""},  // a mouse pad's sections are everyone's
        {"mouse", data + "MousePad.Json", "is not a mouse profile: it has no \"DPIStages\"\n"},
    };
    // The expected texts begin with the file's base name or a leading space, so the full temporary
    // path in front does not affect the search.
    for (const auto& c : cases) {
        const CtlRun r = Ctl(ProgramEnv(dir), "profile show " + c.kind + " '" + c.path + "'");
        // An empty expectation means the command must succeed.
        if (!*c.said) {
            EXPECT_EQ(r.status, 0) << c.path << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.path << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.said << " in\n" << r.out;
        // A rejected file prints no records at all, not even the light line.
        EXPECT_EQ(r.out.find("light:"), std::string::npos) << "no records are shown\n" << r.out;
    }
    // The broken file is unchanged and has no ".unreadable" copy beside it. No data folder was
    // created.
    EXPECT_EQ(TempDir::Read(dir.File("broken.Json")), "{ not json") << "the viewer never writes";
    EXPECT_FALSE(std::filesystem::exists(dir.File("broken.Json.unreadable")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
}

// Bad values are named in warnings, and the records are still shown. A value that is not a number
// shows as 0, like the text "800" shown as x 0. An out-of-range number is shown as written, like
// 9. Each warning carries the file's path, which replaces PATH below, and a "not a valid" warning
// follows.
TEST(ProfileCommand, ValuesOfTheWrongTypeAreNamedInWarningsAndShownAsRead) {
    TempDir dir;
    const struct {
        const char* kind;
        const char* entry;
        const char* warning;
        const char* shown;
    } cases[] = {
        {"mouse",
         R"({"LightInfo": {"Speed": "fast", "Red": 300}, "DPIStages": {"StageActive": 0,
             "StageDPIs": [{"StageActive": 1, "StageDPIX": "800", "StageDPIY": 8}]}})",
         "warning: PATH: LightInfo.Speed is \"fast\", not a number\n",
         "  0: enabled 1  separate xy 0  x 0  y 8"},
        {"mouse", R"({"DPIStages": {"StageActive": 0, "StageDPIs": [{"StageActive": true}]},
                      "SystemStages": {}, "ReportStages": {"StageActive": 9}})",
         "warning: PATH: ReportStages.StageActive is 9, outside 0..4\n",
         "ReportStages.StageActive 9"},
        {"keyboard", R"({"AudioLightInfo": {"AudioMode": [1]}})",
         "warning: PATH: AudioLightInfo.AudioMode is an array, not a number\n",
         "audio light: mode 0 "},
        {"headset", R"({"SystemSetStages": {"EqType": "5"}})",
         "warning: PATH: SystemSetStages.EqType is \"5\", not a number\n", "  EqType 0\n"},
    };
    for (const auto& c : cases) {
        const std::string path =
            dir.Write("p.Json", std::string(R"({"Device": [)") + c.entry + "]}");
        const CtlRun r =
            Ctl(ProgramEnv(dir), std::string("profile show ") + c.kind + " '" + path + "'");
        EXPECT_EQ(r.status, 0) << c.entry << "\n" << r.out;
        std::string warning = c.warning;
        warning.replace(warning.find("PATH"), 4, path);
        EXPECT_NE(r.out.find(warning), std::string::npos) << warning << " in\n" << r.out;
        EXPECT_NE(r.out.find(std::string("warning: not a valid ")), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.shown << " in\n" << r.out;
    }
    // The warnings go to stderr only: stdout is the records.
    const std::string path = dir.Write(
        "q.Json", R"({"Device": [{"LightInfo": {"Speed": "fast"}}], "profilename": "Q"})");
    // With stderr discarded, the output is stdout alone: it must hold no warning and begin with
    // the file and name lines.
    const CtlRun quiet = Ctl(ProgramEnv(dir), "profile show mousepad '" + path + "'", false);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("warning"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.rfind("file: " + path + "\nname: Q\n", 0), 0u) << quiet.out;
}

// profileselect 1 picks the second entry, whose identifier "b" names b.Json. Custom equaliser 0
// holds two values, and the line shows them followed by zeros, ten numbers in all.
TEST(ProfileCommand, WithoutFileShowsTheSelectedProfileOfTheDeviceFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("data/BROMMELIVANTOS/HD"));
    dir.Write(
        "data/BROMMELIVANTOS/HD/ProfileList.ini",
        R"({"profilelist": [{"profilename": "A", "profileUUID": "a"}, {"profilename": "B", "profileUUID": "b"}],
                  "profileselect": 1})");
    dir.Write("data/BROMMELIVANTOS/HD/b.Json",
              R"({"Device": [{"SystemSetStages": {"EqType": 13, "CustomEqSeletIndex": 0},
                              "CustomEQNameInfo": [{"Name": "Bass"}],
                              "CustomEQHzValueInfo": [[{"value": 5}, {"value": 4}]]}], "profilename": "B"})");
    const CtlRun r = Ctl(ProgramEnv(dir), "profile show headset");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("b.Json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("equaliser (custom 0): 5 4 0 0 0 0 0 0 0 0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("custom equaliser \"Bass\""), std::string::npos) << r.out;
}

// Missing words, an unknown kind and an unknown command exit 2. Listing or showing from an empty
// data folder exits 1. Every failure prints something.
TEST(ProfileCommand, BadUsageAndMissingListFail) {
    TempDir dir;
    const struct {
        const char* args;
        int status;
    } cases[] = {{"profile", 2},
                 {"profile show", 2},
                 {"profile show toaster", 2},
                 {"profile frob mouse", 2},
                 {"profile list toaster", 2},
                 {"profile list mouse", 1},
                 {"profile show mousepad", 1}};
    for (const auto& c : cases) {
        const CtlRun r = Ctl(ProgramEnv(dir), c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "the viewer creates no folders";
}

// ---- the commands that change the profile list ----------------------------------

struct ListFolder {
    TempDir dir;
    std::string env = ProgramEnv(dir);
    std::string folder = dir.File("data/BROMMELIVANTOS/mouse/");

    CtlRun Run(const std::string& args, bool withErr = true) const {
        return Ctl(env, args, withErr);
    }
    // Reads the list the same way the program does, and gives no names when it cannot be read.
    std::vector<std::string> Names() const {
        profiles::CProfileList list({folder, {}, {}, {}}, profiles::ProfileKind::kMouse);
        std::vector<std::string> names;
        if (list.Read())
            for (const auto& e : list.Entries())
                names.push_back(e.name);
        return names;
    }
    Json::Value List() const {
        return profiles::CJsonFile().ReadJsonFile(folder + "ProfileList.ini");
    }
};

// Two adds give three entries, and profileselect 2 is the last one added. A copy found by its name
// in another case goes to the end, index 3, without being selected, and its file is named by its
// identifier.
TEST(ProfileListCommand, ChangesTheListAsThePanelDoes) {
    ListFolder f;
    ASSERT_EQ(f.Run("profile add mouse").status, 0);  // Profile1 made first, then profile2
    ASSERT_EQ(f.Run("profile add mouse").status, 0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"Profile1", "profile2", "profile3"}));
    EXPECT_EQ(f.List()["profileselect"].asInt(), 2);

    const CtlRun copy = f.Run("--json profile copy mouse PROFILE2", false);
    ASSERT_EQ(copy.status, 0) << copy.out;
    const Json::Value copied = profiles::CJsonFile::ParseJsonText(copy.out);
    EXPECT_EQ(copied["name"].asString(), "profile2 copy");
    EXPECT_EQ(copied["index"].asInt(), 3);
    EXPECT_FALSE(copied["selected"].asBool());
    EXPECT_TRUE(std::filesystem::exists(f.folder + copied["identifier"].asString() + ".Json"));

    ASSERT_EQ(f.Run("profile rename mouse 1 Work").status, 0);
    // A profile may be renamed to its own name in another case.
    ASSERT_EQ(f.Run("profile rename mouse work WORK").status, 0) << "its own name, other case";
    // Deleting index 0 removes Profile1. profile2 was renamed Work and then WORK, so the list now
    // reads WORK, profile3, profile2 copy.
    const CtlRun del = f.Run("profile delete mouse 0");
    ASSERT_EQ(del.status, 0) << del.out;
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"WORK", "profile3", "profile2 copy"}));

    const std::string exported = f.dir.File("WORK.json");
    ASSERT_EQ(f.Run("profile export mouse WORK '" + exported + "'").status, 0);
    // Each import of a name already taken gets a suffix: the first copy of WORK becomes WORK(1),
    // and the next one WORK(1)(2).
    ASSERT_EQ(f.Run("profile import mouse '" + exported + "'").status, 0);
    ASSERT_EQ(f.Run("profile import mouse '" + exported + "'").status, 0);
    EXPECT_EQ(f.Names(), (std::vector<std::string>{"WORK", "profile3", "profile2 copy", "WORK(1)",
                                                   "WORK(1)(2)"}));

    // The JSON list shows all five profiles, and its selected index matches profileselect in the
    // file.
    const CtlRun list = f.Run("--json profile list mouse", false);
    ASSERT_EQ(list.status, 0) << list.out;
    const Json::Value shown = profiles::CJsonFile::ParseJsonText(list.out);
    ASSERT_EQ(shown["profiles"].size(), 5u);
    EXPECT_EQ(shown["profiles"][4]["name"].asString(), "WORK(1)(2)");
    EXPECT_EQ(shown["selected"].asInt(), f.List()["profileselect"].asInt());
}

TEST(ProfileListCommand, BadInputsSayWhyExitNonZeroAndChangeNothing) {
    ListFolder f;
    // The first add makes two entries, so three adds leave four.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(f.Run("profile add mouse").status, 0);
    const std::string keyboard = f.dir.File("k.json");
    {
        Json::Value k = profiles::CJsonFile().ReadJsonFile(
            std::string(::getenv("BROMMELIVANTOS_SOURCE_DIR")) + "/DefaultData/keyboard.Json");
        k["profilename"] = "k";
        k["profileUUID"] = "k";
        ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(keyboard, k));
    }
    const struct {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"profile select mouse nosuch", 1, "no profile \"nosuch\""},
        {"profile copy mouse 9", 1, "no profile \"9\""},
        {"profile rename mouse 0 profile2", 1, "already has that name"},
        {"profile rename mouse 0 '   '", 1, "empty or only white space"},
        {"profile rename mouse 0 " + std::string(300, 'x'), 1, "longer than 255"},
        {"profile import mouse '" + keyboard + "'", 1, "is a keyboard profile, not a mouse"},
        {"profile import mouse '" + f.dir.File("none.json") + "'", 1, "does not exist"},
        {"profile export mouse 0 '" + f.dir.File("no/folder/x.json") + "'", 1, "cannot be written"},
        {"profile rename mouse 0", 2, "usage:"},
        {"profile add toaster", 2, "unknown device kind"},
    };
    // Every failing command below must leave ProfileList.ini byte for byte as it was.
    const std::string before = TempDir::Read(f.folder + "ProfileList.ini");
    for (const auto& c : cases) {
        const CtlRun r = f.Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(TempDir::Read(f.folder + "ProfileList.ini"), before) << c.args;
    }

    // Fifty profiles: no more adds, copies go on.
    for (int i = 4; i < 50; ++i)
        ASSERT_EQ(f.Run("profile copy mouse 0").status, 0);
    const CtlRun full = f.Run("profile add mouse");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.out.find("already 50 profiles"), std::string::npos) << full.out;
    EXPECT_EQ(f.Names().size(), 50u);
    EXPECT_EQ(f.Run("profile copy mouse 0").status, 0);
    EXPECT_EQ(f.Names().size(), 51u);

    // The only profile stays.
    ListFolder one;
    // One add gives two entries, and one delete leaves one, which cannot be deleted.
    ASSERT_EQ(one.Run("profile add mouse").status, 0);
    ASSERT_EQ(one.Run("profile delete mouse 0").status, 0);
    const CtlRun last = one.Run("profile delete mouse 0");
    EXPECT_EQ(last.status, 1);
    EXPECT_NE(last.out.find("only profile"), std::string::npos) << last.out;
}

// The bytes of the reports a traced command wrote with a command code.
std::vector<std::vector<int>> WrittenReports(const std::string& trace, int code) {
    // Takes trace lines starting with "> " as bytes in hex, and keeps the reports whose byte 3
    // equals the code. Reports with four bytes or fewer are skipped.
    std::vector<std::vector<int>> out;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("> ", 0) != 0) continue;
        std::istringstream hex(line.substr(2));
        std::vector<int> bytes;
        std::string b;
        while (hex >> b)
            bytes.push_back(std::stoi(b, nullptr, 16));
        if (bytes.size() > 3 && bytes[3] == code) out.push_back(bytes);
    }
    return out;
}

TEST(ProfileListCommand, SelectSendsTheChosenProfileToTheSimulatedDevice) {
    // One add gives two profiles, and index 1 is renamed Game.
    ListFolder f;
    ASSERT_EQ(f.Run("profile add mouse").status, 0);
    ASSERT_EQ(f.Run("profile rename mouse 1 Game").status, 0);
    // No mouse is there without --simulate: nothing is selected.
    ASSERT_EQ(f.Run("profile select mouse 0", false).status, 1);
    EXPECT_EQ(f.List()["profileselect"].asInt(), 1);
    // Game's first DPI stage at 17 steps.
    const std::string game =
        f.folder + f.List()["profilelist"][1]["profileUUID"].asString() + ".Json";
    // Game's file is edited directly, so the value 17 can be looked for in the reports sent.
    profiles::CMouseProfiledata p;
    p.SetProfilePath(game);
    p.LoadProfile(game);
    auto stages = p.GetDPIStages();
    stages[0].stageDPIX = stages[0].stageDPIY = 17;
    p.SetDPIStages(stages);
    ASSERT_TRUE(p.Save());
    // Selecting 0 first makes the later select of "game", a different case of Game, a change from
    // 0 back to 1.
    ASSERT_EQ(f.Run("--simulate=mouse profile select mouse 0").status, 0);
    EXPECT_EQ(f.List()["profileselect"].asInt(), 0);

    const CtlRun r = f.Run("--simulate=mouse --trace --json profile select mouse game", false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(f.List()["profileselect"].asInt(), 1);
    // The trace comes before the JSON, so the result is taken from the last '{'. This works only
    // while the JSON object has no nested object.
    const Json::Value sent =
        profiles::CJsonFile::ParseJsonText(r.out.substr(r.out.find_last_of('{')));
    EXPECT_EQ(sent["name"].asString(), "Game");
    EXPECT_TRUE(sent["sent"].asBool());
    EXPECT_EQ(sent["settings"].asInt(), 1);
    EXPECT_EQ(sent["macros"].asInt(), 0);
    EXPECT_EQ(sent["keys"].asInt(), 1);
    // The settings page at offset 0 carries the stage: page byte 16 is
    // report byte 8 + 16.
    const auto writes = WrittenReports(r.out, 0x06);
    ASSERT_FALSE(writes.empty()) << r.out;
    // Bytes 5 and 6 hold the page offset, low byte first, and it must be 0.
    EXPECT_EQ(writes[0][5] | writes[0][6] << 8, 0);
    // Byte 24 of the report is byte 16 of the page, the first stage's DPI, set to 17 above.
    EXPECT_EQ(writes[0][8 + 16], 17);
    EXPECT_FALSE(WrittenReports(r.out, 0x09).empty()) << "the key table";

    // The headset takes its lighting page from the profile: one write of
    // the 21-byte page at offset 0.
    ListFolder hd;
    ASSERT_EQ(hd.Run("profile add headset").status, 0);
    const CtlRun h = hd.Run("--simulate=headset --trace profile select headset 0", false);
    EXPECT_EQ(h.status, 0) << h.out;
    EXPECT_NE(h.out.find("sent: settings 1"), std::string::npos) << h.out;
    const auto pages = WrittenReports(h.out, 0x06);
    ASSERT_EQ(pages.size(), 1u) << h.out;
    // Byte 4 holds the page length, 21.
    EXPECT_EQ(pages[0][4], 21);
    EXPECT_EQ(pages[0][5] | pages[0][6] << 8, 0);
}

TEST(ProfileListCommand, ChangesWaitForTheProgramToEndUnlessForced) {
    ListFolder f;
    ASSERT_EQ(f.Run("profile add mouse").status, 0);
    // The lock taken in this process must use the same runtime folder that ProgramEnv gives the
    // tool, so the tool sees it as held.
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", f.dir.path().c_str(), 1), 0);
    platform::InstanceLock program("BROMMELIVANTOS");
    ASSERT_TRUE(program.TryAcquire());
    const std::string before = TempDir::Read(f.folder + "ProfileList.ini");
    // Every change is refused with exit 1 while the lock is held, and the list file stays as it
    // was. Listing and exporting still work. With --force an add goes through: two entries from
    // the first add plus one make three.
    for (const char* args :
         {"profile add mouse", "profile delete mouse 0", "--simulate=mouse profile select mouse 0",
          "profile rename mouse 0 x"}) {
        const CtlRun r = f.Run(args);
        EXPECT_EQ(r.status, 1) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("the program is running"), std::string::npos) << r.out;
    }
    EXPECT_EQ(TempDir::Read(f.folder + "ProfileList.ini"), before);
    EXPECT_EQ(f.Run("profile list mouse").status, 0) << "reading is fine";
    EXPECT_EQ(f.Run("profile export mouse 0 '" + f.dir.File("e.json") + "'").status, 0);
    EXPECT_EQ(f.Run("--force profile add mouse").status, 0);
    EXPECT_EQ(f.Names().size(), 3u);
}

}  // namespace
