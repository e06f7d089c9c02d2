/*
 * Moves the children of a skin file's root, in order, into an existing container, building them
 * with that container's manager; the emptied root is freed when root leaves scope.
 */
#include "editors/SkinParts.h"

#include <memory>

#include "ui/Builder.h"

namespace editors {

bool AddChildrenFromSkin(ui::CContainerUI& into, const char* skin) {
    ui::CDialogBuilder builder;
    std::unique_ptr<ui::CControlUI> root(builder.Create(skin, nullptr, into.GetManager()));
    auto* container =
        root ? static_cast<ui::CContainerUI*>(root->GetInterface("Container")) : nullptr;
    if (!container) return false;
    while (container->GetCount() > 0) {
        ui::CControlUI* child = container->GetItemAt(0);
        container->RemoveAt(0, true);
        into.Add(child);
    }
    return true;
}

}  // namespace editors
