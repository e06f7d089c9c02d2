#pragma once
// The buttons of a device page's profile panel, as the main window routes
// them: each asks the user first where the change needs it, lets the panel
// change the profile list, and says why when the list refused. Adding,
// deleting and resetting end in a profile switch of the page.
#include <functional>
#include <string>

#include "ui/Control.h"
#include "ui/Window.h"

namespace app::pages {

class CTervanicUSBDevice;

// The device page a control lies on; nullptr when none.
CTervanicUSBDevice* PageOfControl(ui::CControlUI* control);

// "device_add_btn", "device_sub_btn", "device_copy_btn", "device_reset_btn",
// "device_profile_edit_save_btn", "device_import_btn", "device_export_btn"
// and "profile_fun_spread_btn" of the page's panel. Nothing happens while the
// page sends a profile. After a reset the list made, `afterReset` runs (when
// given), for the program's own copies of the files a reset replaces. False
// for any other name.
bool HandleProfileButton(CTervanicUSBDevice& page, const std::string& name, ui::CWindowWnd* owner,
                         int dpi, const std::function<void()>& afterReset = {});

// The filter of the import and export dialogs.
inline constexpr const char* kProfileFileFilter = "Profile Files(*.json)|*.json;";

}  // namespace app::pages
