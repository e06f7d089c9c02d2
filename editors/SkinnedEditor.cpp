#include "editors/SkinnedEditor.h"

#include <memory>

#include "ui/Builder.h"
#include "ui/PaintManager.h"

namespace editors {

bool LoadEditorSkin(ui::CContainerUI& into, const char* skin) {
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

ui::CControlUI* FindInEditor(const ui::CControlUI* root, const std::string& name) {
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<ui::CControlUI*>(root),
                                                     name.c_str());
}

}  // namespace editors
