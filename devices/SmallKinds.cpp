#include "devices/SmallKinds.h"

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace devices {

bool ReadInfoBlock(DeviceChannel& channel) {
    DeviceInfo info;
    const bool opened = channel.BeginWrite().Ok();
    const bool read = channel.ReadInfo(info).Ok();
    // The group is closed whatever the read gave.
    const bool closed = channel.EndWrite().Ok();
    return opened && read && closed;
}

bool LoadFactoryProfile(profiles::CBasicProfiledata& profile, const std::string& file,
                        profiles::ProfileKind kind) {
    const Json::Value tree = profiles::CJsonFile().ReadJsonFile(file);
    // A factory file that is no valid profile of the kind is not taken either.
    if (!profiles::CheckProfileTree(tree, kind).Valid()) return false;
    const Json::Value& entry = profiles::json::Element(profiles::json::Member(tree, "Device"), 0);
    const std::string path = profile.GetProfilePath();
    if (path.empty()) return profile.UseProfileTree(tree);
    if (!profile.WriteDeviceEntry(entry, path)) return false;
    profile.LoadProfile(path);
    return true;
}

}  // namespace devices
