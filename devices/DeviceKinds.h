#pragma once
// The kinds of device the program knows, one KindTraits row each (defined in
// the kind's own folder), and the lookups over them. Adding a kind adds its
// row here; no other list names the kinds.
#include <memory>
#include <span>
#include <string_view>

#include "devices/KindTraits.h"

namespace devices {

// Every kind, in kind order (hid::kKindMouse first).
std::span<const KindTraits* const> AllKinds();
// The row of a kind; nullptr for an unknown kind.
const KindTraits* KindTraitsOf(hid::DeviceKind kind);
// The kind with this cable or receiver type code; nullptr when none.
const KindTraits* KindOfTypeCode(hid::DeviceTypeCode typeCode);
// The kind with this name ("mouse", ...); nullptr when none.
const KindTraits* KindNamed(std::string_view name);
// A new wire-side device of the kind; nullptr for an unknown kind.
std::unique_ptr<CDevice> MakeDevice(hid::DeviceKind kind);

}  // namespace devices
