#pragma once
// The main window's devices, one list per kind, in creation order. The UI
// thread appends; worker threads (the light synchronisation) take a
// snapshot under the list lock and walk the copy, so an append never
// invalidates what they walk. Devices are never removed while the program
// runs; the registry does not own them.
#include <array>
#include <mutex>
#include <vector>

#include "devices/Device.h"
#include "hid/Catalog.h"

namespace devices::links {

inline constexpr size_t kKindCount = hid::kDeviceRowCount;

struct DeviceLists {
    std::array<std::vector<CDevice*>, kKindCount> byKind;
    // The list of a kind; an empty list for an unknown kind.
    const std::vector<CDevice*>& Of(hid::DeviceKind kind) const;
};

class CDeviceRegistry {
  public:
    // Appends a device to its kind's list; false for an unknown kind or null.
    bool Add(CDevice* device);
    DeviceLists Snapshot() const;
    // The first device of any list whose stored row is the same interface
    // as `row`; nullptr when none.
    CDevice* FindByRow(const hid::HidInterfaceEntry& row) const;
    size_t Count() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    DeviceLists lists_;
};

}  // namespace devices::links
