#pragma once
// CProfiledDevice: a device whose settings live in profile files of its own
// folder ("<identifier>.Json", the list in "ProfileList.ini"). It keeps which
// profile the device works on, loads and saves it, and answers the profile
// operations of CDevice that every such kind shares; the kind adds what it
// sends and how a light record becomes its light state.
#include <optional>
#include <string>

#include "devices/Device.h"
#include "profiles/BasicProfiledata.h"

namespace devices {

class CProfiledDevice : public CDevice {
  public:
    static constexpr const char* kDefaultProfileName = "Profile1";

    // `profile` is the kind's own profile object, a member of the kind that
    // outlives this base's use of it.
    CProfiledDevice(const KindTraits& traits, profiles::CBasicProfiledata& profile);

    // --- profile ------------------------------------------------------------
    // A name that could not name a file of the device folder is ignored.
    void SetProfileName(const std::string& name);
    const std::string& ProfileName() const { return profileName_; }
    std::string ProfilePath() const;
    // The profile file, and the companion file of custom lighting effects.
    void LoadProfile();
    bool SaveProfile();
    // "LightInfo" of the profile into the light state (and the kind's engine).
    virtual void LoadLightState() = 0;

    bool UseProfile(const std::string& identifier) override;
    // The profile file and its light state.
    void ReloadProfile() override;
    std::optional<profiles::LightInfo> LightRecord() override;

  protected:
    // The folder, the factory profile's path, the light effects file, and
    // the list's selected profile (or "Profile1") unless one was named.
    void SetupProfileFiles(const DeviceSetup& setup);

  private:
    profiles::CBasicProfiledata& profileBase_;
    std::string profileName_;
};

}  // namespace devices
