#include "audiochip/ChipBackends.h"

#include <cstdlib>

#include "audiochip/DesktopBackend.h"
#include "audiochip/MemoryBackend.h"

namespace audiochip {

namespace {

const char* NamedDevices() {
    const char* names = std::getenv("BROMMELIVANTOS_HEADSET_AUDIO");
    return names && *names ? names : nullptr;
}

}  // namespace

bool IsSimulatedTarget(const std::string& target) {
    // Named devices on the sound server win over the simulated headset: a
    // demo headset can then drive a real server (tests, trying it out).
    return target.starts_with("sim/") && !NamedDevices();
}

std::unique_ptr<IChipBackend> MakeBackend(const std::string& target) {
    if (IsSimulatedTarget(target)) return std::make_unique<CMemoryBackend>();
    const char* names = NamedDevices();
    return std::make_unique<CDesktopBackend>(
        target, names ? ParseHeadsetAudio(names) : HeadsetAudioNames{});
}

}  // namespace audiochip
