#include "audiochip/ChipBackends.h"

#include <cstdlib>

#include "audiochip/DesktopBackend.h"
#include "audiochip/MemoryBackend.h"

namespace audiochip {

std::unique_ptr<IChipBackend> MakeBackend(const std::string& target) {
    // Named devices on the sound server win over the simulated headset: a
    // demo headset can then drive a real server (tests, trying it out).
    if (const char* names = std::getenv("BROMMELIVANTOS_HEADSET_AUDIO"); names && *names)
        return std::make_unique<CDesktopBackend>(target, ParseHeadsetAudio(names));
    if (target.starts_with("sim/")) return std::make_unique<CMemoryBackend>();
    return std::make_unique<CDesktopBackend>(target, HeadsetAudioNames{});
}

}  // namespace audiochip
