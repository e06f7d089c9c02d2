#pragma once
// The backend for a target: the simulated headset for a simulated HID path
// ("sim/..."), else the desktop's audio stack around the headset whose HID
// interface the path names.
#include <memory>
#include <string>

#include "audiochip/ChipBackend.h"

namespace audiochip {

std::unique_ptr<IChipBackend> MakeBackend(const std::string& target);
// Whether a target is served by the simulated headset (of which a process has
// one, whatever simulated path names it).
bool IsSimulatedTarget(const std::string& target);

}  // namespace audiochip
