#pragma once
// The headset on a private simulated bus (padheadset::HeadsetRig) with its
// profile loaded, and the audio-chip library it loads, reached here too: the
// library keeps one simulated headset per process, so the rig resets it and
// adds faults before the device starts its sound, and reads what the chip
// holds afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devices/headset/AudioChipLibrary.h"
#include "platform/Folders.h"
#include "tests/padheadset/LitRig.h"

namespace headsetsound {

// The simulated headset's devices: a digital output (type 12), the headset's
// playback device (type 1) and its capture device (type 2).
inline constexpr ConfAudioDevice kDigitalOut{0x100, 12, CONF_FLOW_PLAYBACK, 1};
inline constexpr ConfAudioDevice kPlayback{0x101, 1, CONF_FLOW_PLAYBACK, 1};
inline constexpr ConfAudioDevice kCapture{0x200, 2, CONF_FLOW_CAPTURE, 1};

inline std::string SdkFolder() {
    return platform::ProgramFolder() + "SDK/";
}

struct SoundRig {
    explicit SoundRig(const std::vector<std::string>& faults = {}) {
        rig.device.LoadProfile();
        EXPECT_TRUE(chip.Load(SdkFolder()));
        EXPECT_EQ(chip.SetTarget(rig.device.Command().CableInterface().Path()), CONF_OK);
        EXPECT_EQ(chip.Init(), CONF_OK);
        Sim("reset");
        for (const std::string& f : faults)
            Sim(f);
        EXPECT_EQ(chip.CreateDeviceList(), CONF_OK);
    }
    devices::headset::CHeadsetSound& Sound() { return rig.device.Sound(); }
    std::string Sim(const std::string& command) {
        std::string reply;
        EXPECT_EQ(chip.SimControl(command, reply), CONF_OK) << command;
        return reply;
    }
    // The write log since the last ClearWrites, one "ID NAME VALUE" a line.
    std::vector<std::string> Writes() {
        std::vector<std::string> lines;
        std::stringstream in(Sim("writes"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void ClearWrites() { Sim("clear-writes"); }
    // What the chip holds, as the library reads it back.
    std::string Value(const ConfAudioDevice& device, const char* property) {
        std::string text;
        const int r = chip.Read(device, property, {}, text);
        return r == CONF_OK ? text : "error " + std::to_string(r);
    }
    std::string ProfileText() const {
        std::ifstream in(rig.device.ProfilePath(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    padheadset::HeadsetRig rig;
    devices::headset::CAudioChipLibrary chip;
};

}  // namespace headsetsound
