// The audio-chip library through its C interface (loaded with dlopen, as the
// program loads it), against its simulated headset: the device records, the
// value formats, and the calls it refuses. Then the parts of its desktop
// backend that need no sound server: the side-tone element names and the
// sound card found beside a hidraw node in sysfs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "audiochip/HeadsetLocator.h"
#include "audiochip/SidetoneMixer.h"
#include "devices/headset/AudioChipLibrary.h"
#include "platform/Folders.h"

namespace {

using devices::headset::CAudioChipLibrary;
namespace fs = std::filesystem;

constexpr ConfAudioDevice kDigitalOut{0x100, 12, CONF_FLOW_PLAYBACK, 1};
constexpr ConfAudioDevice kPlayback{0x101, 1, CONF_FLOW_PLAYBACK, 1};
constexpr ConfAudioDevice kCapture{0x200, 2, CONF_FLOW_CAPTURE, 1};

class ChipLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order matters: Load, SetTarget and Init come first, then "reset" returns the
        // library's one simulated headset to its starting state, so nothing written by an earlier
        // test carries over, and only then is the device list built from that fresh state.
        ASSERT_TRUE(chip.Load(platform::ProgramFolder() + "SDK/"));
        ASSERT_EQ(chip.SetTarget("sim/headset/1#vid_320f&pid_5084&mi_03"), CONF_OK);
        ASSERT_EQ(chip.Init(), CONF_OK);
        std::string reply;
        ASSERT_EQ(chip.SimControl("reset", reply), CONF_OK);
        ASSERT_EQ(chip.CreateDeviceList(), CONF_OK);
    }
    // A failed read gives "error N" instead of an empty string, so an assertion that fails also
    // shows the library's result code.
    std::string Read(const ConfAudioDevice& d, const char* property) {
        std::string text;
        const int r = chip.Read(d, property, {}, text);
        return r == CONF_OK ? text : "error " + std::to_string(r);
    }
    CAudioChipLibrary chip;
};

TEST_F(ChipLibrary, ListsItsDevicesAsSixteenByteRecords) {
    // Each memcmp compares the whole 16-byte record, so id, type, flow and the last field must all
    // match. The digital output is expected at playback index 0, ahead of the headset's playback
    // device.
    static_assert(sizeof(ConfAudioDevice) == 16);
    ASSERT_EQ(chip.DeviceCount(CONF_FLOW_PLAYBACK), 2u);
    ASSERT_EQ(chip.DeviceCount(CONF_FLOW_CAPTURE), 1u);
    const auto first = chip.DeviceAt(CONF_FLOW_PLAYBACK, 0);
    const auto second = chip.DeviceAt(CONF_FLOW_PLAYBACK, 1);
    const auto capture = chip.DeviceAt(CONF_FLOW_CAPTURE, 0);
    ASSERT_TRUE(first && second && capture);
    EXPECT_EQ(std::memcmp(&*first, &kDigitalOut, 16), 0);
    EXPECT_EQ(std::memcmp(&*second, &kPlayback, 16), 0);
    EXPECT_EQ(std::memcmp(&*capture, &kCapture, 16), 0);
    // An index past the end gives an empty result, not a record.
    EXPECT_FALSE(chip.DeviceAt(CONF_FLOW_PLAYBACK, 2));
}

TEST_F(ChipLibrary, WritesTakeBinaryValuesAndReadsGiveDecimalText) {
    // The two scalar volumes are floats; everything else 32-bit integers.
    EXPECT_EQ(chip.WriteFloat(kCapture, "VolumeScalarControl", 0.4f, {}), CONF_OK);
    // The expected dB texts match 20·log10(s³). For example, 0.4³ = 0.064 gives -23.88, and 0.25³
    // = 0.015625 gives -36.12. Scalars read back with two decimals, while integer properties read
    // back as plain integers.
    EXPECT_EQ(Read(kCapture, "VolumeScalarControl"), "0.40");
    EXPECT_EQ(Read(kCapture, "VolumeControl"), "-23.88");
    EXPECT_EQ(chip.WriteFloat(kCapture, "AAVolumeScalarControl", 0.25f, {}), CONF_OK);
    EXPECT_EQ(Read(kCapture, "AAVolumeControl"), "-36.12");
    EXPECT_EQ(chip.WriteInt(kPlayback, "EQ_Slider10", -13, {}), CONF_OK);
    EXPECT_EQ(Read(kPlayback, "EQ_Slider10"), "-13");
    EXPECT_EQ(Read(kPlayback, "EQ_Slider1"), "0");
    // A level written in dB is the same level.
    const int32_t all[] = {-1};
    // The dB form goes the other way: a write of -30 reads back as "-30.00", inside the reported
    // limits of -120 and 0.
    EXPECT_EQ(chip.WriteInt(kCapture, "VolumeControl", -30, all), CONF_OK);
    EXPECT_EQ(Read(kCapture, "VolumeControl"), "-30.00");
    EXPECT_EQ(Read(kCapture, "GetMaxVol"), "0.00");
    EXPECT_EQ(Read(kCapture, "GetMinVol"), "-120.00");
}

TEST_F(ChipLibrary, SupportTextHasSevenItemsWithTheFeatureBits) {
    // Volume 0x1, mute 0x2, equaliser 0x1000; side-tone 0x100, voice 0x20000.
    EXPECT_EQ(Read(kPlayback, "GetSupportFeature"), "4099,2,48000,16,10,0,1");
    EXPECT_EQ(Read(kCapture, "GetSupportFeature"), "131331,1,48000,16,0,0,1");
    std::string reply;
    ASSERT_EQ(chip.SimControl("no-voice-effects", reply), CONF_OK);
    EXPECT_EQ(Read(kCapture, "GetSupportFeature"), "259,1,48000,16,0,0,1");
}

TEST_F(ChipLibrary, RefusesWhatNoPropertyTakes) {
    struct Case {
        const char* what;
        ConfAudioDevice device;
        const char* property;
        int32_t value;
        int expected;
    };
    // The table sets out the checks: bands 1..10 only, gains from -20 to 20, effects 0..3,
    // switches 0 or 1, and read-only limits. Each property is accepted only on its own flow. A
    // device is known only when both its id and its flow match a listed record.
    const Case cases[] = {
        {"no band 11", kPlayback, "EQ_Slider11", 0, CONF_UNKNOWN_PROPERTY},
        {"no band 0", kPlayback, "EQ_Slider0", 0, CONF_UNKNOWN_PROPERTY},
        {"unknown name", kPlayback, "Enable_EQ", 1, CONF_UNKNOWN_PROPERTY},
        {"gain above 20 dB", kPlayback, "EQ_Slider1", 21, CONF_BAD_ARGUMENT},
        {"gain below -20 dB", kPlayback, "EQ_Slider2", -21, CONF_BAD_ARGUMENT},
        {"effect 4 of 0..3", kCapture, "MagicVoice_Selection", 4, CONF_BAD_ARGUMENT},
        {"a switch of 2", kCapture, "MuteControl", 2, CONF_BAD_ARGUMENT},
        {"a limit is read only", kCapture, "GetMaxVol", 0, CONF_NOT_SUPPORTED},
        {"equaliser on the microphone", kCapture, "EQ_Slider1", 0, CONF_NOT_SUPPORTED},
        {"microphone mute on playback", kPlayback, "MuteControl", 1, CONF_NOT_SUPPORTED},
        {"a device not listed",
         {0x102, 1, CONF_FLOW_PLAYBACK, 1},
         "EQ_Slider1",
         0,
         CONF_UNKNOWN_DEVICE},
        {"a listed id on the wrong flow",
         {0x200, 2, CONF_FLOW_PLAYBACK, 1},
         "EQ_Slider1",
         0,
         CONF_UNKNOWN_DEVICE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chip.WriteInt(c.device, c.property, c.value, {}), c.expected) << c.what;
    // The scalar volume must lie within 0..1, so 1.5 and -0.1 are both refused.
    EXPECT_EQ(chip.WriteFloat(kCapture, "VolumeScalarControl", 1.5f, {}), CONF_BAD_ARGUMENT);
    EXPECT_EQ(chip.WriteFloat(kCapture, "VolumeScalarControl", -0.1f, {}), CONF_BAD_ARGUMENT);
    // Nothing refused reached the chip.
    std::string log;
    // An empty write log after every refusal shows that the checks happen in the library, before
    // anything reaches the simulated chip.
    ASSERT_EQ(chip.SimControl("writes", log), CONF_OK);
    EXPECT_EQ(log, "");
}

TEST(ChipLibraryLoad, MissingFileOrFunctionLeavesItUnavailable) {
    CAudioChipLibrary none;
    // A folder with no library makes Load fail and leaves the object unavailable.
    EXPECT_FALSE(none.Load("/nonexistent-folder/SDK/"));
    EXPECT_FALSE(none.Available());
    // A library without PropertyControl is not used at all.
    CAudioChipLibrary partial;
    // A library file that loads but lacks a needed function is also rejected. After that, Init and
    // Read give CONF_NOT_INITIALISED instead of calling into it.
    EXPECT_FALSE(partial.Load(BROM_PARTIAL_SDK));
    EXPECT_FALSE(partial.Available());
    EXPECT_EQ(partial.Init(), CONF_NOT_INITIALISED);
    std::string text;
    EXPECT_EQ(partial.Read(kPlayback, "EQ_Slider1", {}, text), CONF_NOT_INITIALISED);
}

// --- side-tone element names ------------------------------------------------------

TEST(SidetoneElement, PickedByNameWithAPlaybackControl) {
    using audiochip::MixerElementInfo;
    struct Case {
        const char* what;
        std::vector<MixerElementInfo> elements;
        std::optional<size_t> expected;
    };
    // The cases set the rules. The name is matched without regard to case or the space in "Side
    // Tone", and "Sidetone Gain" also counts. A side-tone element beats "Mic" in either order.
    // "Mic" is taken only when it has a true flag. A name that merely contains "Mic" never counts.
    // The result is an index into the list, or nullopt.
    const Case cases[] = {
        {"a side-tone element", {{"PCM", true, true}, {"Sidetone", true, true}}, 1},
        {"spelt apart", {{"Headset", true, true}, {"Side Tone", true, false}}, 1},
        {"case ignored", {{"SIDETONE", true, false}}, 0},
        {"the gain form", {{"Sidetone Gain", true, false}}, 0},
        {"switch only", {{"Sidetone", false, true}}, 0},
        {"the microphone's playback path", {{"PCM", true, true}, {"Mic", true, true}}, 1},
        {"side-tone before the microphone path",
         {{"Mic", true, true}, {"Sidetone", true, true}},
         1},
        {"the microphone with capture controls only",
         {{"PCM", true, true}, {"Mic", false, false}},
         std::nullopt},
        {"a name that only contains it",
         {{"Mic Boost", true, false}, {"Master", true, true}},
         std::nullopt},
        {"no elements", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audiochip::PickSidetoneElement(c.elements), c.expected) << c.what;
}

// --- the sound card beside the hidraw node ----------------------------------------

// A sysfs tree with one USB headset (interfaces 0 and 3, a hidraw node and
// card 2 on it) and another USB device with card 1.
class FakeSysfs : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = fs::temp_directory_path().string() + "/brom-sysfs-XXXXXX";
        // mkdtemp fills in the X's in place through the writable buffer and creates a unique
        // folder, so parallel runs don't share a tree.
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root = pattern;
        const fs::path headset = root / "devices/pci0000:00/usb1/1-2";
        const fs::path other = root / "devices/pci0000:00/usb1/1-3";
        // Both USB devices get the same idVendor, so the vendor alone cannot tell the headset from
        // the other device.
        for (const fs::path& usb : {headset, other}) {
            fs::create_directories(usb);
            std::ofstream(usb / "idVendor") << "320f\n";
        }
        fs::create_directories(headset / "1-2:1.3/0003:320F:5084.0005/hidraw/hidraw4");
        fs::create_directories(headset / "1-2:1.0/sound/card2");
        fs::create_directories(other / "1-3:1.0/sound/card1");
        fs::create_directories(root / "class/hidraw");
        fs::create_directories(root / "class/sound");
        // These links copy the sysfs layout. class/hidraw/hidraw4 leads into the HID folder under
        // interface 1-2:1.3, and each card's device link leads to its interface. The locator must
        // climb from the hidraw node to USB device 1-2, then find card2 under its other interface,
        // 1-2:1.0.
        fs::create_directory_symlink(headset / "1-2:1.3/0003:320F:5084.0005/hidraw/hidraw4",
                                     root / "class/hidraw/hidraw4");
        fs::create_directory_symlink(headset / "1-2:1.3/0003:320F:5084.0005",
                                     headset / "1-2:1.3/0003:320F:5084.0005/hidraw/hidraw4/device");
        fs::create_directory_symlink(headset / "1-2:1.0/sound/card2", root / "class/sound/card2");
        fs::create_directory_symlink(other / "1-3:1.0/sound/card1", root / "class/sound/card1");
        fs::create_directory_symlink(headset / "1-2:1.0", headset / "1-2:1.0/sound/card2/device");
        fs::create_directory_symlink(other / "1-3:1.0", other / "1-3:1.0/sound/card1/device");
        // controlC2 is a plain folder in class/sound that is not a cardN link.
        fs::create_directories(root / "class/sound/controlC2");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(FakeSysfs, TheCardOnTheHeadsetsUsbDeviceIsFound) {
    // The node name is the last path part before '#'.
    EXPECT_EQ(audiochip::HidrawNodeOf("/dev/hidraw4#vid_320f&pid_5084&mi_03&col01"), "hidraw4");
    // Card 2 is found on the headset's USB device, and card 1 on the neighbouring device is passed
    // over.
    EXPECT_EQ(audiochip::AlsaCardOfHid("/dev/hidraw4#vid_320f&pid_5084&mi_03&col01", root), 2);
    // No such node, or a path that names none.
    EXPECT_EQ(audiochip::AlsaCardOfHid("/dev/hidraw9#vid_320f", root), std::nullopt);
    // A target with no /dev/hidraw node, or an empty one, gives nullopt instead of a guess.
    EXPECT_EQ(audiochip::AlsaCardOfHid("sim/headset/1#vid_320f&pid_5084&mi_03", root),
              std::nullopt);
    EXPECT_EQ(audiochip::AlsaCardOfHid("", root), std::nullopt);
}

}  // namespace
