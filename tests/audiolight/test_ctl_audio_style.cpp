// The audio-style command of brommelivantos-ctl, run as a program on private
// data and runtime folders: the styles shown without writing anything, every
// setting of the music window changed and saved, bad values refused with the
// file unchanged, and changes refused while the program runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"
#include "profiles/JsonFile.h"
#include "tests/RunCommand.h"
#include "tests/profiles/TempDir.h"

namespace {

// Result of one run of the tool: exitCode stays -1 until RunCommand fills it in, and out holds
// stdout and stderr together because the command line ends in 2>&1.
struct CtlRun {
    int exitCode = -1;
    std::string out;
};

// Each test gets its own TempDir. It serves both as the data home handed to the tool and as the
// runtime folder holding the instance lock, so no test sees another's files or lock.
class CtlAudioStyle : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        // Both variables go into every command line, so without them no run can be built and the
        // test stops here.
        ASSERT_NE(std::getenv("BROM_CTL"), nullptr);
        ASSERT_NE(std::getenv("BROMMELIVANTOS_SOURCE_DIR"), nullptr);
        // The program's lock lives here, for the tool and for this process.
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    }

    // The data and program folders are set as environment assignments for this one command, each
    // in single quotes. args is pasted unquoted, so tests quote names themselves and may use shell
    // substitution such as $(printf ...).
    CtlRun Ctl(const std::string& args) const {
        const std::string cmd = "XDG_DATA_HOME='" + dir.path() + "' BROMMELIVANTOS_PROGRAM_DIR='" +
                                std::getenv("BROMMELIVANTOS_SOURCE_DIR") + "' '" +
                                std::getenv("BROM_CTL") + "' " + args + " 2>&1";
        CtlRun r;
        r.out = RunCommand(cmd, r.exitCode);
        return r;
    }
    // The folder and the relative name are joined with no separator, so the path from TempDir is
    // taken to end with one.
    std::string File() const { return dir.path() + "BROMMELIVANTOS/AudioFile.json"; }

    TempDir dir;
};

// The listing shown when no settings file exists: the selected group, then one tab-separated line
// per group with its number, its red, green and blue levels, and its name.
constexpr const char* kTemplateText =
    "selected: 1\n1\t9 9 9\tSpectrum\n2\t9 5 1\tWarm\n3\t1 5 9\tCool\n4\t6 6 6\tMono\n";

TEST_F(CtlAudioStyle, ShowsTheTemplateWithoutWritingAnyFile) {
    // No device is used: the demo devices and the report trace change nothing.
    for (const char* options : {"", "--trace ", "--simulate=keyboard "}) {
        const CtlRun r = Ctl(std::string(options) + "audio-style");
        EXPECT_EQ(r.exitCode, 0) << options << r.out;
        EXPECT_EQ(r.out, kTemplateText) << options;
    }
    // Only reading happened, so no settings file may appear.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(CtlAudioStyle, ChangesEachSettingOfTheMusicWindowAndSavesIt) {
    // --name '' gives group 3 a default name, and --select makes it current. In JSON the selection
    // shows both one-based (selected 3) and as stored (nAudioStyle 2).
    CtlRun r = Ctl("--json audio-style --group 3 --red 0 --green 0 --blue 5 --name '' --select");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out,
              "{\"selected\": 3, \"nAudioStyle\": 2, \"groups\": [{\"name\": \"Spectrum\", "
              "\"red\": 9, \"green\": 9, \"blue\": 9}, {\"name\": \"Warm\", \"red\": 9, "
              "\"green\": 5, \"blue\": 1}, {\"name\": \"第三组\", \"red\": 0, \"green\": 0, "
              "\"blue\": 5}, {\"name\": \"Mono\", \"red\": 6, \"green\": 6, \"blue\": 6}]}\n");
    const Json::Value saved =
        profiles::CJsonFile().ReadJsonFile(File())["Device"]["AudioLightInfo"];
    // Levels are stored under zero-based keys (group 3 goes to nStyleR2), names under one-based
    // ones (nStyleName3). Untouched groups are written out too.
    EXPECT_EQ(saved["nAudioStyle"], 2);
    EXPECT_EQ(saved["nStyleR2"], 0);
    EXPECT_EQ(saved["nStyleG2"], 0);
    EXPECT_EQ(saved["nStyleB2"], 5);
    EXPECT_EQ(saved["nStyleName3"], "第三组");
    EXPECT_EQ(saved["nStyleName1"], "Spectrum");

    // One level alone; the others and the selection stay.
    r = Ctl("audio-style --group 1 --green 2 --name 'Bass only'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out,
              "selected: 3\n1\t9 2 9\tBass only\n2\t9 5 1\tWarm\n3\t0 0 5\t第三组\n"
              "4\t6 6 6\tMono\n");
    // A plain show afterwards reads back the same listing, so the change was saved and not only
    // printed.
    EXPECT_EQ(Ctl("audio-style").out, r.out);
}

TEST_F(CtlAudioStyle, AStoredStyleOutsideTheGroupsShowsAsTheFirstAndStaysUntilSelected) {
    std::filesystem::create_directories(dir.path() + "BROMMELIVANTOS");
    dir.Write("BROMMELIVANTOS/AudioFile.json",
              R"({"Other": 1, "Device": {"AudioLightInfo": {"nAudioStyle": 9,
                 "nStyleName1": "A", "nStyleName2": "B", "nStyleName3": "C", "nStyleName4": "D",
                 "nStyleR0": 1, "nStyleG0": 2, "nStyleB0": 3, "nStyleR1": 4}}})");
    // The file selects style 9 and sets only some levels. The listing falls back to group 1 and
    // notes it, and missing levels read as 0. Changing group 2 keeps nAudioStyle 9 and the
    // unrelated "Other" key.
    CtlRun r = Ctl("audio-style --group 2 --blue 7");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out,
              "selected: 1 (the file holds nAudioStyle 9, outside the groups)\n"
              "1\t1 2 3\tA\n2\t4 0 7\tB\n3\t0 0 0\tC\n4\t0 0 0\tD\n");
    std::string saved = TempDir::Read(File());
    // The search strings follow the spacing the saved file uses, "key" : value.
    EXPECT_NE(saved.find("\"nAudioStyle\" : 9"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"Other\" : 1"), std::string::npos) << saved;

    r = Ctl("--json audio-style --group 4 --select");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Only --select replaces the stored style: group 4 becomes nAudioStyle 3.
    EXPECT_EQ(r.out.rfind("{\"selected\": 4, \"nAudioStyle\": 3, ", 0), 0u) << r.out;
}

TEST_F(CtlAudioStyle, RefusesBadValuesAndWritesNothing) {
    // This first run creates the file that every refused call must leave byte for byte as it is.
    ASSERT_EQ(Ctl("audio-style --group 1 --red 1").exitCode, 0);
    const std::string saved = TempDir::Read(File());
    const std::string longName(65, 'x');
    // Refused: a level outside 0..9 or not a number, a missing or out-of-range group, a group with
    // nothing to change, an unknown option, an option without its value, a 65-character name, and
    // names holding a newline or the byte 0377.
    const std::string bad[] = {
        "--group 2 --red 10",
        "--group 2 --green -1",
        "--group 2 --blue 3x",
        "--red 3",
        "--group 0 --red 3",
        "--group 5 --red 3",
        "--group 1",
        "--group 1 --loud 2",
        "--group 1 --red",
        "--group 1 --name " + longName,
        "--group 1 --name \"$(printf 'a\\nb')\"",
        "--group 1 --name \"$(printf 'a\\377b')\"",
    };
    for (const std::string& args : bad) {
        const CtlRun r = Ctl("audio-style " + args);
        // A refusal exits 2 and prints the usage text.
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("usage: "), std::string::npos) << args << ": " << r.out;
        EXPECT_EQ(TempDir::Read(File()), saved) << args;
    }
    // 64 characters of three bytes each are a good name.
    std::string wide;
    for (int i = 0; i < 64; ++i)
        wide += "组";
    // The limit counts characters, not bytes: these 192 bytes pass where 65 one-byte characters
    // fail.
    EXPECT_EQ(Ctl("audio-style --group 4 --name " + wide).exitCode, 0);
}

TEST_F(CtlAudioStyle, ChangesWaitForTheRunningProgramUnlessForced) {
    // This process takes the lock the running program would hold, in the runtime folder set in
    // SetUp. A change then exits 1 and writes nothing, while --force writes anyway.
    platform::InstanceLock program("BROMMELIVANTOS");
    ASSERT_TRUE(program.TryAcquire());
    CtlRun r = Ctl("audio-style --group 2 --red 0");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("the program is running"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(File()));
    // Reading is fine while it runs.
    EXPECT_EQ(Ctl("audio-style").out, kTemplateText);

    r = Ctl("--force audio-style --group 2 --red 0");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // Only group 2's red changed; the rest of its line is as in the template.
    EXPECT_NE(r.out.find("2\t0 5 1\tWarm\n"), std::string::npos) << r.out;
}

}  // namespace
