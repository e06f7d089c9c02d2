#pragma once
// Steps several kinds share: the start-up read of a kind that only needs to
// wake the device, and the factory profile.
#include <string>

#include "devices/DeviceChannel.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/ProfileCheck.h"

namespace devices {

// DeviceInfo inside a write group, as the start-up read of a kind that only
// needs to wake the device; whether it answered.
bool ReadInfoBlock(DeviceChannel& channel);

// The factory profile file replaces the profile's device entry (written to
// the profile's file, then loaded; a profile without a file takes the tree).
// False, the profile unchanged, when the file is not a valid profile of the
// kind.
bool LoadFactoryProfile(profiles::CBasicProfiledata& profile, const std::string& file,
                        profiles::ProfileKind kind);

}  // namespace devices
