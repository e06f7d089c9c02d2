// The session's autostart entry: where it lives, how the program's path is
// written into its Exec key, and writing, reading and removing it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "profiles/Autostart.h"
#include "tests/RunCommand.h"
#include "tests/profiles/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME at a temporary folder so every entry is written there. TearDown unsets it
// so later tests fall back to HOME.
class AutostartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    // The expected entry path under that folder.
    std::string Entry() const { return dir.File("config/autostart/brommelivantos.desktop"); }

    TempDir dir;
};

TEST(AutostartExec, ArgumentsAreQuotedAndEscapedAsDesktopEntriesWantThem) {
    struct Case {
        const char* arg;
        const char* written;
    };
    const Case cases[] = {
        {"/usr/bin/brommelivantos", "/usr/bin/brommelivantos"},
        {"/home/ann/my tools/brommelivantos", "\"/home/ann/my tools/brommelivantos\""},
        {"/opt/50%/brommelivantos", "/opt/50%%/brommelivantos"},
        {"/opt/a\"b/x", "\"/opt/a\\\\\"b/x\""},
        {"/opt/a$b/x", "\"/opt/a\\\\$b/x\""},
        {"/opt/a`b/x", "\"/opt/a\\\\`b/x\""},
        {"/opt/a\\b/x", "\"/opt/a\\\\\\\\b/x\""},
        {"/opt/it's/x", "\"/opt/it's/x\""},
        {"/opt/a&b;c/x", "\"/opt/a&b;c/x\""},
        {"/opt/100% sure/x", "\"/opt/100%% sure/x\""},
        // No Exec key can hold these.
        {"", ""},
        {"/opt/a\nb/x", ""},
        {"/opt/a\tb/x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profiles::DesktopExecArgument(c.arg), c.written) << c.arg;
}

// The program's path is followed by --minimized. A path that no Exec key can hold gives empty
// text.
TEST(AutostartExec, TheEntryStartsTheProgramMinimised) {
    EXPECT_EQ(profiles::AutostartEntryText("/home/ann/my tools/brommelivantos"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=BROMMELIVANTOS\n"
              "Comment=Device settings in the tray from the start of the session\n"
              "Exec=\"/home/ann/my tools/brommelivantos\" --minimized\n"
              "Icon=brommelivantos\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_EQ(profiles::AutostartEntryText("/opt/a\nb"), "");
}

// Without XDG_CONFIG_HOME, the path falls back to HOME's .config folder.
TEST_F(AutostartTest, TheEntryLivesInTheUsersConfigFolder) {
    EXPECT_EQ(profiles::AutostartFilePath(), Entry());
    unsetenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(profiles::AutostartFilePath(),
              std::string(home) + "/.config/autostart/brommelivantos.desktop");
}

// Turning it on creates the missing folder. Turning it on again replaces the entry, turning it off
// removes it, and a second off still succeeds.
TEST_F(AutostartTest, OnWritesTheEntryWithItsFolderAndOffRemovesIt) {
    EXPECT_FALSE(profiles::IsAutostartOn());
    ASSERT_TRUE(profiles::SetAutostart(true, "/usr/bin/brommelivantos"));
    EXPECT_TRUE(profiles::IsAutostartOn());
    const std::string text = TempDir::Read(Entry());
    EXPECT_NE(text.find("\nExec=/usr/bin/brommelivantos --minimized\n"), std::string::npos) << text;
    // Written again over the old one, with nothing left beside it.
    ASSERT_TRUE(profiles::SetAutostart(true, "/opt/b/brommelivantos"));
    EXPECT_NE(TempDir::Read(Entry()).find("Exec=/opt/b/brommelivantos --minimized"),
              std::string::npos);
    // Counting entries shows the rewrite left nothing beside the entry.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.File("config/autostart"))) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);

    ASSERT_TRUE(profiles::SetAutostart(false, {}));
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(profiles::IsAutostartOn());
    // Off when it is off already is no failure.
    EXPECT_TRUE(profiles::SetAutostart(false, {}));
}

// The desktop's own validator reads the written entries, awkward paths and
// all, as valid desktop entries.
TEST_F(AutostartTest, WrittenEntriesPassTheDesktopsValidator) {
    const char* programs[] = {
        "/usr/bin/brommelivantos", "/home/ann/my tools/brommelivantos",
        "/opt/a\"b$c`d/x",         "/opt/back\\slash/x",
        "/opt/100% sure/x",        "/opt/it's (new)/x",
    };
    for (const char* program : programs) {
        ASSERT_TRUE(profiles::SetAutostart(true, program)) << program;
        const ShellResult r = RunShell("desktop-file-validate '" + Entry() + "'");
        EXPECT_EQ(r.exitCode, 0) << program << ": " << r.out << TempDir::Read(Entry());
    }
}

// Hidden=true still counts with spaces around = and a trailing carriage return.
// "Comment=Hidden=true" does not, because its key is Comment.
TEST_F(AutostartTest, AnEntryTheDesktopIsToldToSkipIsOff) {
    struct Case {
        const char* line;
        bool on;
    };
    const Case cases[] = {
        {"Hidden=true", false},
        {"Hidden = true\r", false},
        {"X-GNOME-Autostart-enabled=false", false},
        {"Hidden=false", true},
        {"X-GNOME-Autostart-enabled=true", true},
        {"Comment=Hidden=true", true},
    };
    fs::create_directories(dir.File("config/autostart"));
    for (const Case& c : cases) {
        dir.Write("config/autostart/brommelivantos.desktop",
                  std::string("[Desktop Entry]\nType=Application\n") + c.line + "\n");
        EXPECT_EQ(profiles::IsAutostartOn(), c.on) << c.line;
    }
}

// A plain file in the autostart folder's place makes writing fail and reading report off. Once it
// is removed, a path with a newline fails without creating the entry.
TEST_F(AutostartTest, AnEntryThatCannotBeWrittenLeavesTheSettingOff) {
    // A file where the autostart folder should be.
    fs::create_directories(dir.File("config"));
    dir.Write("config/autostart", "not a folder");
    EXPECT_FALSE(profiles::SetAutostart(true, "/usr/bin/brommelivantos"));
    EXPECT_FALSE(profiles::IsAutostartOn());
    // A path no Exec key can hold writes nothing.
    fs::remove(dir.File("config/autostart"));
    EXPECT_FALSE(profiles::SetAutostart(true, "/opt/a\nb/brommelivantos"));
    EXPECT_FALSE(fs::exists(Entry()));
}

// A folder at the entry's path counts as no entry. Both on and off fail, and the folder and its
// contents stay.
TEST_F(AutostartTest, AFolderInTheEntrysPlaceIsNoEntryAndIsLeftAlone) {
    fs::create_directories(Entry() + "/inside");
    EXPECT_FALSE(profiles::IsAutostartOn());
    EXPECT_FALSE(profiles::SetAutostart(true, "/usr/bin/brommelivantos"));
    EXPECT_FALSE(profiles::SetAutostart(false, {}));
    EXPECT_TRUE(fs::is_directory(Entry() + "/inside"));
}

}  // namespace
