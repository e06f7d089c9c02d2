// The headset's sound half against the audio-chip library's simulated
// headset: the library start-up (devices, support values, property check,
// chip read), every editor operation with what reaches the chip and the
// profile, the faults it must not have, and the settings sent again when the
// headset comes back. Expected gains are the preset table's, written out.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "profiles/JsonFile.h"
#include "tests/headsetsound/SoundRig.h"

namespace {

using devices::headset::Bands;
using headsetsound::kCapture;
using headsetsound::kPlayback;
using headsetsound::SoundRig;
namespace hs = devices::headset;

// Drives the headset's sound half through SoundRig against the library's simulated headset and
// checks up to three places after each action: the write log (lines such as "257 EQ_Slider4 9"),
// the values read back from the chip, and the profile saved on disk. Start-up tests set faults or
// chip values before StartSound. Editor tests call StartSound first and usually ClearWrites, so
// only the writes their own action causes are compared. Lines, AddCurves, Entry and CurveInFile
// build expected lists, seed custom curves and read the saved JSON back, so profile checks see
// only what reached the file.
std::vector<std::string> Lines(std::initializer_list<const char*> lines) {
    return std::vector<std::string>(lines.begin(), lines.end());
}

// Custom curves named in the profile, each with its gains, saved.
void AddCurves(SoundRig& s, const std::vector<std::pair<std::string, Bands>>& curves) {
    // Names are collected in the same order as the curves, so curve i and name i stay paired at
    // the same index in the profile.
    std::vector<std::string> names;
    for (size_t i = 0; i < curves.size(); ++i) {
        names.push_back(curves[i].first);
        s.rig.device.Profile().SetCustomEQValues(int(i), curves[i].second);
    }
    s.rig.device.Profile().SetCustomEQNames(names);
    // This save also stores anything a caller set on the profile beforehand, such as the preset-1
    // gains in the last-curve deletion test.
    ASSERT_TRUE(s.rig.device.SaveProfile());
}

Json::Value Entry(const SoundRig& s) {
    // Reads the file on disk, not the in-memory profile, so a change that was never saved does not
    // show up here.
    return profiles::CJsonFile().ReadJsonFile(s.rig.device.ProfilePath())["Device"][0];
}

Bands CurveInFile(const SoundRig& s, const char* section, int index) {
    // Each curve in the file is an array of ten objects whose "value" member holds one band's
    // gain.
    const Json::Value curve = Entry(s)[section][index];
    Bands b{};
    for (int i = 0; i < 10; ++i)
        b[size_t(i)] = curve[i]["value"].asInt();
    return b;
}

// --- start-up ------------------------------------------------------------------------

TEST(HeadsetSoundStart, PlaybackDeviceFollowsTheTypePreference) {
    // Each case builds a new rig with one simulated playback list and checks which device, if any,
    // start-up picks.
    struct Case {
        const char* playback;  // the simulated devices, TYPE[:STATE]
        int expectedType;      // 0: none chosen
    };
    // Traced from the cases: type 1 wins over 12, and 7 wins over 4. An entry marked ":4" is
    // passed over, so "1:4,12" gives 12 and a lone "1:4" gives none. Types 2 and 3 are never
    // chosen.
    const Case cases[] = {
        {"12,1", 1},  // two active devices of types 12 and 1: type 1
        {"1:4,12", 12}, {"4,7", 7}, {"4,4:4", 4}, {"3,2", 0}, {"1:4", 0},
    };
    for (const Case& c : cases) {
        SoundRig s({std::string("playback ") + c.playback});
        ASSERT_TRUE(s.rig.device.StartSound());
        const auto& chosen = s.Sound().State().playback;
        // A null choice counts as 0, which is why cases with no usable device expect 0.
        EXPECT_EQ(chosen ? int(chosen->type) : 0, c.expectedType) << c.playback;
        // The capture device must be found in every case, whatever the playback list holds.
        ASSERT_TRUE(s.Sound().State().capture);
        EXPECT_EQ(s.Sound().State().capture->id, kCapture.id);
    }
}

TEST(HeadsetSoundStart, SupportTextOfSixItemsIsRefusedWithTheMessage) {
    SoundRig six({"support-items 6"});
    ASSERT_TRUE(six.rig.device.StartSound());
    const std::vector<std::string> messages = six.Sound().TakeMessages();
    // The refusal is reported twice with the same text, and both reports are collected by
    // TakeMessages.
    EXPECT_EQ(messages, Lines({"UpdateAPOAvailable failed!", "UpdateAPOAvailable failed!"}));
    // A refused support text leaves the capture support values at zero and turns voice effects
    // off.
    EXPECT_EQ(six.Sound().State().captureSupport, (std::array<uint32_t, 3>{0, 0, 0}));
    EXPECT_FALSE(six.Sound().State().voiceEffects);

    // The default rig has seven items, so nothing is refused and no message is left.
    SoundRig seven;
    ASSERT_TRUE(seven.rig.device.StartSound());
    EXPECT_TRUE(seven.Sound().TakeMessages().empty());
    // Items 0, 4 and 6: features, bands, version.
    EXPECT_EQ(seven.Sound().State().playbackSupport, (std::array<uint32_t, 3>{4099, 10, 1}));
    EXPECT_EQ(seven.Sound().State().captureSupport, (std::array<uint32_t, 3>{131331, 0, 1}));
    EXPECT_TRUE(seven.Sound().State().voiceEffects);
}

TEST(HeadsetSoundStart, PropertyCheckWritesDefaultsOnlyWhereAReadFails) {
    // Only these three reads fail. The check must write defaults for exactly these three
    // properties and leave every property it could read alone.
    SoundRig s({"fail-read Enable_ENC_LFX", "fail-read RFX_ROOMSIZE", "fail-read AAVolumeControl"});
    // A chip whose equaliser runs keeps it.
    ASSERT_EQ(s.chip.WriteInt(kPlayback, "Enable_EQ_GFX", 1, {}), CONF_OK);
    // Clears the setup write above so it is not counted as one made by start-up.
    s.ClearWrites();
    ASSERT_TRUE(s.rig.device.StartSound());
    EXPECT_EQ(s.Writes(),
              Lines({"512 Enable_ENC_LFX 0", "257 RFX_ROOMSIZE 0", "512 AAVolumeControl 0.00"}));
}

TEST(HeadsetSoundStart, AChipWhoseEqualiserIsOffGetsTheProfilesAgain) {
    SoundRig s;
    // The stored preset (EqType 2) and its gains are saved before start-up, so start-up can only
    // learn them from the profile.
    std::array<int32_t, 8> stages = s.rig.device.Profile().GetSystemSetStages();
    stages[hs::kEqType] = 2;
    s.rig.device.Profile().SetSystemSetStages(stages);
    s.rig.device.Profile().SetEQValues(2, {7, 11, 6, -3, -11, -1, 6, 13, 6, 13});
    ASSERT_TRUE(s.rig.device.SaveProfile());
    ASSERT_TRUE(s.rig.device.StartSound());
    // The simulated chip's equaliser starts off, so start-up turns it on and writes every band.
    // Band index 4 (-11) becomes EQ_Slider5 and index 9 (13) becomes EQ_Slider10.
    EXPECT_EQ(s.Value(kPlayback, "Enable_EQ_GFX"), "1");
    EXPECT_EQ(s.Value(kPlayback, "EQ_Slider5"), "-11");
    EXPECT_EQ(s.Value(kPlayback, "EQ_Slider10"), "13");
    EXPECT_EQ(s.Sound().State().gains, (Bands{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));
}

TEST(HeadsetSoundStart, ChipReadTakesLevelsMutesBandsAndTheEffect) {
    SoundRig s;
    // A write through this list is read back below as the microphone level.
    const int32_t all[] = {-1};
    ASSERT_EQ(s.chip.WriteFloat(kCapture, "VolumeScalarControl", 0.37f, all), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kCapture, "MuteControl", 1, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteFloat(kCapture, "AAVolumeScalarControl", 0.62f, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kCapture, "AAMuteControl", 0, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kPlayback, "Enable_EQ_GFX", 1, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kPlayback, "EQ_Slider3", -4, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kCapture, "Enable_MAGICVOICE", 1, {}), CONF_OK);
    ASSERT_EQ(s.chip.WriteInt(kCapture, "MagicVoice_Selection", 2, {}), CONF_OK);
    ASSERT_TRUE(s.rig.device.StartSound());
    const hs::SoundState& st = s.Sound().State();
    // The scalar 0.37 becomes level 37.
    EXPECT_EQ(st.settings[hs::kMicInValue], 37);
    // The select switch is the inverse of the mute, so MuteControl 1 gives MicInSelect 0.
    EXPECT_EQ(st.settings[hs::kMicInSelect], 0);
    EXPECT_TRUE(st.micMuted);
    EXPECT_EQ(st.settings[hs::kMonitorValue], 62);
    // AAMuteControl 0 means side-tone is on, so MonitorSelect is 1.
    EXPECT_EQ(st.settings[hs::kMonitorSelect], 1);
    // EQ_Slider3 is band index 2, so -4 lands in the third place.
    EXPECT_EQ(st.gains, (Bands{0, 0, -4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(st.settings[hs::kMagicEnable], 1);
    // The stored effect is one above the chip's selection: MagicVoice_Selection 2 is read as
    // effect 3.
    EXPECT_EQ(st.settings[hs::kMagicType], 3);
    // Decibel texts come from the chip as it reports them and are kept as strings.
    EXPECT_EQ(st.micDb, "-25.91");
    EXPECT_EQ(st.micMaxDb, "0.00");
    EXPECT_EQ(st.micMinDb, "-120.00");
    EXPECT_TRUE(st.monitorPath);
}

TEST(HeadsetSoundStart, ReadBackTextThatFillsTheWholeBufferIsCutInsideIt) {
    // The library leaves "0.80" and blanks to the buffer's last byte.
    SoundRig s({"unterminated VolumeScalarControl", "unterminated GetMaxVol"});
    ASSERT_TRUE(s.rig.device.StartSound());
    // The simulated default of "0.80" is still read as level 80.
    EXPECT_EQ(s.Sound().State().settings[hs::kMicInValue], 80);
    EXPECT_EQ(s.Sound().State().micMaxDb, "0.00");
}

TEST(HeadsetSoundStart, WithoutTheLibraryEveryActionIsANoOp) {
    struct Case {
        const char* what;
        std::string programFolder;
    };
    // An empty folder under the temp directory has no SDK subfolder for the device to find.
    const std::string empty = std::filesystem::temp_directory_path().string() + "/";
    const Case cases[] = {{"no SDK folder", empty}, {"no PropertyControl", BROM_PARTIAL_PROGRAM}};
    for (const Case& c : cases) {
        SoundRig s;
        // The rig is built before the variable is set, so only StartSound looks in the broken
        // folder.
        const std::string before = s.ProfileText();
        hs::CHeadsetSound& sound = s.Sound();
        // The device looks in its program folder's SDK/.
        ::setenv("BROMMELIVANTOS_PROGRAM_DIR", c.programFolder.c_str(), 1);
        // Start-up fails and the state reports the library as unavailable.
        EXPECT_FALSE(s.rig.device.StartSound()) << c.what;
        EXPECT_FALSE(sound.State().available) << c.what;
        EXPECT_FALSE(sound.SetMicVolume(40));
        EXPECT_FALSE(sound.ToggleMicMute());
        EXPECT_FALSE(sound.SetMonitorVolume(40));
        EXPECT_FALSE(sound.ToggleMonitorMute());
        EXPECT_FALSE(sound.SelectEqType(2));
        EXPECT_FALSE(sound.SelectEqType(13));
        EXPECT_FALSE(sound.SetEqBand(0, 5));
        EXPECT_FALSE(sound.ApplyCustomEq(0));
        // The save refuses with -1, the same value it returns for a save that is not allowed.
        EXPECT_EQ(sound.SaveCustomEq("Rock"), -1);
        EXPECT_FALSE(sound.DeleteCustomEq());
        EXPECT_FALSE(sound.ToggleVoiceEffect(true));
        EXPECT_FALSE(sound.SelectVoiceEffect(3));
        EXPECT_FALSE(sound.Reapply());
        ::unsetenv("BROMMELIVANTOS_PROGRAM_DIR");
        EXPECT_EQ(s.Writes(), Lines({})) << c.what;
        // No action may reach the chip or change the saved profile when the library is missing.
        EXPECT_EQ(s.ProfileText(), before) << c.what;
    }
}

// --- levels and mutes ----------------------------------------------------------------

TEST(HeadsetSoundLevels, LevelsGoAsScalarsAndTheChipsDbIsShown) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    s.ClearWrites();
    ASSERT_TRUE(s.Sound().SetMicVolume(40));
    ASSERT_TRUE(s.Sound().SetMonitorVolume(25));
    // Percent levels go out as two-decimal scalars: 40 becomes 0.40 and 25 becomes 0.25.
    EXPECT_EQ(s.Writes(),
              Lines({"512 VolumeScalarControl 0.40", "512 AAVolumeScalarControl 0.25"}));
    // After each write the decibel text the chip reports is shown.
    EXPECT_EQ(s.Sound().State().micDb, "-23.88");
    EXPECT_EQ(s.Sound().State().monitorDb, "-36.12");
    const Json::Value stages = Entry(s)["SystemSetStages"];
    EXPECT_EQ(stages["MicInValue"].asInt(), 40);
    // The profile spells the side-tone key "MicMoniterValue", and the test reads it under that
    // spelling.
    EXPECT_EQ(stages["MicMoniterValue"].asInt(), 25);
}

TEST(HeadsetSoundLevels, ARefusedLevelChangesNothingStored) {
    SoundRig s({"fail-write VolumeScalarControl"});
    ASSERT_TRUE(s.rig.device.StartSound());
    const std::string before = s.ProfileText();
    // The level is captured after start-up, so the comparison isolates the failed SetMicVolume
    // call.
    const int level = s.Sound().State().settings[hs::kMicInValue];
    EXPECT_FALSE(s.Sound().SetMicVolume(12));
    EXPECT_EQ(s.Sound().State().settings[hs::kMicInValue], level);
    // A refused write must change neither the stored level nor the file on disk.
    EXPECT_EQ(s.ProfileText(), before);
}

TEST(HeadsetSoundLevels, MuteTogglesFlipTheChipAndTheStoredSwitch) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    // The simulated headset starts with the microphone on and side-tone muted.
    ASSERT_FALSE(s.Sound().State().micMuted);
    ASSERT_TRUE(s.Sound().State().monitorMuted);
    ASSERT_TRUE(s.Sound().ToggleMicMute());
    ASSERT_TRUE(s.Sound().ToggleMonitorMute());
    EXPECT_EQ(s.Value(kCapture, "MuteControl"), "1");
    // Both toggles flip the chip: the microphone becomes muted (1) and side-tone unmuted (0).
    EXPECT_EQ(s.Value(kCapture, "AAMuteControl"), "0");
    const Json::Value stages = Entry(s)["SystemSetStages"];
    // The stored select switches are the inverse of the mutes: 0 for the muted microphone and 1
    // for the live side-tone.
    EXPECT_EQ(stages["MicInSelect"].asInt(), 0);
    EXPECT_EQ(stages["MicMoniterSelect"].asInt(), 1);
}

TEST(HeadsetSoundLevels, AFailingMuteToggleLeavesFlagSwitchAndProfile) {
    // One rig per property, each with the write of just that property failing.
    for (const char* property : {"MuteControl", "AAMuteControl"}) {
        SoundRig s({std::string("fail-write ") + property});
        ASSERT_TRUE(s.rig.device.StartSound());
        // A copy, not a reference: State() returns the live object, so a reference would change
        // along with "after".
        const hs::SoundState before = s.Sound().State();
        const std::string file = s.ProfileText();
        const bool mic = std::string(property) == "MuteControl";
        EXPECT_FALSE(mic ? s.Sound().ToggleMicMute() : s.Sound().ToggleMonitorMute());
        const hs::SoundState& after = s.Sound().State();
        EXPECT_EQ(after.micMuted, before.micMuted) << property;
        EXPECT_EQ(after.monitorMuted, before.monitorMuted) << property;
        // The whole settings array must be unchanged, not only the toggled entry.
        EXPECT_EQ(after.settings, before.settings) << property;
        EXPECT_EQ(s.ProfileText(), file) << property;
    }
}

// --- the equaliser ---------------------------------------------------------------------

TEST(HeadsetSoundEq, PresetSetsEveryBandOnTheHeadsetsPlaybackDevice) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    s.ClearWrites();
    ASSERT_TRUE(s.Sound().SelectEqType(2));
    // Preset 2's gains from the preset table, for bands 1 to 10 in order.
    const char* expected[] = {"7", "11", "6", "-3", "-11", "-1", "6", "13", "6", "13"};
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(s.Value(kPlayback, ("EQ_Slider" + std::to_string(b + 1)).c_str()), expected[b]);
    EXPECT_EQ(s.Value(kPlayback, "Enable_EQ_GFX"), "1");
    // Nothing went to the digital output listed first.
    for (const std::string& line : s.Writes())
        EXPECT_TRUE(line.starts_with("257 ")) << line;
    EXPECT_EQ(Entry(s)["SystemSetStages"]["EqType"].asInt(), 2);
    // Selecting a preset also stores its gains under that preset's index in EQHzValueInfo.
    EXPECT_EQ(CurveInFile(s, "EQHzValueInfo", 2), (Bands{7, 11, 6, -3, -11, -1, 6, 13, 6, 13}));
}

TEST(HeadsetSoundEq, PresetFiveSetsAllBandsToZeroAndLeavesCustom) {
    SoundRig s;
    AddCurves(s, {{"A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
    ASSERT_TRUE(s.rig.device.StartSound());
    // A custom curve is applied first, so the check shows that preset 5 replaces it.
    ASSERT_TRUE(s.Sound().ApplyCustomEq(0));
    ASSERT_TRUE(s.Sound().SelectEqType(5));
    // Preset 5 is all zeros and becomes the selected type, not the custom type 13.
    EXPECT_EQ(s.Sound().State().gains, (Bands{}));
    EXPECT_EQ(s.Sound().State().settings[hs::kEqType], 5);
    for (int b = 1; b <= 10; ++b)
        EXPECT_EQ(s.Value(kPlayback, ("EQ_Slider" + std::to_string(b)).c_str()), "0");
}

TEST(HeadsetSoundEq, MovingABandUnderAPresetSwitchesToCustomAndSendsOnlyThatBand) {
    SoundRig s;
    AddCurves(s, {{"A", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
    ASSERT_TRUE(s.rig.device.StartSound());
    ASSERT_TRUE(s.Sound().ApplyCustomEq(0));
    ASSERT_TRUE(s.Sound().SelectEqType(4));
    s.ClearWrites();
    // Band index 3 is written as EQ_Slider4 and is the only write. The other nine bands keep
    // preset 4's values.
    ASSERT_TRUE(s.Sound().SetEqBand(3, 9));
    EXPECT_EQ(s.Writes(), Lines({"257 EQ_Slider4 9"}));
    const hs::SoundState& st = s.Sound().State();
    // Any band change switches the type to custom (13) with no saved curve selected (-1).
    EXPECT_EQ(st.settings[hs::kEqType], 13);
    EXPECT_EQ(st.selectedCustom, -1);
    // Preset 4's table with the fourth band replaced by 9.
    EXPECT_EQ(st.gains, (Bands{2, 1, -2, 9, -5, -7, 0, 4, 9, 8}));
}

TEST(HeadsetSoundEq, CustomCurveNamesAreUniqueWithoutRegardToCase) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    // An empty name saves over the selected curve, and with none selected it is refused with -1.
    EXPECT_EQ(s.Sound().SaveCustomEq(""), -1);  // no name and nothing selected
    ASSERT_EQ(s.Sound().SaveCustomEq("ROCK"), 1);
    const std::string file = s.ProfileText();
    // 0 means the name already exists: "Rock" matches "ROCK" regardless of case, and nothing is
    // added or saved.
    EXPECT_EQ(s.Sound().SaveCustomEq("Rock"), 0);
    EXPECT_EQ(s.Sound().State().customNames, Lines({"ROCK"}));
    EXPECT_EQ(s.ProfileText(), file);
    // 19 more saves bring the list to 20, which is the limit. The 21st is refused with -1.
    for (int i = 1; i < 20; ++i)
        ASSERT_EQ(s.Sound().SaveCustomEq("curve " + std::to_string(i)), 1);
    EXPECT_EQ(s.Sound().SaveCustomEq("one too many"), -1);
    EXPECT_EQ(s.Sound().State().customNames.size(), 20u);
}

TEST(HeadsetSoundEq, SavingAnEmptyNameOverwritesTheSelectedCurve) {
    SoundRig s;
    const Bands a{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, b{2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
        c{3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    AddCurves(s, {{"A", a}, {"B", b}, {"C", c}});
    ASSERT_TRUE(s.rig.device.StartSound());
    // Curve C (index 2) is selected, so its 3s are the starting gains.
    ASSERT_TRUE(s.Sound().ApplyCustomEq(2));
    ASSERT_TRUE(s.Sound().SetEqBand(0, -7));
    ASSERT_TRUE(s.Sound().SetEqBand(9, 12));
    ASSERT_EQ(s.Sound().SaveCustomEq(""), 1);
    // The selected curve now holds the current gains: C's 3s with band 0 at -7 and band 9 at 12. A
    // and B are untouched.
    EXPECT_EQ(CurveInFile(s, "CustomEQHzValueInfo", 2), (Bands{-7, 3, 3, 3, 3, 3, 3, 3, 3, 12}));
    EXPECT_EQ(CurveInFile(s, "CustomEQHzValueInfo", 0), a);
    EXPECT_EQ(CurveInFile(s, "CustomEQHzValueInfo", 1), b);
    // The file keeps its own spelling "CustomEqSeletIndex", and the saved curve stays selected.
    EXPECT_EQ(Entry(s)["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 2);
}

TEST(HeadsetSoundEq, DeletingTheFirstOfThreeSelectsTheFormerSecond) {
    SoundRig s;
    const Bands a{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, b{2, 4, 6, 8, 10, -2, -4, -6, -8, -10},
        c{3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    AddCurves(s, {{"A", a}, {"B", b}, {"C", c}});
    ASSERT_TRUE(s.rig.device.StartSound());
    ASSERT_TRUE(s.Sound().ApplyCustomEq(0));
    // Deleting A shifts B and C down by one. The selection stays at index 0, which is now B, and
    // B's gains are applied.
    ASSERT_TRUE(s.Sound().DeleteCustomEq());
    const hs::SoundState& st = s.Sound().State();
    EXPECT_EQ(st.customNames, Lines({"B", "C"}));
    EXPECT_EQ(st.selectedCustom, 0);
    EXPECT_EQ(st.gains, b);
    // Names and curves stay paired in the file.
    const Json::Value entry = Entry(s);
    // Both arrays shrink together, so each name still matches its curve.
    EXPECT_EQ(entry["CustomEQNameInfo"].size(), 2u);
    EXPECT_EQ(entry["CustomEQHzValueInfo"].size(), 2u);
    EXPECT_EQ(CurveInFile(s, "CustomEQHzValueInfo", 0), b);
    EXPECT_EQ(CurveInFile(s, "CustomEQHzValueInfo", 1), c);
}

TEST(HeadsetSoundEq, DeletingTheLastCurveSelectsPresetOneWithItsStoredGains) {
    SoundRig s;
    const Bands stored{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Not saved here. The save inside AddCurves writes these preset-1 gains too.
    s.rig.device.Profile().SetEQValues(1, stored);
    AddCurves(s, {{"Only", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}}});
    ASSERT_TRUE(s.rig.device.StartSound());
    ASSERT_TRUE(s.Sound().ApplyCustomEq(0));
    ASSERT_TRUE(s.Sound().DeleteCustomEq());
    const hs::SoundState& st = s.Sound().State();
    EXPECT_TRUE(st.customNames.empty());
    EXPECT_EQ(st.selectedCustom, -1);
    // With no curve left, the type falls back to preset 1 and its stored gains from the profile,
    // not to the preset table.
    EXPECT_EQ(st.settings[hs::kEqType], 1);
    EXPECT_EQ(st.gains, stored);
    EXPECT_EQ(Entry(s)["SystemSetStages"]["EqType"].asInt(), 1);
}

TEST(HeadsetSoundEq, ACustomIndexThatNamesNoCurveMeansNone) {
    // With two curves stored, none of these indices names one: far too large, negative, one past
    // the end, and within the 20-curve limit but empty.
    for (int index : {1000000, -3, 2, 19}) {
        SoundRig s;
        AddCurves(s,
                  {{"A", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}, {"B", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}}});
        std::array<int32_t, 8> stages = s.rig.device.Profile().GetSystemSetStages();
        stages[hs::kEqType] = 13;
        stages[hs::kCustomEqIndex] = index;
        s.rig.device.Profile().SetSystemSetStages(stages);
        ASSERT_TRUE(s.rig.device.SaveProfile());
        const size_t size = s.ProfileText().size();
        // The profile is loaded without StartSound, so only the profile handling is tested.
        s.Sound().LoadFromProfile();
        EXPECT_EQ(s.Sound().State().selectedCustom, -1) << index;
        // An index that names no curve gives no selection and all-zero gains.
        EXPECT_EQ(s.Sound().State().gains, Bands{}) << index;
        ASSERT_TRUE(s.rig.device.SaveProfile());
        // Saving again must keep the file the same length and must not create curves for the bad
        // index.
        EXPECT_EQ(s.ProfileText().size(), size) << index;
        EXPECT_EQ(Entry(s)["CustomEQHzValueInfo"].size(), 2u) << index;
    }
}

// --- voice effects ---------------------------------------------------------------------

TEST(HeadsetSoundVoice, EffectThreeSendsTwoAndTurningOnSilencesTheEcho) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    s.ClearWrites();
    ASSERT_TRUE(s.Sound().ToggleVoiceEffect(true));
    ASSERT_TRUE(s.Sound().SelectVoiceEffect(3));
    ASSERT_TRUE(s.Sound().ToggleVoiceEffect(false));
    // Turning the effect on also writes Enable_MICECHO 0. Effect 3 is sent as selection 2. Turning
    // it off writes only Enable_MAGICVOICE 0.
    EXPECT_EQ(s.Writes(), Lines({"512 Enable_MAGICVOICE 1", "512 Enable_MICECHO 0",
                                 "512 MagicVoice_Selection 2", "512 Enable_MAGICVOICE 0"}));
    const Json::Value stages = Entry(s)["SystemSetStages"];
    EXPECT_EQ(stages["MagicType"].asInt(), 3);
    // The chosen effect stays stored after the effect is turned off.
    EXPECT_EQ(stages["MagicEnable"].asInt(), 0);
    // 0 and 5 are refused, while 3 here and 4 in the return test are accepted.
    EXPECT_FALSE(s.Sound().SelectVoiceEffect(0));
    EXPECT_FALSE(s.Sound().SelectVoiceEffect(5));
}

TEST(HeadsetSoundVoice, AMicrophoneWithoutVoiceEffectsIsNotAsked) {
    SoundRig s({"no-voice-effects"});
    ASSERT_TRUE(s.rig.device.StartSound());
    s.ClearWrites();
    EXPECT_FALSE(s.Sound().ToggleVoiceEffect(true));
    EXPECT_FALSE(s.Sound().SelectVoiceEffect(2));
    // Both calls fail without writing anything to the chip.
    EXPECT_EQ(s.Writes(), Lines({}));
}

// --- the headset comes back -----------------------------------------------------------

TEST(HeadsetSoundReturn, EverySettingIsSentAgainWhenTheHeadsetComesBack) {
    SoundRig s;
    ASSERT_TRUE(s.rig.device.StartSound());
    ASSERT_TRUE(s.Sound().SetMicVolume(30));
    ASSERT_TRUE(s.Sound().SetMonitorVolume(70));
    ASSERT_TRUE(s.Sound().ToggleMonitorMute());  // side-tone on
    ASSERT_TRUE(s.Sound().SelectEqType(3));
    ASSERT_TRUE(s.Sound().ToggleVoiceEffect(true));
    ASSERT_TRUE(s.Sound().SelectVoiceEffect(4));
    // Without power the headset forgets everything.
    s.Sim("reset");
    // StartSound again must resend the stored settings.
    ASSERT_TRUE(s.rig.device.StartSound());
    EXPECT_EQ(s.Value(kCapture, "VolumeScalarControl"), "0.30");
    EXPECT_EQ(s.Value(kCapture, "AAVolumeScalarControl"), "0.70");
    // Side-tone was switched on above, so its mute is resent as 0.
    EXPECT_EQ(s.Value(kCapture, "AAMuteControl"), "0");
    EXPECT_EQ(s.Value(kCapture, "MuteControl"), "0");
    EXPECT_EQ(s.Value(kPlayback, "Enable_EQ_GFX"), "1");
    // Preset 3's table gives band 1 10 and band 5 -4.
    EXPECT_EQ(s.Value(kPlayback, "EQ_Slider1"), "10");
    EXPECT_EQ(s.Value(kPlayback, "EQ_Slider5"), "-4");
    EXPECT_EQ(s.Value(kCapture, "Enable_MAGICVOICE"), "1");
    // Effect 4 is resent as selection 3.
    EXPECT_EQ(s.Value(kCapture, "MagicVoice_Selection"), "3");
    // And the page shows what the chip now holds.
    EXPECT_EQ(s.Sound().State().settings[hs::kMicInValue], 30);
    // The gains come from reading the chip back after the resend, so they equal preset 3's table.
    EXPECT_EQ(s.Sound().State().gains, (Bands{10, 4, 0, -3, -4, -3, -2, -1, 0, 0}));
}

}  // namespace
