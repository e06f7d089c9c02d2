#pragma once
// What stands behind the library's functions: the simulated headset kept in
// memory, or the desktop's audio stack (ChipBackends.h makes either).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audiochip/ChipProperties.h"
#include "audiochip/ConfLib.h"

namespace audiochip {

using SupportValues = std::array<uint32_t, CONF_SUPPORT_ITEMS>;

class IChipBackend {
  public:
    virtual ~IChipBackend() = default;
    // Connects to what the backend drives; a ConfStatus.
    virtual int Init() = 0;
    // Looks for the devices again (CreateDeviceList).
    virtual int Refresh() = 0;
    virtual std::vector<ConfAudioDevice> Devices(int flow) const = 0;
    // The items of "GetSupportFeature"; how many of them the text carries.
    virtual SupportValues Support(const ConfAudioDevice& device) const = 0;
    virtual size_t SupportItems() const { return CONF_SUPPORT_ITEMS; }
    // A property's value (never "GetSupportFeature"); a ConfStatus.
    virtual int Read(const ConfAudioDevice& device, const PropertyRef& ref,
                     std::optional<int32_t> second, double& value) = 0;
    // A value within the property's range; a ConfStatus.
    virtual int Write(const ConfAudioDevice& device, const PropertyRef& ref, double value,
                      std::optional<int32_t> second) = 0;
    // Whether a read of the property fills the whole buffer without a
    // terminator (a fault of the simulated headset).
    virtual bool LeavesUnterminated(const PropertyRef& ref) const {
        (void)ref;
        return false;
    }
    // A command to the simulated headset; false for any other backend.
    virtual bool Control(const std::string& command, std::string& reply) {
        (void)command;
        (void)reply;
        return false;
    }
};

}  // namespace audiochip
