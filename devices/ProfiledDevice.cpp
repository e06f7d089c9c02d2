/*
 * Binds a device kind to its profile object. SetupProfileFiles creates the device folder, sets the
 * factory and light-config paths and picks a profile name. LoadProfile then reads the profile
 * named by profileName_ and its light config. UseProfile and SetProfileName only change the name,
 * while ReloadProfile loads it and then the light state.
 */
#include "devices/ProfiledDevice.h"

#include <filesystem>

#include "profiles/ProfileList.h"

namespace devices {

CProfiledDevice::CProfiledDevice(const KindTraits& traits, profiles::CBasicProfiledata& profile)
    : CDevice(traits), profileBase_(profile) {}

void CProfiledDevice::SetupProfileFiles(const DeviceSetup& setup) {
    std::error_code ec;
    // A failure to create the folder is kept in ec and ignored; the paths below are set anyway.
    std::filesystem::create_directories(DeviceFolder(), ec);
    profileBase_.SetDefaultProfilePath(setup.defaultDataFolder + Traits().defaultProfileFile);
    if (!setup.lightConfigName.empty())
        profileBase_.SetLightConfigPath(DeviceFolder() + setup.lightConfigName + ".config");
    if (profileName_.empty()) {
        // Only an identifier that names a file of the folder is taken.
        profileName_ = profiles::ReadSelectedProfileIdentifier(DeviceFolder());
        if (profileName_.empty()) profileName_ = kDefaultProfileName;
    }
}

void CProfiledDevice::SetProfileName(const std::string& name) {
    if (profiles::IsSafeProfileIdentifier(name)) profileName_ = name;
}

std::string CProfiledDevice::ProfilePath() const {
    // Plain concatenation, so the folder string supplies the separator: "Profile1" under folder F/
    // gives F/Profile1.Json.
    return DeviceFolder() + profileName_ + ".Json";
}

void CProfiledDevice::LoadProfile() {
    profileBase_.SetProfilePath(ProfilePath());
    profileBase_.LoadProfile(ProfilePath());
    if (!profileBase_.GetLightConfigPath().empty())
        profileBase_.LoadLightConfig(profileBase_.GetLightConfigPath());
}

bool CProfiledDevice::SaveProfile() {
    return profileBase_.Save();
}

bool CProfiledDevice::UseProfile(const std::string& identifier) {
    if (!profiles::IsSafeProfileIdentifier(identifier)) return false;
    profileName_ = identifier;
    return true;
}

void CProfiledDevice::ReloadProfile() {
    LoadProfile();
    LoadLightState();
}

std::optional<profiles::LightInfo> CProfiledDevice::LightRecord() {
    return profileBase_.GetLightInfo();
}

}  // namespace devices
