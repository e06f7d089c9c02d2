#pragma once
// What the feature editors share: they are layouts filled from a skin file
// of their own (when the page skin gave them no children) and look their
// controls up by name within themselves.
#include <string>

#include "ui/Containers.h"

namespace editors {

// Fills an editor that its page skin left empty with the children of the
// root of the editor's own skin file (the file's styles apply to it alone),
// and with the root's child padding and inset where the page gave none;
// false when the file yields no container.
bool LoadEditorSkin(ui::CContainerUI& editor, const char* skin);

// The control of that name within `root` (case ignored), as `iface`.
ui::CControlUI* FindInEditor(const ui::CControlUI* root, const std::string& name);
template <class T>
T* FindInEditor(const ui::CControlUI* root, const std::string& name, const char* iface) {
    ui::CControlUI* c = FindInEditor(root, name);
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

}  // namespace editors
