// brommelivantos-ctl headset sound|mic|monitor|eq|voice, run as a program
// against the simulated headset (whose audio chip the library keeps in
// memory for one run) with a private data folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <json/reader.h>

#include "profiles/JsonFile.h"
#include "tests/CtlFixture.h"

namespace {

class CtlHeadsetSound : public CtlFixture<> {
  protected:
    // Every run goes to the simulated headset, so no real device is touched.
    CtlRun Ctl(const std::string& args) const {
        return CtlFixture::Ctl("--simulate=headset " + args);
    }
    // This reads the saved stages of the first profile from the fixture's private home folder.
    Json::Value Stages() const {
        return profiles::CJsonFile().ReadJsonFile(
            home_ + "/BROMMELIVANTOS/HD/Profile1.Json")["Device"][0]["SystemSetStages"];
    }
    // Parse errors are ignored, so bad output yields a null value and the field checks fail
    // instead of throwing.
    static Json::Value Parse(const std::string& text) {
        Json::Value v;
        std::istringstream in(text);
        Json::CharReaderBuilder b;
        std::string errors;
        (void)Json::parseFromStream(b, in, &v, &errors);
        return v;
    }
};

TEST_F(CtlHeadsetSound, SoundShowsTheChipAndTheProfile) {
    // The tool's path comes from BROM_CTL, and the test stops when it is unset.
    ASSERT_NE(std::getenv("BROM_CTL"), nullptr);
    const CtlRun r = Ctl("--json headset sound");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const Json::Value v = Parse(r.out);
    // The simulated chip: microphone on at 0.80, side-tone muted at 0.50, flat
    // bands; the factory profile: preset 5, no custom curves.
    EXPECT_TRUE(v["available"].asBool());
    EXPECT_EQ(v["mic_on"].asInt(), 1);
    EXPECT_EQ(v["mic_level"].asInt(), 80);
    // mic_db follows the chip's mapping: 0.80³ = 0.512, and 20·log10(0.512) = -5.81.
    EXPECT_EQ(v["mic_db"].asString(), "-5.81");
    EXPECT_EQ(v["monitor_on"].asInt(), 0);
    EXPECT_EQ(v["monitor_level"].asInt(), 50);
    EXPECT_EQ(v["eq_type"].asInt(), 5);
    EXPECT_EQ(v["eq_gains"].size(), 10u);
    EXPECT_EQ(v["custom_names"].size(), 0u);
    EXPECT_TRUE(v["custom_selected"].isNull());
    EXPECT_TRUE(v["voice_effects"].asBool());
}

TEST_F(CtlHeadsetSound, LevelsAndMutesReachTheChipAndTheProfile) {
    const CtlRun mic = Ctl("--trace headset mic 40");
    ASSERT_EQ(mic.exitCode, 0) << mic.out;
    // The trace line reads "NAME = VALUE -> result". A level of 40 goes to the chip as the scalar
    // 0.40, and the profile keeps the percentage.
    EXPECT_TRUE(mic.Has("audio: write VolumeScalarControl = 0.40 -> 0\n")) << mic.out;
    EXPECT_TRUE(mic.Has("mic_level: 40\n")) << mic.out;
    EXPECT_TRUE(mic.Has("mic_db: -23.88\n")) << mic.out;
    EXPECT_EQ(Stages()["MicInValue"].asInt(), 40);
    const CtlRun muted = Ctl("headset mic mute");
    ASSERT_EQ(muted.exitCode, 0) << muted.out;
    EXPECT_TRUE(muted.Has("mic_on: 0\n")) << muted.out;
    EXPECT_EQ(Stages()["MicInSelect"].asInt(), 0);
    const CtlRun monitor = Ctl("headset monitor 65");
    ASSERT_EQ(monitor.exitCode, 0) << monitor.out;
    EXPECT_TRUE(monitor.Has("monitor_level: 65\n")) << monitor.out;
    const CtlRun on = Ctl("headset monitor unmute");
    EXPECT_TRUE(on.Has("monitor_on: 1\n")) << on.out;
    EXPECT_EQ(Stages()["MicMoniterSelect"].asInt(), 1);
}

TEST_F(CtlHeadsetSound, EqualiserPresetsBandsAndNamedCurves) {
    const CtlRun preset = Ctl("--trace headset eq 2");
    ASSERT_EQ(preset.exitCode, 0) << preset.out;
    // A preset enables the equaliser and writes every band. The -11 sent to band 5 is the fifth
    // value in eq_gains.
    EXPECT_TRUE(preset.Has("audio: write Enable_EQ_GFX = 1 -> 0\n")) << preset.out;
    EXPECT_TRUE(preset.Has("audio: write EQ_Slider5 = -11 -> 0\n")) << preset.out;
    EXPECT_TRUE(preset.Has("eq_gains: 7 11 6 -3 -11 -1 6 13 6 13\n")) << preset.out;
    EXPECT_EQ(Stages()["EqType"].asInt(), 2);
    // Each run starts a fresh simulated chip, whose equaliser is off: it gets
    // the profile's (preset 2) again, and the band changes band 6 alone.
    const CtlRun band = Ctl("headset eq band 6 12");
    ASSERT_EQ(band.exitCode, 0) << band.out;
    // After a band edit, eq_type becomes 13, one more than the highest preset the tool accepts
    // (12). Only the sixth gain changes, from -1 to 12.
    EXPECT_TRUE(band.Has("eq_type: 13\n")) << band.out;
    EXPECT_TRUE(band.Has("eq_gains: 7 11 6 -3 -11 12 6 13 6 13\n")) << band.out;
    ASSERT_EQ(Ctl("headset eq save Bass").exitCode, 0);
    // Custom names are compared without regard to case, so BASS clashes with Bass and the tool
    // exits with 1.
    const CtlRun again = Ctl("headset eq save BASS");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.Has("a custom equaliser named BASS exists")) << again.out;
    // Lookup also ignores case, but reports the name as it was saved.
    const CtlRun custom = Ctl("headset eq custom bass");
    ASSERT_EQ(custom.exitCode, 0) << custom.out;
    EXPECT_TRUE(custom.Has("custom_selected: Bass\n")) << custom.out;
    EXPECT_TRUE(custom.Has("eq_type: 13\n")) << custom.out;
    const CtlRun gone = Ctl("headset eq delete Bass");
    ASSERT_EQ(gone.exitCode, 0) << gone.out;
    EXPECT_TRUE(gone.Has("custom_names: \n")) << gone.out;
    // Deleting the selected curve leaves no custom names and drops eq_type back to 1, after which
    // selecting it fails.
    EXPECT_TRUE(gone.Has("eq_type: 1\n")) << gone.out;
    EXPECT_EQ(Ctl("headset eq custom Bass").exitCode, 1);
}

TEST_F(CtlHeadsetSound, VoiceEffectNumberGoesToTheChipLessOne) {
    const CtlRun r = Ctl("--trace headset voice 3");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.Has("audio: write Enable_MAGICVOICE = 1 -> 0\n")) << r.out;
    // The tool numbers effects 1..4 and the chip 0..3, so voice 3 is sent as 2. The profile keeps
    // the tool's number.
    EXPECT_TRUE(r.Has("audio: write MagicVoice_Selection = 2 -> 0\n")) << r.out;
    EXPECT_TRUE(r.Has("voice_effect: 3\nvoice_effects: 1\nvoice_on: 1\n")) << r.out;
    EXPECT_EQ(Stages()["MagicEnable"].asInt(), 1);
    EXPECT_EQ(Stages()["MagicType"].asInt(), 3);
    const CtlRun off = Ctl("headset voice off");
    EXPECT_TRUE(off.Has("voice_on: 0\n")) << off.out;
    EXPECT_EQ(Stages()["MagicEnable"].asInt(), 0);
}

TEST_F(CtlHeadsetSound, WordsOutsideTheirRangeAreRefusedBeforeAnythingIsSent) {
    for (const char* args :
         {"headset", "headset loud", "headset mic 101", "headset mic", "headset monitor -1",
          "headset eq 13", "headset eq 0", "headset eq band 11 0", "headset eq band 1 21",
          "headset voice 5", "headset voice", "headset sound extra"}) {
        const CtlRun r = Ctl(args);
        // Every bad or missing word exits with 2 and prints usage.
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_TRUE(r.Has("usage: brommelivantos-ctl headset")) << args << "\n" << r.out;
    }
    // No profile file is ever written, which shows each refusal came before the device was used.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/BROMMELIVANTOS/HD/Profile1.Json"));
}

}  // namespace
