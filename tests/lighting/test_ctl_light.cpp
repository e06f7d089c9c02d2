// The lighting command's mode list and synchronised effect, run as a program
// against the simulated devices with a private data folder: --list-modes
// prints the names the editor offers, --sync puts every connected device into
// the effect of the device's mode and each profile keeps it, and a mode
// without such an effect, like a wrong word, changes nothing.
#include <gtest/gtest.h>
#include <json/value.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "profiles/JsonFile.h"
#include "tests/CtlFixture.h"

namespace {

class CtlLight : public CtlFixture<> {
  protected:
    // "LightInfo" of a device folder's selected profile file.
    Json::Value Light(const std::string& folder) {
        const Json::Value file =
            json_.ReadJsonFile(home_ + "/BROMMELIVANTOS/" + folder + "/Profile1.Json");
        return file["Device"][0]["LightInfo"];
    }
    profiles::CJsonFile json_;
};

TEST_F(CtlLight, ListModesPrintsTheKindsModeNames) {
    // No device needs to be there.
    CtlRun r = Ctl("light mouse --list-modes");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out,
              "0: Wave\n1: Spectrum\n2: Breathing\n3: Static\n4: Blink\n5: Flow\n6: Reactive\n"
              "7: Breathing, four colours\n8: Blink, four colours\n"
              "9: Synchronised (not offered)\n10: Off\n11: Music\n");
    r = Ctl("light keyboard --list-modes");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\n17: Custom\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n28: Music\n29: Ambient colour\n"), std::string::npos) << r.out;
    r = Ctl("--json light headset --list-modes");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(R"({"code":5,"index":5,"name":"Synchronised",)"
                         R"("visible":false})"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"("kind":"headset")"), std::string::npos) << r.out;
}

TEST_F(CtlLight, SyncPutsEveryDeviceIntoTheKeyboardsEffect) {
    const CtlRun r =
        Ctl("--simulate=all --json light keyboard --mode 22 --brightness 2 --colour 112233 --sync");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(R"("common_effect":"blink","common_type":2,"devices":[)"
                         R"({"kind":"mouse","mode":4,"result":1},)"
                         R"({"kind":"keyboard","mode":22,"result":1},)"
                         R"({"kind":"mousepad","mode":4,"result":1},)"
                         R"({"kind":"headset","mode":4,"result":1}])"),
              std::string::npos)
        << r.out;
    struct Kept {
        const char* folder;
        int mode;
    };
    for (const Kept& k :
         {Kept{"mouse", 4}, Kept{"keyboard", 22}, Kept{"MousePad", 4}, Kept{"HD", 4}}) {
        SCOPED_TRACE(k.folder);
        const Json::Value l = Light(k.folder);
        EXPECT_EQ(l["SelectItem"].asInt(), k.mode);
        EXPECT_EQ(l["Light"].asInt(), 2);
        EXPECT_EQ(l["Red"].asInt(), 0x11);
        EXPECT_EQ(l["Green"].asInt(), 0x22);
        EXPECT_EQ(l["Blue"].asInt(), 0x33);
    }
}

TEST_F(CtlLight, RefusalsChangeNothing) {
    struct Case {
        const char* args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        // Mode 6 of the keyboard has no synchronised effect: not even the
        // keyboard takes the new mode.
        {"--simulate=all light keyboard --mode 6 --colour 445566 --sync", 1,
         "mode 6 has no synchronised effect; nothing was sent"},
        {"light toaster --list-modes", 2, "unknown device kind"},
        {"light mouse --list-modes --mode 2", 2, "--list-modes takes no other options"},
        {"--simulate=mouse light mouse --mode 12", 2, "the mode must be 0..11"},
        {"--simulate=mouse light mouse --sync --colour", 2, "--colour needs a value"},
    };
    for (const Case& c : cases) {
        const CtlRun r = Ctl(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    for (const char* folder : {"mouse", "keyboard", "MousePad", "HD"}) {
        const Json::Value l = Light(folder);
        EXPECT_NE(l["SelectItem"].asInt(), 6) << folder;
        EXPECT_NE(l["Red"].asInt(), 0x44) << folder;
    }
}

}  // namespace
