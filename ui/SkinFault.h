#pragma once
// A skin that lacks a control some code cannot do without (the lighting
// editor's audio controls, for instance) is a fault of the skin: that code
// throws CSkinFault with its fixed text. Whoever runs the operation (the main
// window's routing) catches it, writes the text to the trace and skips the
// operation; the program runs on.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Debug.h"
#include "ui/PaintManager.h"

namespace ui {

class CSkinFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The control `name` below `parent`; throws CSkinFault carrying `text` when
// the skin has none.
inline CControlUI* FindOrThrow(CControlUI* parent, std::string_view name, const char* text) {
    CControlUI* c = CPaintManagerUI::FindSubControlByName(parent, name);
    if (!c) throw CSkinFault(text);
    return c;
}

// Runs fn; a skin fault ends only fn, with its text in the trace. False when
// one did.
inline bool RunSkinGuarded(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const CSkinFault& fault) {
        platform::DebugOut(fault.what());
        return false;
    }
}

}  // namespace ui
