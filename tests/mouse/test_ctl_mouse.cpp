// The mouse commands of brommelivantos-ctl, run as a program against the
// simulated mouse on the cable and through the receiver.
#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/JsonFile.h"
#include "tests/CtlFixture.h"

namespace {

// Each test runs twice, once with the simulator on the cable ("mouse") and once through the
// receiver ("mouse-receiver").
class CtlMouse : public CtlFixture<::testing::TestWithParam<const char*>> {
  protected:
    void SetUp() override {
        CtlFixture::SetUp();
        // Macro files for apply are written into this folder under home_.
        folder_ = home_ + "/BROMMELIVANTOS/mouse/";
        std::filesystem::create_directories(folder_);
        const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
        factory_ = std::string(src ? src : ".") + "/DefaultData/mouse.Json";
    }
    CtlRun Ctl(const std::string& args) const {
        // Every command gets --simulate with the test's link prepended, so each call starts a
        // fresh simulated mouse.
        return CtlFixture::Ctl("--simulate=" + std::string(GetParam()) + " " + args);
    }
    std::string folder_, factory_;
    profiles::CJsonFile json_;
};

// The settings memory written in a trace: the data of every WriteMemory
// report ("> " lines, code 0x06) placed at its offset.
std::vector<uint8_t> WrittenMemory(const std::string& trace) {
    // mem grows to cover the highest byte written; any gaps stay zero.
    std::vector<uint8_t> mem;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        // Only "> " lines, the reports sent to the device, are decoded.
        if (line.rfind("> ", 0) != 0) continue;
        std::vector<uint8_t> b;
        std::istringstream hex(line.substr(2));
        std::string byte;
        while (hex >> byte)
            b.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
        // Only full 64-byte reports whose byte 3 is 0x06 count. Byte 4 is the data length, bytes
        // 5-6 are the offset low byte first, and the data starts at byte 8. For example, b[4] = 9
        // with b[5] = 0x20 and b[6] = 0 copies 9 bytes to offset 32.
        if (b.size() != 64 || b[3] != 0x06) continue;
        const size_t len = b[4], at = b[5] | b[6] << 8;
        if (mem.size() < at + len) mem.resize(at + len);
        std::copy(b.begin() + 8, b.begin() + 8 + len, mem.begin() + at);
    }
    return mem;
}

TEST_P(CtlMouse, SettingsShowsTheDecodedPage) {
    const CtlRun text = Ctl("settings mouse");
    ASSERT_EQ(text.exitCode, 0) << text.out;
    // The simulated mouse's factory page: breathing, speed 2, profile 0 red.
    for (const char* line :
         {"current_profile: 0\n", "light_mode_code: 2\n", "brightness: 4\n", "speed: 2\n",
          "colour: ff0000\n", "polling_index: 3\n", "active_stage: 1\n",
          "stage 0: enabled 1  xy 0  x 2 (400 dpi)  y 2 (400 dpi)  colour ff0000\n",
          "stage 4: enabled 1  xy 0  x 55 (6400 dpi)  y 55 (6400 dpi)  colour ff00ff\n",
          "screen: 1920x1080\n", "correct_min_sq: 0\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "in\n" << text.out;

    // The JSON form has to parse as one object with the same values as the text form.
    const CtlRun js = Ctl("--json settings mouse");
    ASSERT_EQ(js.exitCode, 0) << js.out;
    const Json::Value v = profiles::CJsonFile::ParseJsonText(js.out);
    ASSERT_TRUE(v.isObject()) << js.out;
    EXPECT_EQ(v["active_stage"].asInt(), 1);
    ASSERT_EQ(v["stages"].size(), 5u);
    EXPECT_EQ(v["stages"][3]["x_dpi"].asInt(), 3200);
    // 1920, not the 2560 of kFactoryPage: this command only reads the simulator's page, and
    // nothing has written the screen size.
    EXPECT_EQ(v["screen_width"].asInt(), 1920);
}

TEST_P(CtlMouse, SetDpiConvertsAndClamps) {
    struct Case {
        const char* args;
        const char* said;
    };
    // 5200 DPI converts to 49 steps. 150 is below the minimum and becomes 200 DPI (0 steps). 99999
    // is clamped to the top, 26000 DPI (153 steps).
    for (const Case c : {Case{"2 5200", "stage 2: 5200 DPI (49 steps)"},
                         Case{"1 150", "stage 1: 200 DPI (0 steps)"},
                         Case{"0 99999", "stage 0: 26000 DPI (153 steps)"}}) {
        const CtlRun r = Ctl(std::string("set-dpi mouse ") + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    // Each run is a fresh simulator: the written page shows in the run's trace.
    const CtlRun traced = Ctl("--trace set-dpi mouse 2 5200");
    ASSERT_EQ(traced.exitCode, 0) << traced.out;
    const std::vector<uint8_t> page = WrittenMemory(traced.out);
    ASSERT_GE(page.size(), 71u);
    // Offset 14 + 9 × 2 + 2 = 34 is the X steps byte of stage 2, and offset 36 is its Y steps
    // byte.
    EXPECT_EQ(page[14 + 9 * 2 + 2], 49);  // X steps of stage 2
    EXPECT_EQ(page[14 + 9 * 2 + 4], 49);  // Y steps
    // Stage 1's X steps byte (offset 25) still holds the 6 the mouse had, because only stage 2 is
    // changed.
    EXPECT_EQ(page[14 + 9 * 1 + 2], 6);   // stage 1 as the mouse had it
    // Stage 5 lies outside 0..4, and keyboard is not a mouse; both exit with 2.
    EXPECT_EQ(Ctl("set-dpi mouse 5 400").exitCode, 2);
    EXPECT_EQ(Ctl("set-dpi keyboard 1 400").exitCode, 2);
}

TEST_P(CtlMouse, SetDpiSaysWhatIsWrongWithItsNumbers) {
    const struct {
        const char* args;
        const char* said;
    } cases[] = {
        {"0 10000000", "DPI 10000000 is out of range: 0..1000000\n"},
        {"0 99999999999999999999", "DPI 99999999999999999999 is out of range: 0..1000000\n"},
        {"0 -400", "DPI -400 is out of range: 0..1000000\n"},
        {"0 fast", "DPI must be a whole number, not 'fast'\n"},
        {"0 400dpi", "DPI must be a whole number, not '400dpi'\n"},
        {"5 400", "STAGE 5 is out of range: 0..4\n"},
        {"one 400", "STAGE must be a whole number, not 'one'\n"},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl(std::string("--trace set-dpi mouse ") + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        // The output must equal the message exactly. Even with --trace there is no report line, so
        // nothing reached the device.
        EXPECT_EQ(r.out, std::string("brommelivantos-ctl: ") + c.said) << c.args;
    }
}

TEST_P(CtlMouse, ApplySendsTheProfileStepByStep) {
    // Three macros of 50 events used by three keys.
    Json::Value list(Json::objectValue);
    // Three 50-event macros g0 to g2, all pressing button 4, listed in macro.config.
    for (int m = 0; m < 3; ++m) {
        Json::Value e(Json::objectValue);
        e["MacroName"] = "m" + std::to_string(m);
        e["Guid"] = "g" + std::to_string(m);
        list["MacroInfo"].append(e);
        Json::Value file(Json::objectValue);
        for (int i = 0; i < 50; ++i) {
            Json::Value ev(Json::objectValue);
            ev["Type"] = 10;
            ev["Action"] = i % 2 ? "up" : "down";
            ev["Button"] = 4;
            ev["Delay"] = "20";
            file["Events"].append(ev);
        }
        ASSERT_TRUE(json_.WriteJsonFile(folder_ + "g" + std::to_string(m) + ".mac", file));
    }
    ASSERT_TRUE(json_.WriteJsonFile(folder_ + "macro.config", list));
    Json::Value profile = json_.ReadJsonFile(factory_);
    ASSERT_TRUE(profile.isObject());
    Json::Value& keys = profile["Device"][0]["KeyList"];
    // The middle byte of 0x70mm00 is the macro index, so keys 3, 4 and 7 use macros 0, 1 and 2.
    keys[3]["Assignment"] = 0x700000;
    keys[4]["Assignment"] = 0x700100;
    keys[7]["Assignment"] = 0x700200;
    // The list has no macro 9, so the stale-macro step reports "changed".
    keys[6]["Assignment"] = 0x700900;  // no such macro: dropped to the default
    const std::string path = home_ + "/apply.Json";
    ASSERT_TRUE(json_.WriteJsonFile(path, profile));
    // Styled text of the file before apply, to show that apply leaves the file as it was.
    const std::string before = json_.StyledText(json_.ReadJsonFile(path));

    const CtlRun r = Ctl("apply mouse '" + path + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (const char* line : {"read device: 1 (", "drop stale macros: changed\n", "settings: 1 (",
                             "used macros: 0 1 2\n", "macros: 0 (done)\n", "key table: 1 ("})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    // Settings go out before the macros, and the macros before the key table.
    EXPECT_LT(r.out.find("settings:"), r.out.find("macros: 0"));
    EXPECT_LT(r.out.find("macros: 0"), r.out.find("key table:"));
    EXPECT_EQ(json_.StyledText(json_.ReadJsonFile(path)), before) << "the file is not changed";

    EXPECT_EQ(Ctl("apply mouse /nonexistent.Json").exitCode, 2);
}

// No report at all, written or read: lines that start with "> " or "< ".
bool SentNothing(const std::string& trace) {
    // Any "> " or "< " line means a report went to the device or came back from it.
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("> ", 0) == 0 || line.rfind("< ", 0) == 0) return false;
    return true;
}

TEST_P(CtlMouse, ApplyRefusesWhatIsNoValidMouseProfileAndSendsNothing) {
    const Json::Value factory = json_.ReadJsonFile(factory_);
    ASSERT_TRUE(factory.isObject());
    // The DefaultData folder including its trailing slash, where the keyboard, mouse pad and
    // headset profiles sit beside mouse.Json.
    const std::string data = factory_.substr(0, factory_.rfind('/') + 1);
    // The factory mouse profile with some values changed.
    auto changed = [&](const char* name, void (*change)(Json::Value & entry)) {
        Json::Value file = factory;
        change(file["Device"][0]);
        const std::string path = home_ + "/" + name + ".Json";
        EXPECT_TRUE(json_.WriteJsonFile(path, file));
        return path;
    };
    const struct {
        std::string path;
        std::vector<const char*> said;
    } cases[] = {
        {data + "keyboard.Json",
         {"keyboard.Json is a keyboard profile, not a mouse profile (it has \"AudioLightInfo\")"}},
        {data + "MousePad.Json", {"MousePad.Json is not a mouse profile: it has no \"DPIStages\""}},
        {data + "HD.Json", {"HD.Json is a headset profile, not a mouse profile"}},
        {changed("types",
                 [](Json::Value& e) {
                     e["LightInfo"]["Speed"] = "2";
                     e["LightInfo"]["Light"] = true;
                     e["DPIStages"]["StageDPIs"][0]["StageDPIX"] = "800";
                     e["KeyList"][0]["Assignment"] = Json::Value();
                 }),
         {"types.Json: LightInfo.Speed is \"2\", not a number\n",
          "types.Json: LightInfo.Light is true, not a number\n",
          "types.Json: DPIStages.StageDPIs[0].StageDPIX is \"800\", not a number\n",
          "types.Json: KeyList[0].Assignment is null, not a number\n"}},
        {changed("ranges",
                 [](Json::Value& e) {
                     e["LightInfo"]["Speed"] = 9;
                     e["DPIStages"]["StageActive"] = 7;
                     e["DPIStages"]["StageDPIs"][1]["StageDPIY"] = 70000;
                     e["ReportStages"]["StageActive"] = 5;
                     e["KeyList"][2]["Assignment"] = 0x1000000;
                 }),
         {"ranges.Json: LightInfo.Speed is 9, outside 0..4\n",
          "ranges.Json: DPIStages.StageActive is 7, outside 0..4\n",
          "ranges.Json: DPIStages.StageDPIs[1].StageDPIY is 70000, outside 0..65535\n",
          "ranges.Json: ReportStages.StageActive is 5, outside 0..4\n",
          "ranges.Json: KeyList[2].Assignment is 16777216, outside 0..16777215\n"}},
        {changed("stages off",
                 [](Json::Value& e) {
                     for (auto& stage : e["DPIStages"]["StageDPIs"])
                         stage["StageActive"] = 0;
                 }),
         {"no stage of DPIStages.StageDPIs is enabled"}},
        {home_ + "/absent.Json", {"absent.Json does not exist\n"}},
        {home_, {" is a folder, not a file\n"}},
    };
    for (const auto& c : cases) {
        const CtlRun r = Ctl("--trace apply mouse '" + c.path + "'");
        EXPECT_EQ(r.exitCode, 2) << c.path << "\n" << r.out;
        for (const char* said : c.said)
            EXPECT_NE(r.out.find(said), std::string::npos) << said << " in\n" << r.out;
        // Every refused case must print the closing line, send no report and never reach the "read
        // device" step.
        EXPECT_NE(r.out.find("not a valid mouse profile; nothing was sent\n"), std::string::npos)
            << r.out;
        EXPECT_TRUE(SentNothing(r.out)) << c.path << "\n" << r.out;
        EXPECT_EQ(r.out.find("read device:"), std::string::npos) << r.out;
    }
}

TEST_P(CtlMouse, ApplyTracePrintsEachReportOnALineOfItsOwn) {
    const CtlRun r = Ctl("--trace apply mouse '" + factory_ + "'");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::istringstream in(r.out);
    size_t reports = 0;
    std::vector<std::string> steps;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("> ", 0) == 0 || line.rfind("< ", 0) == 0) {
            // A report line is "> " or "< " followed by 64 bytes written as "xx " without the last
            // space: 2 + 64 × 3 − 1 = 193 characters.
            EXPECT_EQ(line.size(), 2u + 64 * 3 - 1) << line;
            ++reports;
        } else {
            steps.push_back(line);
        }
    }
    EXPECT_GT(reports, 10u);
    // The factory profile assigns no macros, so nothing is dropped, no macro is used and zero
    // macro bytes are left over.
    const std::vector<std::string> want = {"read device: 1 (success)", "drop stale macros: none",
                                           "settings: 1 (success)",    "used macros: none",
                                           "macros: 0 (done)",         "key table: 1 (success)"};
    EXPECT_EQ(steps, want) << r.out;
}

TEST_P(CtlMouse, ApplyReportsMacrosThatDoNotFit) {
    Json::Value list(Json::objectValue);
    Json::Value e(Json::objectValue);
    e["MacroName"] = "big";
    e["Guid"] = "big";
    list["MacroInfo"].append(e);
    Json::Value file(Json::objectValue);
    Json::Value ev(Json::objectValue);
    ev["Type"] = 10;
    ev["Action"] = "down";
    ev["Button"] = 4;
    ev["Delay"] = "1";
    // 16 + 6 + 4 × 600 = 2422 bytes is 374 more than the 2048 available. 374 / 4 rounds down to
    // 93, plus 1 gives the 94 events reported as too many.
    for (int i = 0; i < 600; ++i)  // 16 + 6 + 2400 bytes in a 2048-byte memory
        file["Events"].append(ev);
    ASSERT_TRUE(json_.WriteJsonFile(folder_ + "big.mac", file));
    ASSERT_TRUE(json_.WriteJsonFile(folder_ + "macro.config", list));
    Json::Value profile = json_.ReadJsonFile(factory_);
    profile["Device"][0]["KeyList"][0]["Assignment"] = 0x700000;
    const std::string path = home_ + "/big.Json";
    ASSERT_TRUE(json_.WriteJsonFile(path, profile));
    const CtlRun r = Ctl("apply mouse '" + path + "'");
    // Exit code 1 is a partial failure. The settings were sent, but the key table is skipped
    // because the macros it points to are not on the mouse.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("macros: 94 (too large"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("key table: skipped"), std::string::npos) << r.out;
}

TEST_P(CtlMouse, InfoAndStatusAsJson) {
    const bool receiver = std::string(GetParam()) == "mouse-receiver";
    const CtlRun info = Ctl("--json info mouse");
    ASSERT_EQ(info.exitCode, 0) << info.out;
    // --json prints one object on a single line.
    EXPECT_EQ(std::count(info.out.begin(), info.out.end(), '\n'), 1) << "one line";
    const Json::Value i = profiles::CJsonFile::ParseJsonText(info.out);
    ASSERT_TRUE(i.isObject()) << info.out;
    struct Number {
        const char* name;
        int value;
    };
    for (const Number n :
         {Number{"keys", 12}, Number{"macro_memory_bytes", 2048}, Number{"dpi_code", 13093},
          Number{"dpi_step", 100}, Number{"dpi_max_steps", 153}, Number{"dpi_min", 200}}) {
        ASSERT_TRUE(i[n.name].isInt()) << n.name << " in " << info.out;
        EXPECT_EQ(i[n.name].asInt(), n.value) << n.name;
    }
    ASSERT_TRUE(i["raw"].isString());
    // 34 raw bytes as hex pairs separated by spaces: 34 × 3 − 1 = 101 characters.
    EXPECT_EQ(i["raw"].asString().size(), 34u * 3 - 1);
    // Each byte takes three characters, so byte 5 starts at character 15; 0c is 12 keys.
    EXPECT_EQ(i["raw"].asString().substr(15, 2), "0c") << "byte 5: the number of keys";

    const CtlRun status = Ctl("--json status mouse");
    ASSERT_EQ(status.exitCode, 0) << status.out;
    // The exact status line. Only "wireless" depends on the link: yes through the receiver, no on
    // the cable.
    EXPECT_EQ(status.out, std::string("{\"battery\": 76, \"charge_state\": \"battery\", ") +
                              "\"wireless\": \"" + (receiver ? "yes" : "no") +
                              "\", \"phone\": \"none\"}\n");
    EXPECT_TRUE(profiles::CJsonFile::ParseJsonText(status.out).isObject());
}

INSTANTIATE_TEST_SUITE_P(Links, CtlMouse, ::testing::Values("mouse", "mouse-receiver"));

}  // namespace
