#pragma once
// What the feature editors share: they are layouts filled from a skin file
// of their own (when the page skin gave them no children) and look their
// controls up by name within themselves.
#include <string>

#include "ui/Containers.h"

namespace editors {

// Moves the children of `skin`'s root into `into`; false when the skin has
// no container at its root.
bool LoadEditorSkin(ui::CContainerUI& into, const char* skin);

// The control of that name within `root` (case ignored), as `iface`.
ui::CControlUI* FindInEditor(const ui::CControlUI* root, const std::string& name);
template <class T>
T* FindInEditor(const ui::CControlUI* root, const std::string& name, const char* iface) {
    ui::CControlUI* c = FindInEditor(root, name);
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

}  // namespace editors
