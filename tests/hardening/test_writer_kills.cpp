// Every writer of the program's files, killed at random moments while it
// writes its file over and over, leaves the file whole: byte for byte either
// the version before or the one being written. One row per writer, each
// driven through its own class as the program and the tool use it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "audiolight/AudioStyle.h"
#include "devices/macro/GunFiles.h"
#include "devices/macro/MacroFiles.h"
#include "devices/macro/MacroStore.h"
#include "profiles/ColorOptions.h"
#include "profiles/JsonFile.h"
#include "profiles/KeyboardProfiledata.h"
#include "profiles/ProfileList.h"
#include "tests/profiles/KilledWriter.h"
#include "tests/profiles/TempDir.h"
#include "update/LastCheck.h"

namespace {

using devices::macro::CGunFiles;
using devices::macro::CMacroStore;
using devices::macro::MacroEvent;

// Falls back to "." when the variable is unset, so the path is then relative to the working
// folder.
std::string DefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/";
}

struct WriterRow {
    const char* name;
    // Prepares the folder; the file the rounds check.
    std::function<std::string(const std::string& dir)> setUp;
    // One write of version v (0 or 1) through the writer; false on failure.
    std::function<bool(const std::string& dir, int v)> write;
};

// A keyboard profile large enough that one save takes many system calls.
bool SaveProfile(const std::string& dir, int v) {
    // Every custom group is filled with the maximum number of colours. The first byte 10 + v makes
    // the two versions differ in each colour.
    profiles::CKeyboardProfiledata p;
    if (!p.UseProfileTree(profiles::CJsonFile::ParseJsonText(
            R"({"Device": [{}], "profilename": "P", "profileUUID": "id"})")))
        return false;
    for (int group = 0; group < profiles::CKeyboardProfiledata::kMaxCustomGroups; ++group)
        p.SetCustomLightColors(std::vector<profiles::CustomLightColor>(
                                   profiles::CKeyboardProfiledata::kMaxCustomColors,
                                   profiles::CustomLightColor{std::uint8_t(10 + v), 1, 2, 255}),
                               group);
    p.SetProfilePath(dir + "Profile1.Json");
    return p.Save();
}

// A new list is built on each call, so every write reads the list back from the folder first.
profiles::CProfileList ProfileListOf(const std::string& dir) {
    return profiles::CProfileList({dir, DefaultData() + "keyboard.Json", dir, DefaultData()},
                                  profiles::ProfileKind::kKeyboard);
}

// Even events are presses and odd ones releases; key 4 + v is what differs between the versions.
std::vector<MacroEvent> Events(int v) {
    // 2000 press-release pairs: a long file.
    std::vector<MacroEvent> events;
    for (int i = 0; i < 2000; ++i)
        events.push_back({devices::macro::kMacroKey, i % 2 == 0, uint8_t(4 + v), uint32_t(i)});
    return events;
}

// Slot i holds 0x102030 * (i + v). Example: slot 0 is 0 for version 0 and 0x102030 for version 1,
// so every slot differs.
std::array<std::optional<std::uint32_t>, profiles::kColorSlotCount> Presets(int v) {
    std::array<std::optional<std::uint32_t>, profiles::kColorSlotCount> colours;
    for (int i = 0; i < profiles::kColorSlotCount; ++i)
        colours[size_t(i)] = 0x102030u * uint32_t(i + v);
    return colours;
}

// Built once; each row's setUp returns the path of the file the rounds compare.
const std::vector<WriterRow>& Writers() {
    static const std::vector<WriterRow> rows = {
        {"profile", [](const std::string& dir) { return dir + "Profile1.Json"; }, SaveProfile},
        {"profile list",
         [](const std::string& dir) {
             (void)ProfileListOf(dir).Add();
             return dir + profiles::kProfileListFileName;
         },
         [](const std::string& dir, int v) {
             // Alternating the name makes each version write different bytes.
             return ProfileListOf(dir).Rename(0, v ? "Alpha" : "Beta").change ==
                    profiles::ProfileChange::kDone;
         }},
        {"macro list",
         [](const std::string& dir) {
             (void)CMacroStore(dir).Add();
             return dir + "macro.config";
         },
         [](const std::string& dir, int v) {
             // A rename to the name the macro has already is refused: the
             // writer then has nothing to write.
             CMacroStore store(dir);
             store.Read();
             const char* name = v ? "Alpha" : "Beta";
             return store.Entry(0)->name == name || store.Rename(0, name).Ok();
         }},
        {"macro file",
         [](const std::string& dir) {
             CMacroStore store(dir);
             (void)store.Add();
             store.Read();
             // The file checked is the macro's own file, found by the guid of entry 0.
             return devices::macro::MacroFilePath(dir, store.Entry(0)->guid);
         },
         [](const std::string& dir, int v) {
             CMacroStore store(dir);
             store.Read();
             return store.Save(0, Events(v)).Ok();
         }},
        {"gun file",
         [](const std::string& dir) {
             CGunFiles guns(dir, DefaultData());
             (void)guns.EnsureGunFiles();
             return guns.GunPath(2);
         },
         [](const std::string& dir, int v) {
             // Writes one entry at indexes 2 and 7 whose fields all shift with v, so the file
             // content differs between versions.
             return CGunFiles(dir, DefaultData())
                 .WriteBullet(2, 7,
                              {uint8_t(10 + v), uint8_t(20 + v), true, false, uint16_t(25 + v)})
                 .Ok();
         }},
        {"colour presets", [](const std::string& dir) { return dir + "color_option_info.config"; },
         [](const std::string& dir, int v) {
             return profiles::CColorOptionFile(dir + "color_option_info.config",
                                               DefaultData() + "color_option_info.config")
                 .SavePresets(Presets(v), v);
         }},
        {"audio styles", [](const std::string& dir) { return dir + "AudioFile.json"; },
         [](const std::string& dir, int v) {
             // Loaded first so the save keeps the rest of the info; only the style and the first
             // name change with v.
             audiolight::CAudioFile file(dir + "AudioFile.json", DefaultData() + "AudioFile.json");
             file.LoadAudioFile();
             audiolight::AudioStyleInfo info = file.GetAudioStyleInfo();
             info.style = uint8_t(v);
             info.names[0] = v ? "Alpha" : "Beta";
             file.SetAudioStyleInfo(info);
             return file.SaveAudioFile();
         }},
        {"update check date",
         [](const std::string& dir) { return dir + update::kLastCheckFileName; },
         [](const std::string& dir, int v) {
             return update::WriteLastCheckDate(dir, v ? "2026-1-1" : "2026-12-13");
         }},
        {"settings", [](const std::string& dir) { return dir + "registry.ini"; },
         [](const std::string& dir, int v) {
             return app::CIniFile(dir + "registry.ini")
                 .Write("SOFTWARE", "language", v ? "lan_en" : "lan_cn");
         }},
    };
    return rows;
}

class WriterKills : public ::testing::TestWithParam<size_t> {};

TEST_P(WriterKills, AKilledWriterLeavesTheOldOrTheNewFile) {
    const WriterRow& row = Writers()[GetParam()];
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = row.setUp(dir.path());
    // The two versions as clean writes leave them.
    ASSERT_TRUE(row.write(dir.path(), 1));
    const std::string one = TempDir::Read(path);
    ASSERT_TRUE(row.write(dir.path(), 0));
    const std::string zero = TempDir::Read(path);
    // The two images must differ, or the check below could not tell the versions apart.
    ASSERT_NE(one, zero);

    // Each row gets its own fixed seed (row 0 gets 1), so a row's kill pattern repeats from run to
    // run.
    std::mt19937 random(unsigned(GetParam()) * 7919u + 1u);
    constexpr int kRounds = 120;
    int sawZero = 0, sawOne = 0;
    // Version 1, 0, 1, ... until the kill.
    const auto write = [&](unsigned n) { return row.write(dir.path(), int(~n & 1)); };
    // Worked out once from the write and 20000 µs, then reused in every round.
    const auto window = KillWindow(write, std::chrono::microseconds(20000));
    for (int round = 0; round < kRounds; ++round) {
        // An empty string means the killed writer ran as planned; anything else is shown as the
        // failure.
        const std::string fault = KillWriterAtRandom(random, write, window);
        ASSERT_EQ(fault, "") << row.name << ", round " << round;
        const std::string now = TempDir::Read(path);
        // The file must match one of the two clean images byte for byte, never a mix or a
        // truncation of them.
        ASSERT_TRUE(now == zero || now == one)
            << row.name << ", round " << round << ": the file holds neither version";
        (now == zero ? sawZero : sawOne)++;
    }
    // Both versions were seen: the kills landed during and between writes.
    EXPECT_GT(sawZero, 0) << row.name;
    EXPECT_GT(sawOne, 0) << row.name;
}

// The range's upper bound, 9, is exclusive and must match the table size. Spaces become
// underscores because gtest parameter names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterKills, ::testing::Range<size_t>(0, 9),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = Writers()[info.param].name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

// Guards the hard-coded range: a row added to the table without widening the range fails here.
TEST(WriterKillsTable, CoversEveryRow) {
    EXPECT_EQ(Writers().size(), 9u);
}

}  // namespace
