/*
 * Keeps the device lists, one per kind, behind one mutex. Add appends under the lock, and Snapshot
 * copies every list under it. FindByRow and worker code walk that copy without holding the lock. A
 * kind outside 0..kKindCount-1 is refused by Add and reads as an empty list.
 */
#include "devices/links/DeviceRegistry.h"

namespace devices::links {

namespace {
bool KnownKind(hid::DeviceKind kind) {
    // A negative kind fails the first test, so the size_t cast only ever sees a non-negative
    // value.
    return kind >= 0 && size_t(kind) < kKindCount;
}
}  // namespace

const std::vector<CDevice*>& DeviceLists::Of(hid::DeviceKind kind) const {
    // A static empty vector lets an unknown kind return a reference that stays valid after the
    // call.
    static const std::vector<CDevice*> none;
    return KnownKind(kind) ? byKind[size_t(kind)] : none;
}

bool CDeviceRegistry::Add(CDevice* device) {
    if (!device || !KnownKind(device->Kind())) return false;
    std::lock_guard lock(mutex_);
    lists_.byKind[size_t(device->Kind())].push_back(device);
    return true;
}

DeviceLists CDeviceRegistry::Snapshot() const {
    std::lock_guard lock(mutex_);
    return lists_;
}

// The pads first, then mice, keyboards and headsets: the order a row is
// looked up in when two kinds could claim it.
CDevice* CDeviceRegistry::FindByRow(const hid::HidInterfaceEntry& row) const {
    static constexpr hid::DeviceKind kOrder[] = {hid::kKindMousePad, hid::kKindMouse,
                                                 hid::kKindKeyboard, hid::kKindHeadset};
    // Taking the copy first means an Add on the UI thread during the search cannot invalidate the
    // loop.
    const DeviceLists lists = Snapshot();
    for (hid::DeviceKind kind : kOrder)
        for (CDevice* d : lists.Of(kind))
            if (hid::SameInterface(d->InterfaceRow(), row)) return d;
    return nullptr;
}

size_t CDeviceRegistry::Count() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Sums the sizes of all kinds under the same lock that Add takes.
    for (const auto& list : lists_.byKind)
        n += list.size();
    return n;
}

void CDeviceRegistry::Clear() {
    std::lock_guard lock(mutex_);
    lists_ = DeviceLists{};
}

}  // namespace devices::links
