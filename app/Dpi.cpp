/*
 * Checks a DPI and applies it to windows. ValidDpiOr96 lets only accepted values through, and
 * traces anything else before falling back to 96. FollowDpiChange applies the checked DPI to the
 * window's paint manager, reloads the DPI assets, moves the window and asks for relayout.
 */
#include "app/Dpi.h"

#include "platform/Debug.h"
#include "ui/PaintManager.h"
#include "ui/Window.h"

namespace app {

int ValidDpiOr96(int dpi, std::string_view traceLine) {
    if (ui::IsValidDpi(dpi)) return dpi;
    platform::DebugOut(traceLine);
    return 96;
}

int FollowDpiChange(ui::WindowImplBase& window, ui::WPARAM w, ui::LPARAM l) {
    const int dpi = ValidDpiOr96(int(w & 0xFFFF), "SET_WND DPI SET ERROR");
    ui::CPaintManagerUI& pm = window.GetPaintManager();
    pm.SetDPI(dpi);
    pm.ResetDPIAssets();
    if (const auto* rc = reinterpret_cast<const QRect*>(l)) window.MoveWindow(*rc);
    pm.NeedUpdate();
    return dpi;
}

}  // namespace app
