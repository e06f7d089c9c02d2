/*
 * Creates a new device page for a kind by scanning a fixed kind-to-factory table. The first row
 * with that kind wins, and a kind with no row gives nullptr. Each factory allocates one page class
 * with new and returns it as a bare container for the caller to hold.
 */
#include "app/pages/DevicePages.h"

#include "app/pages/KeyboardDevice.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/MousePadDevice.h"
#include "app/pages/UsbDevice.h"
#include "app/pages/ZE6533Device.h"

namespace app::pages {

namespace {

struct PageRow {
    hid::DeviceKind kind;
    ui::CContainerUI* (*make)();
};

// One factory per page class, so the table can hold plain function pointers.
template <class Page>
ui::CContainerUI* Make() {
    return new Page;
}

constexpr PageRow kPages[] = {
    {hid::kKindMouse, &Make<CTervanicMouseDevice>},
    {hid::kKindKeyboard, &Make<CTervanicKeyboardDevice>},
    {hid::kKindMousePad, &Make<CTervanicMousePadDevice>},
    {hid::kKindHeadset, &Make<CTervanicZE6533Device>},
};

}  // namespace

ui::CContainerUI* MakeDevicePage(hid::DeviceKind kind) {
    for (const PageRow& row : kPages)
        if (row.kind == kind) return row.make();
    return nullptr;
}

}  // namespace app::pages
