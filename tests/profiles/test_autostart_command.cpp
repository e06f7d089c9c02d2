// brommelivantos-ctl autostart, run as the built tool: the entry it writes
// starts the program beside it, minimised; off removes it; show and --json
// say which.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/RunCommand.h"
#include "tests/profiles/TempDir.h"

namespace {

namespace fs = std::filesystem;

class AutostartCommandTest : public ::testing::Test {
  protected:
    // Runs the tool through the shell with XDG_CONFIG_HOME set to the temporary "config" folder,
    // so every entry is written under the test's own folder. The tool defaults to the built one;
    // passing another path lets a test run a copy from elsewhere. Both paths are wrapped in single
    // quotes.
    ShellResult Ctl(const std::string& args, const std::string& tool = BROM_CTL_PATH) const {
        return RunShell("XDG_CONFIG_HOME='" + dir.File("config") + "' '" + tool + "' " + args);
    }
    // The path these tests expect the tool to write inside XDG_CONFIG_HOME, and to report in its
    // output.
    std::string Entry() const { return dir.File("config/autostart/brommelivantos.desktop"); }
    // The program is expected in the same folder as the tool: for a tool at
    // /x/bin/brommelivantos-ctl it is /x/bin/brommelivantos.
    static std::string ProgramBesideTheTool() {
        return fs::path(BROM_CTL_PATH).parent_path().string() + "/brommelivantos";
    }

    TempDir dir;
};

// The steps run in order on one folder, so each sees what the one before left. The first show runs
// before anything was written and must read off. The second "off" must still exit 0 and print off,
// so turning it off twice is no error.
TEST_F(AutostartCommandTest, OnOffAndShowChangeAndReadTheEntry) {
    struct Step {
        const char* args;
        const char* printed;
        bool entry;
    };
    const std::string file = Entry();
    const Step steps[] = {
        {"autostart show", "off\t", false},
        {"autostart on", "on\t", true},
        {"autostart show", "on\t", true},
        {"--json autostart show", "{\"autostart\": true, \"file\": \"", true},
        {"autostart off", "off\t", false},
        {"autostart off", "off\t", false},
        {"--json autostart show", "{\"autostart\": false, \"file\": \"", false},
    };
    // For each step: exit 0, output starting with the expected prefix (rfind at position 0 is a
    // starts-with test), the entry's path named in the output, and the file present exactly when
    // the step expects it.
    for (const Step& s : steps) {
        const ShellResult r = Ctl(s.args);
        EXPECT_EQ(r.exitCode, 0) << s.args << ": " << r.out;
        EXPECT_EQ(r.out.rfind(s.printed, 0), 0u) << s.args << ": " << r.out;
        EXPECT_TRUE(r.Has(file)) << s.args << ": " << r.out;
        EXPECT_EQ(fs::exists(file), s.entry) << s.args;
    }
}

TEST_F(AutostartCommandTest, TheEntryStartsTheProgramBesideTheToolIntoTheTray) {
    ASSERT_EQ(Ctl("autostart on").exitCode, 0);
    const std::string text = TempDir::Read(Entry());
    // The newline on each side makes Exec a whole line of its own, holding the program path and
    // the flag and nothing else.
    EXPECT_NE(text.find("\nExec=" + ProgramBesideTheTool() + " --minimized\n"), std::string::npos)
        << text;
    // The entry must begin with the group header, with nothing before it.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
}

TEST_F(AutostartCommandTest, WrongWordsAndAMissingProgramChangeNothing) {
    struct Case {
        const char* args;
        int exitCode;
        const char* says;
    };
    // A missing word, an unknown word and an extra word are all usage errors, exit 2, and print
    // the same usage line.
    const Case cases[] = {
        {"autostart", 2, "usage: brommelivantos-ctl autostart on|off|show"},
        {"autostart yes", 2, "usage: brommelivantos-ctl autostart on|off|show"},
        {"autostart on off", 2, "usage: brommelivantos-ctl autostart on|off|show"},
    };
    for (const Case& c : cases) {
        const ShellResult r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.out;
        EXPECT_TRUE(r.Has(c.says)) << c.args << ": " << r.out;
    }
    // A copy of the tool with no program beside it has nothing to start.
    const std::string lone = dir.File("lone-ctl");
    // The copy sits alone in the temporary folder, so the program it would point at,
    // dir/brommelivantos, does not exist. The tool must exit 1, name that path, and write no
    // entry.
    fs::copy_file(BROM_CTL_PATH, lone);
    const ShellResult r = Ctl("autostart on", lone);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_TRUE(r.Has("there is no program to start at " + dir.File("brommelivantos"))) << r.out;
    EXPECT_FALSE(fs::exists(Entry()));
}

}  // namespace
