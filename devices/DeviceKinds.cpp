/*
 * Looks up device kinds in one fixed table of four trait rows, by kind, by type code or by name,
 * and builds a new device from a kind's row.
 */
#include "devices/DeviceKinds.h"

#include <array>

#include "devices/Device.h"
#include "devices/headset/HeadsetDevice.h"
#include "devices/keyboard/KeyboardDevice.h"
#include "devices/mouse/MouseDevice.h"
#include "devices/mousepad/MousePadDevice.h"

namespace devices {

namespace {
// In kind order: a kind's index is its position.
const std::array<const KindTraits*, 4> kKinds = {&mouse::kMouseTraits, &keyboard::kKeyboardTraits,
                                                 &mousepad::kMousePadTraits,
                                                 &headset::kHeadsetTraits};
}  // namespace

std::span<const KindTraits* const> AllKinds() {
    return kKinds;
}

const KindTraits* KindTraitsOf(hid::DeviceKind kind) {
    // A linear search where the first matching row wins, so a type code claimed by two rows
    // resolves to the earlier one.
    for (const KindTraits* k : kKinds)
        if (k->kind == kind) return k;
    return nullptr;
}

const KindTraits* KindOfTypeCode(hid::DeviceTypeCode typeCode) {
    for (const KindTraits* k : kKinds)
        if (k->HasTypeCode(typeCode)) return k;
    return nullptr;
}

const KindTraits* KindNamed(std::string_view name) {
    for (const KindTraits* k : kKinds)
        if (name == k->name) return k;
    return nullptr;
}

std::unique_ptr<CDevice> MakeDevice(hid::DeviceKind kind) {
    const KindTraits* k = KindTraitsOf(kind);
    // Null both when the kind is unknown and when its row has no factory.
    return k && k->make ? k->make() : nullptr;
}

}  // namespace devices
