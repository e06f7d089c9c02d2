// brommelivantos-ctl profile show, run as the built program.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/profiles/TempDir.h"

namespace {

struct CtlRun {
    int status = -1;
    std::string out;
};

// Runs the tool with the given arguments and environment prefix; stderr is
// folded into the output unless withErr is false.
CtlRun Ctl(const std::string& env, const std::string& args, bool withErr = true) {
    const std::string command =
        env + " '" BROM_CTL_PATH "' " + args + (withErr ? " 2>&1" : " 2>/dev/null");
    CtlRun r;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string ProgramEnv(const TempDir& dir) {
    const char* src = ::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return "XDG_DATA_HOME='" + dir.File("data") + "' BROMMELIVANTOS_PROGRAM_DIR='" +
           std::string(src ? src : ".") + "'";
}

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
    for (const auto& c : cases) {
        const CtlRun r = Ctl(ProgramEnv(dir), "profile show " + c.kind + " '" + c.path + "'");
        if (!*c.said) {
            EXPECT_EQ(r.status, 0) << c.path << "\n" << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.path << "\n" << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.said << " in\n" << r.out;
        EXPECT_EQ(r.out.find("light:"), std::string::npos) << "no records are shown\n" << r.out;
    }
    EXPECT_EQ(TempDir::Read(dir.File("broken.Json")), "{ not json") << "the viewer never writes";
    EXPECT_FALSE(std::filesystem::exists(dir.File("broken.Json.unreadable")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
}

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
    const CtlRun quiet = Ctl(ProgramEnv(dir), "profile show mousepad '" + path + "'", false);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out.find("warning"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.rfind("file: " + path + "\nname: Q\n", 0), 0u) << quiet.out;
}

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

TEST(ProfileCommand, BadUsageAndMissingListFail) {
    TempDir dir;
    const struct {
        const char* args;
        int status;
    } cases[] = {{"profile", 2},
                 {"profile show", 2},
                 {"profile show toaster", 2},
                 {"profile list mouse", 2},
                 {"profile show mousepad", 1}};
    for (const auto& c : cases) {
        const CtlRun r = Ctl(ProgramEnv(dir), c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_FALSE(r.out.empty()) << c.args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "the viewer creates no folders";
}

}  // namespace
