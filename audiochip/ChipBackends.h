#pragma once
// The backend for a target: the simulated headset for a simulated HID path
// ("sim/..."), else the desktop's audio stack around the headset whose HID
// interface the path names.
#include <memory>
#include <string>

#include "audiochip/ChipBackend.h"

namespace audiochip {

std::unique_ptr<IChipBackend> MakeBackend(const std::string& target);

}  // namespace audiochip
