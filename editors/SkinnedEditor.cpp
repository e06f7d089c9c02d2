#include "editors/SkinnedEditor.h"

#include <memory>

#include "ui/Builder.h"
#include "ui/PaintManager.h"

namespace editors {

bool LoadEditorSkin(ui::CContainerUI& editor, const char* skin) {
    // The file's styles are its own: they live in a manager of the build
    // alone (the editor may have none yet while its page is being put
    // together), and the children take the editor's when they move.
    ui::CPaintManagerUI styles;
    ui::CDialogBuilder builder;
    std::unique_ptr<ui::CControlUI> root(builder.Create(skin, nullptr, &styles));
    auto* container =
        root ? static_cast<ui::CContainerUI*>(root->GetInterface("Container")) : nullptr;
    if (!container) return false;
    // The file's children were laid out for its root's spacing: the editor
    // takes it unless its page skin gave one of its own.
    if (editor.GetChildPadding() == 0) editor.SetChildPadding(container->GetChildPadding());
    if (editor.GetInset().isNull()) editor.SetInset(container->GetInset());
    while (container->GetCount() > 0) {
        ui::CControlUI* child = container->GetItemAt(0);
        container->RemoveAt(0, true);
        editor.Add(child);
    }
    return true;
}

ui::CControlUI* FindInEditor(const ui::CControlUI* root, const std::string& name) {
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<ui::CControlUI*>(root),
                                                     name.c_str());
}

}  // namespace editors
