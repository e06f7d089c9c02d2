#pragma once
// The page of each kind of device: one row per kind, the only place the page
// half lists the kinds (their wire side is listed in devices/DeviceKinds.h).
#include "hid/Catalog.h"
#include "ui/Containers.h"

namespace app::pages {

// A new page of the kind; nullptr for a kind without a page.
ui::CContainerUI* MakeDevicePage(hid::DeviceKind kind);

}  // namespace app::pages
