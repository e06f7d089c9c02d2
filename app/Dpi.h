#pragma once
// DPI values the windows accept.
#include <string_view>

#include "ui/Messages.h"

namespace ui {
class WindowImplBase;
}

namespace app {

// dpi when it is one of 48, 72, 96, 120, 144, 168, 192; otherwise 96 and
// the trace line.
int ValidDpiOr96(int dpi, std::string_view traceLine);

// A dialog's WM_DPICHANGED: the new DPI from the low word of wParam (checked
// as above with the dialogs' trace line), the DPI-dependent images again,
// the rectangle the system suggests (lParam: a QRect), a new layout.
// Returns the DPI now in force.
int FollowDpiChange(ui::WindowImplBase& window, ui::WPARAM w, ui::LPARAM l);

}  // namespace app
