// The audio-chip library on a real PipeWire server (started by the test, with
// null sinks standing in for the headset): the microphone's level and mute on
// the source, the side-tone on an ALSA mixer element (alsa-lib's "pulse"
// control device, whose "Master" is the default output), the equaliser as a
// filter-chain whose gains follow the library live and shape a tone heard at
// the sink's monitor, the voice effects' chain, and the headset's device and
// the tool driving the same server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "devices/headset/AudioChipLibrary.h"
#include "platform/Folders.h"
#include "tests/headsetsound/PipeWireServer.h"
#include "tests/padheadset/LitRig.h"

namespace {

using devices::headset::CAudioChipLibrary;
using headsetsound::CPipeWireServer;
using headsetsound::Shell;
using headsetsound::WaitFor;

constexpr const char* kNames =
    "sink=brom_headset_sink,source=brom_headset_mic,mixer=pulse,sidetone=Master";

class AudioServer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.Ready()) << server.Logs();
        ::setenv("BROMMELIVANTOS_HEADSET_AUDIO", kNames, 1);
    }
    void TearDown() override { ::unsetenv("BROMMELIVANTOS_HEADSET_AUDIO"); }

    // The library on this server, its devices listed; each test names its
    // own target, so that the library starts afresh.
    void OpenChip(const std::string& target) {
        ASSERT_TRUE(chip.Load(platform::ProgramFolder() + "SDK/"));
        ASSERT_EQ(chip.SetTarget(target), CONF_OK);
        ASSERT_EQ(chip.Init(), CONF_OK);
        ASSERT_EQ(chip.CreateDeviceList(), CONF_OK);
        for (uint32_t i = 0; i < chip.DeviceCount(CONF_FLOW_PLAYBACK); ++i)
            if (auto d = chip.DeviceAt(CONF_FLOW_PLAYBACK, i); d && d->type == 1) playback = *d;
        if (auto d = chip.DeviceAt(CONF_FLOW_CAPTURE, 0)) capture = *d;
        ASSERT_EQ(playback.type, 1u);
        ASSERT_EQ(capture.type, 2u);
    }
    std::string Read(const ConfAudioDevice& d, const char* property) {
        std::string text;
        const int r = chip.Read(d, property, {}, text);
        return r == CONF_OK ? text : "error " + std::to_string(r);
    }
    // The value pw-cli shows for a filter parameter of a node.
    static std::string PwParam(const std::string& node, const std::string& param) {
        const std::string id = NodeId(node);
        if (id.empty()) return "no node " + node;
        const std::string out = Shell("pw-cli enum-params " + id + " Props").out;
        const size_t at = out.find("String \"" + param + "\"");
        if (at == std::string::npos) return "no " + param;
        std::istringstream rest(out.substr(at));
        std::string line;
        std::getline(rest, line);
        std::getline(rest, line);
        return line.substr(line.find_first_not_of(' '));
    }
    static std::string NodeId(const std::string& node) {
        std::istringstream in(Shell("pw-cli ls Node").out);
        std::string line, id;
        while (std::getline(in, line)) {
            if (line.find("\tid ") == 0) id = line.substr(4, line.find(',') - 4);
            if (line.find("node.name = \"" + node + "\"") != std::string::npos) return id;
        }
        return {};
    }

    CPipeWireServer server;
    CAudioChipLibrary chip;
    ConfAudioDevice playback{}, capture{};
};

// Writes a 16-bit stereo WAV of a sine at `hz`, amplitude 0.1, `seconds` long.
void WriteTone(const std::string& path, int hz, double seconds) {
    const uint32_t rate = 48000, frames = uint32_t(rate * seconds), bytes = frames * 4;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f << "RIFF";
    u32(36 + bytes);
    f << "WAVEfmt ";
    u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
    f << "data";
    u32(bytes);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto s = int16_t(std::lround(3276.7 * std::sin(2 * M_PI * hz * i / rate)));
        u16(uint16_t(s)), u16(uint16_t(s));
    }
}

// The tone played into `sink` and recorded at `monitor`: the RMS level in dB
// of the recording where it is not silent.
double ToneLevelDb(const std::string& tone, const std::string& sink, const std::string& monitor,
                   const std::string& folder) {
    const std::string raw = folder + "/recorded.raw";
    const pid_t recorder =
        headsetsound::Spawn({"sh", "-c",
                             "exec parec --device=" + monitor +
                                 " --raw --format=s16le --channels=1 --rate=48000 > " + raw},
                            folder + "/parec.log");
    WaitFor([&] { return Shell("pactl list short source-outputs").out.size() > 0; }, 10);
    const int played = Shell("paplay --device=" + sink + " " + tone).exitCode;
    headsetsound::EndProcess(recorder);
    if (played != 0) return -200;
    std::ifstream in(raw, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), 2);)
        samples.push_back(s);
    int peak = 1;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    double sum = 0;
    size_t count = 0;
    for (int16_t s : samples)
        if (std::abs(int(s)) * 100 > peak) sum += double(s) * s, ++count;
    if (count == 0) return -200;
    return 10 * std::log10(sum / double(count) / (32768.0 * 32768.0));
}

TEST_F(AudioServer, MicrophoneAndSidetoneAreTheServersLevelsAndMutes) {
    OpenChip("/dev/hidraw-test-1");
    // Volume and mute; side-tone on the mixer; equaliser and voice effects
    // where PipeWire runs filter-chains.
    EXPECT_EQ(Read(playback, "GetSupportFeature"), "4099,2,48000,16,10,0,1");
    EXPECT_EQ(Read(capture, "GetSupportFeature"), "131331,1,48000,16,0,0,1");
    const int32_t all[] = {-1};
    ASSERT_EQ(chip.WriteFloat(capture, "VolumeScalarControl", 0.4f, all), CONF_OK);
    EXPECT_TRUE(Shell("pactl get-source-volume brom_headset_mic").Has("40%"));
    EXPECT_EQ(Read(capture, "VolumeScalarControl"), "0.40");
    EXPECT_EQ(Read(capture, "VolumeControl"), "-23.88");
    ASSERT_EQ(chip.WriteInt(capture, "MuteControl", 1, {}), CONF_OK);
    EXPECT_TRUE(Shell("pactl get-source-mute brom_headset_mic").Has("Mute: yes"));
    EXPECT_EQ(Read(capture, "MuteControl"), "1");

    ASSERT_EQ(chip.WriteFloat(capture, "AAVolumeScalarControl", 0.5f, {}), CONF_OK);
    EXPECT_EQ(Read(capture, "AAVolumeScalarControl"), "0.50");
    EXPECT_TRUE(Shell("pactl get-sink-volume brom_headset_sink").Has("50%"));
    ASSERT_EQ(chip.WriteInt(capture, "AAMuteControl", 1, {}), CONF_OK);
    EXPECT_TRUE(Shell("pactl get-sink-mute brom_headset_sink").Has("Mute: yes"));
    ASSERT_EQ(chip.WriteInt(capture, "AAMuteControl", 0, {}), CONF_OK);
    EXPECT_TRUE(Shell("pactl get-sink-mute brom_headset_sink").Has("Mute: no"));
}

TEST_F(AudioServer, EqualiserGainsFollowLiveAndShapeATone) {
    OpenChip("/dev/hidraw-test-2");
    ASSERT_EQ(chip.WriteInt(playback, "Enable_EQ_GFX", 1, {}), CONF_OK) << server.Logs();
    ASSERT_FALSE(NodeId("brommelivantos_eq").empty());
    EXPECT_EQ(Read(playback, "Enable_EQ_GFX"), "1");
    // What played on the headset now plays through the equaliser.
    EXPECT_TRUE(Shell("pactl get-default-sink").Has("brommelivantos_eq"));

    const std::string tone = server.Home() + "/tone.wav";
    WriteTone(tone, 1000, 2.0);
    // Band 6 is centred on 1 kHz.
    ASSERT_EQ(chip.WriteInt(playback, "EQ_Slider6", 12, {}), CONF_OK);
    EXPECT_EQ(Read(playback, "EQ_Slider6"), "12");
    EXPECT_EQ(PwParam("brommelivantos_eq", "band6:Gain"), "Float 12.000000");
    const std::string eqNode = NodeId("brommelivantos_eq");
    const double loud =
        ToneLevelDb(tone, "brommelivantos_eq", "brom_headset_sink.monitor", server.Home());
    ASSERT_EQ(chip.WriteInt(playback, "EQ_Slider6", -12, {}), CONF_OK);
    EXPECT_EQ(PwParam("brommelivantos_eq", "band6:Gain"), "Float -12.000000");
    // A live change: the same node, not a new chain.
    EXPECT_EQ(NodeId("brommelivantos_eq"), eqNode);
    const double quiet =
        ToneLevelDb(tone, "brommelivantos_eq", "brom_headset_sink.monitor", server.Home());
    RecordProperty("tone_db_at_plus_12", std::to_string(loud));
    RecordProperty("tone_db_at_minus_12", std::to_string(quiet));
    EXPECT_GE(loud - quiet, 6.0) << "+12 dB: " << loud << " dB, -12 dB: " << quiet << " dB";

    ASSERT_EQ(chip.WriteInt(playback, "Enable_EQ_GFX", 0, {}), CONF_OK);
    EXPECT_TRUE(WaitFor([&] { return NodeId("brommelivantos_eq").empty(); }));
    EXPECT_TRUE(Shell("pactl get-default-sink").Has("brom_headset_sink"));
}

TEST_F(AudioServer, VoiceEffectsRunOnTheMicrophonesChain) {
    OpenChip("/dev/hidraw-test-3");
    ASSERT_EQ(chip.WriteInt(capture, "MagicVoice_Selection", 0, {}), CONF_OK);
    ASSERT_EQ(chip.WriteInt(capture, "Enable_MAGICVOICE", 1, {}), CONF_OK) << server.Logs();
    EXPECT_FALSE(NodeId("brommelivantos_voice").empty());
    EXPECT_EQ(PwParam("brommelivantos_voice.input", "mix:Gain 1"), "Float 1.000000");
    ASSERT_EQ(chip.WriteInt(capture, "MagicVoice_Selection", 2, {}), CONF_OK);
    EXPECT_EQ(PwParam("brommelivantos_voice.input", "mix:Gain 3"), "Float 1.000000");
    EXPECT_EQ(PwParam("brommelivantos_voice.input", "mix:Gain 1"), "Float 0.000000");
    EXPECT_EQ(Read(capture, "MagicVoice_Selection"), "2");
    ASSERT_EQ(chip.WriteInt(capture, "Enable_MAGICVOICE", 0, {}), CONF_OK);
    EXPECT_TRUE(WaitFor([&] { return NodeId("brommelivantos_voice").empty(); }));
}

TEST_F(AudioServer, TheHeadsetAndTheToolDriveTheSameServer) {
    // The demo headset's HID half with the server's devices for its sound.
    padheadset::HeadsetRig rig;
    rig.device.LoadProfile();
    ASSERT_TRUE(rig.device.StartSound());
    const auto& state = rig.device.Sound().State();
    ASSERT_TRUE(state.playback && state.capture);
    EXPECT_EQ(state.playback->type, 1u);
    ASSERT_TRUE(rig.device.Sound().SelectEqType(2));
    EXPECT_EQ(PwParam("brommelivantos_eq", "band2:Gain"), "Float 11.000000");
    ASSERT_TRUE(rig.device.Sound().SetMicVolume(55));
    EXPECT_TRUE(Shell("pactl get-source-volume brom_headset_mic").Has("55%"));

    // Another process changes one band of the running chain and reads it all.
    const char* tool = std::getenv("BROM_CTL");
    ASSERT_NE(tool, nullptr);
    const std::string ctl =
        "XDG_DATA_HOME='" + server.Home() + "/data' '" + tool + "' --simulate=headset ";
    const auto band = Shell(ctl + "headset eq band 6 -5");
    ASSERT_EQ(band.exitCode, 0) << band.out;
    EXPECT_EQ(PwParam("brommelivantos_eq", "band6:Gain"), "Float -5.000000");
    const auto sound = Shell(ctl + "headset sound");
    ASSERT_EQ(sound.exitCode, 0) << sound.out;
    EXPECT_TRUE(sound.Has("eq_gains: 7 11 6 -3 -11 -5 6 13 6 13\n")) << sound.out;
    EXPECT_TRUE(sound.Has("mic_level: 55\n")) << sound.out;
}

}  // namespace
