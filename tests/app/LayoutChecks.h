#pragma once
// What a user sees as a broken page, as checks on the laid-out controls: a
// control that reaches outside the area holding it is cut off there, and a
// button, option or check box whose text is wider than its room shows it
// clipped.
#include <QFontMetrics>
#include <string>
#include <vector>

#include "ui/Containers.h"
#include "ui/Controls.h"
#include "ui/Fonts.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace apptest {

// Calls fn for every shown control below root (root itself excluded); the
// rows of a list scroll inside it and are left out.
template <class Fn>
void ForEachShown(ui::CControlUI* root, const Fn& fn) {
    auto* box = static_cast<ui::CContainerUI*>(root->GetInterface("Container"));
    if (!box || root->GetInterface("List")) return;
    for (ui::CControlUI* c : box->Children()) {
        if (!c->IsVisible()) continue;
        fn(c);
        ForEachShown(c, fn);
    }
}

// The shown controls below area that reach outside it: name (class when
// unnamed), its corners and the area's far corner.
inline std::vector<std::string> ControlsOutside(ui::CControlUI* area) {
    std::vector<std::string> out;
    const QRect room = area->GetPos();
    ForEachShown(area, [&](ui::CControlUI* c) {
        const QRect r = c->GetPos();
        if (r.isEmpty() || room.contains(r)) return;
        const std::string name = c->GetName().empty() ? std::string(c->GetClass()) : c->GetName();
        out.push_back(name + " at " + std::to_string(r.left()) + "," + std::to_string(r.top()) +
                      " to " + std::to_string(r.right()) + "," + std::to_string(r.bottom()) +
                      " in " + std::to_string(room.right()) + "," + std::to_string(room.bottom()));
    });
    return out;
}

// The shown controls below root that reach outside the control holding them,
// which cuts them off there: name (class when unnamed), its corners and the
// holder's name and far corner.
inline std::vector<std::string> ControlsOutsideTheirHolder(ui::CControlUI* root) {
    std::vector<std::string> out;
    ForEachShown(root, [&](ui::CControlUI* c) {
        const QRect r = c->GetPos();
        const ui::CControlUI* holder = c->GetParent();
        if (!holder || r.isEmpty() || holder->GetPos().contains(r)) return;
        const std::string name = c->GetName().empty() ? std::string(c->GetClass()) : c->GetName();
        const QRect room = holder->GetPos();
        out.push_back(name + " at " + std::to_string(r.left()) + "," + std::to_string(r.top()) +
                      " to " + std::to_string(r.right()) + "," + std::to_string(r.bottom()) +
                      " in " + holder->GetName() + " to " + std::to_string(room.right()) + "," +
                      std::to_string(room.bottom()));
    });
    return out;
}

// The shown buttons, options and check boxes below root whose text does not
// fit the room they paint it in (a check box paints its own box first).
inline std::vector<std::string> TextsTooWide(ui::CControlUI* root) {
    std::vector<std::string> out;
    ForEachShown(root, [&](ui::CControlUI* c) {
        auto* button = static_cast<ui::CButtonUI*>(c->GetInterface("Button"));
        if (!button || c->GetText().empty() || !c->GetManager()) return;
        const std::string text = c->IsResourceText()
                                     ? ui::CResourceManager::Instance().GetText(c->GetText())
                                     : c->GetText();
        const QFont font =
            ui::CFontTable::Instance().GetFont(c->GetFont(), c->GetManager()->GetDPI());
        const QMargins pad = c->GetTextPadding();
        int room = c->GetPos().width() - c->Scale(pad.left() + pad.right());
        const bool ownBox = c->GetInterface("CheckBox") && button->GetNormalImage().empty();
        if (ownBox) room -= c->Scale(24);
        if (QFontMetrics(font).horizontalAdvance(QString::fromStdString(text)) > room)
            out.push_back(c->GetName() + " \"" + text + "\"");
    });
    return out;
}

}  // namespace apptest
