#pragma once
// A skin that lacks a control some code cannot do without (the lighting
// editor's audio controls, for instance) is a fault of the skin: that code
// throws CSkinFault with its fixed text. Whoever runs the operation (the main
// window's routing) catches it, writes the text to the trace and skips the
// operation; the program runs on.
#include <functional>
#include <stdexcept>

#include "platform/Debug.h"

namespace ui {

class CSkinFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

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
