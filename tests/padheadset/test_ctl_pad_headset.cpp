// The mouse pad and headset commands of brommelivantos-ctl, run as a program
// against the simulated products with a private data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/JsonFile.h"
#include "tests/CtlFixture.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// "00 00 ..." for n zero bytes, each after a blank.
std::string Zeros(int n) {
    std::string z;
    for (int i = 0; i < n; ++i)
        z += " 00";
    return z;
}

class CtlPadHeadset : public CtlFixture<> {
  protected:
    void SetUp() override {
        CtlFixture::SetUp();
        const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
        data_ = std::string(src ? src : ".") + "/DefaultData/";
    }
    std::string data_;
};

// The page decoded; the bytes the program writes back as read are shown too.
TEST_F(CtlPadHeadset, SettingsShowThePageDecoded) {
    ASSERT_NE(std::getenv("BROM_CTL"), nullptr);
    const CtlRun pad = Ctl("--simulate=mousepad settings mousepad");
    EXPECT_EQ(pad.exitCode, 0);
    EXPECT_EQ(pad.out,
              "current_profile: 0\nlight_mode_code: 1\nlight_mode: 1\nlight_mode_name: Spectrum\n"
              "brightness: 3\nspeed: 2\nmulti_color: 1\ncolour: 00ff00\nbyte_4: 44\n"
              "bytes_9_20: 59 5a 5b 5c 5d 5e 5f 60 61 62 63 64\n");
    const CtlRun headset = Ctl("--simulate=headset --json settings headset");
    EXPECT_EQ(headset.exitCode, 0);
    EXPECT_EQ(headset.out,
              "{\"brightness\":3,\"byte_4\":\"44\",\"bytes_9_20\":\"59 5a 5b 5c 5d 5e 5f 60 61 62 "
              "63 64\",\"colour\":\"00ff00\",\"current_profile\":0,\"light_mode\":2,"
              "\"light_mode_code\":2,\"light_mode_name\":\"Breathing\",\"multi_color\":1,"
              "\"speed\":2}\n");
    EXPECT_EQ(Ctl("--simulate=mousepad settings mousepad extra").exitCode, 2);
    const CtlRun absent = Ctl("--simulate=mousepad settings headset");
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_NE(absent.out.find("no headset is connected"), std::string::npos) << absent.out;
}

// A lighting change: the page is read, then written in a write group, 21
// bytes at offset 0; the profile of the private data folder keeps it.
TEST_F(CtlPadHeadset, LightWritesTheTwentyOneBytePageAtOffsetZero) {
    const CtlRun r = Ctl("--simulate=mousepad,headset --trace light mousepad --colour ff0000");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto l = Lines(r.out);
    // Start-up read (6 lines), the page read (4), then the group: BeginWrite,
    // the page (code 06, length 0x15, offset 0; the checksum 0x05d3 is the sum
    // of 06 15 and the page bytes), EndWrite.
    ASSERT_EQ(l.size(), 6u + 4u + 6u + 6u);
    EXPECT_EQ(l[10], "> 04 01 00 01" + Zeros(60));
    EXPECT_EQ(l[12],
              "> 04 d3 05 06 15 00 00 00 00 01 03 02 44 01 ff 00 00 59 5a 5b 5c 5d 5e 5f 60 61 62 "
              "63 64" +
                  Zeros(35));
    EXPECT_EQ(l[14], "> 04 02 00 02" + Zeros(60));
    EXPECT_EQ(std::vector<std::string>(l.begin() + 16, l.end()),
              (std::vector<std::string>{"mode: 1", "brightness: 3", "speed: 2", "direction: 0",
                                        "multi_colour: 1", "colour: ff0000"}));
    const Json::Value saved =
        profiles::CJsonFile().ReadJsonFile(home_ + "/BROMMELIVANTOS/MousePad/Profile1.Json");
    EXPECT_EQ(saved["Device"][0]["LightInfo"]["Red"].asInt(), 255);
    EXPECT_EQ(saved["Device"][0]["LightInfo"]["Green"].asInt(), 0);
}

// The headset in a mode it cannot play itself (the synchronised effect):
// after the page, the twelve LED reports of the first frame; in a mode of
// its own, none.
TEST_F(CtlPadHeadset, HeadsetInAHostDrivenModeGetsTheTwelveLedReports) {
    const CtlRun r = Ctl("--simulate=headset --trace light headset --mode 5");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> leds;
    for (const std::string& line : Lines(r.out))
        if (line.rfind("> ff ", 0) == 0) leds.push_back(line);
    const char* order[] = {"22 aa", "22 ad", "44 aa", "44 ad", "22 ab", "22 ae",
                           "44 ab", "44 ae", "22 ac", "22 af", "44 ac", "44 af"};
    ASSERT_EQ(leds.size(), std::size(order)) << r.out;
    for (size_t i = 0; i < leds.size(); ++i)
        EXPECT_EQ(leds[i], std::string("> ff ") + order[i] + Zeros(14));
    EXPECT_NE(r.out.find("\nmode: 5\n"), std::string::npos);

    const CtlRun own = Ctl("--simulate=headset --trace light headset --mode 3");
    ASSERT_EQ(own.exitCode, 0) << own.out;
    EXPECT_EQ(own.out.find("> ff "), std::string::npos) << own.out;
}

// apply sends only a valid profile of the kind, and nothing otherwise.
TEST_F(CtlPadHeadset, ApplySendsOnlyAValidProfileOfTheKind) {
    const CtlRun ok = Ctl("--simulate=mousepad apply mousepad '" + data_ + "MousePad.Json'");
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, "read page: 1 (success)\nsettings: 1 (success)\n");

    const CtlRun mouse = Ctl("--simulate=headset --trace apply headset '" + data_ + "mouse.Json'");
    EXPECT_EQ(mouse.exitCode, 2);
    EXPECT_EQ(mouse.out.find("> "), std::string::npos) << mouse.out;
    EXPECT_NE(mouse.out.find("mouse.Json is a mouse profile, not a headset profile"),
              std::string::npos)
        << mouse.out;

    // A hand-edited pad profile with a brightness beyond the five levels.
    const std::string bad = home_ + "/bad.Json";
    std::ofstream(bad) << R"({"Device": [{"LightInfo": {"SelectItem": 3, "Light": 9}}]})";
    const CtlRun out = Ctl("--simulate=mousepad --trace apply mousepad '" + bad + "'");
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_EQ(out.out.find("> "), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("LightInfo.Light is 9, outside 0..4"), std::string::npos) << out.out;
}

TEST_F(CtlPadHeadset, StatusOfBoth) {
    EXPECT_EQ(Ctl("--simulate=headset status headset").out,
              "battery: 0\ncharge_state: powered\nwireless: no\nphone: none\n");
    EXPECT_EQ(Ctl("--simulate=headset --json status headset").out,
              "{\"battery\": 0, \"charge_state\": \"powered\", \"wireless\": \"no\", "
              "\"phone\": \"none\"}\n");
    EXPECT_EQ(Ctl("--simulate=mousepad status mousepad").out,
              "battery: 100\ncharge_state: powered\nwireless: no\nphone: 2 (Samsung)\n");
}

}  // namespace
