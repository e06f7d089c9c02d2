/*
 * Implements the standard leaf controls: labels, text, buttons, options, check boxes, progress
 * bars and an HSV colour palette. Buttons turn mouse and key events into hot, pushed and captured
 * state bits, and paint colours, images and text colour chosen from those bits. Options and check
 * boxes build on the button's Activate, which raises "click", and then change their selection.
 * Options in a named group clear the other selected options of that group anywhere under the
 * window's root, and can switch a tab layout page. Each setter starts with a UI_MARSHAL call
 * before touching state, and a LifeWatch is checked after any call that raises a notification,
 * because a handler may delete the control.
 */
#include "ui/Controls.h"

#include <QLinearGradient>
#include <algorithm>

#include "ui/Attr.h"
#include "ui/Containers.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace ui {

namespace {
// Fill and border of a selected self-drawn check box.
constexpr uint32_t kAccent = 0xFF3DA5FF;
// Default background of buttons and progress bars.
constexpr uint32_t kSurface = 0xFF2B303B;
}  // namespace

// Interface lookup is case-insensitive and falls back to the base class, so a control answers to
// its own name and to every ancestor's name.
void* CLabelUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Label")) return this;
    return CControlUI::GetInterface(name);
}

void* CTextUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Text")) return this;
    return CLabelUI::GetInterface(name);
}

// ---- CButtonUI -------------------------------------------------------------

CButtonUI::CButtonUI() {
    // Buttons centre their text, unlike the base default of left-aligned text.
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    bkColor_ = kSurface;
    borderRound_ = 6;
}

void* CButtonUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Button")) return this;
    return CLabelUI::GetInterface(name);
}

// "click" is raised only when the base Activate accepts. After it returns this control may already
// be deleted, so callers must check a LifeWatch before touching it.
bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    SendNotify("click");
    return true;
}

// Enter, leave and wheel events are not in this set, so they still reach the button's own handling
// when mouse input is off.
bool CButtonUI::IsMouseEvent(int type) const {
    return type == UIEVENT_BUTTONDOWN || type == UIEVENT_BUTTONUP || type == UIEVENT_DBLCLICK ||
           type == UIEVENT_MOUSEMOVE;
}

void CButtonUI::DoEvent(TEventUI& event) {
    // A mouse-disabled button hands presses and moves to its parent and ignores them itself.
    if (!mouseEnabled_ && IsMouseEvent(event.Type)) {
        if (parent_) parent_->DoEvent(event);
        return;
    }
    // ptMouse and rect_ are both window-relative, so no conversion is needed.
    const bool inside = rect_.contains(event.ptMouse);
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_DBLCLICK:
            if (inside && IsEnabled()) {
                // CAPTURED marks that the press began on this button. Moves and the release act
                // only while it is set, so a press that began elsewhere and ends here does not
                // click.
                state_ |= UISTATE_PUSHED | UISTATE_CAPTURED;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
            // While captured, PUSHED follows the pointer: dragging out releases the look and
            // dragging back restores it. Invalidate runs only when the bits change, so ordinary
            // moves cost no repaint.
            if (state_ & UISTATE_CAPTURED) {
                uint32_t old = state_;
                state_ = inside ? (state_ | UISTATE_PUSHED) : (state_ & ~UISTATE_PUSHED);
                if (old != state_) Invalidate();
                return;
            }
            // Moves without a capture go on to the label's handling.
            break;
        case UIEVENT_BUTTONUP:
            if (state_ & UISTATE_CAPTURED) {
                // Both bits are cleared and the repaint queued before Activate, because the
                // control may not exist afterwards.
                state_ &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
                Invalidate();
                if (inside) Activate();  // may delete this control
            }
            return;
        // Hot is set only when enabled. Leave clears it unconditionally, so a button disabled
        // while hovered does not keep a hot look.
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                state_ |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            state_ &= ~UISTATE_HOT;
            Invalidate();
            return;
        case UIEVENT_KEYDOWN:
            // Space and Return activate directly, without the pushed look.
            if (event.chKey == VK_SPACE || event.chKey == VK_RETURN) {
                Activate();
                return;
            }
            break;
        default:
            break;
    }
    CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const std::string& s) {
    // Each image setter stores the image string and repaints. The image is resolved only when
    // painting.
    UI_MARSHAL_VOID(SetNormalImage(s));
    normalImage_ = s;
    Invalidate();
}
void CButtonUI::SetHotImage(const std::string& s) {
    UI_MARSHAL_VOID(SetHotImage(s));
    hotImage_ = s;
    Invalidate();
}
void CButtonUI::SetPushedImage(const std::string& s) {
    UI_MARSHAL_VOID(SetPushedImage(s));
    pushedImage_ = s;
    Invalidate();
}
void CButtonUI::SetDisabledImage(const std::string& s) {
    UI_MARSHAL_VOID(SetDisabledImage(s));
    disabledImage_ = s;
    Invalidate();
}

void CButtonUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = CButtonUI;
    // Built once and shared by all buttons. Names not in the table go to the label, and every
    // attribute, known or not, ends with a repaint.
    static const AttrTable<C> table{
        {"normalimage", [](C& c, std::string_view v) { c.normalImage_ = Str(v); }},
        {"hotimage", [](C& c, std::string_view v) { c.hotImage_ = Str(v); }},
        {"pushedimage", [](C& c, std::string_view v) { c.pushedImage_ = Str(v); }},
        {"disabledimage", [](C& c, std::string_view v) { c.disabledImage_ = Str(v); }},
        {"focusedimage", [](C& c, std::string_view v) { c.focusedImage_ = Str(v); }},
        {"hotbkcolor", [](C& c, std::string_view v) { c.hotBkColor_ = ParseColor(v); }},
        {"pushedbkcolor", [](C& c, std::string_view v) { c.pushedBkColor_ = ParseColor(v); }},
        {"disabledbkcolor", [](C& c, std::string_view v) { c.disabledBkColor_ = ParseColor(v); }},
        {"hottextcolor", [](C& c, std::string_view v) { c.hotTextColor_ = ParseColor(v); }},
        {"pushedtextcolor", [](C& c, std::string_view v) { c.pushedTextColor_ = ParseColor(v); }},
        {"borderround", [](C& c, std::string_view v) { c.borderRound_ = ParseInt(v); }},
    };
    if (!table.Apply(*this, name, value)) CLabelUI::SetAttribute(name, value);
    Invalidate();
}

namespace {
// Halves the alpha byte and keeps the RGB. For example, 0xFF2B303B becomes 0x7F2B303B.
uint32_t HalfStrength(uint32_t argb) {
    return ((argb >> 25) << 24) | (argb & 0xFFFFFF);
}
}  // namespace

void CButtonUI::PaintBkColor(QPainter& p) {
    uint32_t color = bkColor_;
    uint32_t overlay = 0;
    // Priority is disabled, then pushed, then hot. A state without its own colour keeps the normal
    // colour and gets a translucent overlay instead.
    if (!IsEnabled()) {
        // Without a colour of its own a disabled button recedes: its normal
        // colour at half strength, so it never looks clickable.
        color = disabledBkColor_ ? disabledBkColor_ : HalfStrength(color);
    } else if (state_ & UISTATE_PUSHED) {
        if (pushedBkColor_)
            color = pushedBkColor_;
        else
            overlay = 0x30000000;
    } else if (state_ & UISTATE_HOT) {
        if (hotBkColor_)
            color = hotBkColor_;
        else
            overlay = 0x1CFFFFFF;
    }
    // An overlay is drawn only over a visible base colour, so a fully transparent button shows no
    // hover or press tint.
    if ((color >> 24) == 0 && !overlay) return;
    // The base painter reads bkColor_, so the chosen colour is swapped in and the skin colour
    // restored afterwards, which keeps GetBkColor and later paints correct.
    uint32_t saved = bkColor_;
    bkColor_ = color;
    CControlUI::PaintBkColor(p);
    if (overlay && (color >> 24) != 0) {
        bkColor_ = overlay;
        CControlUI::PaintBkColor(p);
    }
    bkColor_ = saved;
}

// The first image that actually draws wins. An empty or unusable string falls through to the next
// state and finally to the normal image.
void CButtonUI::PaintStatusImage(QPainter& p) {
    if (!IsEnabled() && DrawImage(p, disabledImage_, rect_)) return;
    if ((state_ & UISTATE_PUSHED) && DrawImage(p, pushedImage_, rect_)) return;
    if ((state_ & UISTATE_HOT) && DrawImage(p, hotImage_, rect_)) return;
    if (focused_ && DrawImage(p, focusedImage_, rect_)) return;
    DrawImage(p, normalImage_, rect_);
}

void CButtonUI::PaintText(QPainter& p) {
    std::string text = DisplayText();
    if (text.empty()) return;
    uint32_t color = textColor_;
    // Text colour follows the same priority as the background. Pushed and hot colours apply only
    // when set; otherwise the normal colour is used.
    if (!IsEnabled())
        color = disabledTextColor_;
    else if ((state_ & UISTATE_PUSHED) && pushedTextColor_)
        color = pushedTextColor_;
    else if ((state_ & UISTATE_HOT) && hotTextColor_)
        color = hotTextColor_;
    DrawText(p, rect_, text, color, textStyle_);
}

// ---- COptionUI -------------------------------------------------------------

COptionUI::~COptionUI() = default;

void* COptionUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Option")) return this;
    return CButtonUI::GetInterface(name);
}

bool COptionUI::IsSelected() const {
    UI_MARSHAL_RET(bool, IsSelected());
    return selected_;
}

void COptionUI::SetGroup(const std::string& group) {
    UI_MARSHAL_VOID(SetGroup(group));
    group_ = group;
}

void COptionUI::SetSelectedImage(const std::string& s) {
    UI_MARSHAL_VOID(SetSelectedImage(s));
    selectedImage_ = s;
    Invalidate();
}

void COptionUI::SetSelectedBkColor(uint32_t c) {
    UI_MARSHAL_VOID(SetSelectedBkColor(c));
    selectedBkColor_ = c;
    Invalidate();
}

// The watch is taken before "click" is raised because its handler may delete the option. Ungrouped
// options toggle, but grouped ones only select, so clicking a selected radio keeps it selected.
bool COptionUI::Activate() {
    LifeWatch watch = Life();
    if (!CButtonUI::Activate()) return false;
    if (watch.expired()) return true;
    Selected(group_.empty() ? !selected_ : true);
    return true;
}

void COptionUI::Selected(bool selected, bool triggerEvent) {
    UI_MARSHAL_VOID(Selected(selected, triggerEvent));
    // Returning on no change ends the recursion: the deselected options see selected_ false and
    // skip the group walk.
    if (selected_ == selected) return;
    selected_ = selected;
    LifeWatch watch = Life();
    if (selected_ && !group_.empty() && manager_ && manager_->GetRoot()) {
        // Matching options are collected first and deselected after the walk, so no notification
        // handler runs while ForEach is still walking the tree.
        std::vector<COptionUI*> others;
        manager_->GetRoot()->ForEach([&](CControlUI* c) {
            auto* o = dynamic_cast<COptionUI*>(c);
            // The search covers the whole window root, so a group can span containers.
            if (o && o != this && o->selected_ && o->group_ == group_) others.push_back(o);
        });
        for (COptionUI* o : others)
            o->Selected(false, triggerEvent);
    }
    // A deselected option's "selectchanged" handler may have deleted this one.
    if (watch.expired()) return;
    // Only selection switches the bound tab; deselection leaves the tab as it is.
    if (selected_) ApplyTabBinding();
    Invalidate();
    // With triggerEvent false, as the skin attribute passes, state changes without a notification.
    if (triggerEvent) SendNotify("selectchanged");
}

void COptionUI::ApplyTabBinding() {
    // Binding needs both a tab name and a non-negative index. A missing or negative bindtabindex
    // leaves the tab alone.
    if (bindTab_.empty() || bindIndex_ < 0 || !manager_) return;
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(manager_->FindControl(bindTab_)))
        tab->SelectItem(bindIndex_);
}

void COptionUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = COptionUI;
    // "selected" goes through Selected, so group exclusivity applies while loading. It uses
    // whatever group_ is set at that moment and needs manager_ and a root for the group walk.
    static const AttrTable<C> table{
        {"group", [](C& c, std::string_view v) { c.group_ = Str(v); }},
        {"selected", [](C& c, std::string_view v) { c.Selected(ParseBool(v), false); }},
        {"selectedimage", [](C& c, std::string_view v) { c.selectedImage_ = Str(v); }},
        {"selectedhotimage", [](C& c, std::string_view v) { c.selectedHotImage_ = Str(v); }},
        {"selectedbkcolor", [](C& c, std::string_view v) { c.selectedBkColor_ = ParseColor(v); }},
        {"selectedtextcolor",
         [](C& c, std::string_view v) { c.selectedTextColor_ = ParseColor(v); }},
        {"bindtab", [](C& c, std::string_view v) { c.bindTab_ = Str(v); }},
        {"bindtabindex", [](C& c, std::string_view v) { c.bindIndex_ = ParseInt(v, -1); }},
    };
    if (!table.Apply(*this, name, value)) CButtonUI::SetAttribute(name, value);
}

// A selected option paints its selected colour, or its normal one, as the base. hotBkColor_ is
// cleared so hovering gives only the overlay tint; both fields are restored.
void COptionUI::PaintBkColor(QPainter& p) {
    if (selected_) {
        uint32_t saved = bkColor_;
        uint32_t savedHot = hotBkColor_;
        bkColor_ = selectedBkColor_ ? selectedBkColor_ : saved;
        hotBkColor_ = 0;
        CButtonUI::PaintBkColor(p);
        bkColor_ = saved;
        hotBkColor_ = savedHot;
        return;
    }
    CButtonUI::PaintBkColor(p);
}

// Selected images take precedence. A selected option without them paints like a button.
void COptionUI::PaintStatusImage(QPainter& p) {
    if (selected_) {
        if ((state_ & UISTATE_HOT) && DrawImage(p, selectedHotImage_, rect_)) return;
        if (DrawImage(p, selectedImage_, rect_)) return;
    }
    CButtonUI::PaintStatusImage(p);
}

// hotTextColor_ is cleared so hovering does not replace the selected text colour.
void COptionUI::PaintText(QPainter& p) {
    if (selected_ && selectedTextColor_) {
        uint32_t saved = textColor_;
        textColor_ = selectedTextColor_;
        uint32_t savedHot = hotTextColor_;
        hotTextColor_ = 0;
        CButtonUI::PaintText(p);
        textColor_ = saved;
        hotTextColor_ = savedHot;
        return;
    }
    CButtonUI::PaintText(p);
}

// ---- CCheckBoxUI -----------------------------------------------------------

void* CCheckBoxUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "CheckBox")) return this;
    return COptionUI::GetInterface(name);
}

// Calls CButtonUI::Activate directly, skipping the option's group logic, so a check box always
// toggles. "checkclick" follows "selectchanged" only if the control survived.
bool CCheckBoxUI::Activate() {
    LifeWatch watch = Life();
    if (!CButtonUI::Activate()) return false;
    if (watch.expired()) return true;
    Selected(!selected_);
    if (!watch.expired()) SendNotify("checkclick");
    return true;
}

// Without images a check box draws its own box at the left.
void CCheckBoxUI::PaintStatusImage(QPainter& p) {
    // Any skin image switches to image painting, and PaintText follows the same test.
    if (!normalImage_.empty() || !selectedImage_.empty()) {
        COptionUI::PaintStatusImage(p);
        return;
    }
    // The box is capped at the rect height minus 4 px. At scale 1, a 30 px rect gives min(26, 16)
    // = 16, and a 12 px rect gives 8.
    int box = std::min(rect_.height() - 4, Scale(16));
    QRect r(rect_.left() + Scale(2), rect_.center().y() - box / 2, box, box);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(selected_ ? kAccent : 0xFF6B7280), 1.5));
    p.setBrush(selected_ ? ToQColor(kAccent) : Qt::NoBrush);
    // The half-pixel inset keeps the 1.5 px pen inside r.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    if (selected_) {
        // Tick width grows with the box but never drops below 1.5. A 16 px box gives 2.0.
        QPen tick(Qt::white, std::max(1.5, box / 8.0));
        p.setPen(tick);
        p.drawPolyline(QPolygonF({QPointF(r.left() + box * 0.25, r.top() + box * 0.52),
                                  QPointF(r.left() + box * 0.43, r.top() + box * 0.70),
                                  QPointF(r.left() + box * 0.76, r.top() + box * 0.32)}));
    }
    p.restore();
}

void CCheckBoxUI::PaintText(QPainter& p) {
    if (!normalImage_.empty() || !selectedImage_.empty()) {
        COptionUI::PaintText(p);
        return;
    }
    std::string text = DisplayText();
    if (text.empty()) return;
    // The text starts 24 units in, past the 2-unit margin and 16-unit box. Horizontal alignment is
    // forced left and vertical to centre.
    QRect r = rect_.adjusted(Scale(24), 0, 0, 0);
    DrawText(p, r, text, IsEnabled() ? textColor_ : disabledTextColor_,
             (textStyle_ & ~(DT_CENTER | DT_RIGHT)) | DT_VCENTER);
}

// ---- CProgressUI -----------------------------------------------------------

CProgressUI::CProgressUI() {
    bkColor_ = kSurface;
    borderRound_ = 0;
    textStyle_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

void* CProgressUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Progress")) return this;
    return CLabelUI::GetInterface(name);
}

int CProgressUI::GetValue() const {
    UI_MARSHAL_RET(int, GetValue());
    return value_;
}

void CProgressUI::SetMinValue(int v) {
    UI_MARSHAL_VOID(SetMinValue(v));
    min_ = v;
    Invalidate();
}

void CProgressUI::SetMaxValue(int v) {
    UI_MARSHAL_VOID(SetMaxValue(v));
    max_ = v;
    Invalidate();
}

void CProgressUI::SetValue(int v) {
    UI_MARSHAL_VOID(SetValue(v));
    // An unchanged value queues no repaint.
    if (v == value_) return;
    value_ = v;
    Invalidate();
}

void CProgressUI::SetForeColor(uint32_t c) {
    UI_MARSHAL_VOID(SetForeColor(c));
    foreColor_ = c;
    Invalidate();
}

void CProgressUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = CProgressUI;
    // "forecolor" and "fgcolor" are aliases. Table entries write fields directly, with no clamping
    // and no repaint.
    static const AttrTable<C> table{
        {"min", [](C& c, std::string_view v) { c.min_ = ParseInt(v); }},
        {"max", [](C& c, std::string_view v) { c.max_ = ParseInt(v); }},
        {"value", [](C& c, std::string_view v) { c.value_ = ParseInt(v); }},
        {"hor", [](C& c, std::string_view v) { c.horizontal_ = ParseBool(v); }},
        {"forecolor", [](C& c, std::string_view v) { c.foreColor_ = ParseColor(v); }},
        {"fgcolor", [](C& c, std::string_view v) { c.foreColor_ = ParseColor(v); }},
    };
    if (!table.Apply(*this, name, value)) CLabelUI::SetAttribute(name, value);
}

// Empty when max is not above min. The fraction is clamped to 0..1. Example: min 0, max 200, value
// 50 on a 300 px width gives 0.25 and 75 px. Vertical bars fill upward from the bottom edge.
QRect CProgressUI::FilledRect() const {
    if (max_ <= min_) return QRect();
    double f = std::clamp(double(value_ - min_) / double(max_ - min_), 0.0, 1.0);
    QRect r = rect_;
    if (horizontal_)
        r.setWidth(int(r.width() * f));
    else
        r.setTop(r.bottom() + 1 - int(r.height() * f));
    return r;
}

void CProgressUI::PaintForeColor(QPainter& p) {
    QRect r = FilledRect();
    if (r.isEmpty() || (foreColor_ >> 24) == 0) return;
    p.fillRect(r, ToQColor(AdjustColor(foreColor_)));
}

void CProgressUI::PaintForeImage(QPainter& p) {
    QRect r = FilledRect();
    if (r.isEmpty() || foreImage_.empty()) return;
    p.save();
    // The image is laid over the whole rect and clipped to the filled part, so the fill reveals it
    // rather than squeezing it.
    p.setClipRect(r, Qt::IntersectClip);
    DrawImage(p, foreImage_, rect_);
    p.restore();
}

// ---- CColorPaletteUI -------------------------------------------------------

void* CColorPaletteUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "ColorPalette")) return this;
    return CControlUI::GetInterface(name);
}

void CColorPaletteUI::SetAttribute(std::string_view name, std::string_view value) {
    // Only barheight is handled here, without a repaint; everything else goes to the base.
    if (EqualsNoCase(name, "barheight")) {
        barHeight_ = ParseInt(value, 14);
        return;
    }
    CControlUI::SetAttribute(name, value);
}

QRect CColorPaletteUI::FieldRect() const {
    QRect r = rect_;
    r.setBottom(rect_.bottom() - Scale(barHeight_) - Scale(8));
    return r;
}

QRect CColorPaletteUI::BarRect() const {
    return QRect(rect_.left(), rect_.bottom() + 1 - Scale(barHeight_), rect_.width(),
                 Scale(barHeight_));
}

uint32_t CColorPaletteUI::GetSelectColor() const {
    UI_MARSHAL_RET(uint32_t, GetSelectColor());
    // Hue, saturation and value are kept separately, so the hue survives when saturation or value
    // reaches 0.
    return QColor::fromHsv(hue_, sat_, val_).rgba();
}

void CColorPaletteUI::SetSelectColor(uint32_t argb) {
    UI_MARSHAL_VOID(SetSelectColor(argb));
    // Alpha is forced opaque, since the palette has no alpha. Qt reports hue -1 for greys, which
    // max turns into 0.
    QColor c = ToQColor(argb | 0xFF000000u);
    hue_ = std::max(0, c.hsvHue());
    sat_ = c.hsvSaturation();
    val_ = c.value();
    Invalidate();
}

void CColorPaletteUI::PickAt(const QPoint& pt, bool inBar) {
    if (inBar) {
        QRect b = BarRect();
        // The bar's x maps linearly to value 0..255 over width-1 pixels. The max(1, …) guard
        // avoids a zero divisor for a 1 px bar. Example: a 256 px bar at offset 128 gives 128.
        val_ = std::clamp((pt.x() - b.left()) * 255 / std::max(1, b.width() - 1), 0, 255);
    } else {
        QRect f = FieldRect();
        // Across the field, hue runs 0..359. Down the field, saturation runs from 255 at the top
        // to 0 at the bottom.
        hue_ = std::clamp((pt.x() - f.left()) * 359 / std::max(1, f.width() - 1), 0, 359);
        sat_ = 255 - std::clamp((pt.y() - f.top()) * 255 / std::max(1, f.height() - 1), 0, 255);
    }
    Invalidate();
    // The notification fires on every pick, including each move of a drag, with the colour in
    // WPARAM.
    SendNotify("colorchanged", WPARAM(GetSelectColor()));
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_BUTTONDOWN:
            if (!IsEnabled()) return;
            dragging_ = true;
            // A press in the bar or up to 4 units above it adjusts value; otherwise it picks from
            // the field. The choice holds for the whole drag, so crossing the boundary does not
            // switch targets.
            dragBar_ = BarRect().adjusted(0, -Scale(4), 0, 0).contains(event.ptMouse);
            PickAt(event.ptMouse, dragBar_);
            return;
        case UIEVENT_MOUSEMOVE:
            if (dragging_) PickAt(event.ptMouse, dragBar_);
            return;
        case UIEVENT_BUTTONUP:
            // Release ends the drag even when the control is disabled.
            dragging_ = false;
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CColorPaletteUI::PaintStatusImage(QPainter& p) {
    QRect f = FieldRect();
    if (f.width() > 1 && f.height() > 1) {
        // Hue across, saturation down (cached per size and brightness).
        static QImage field;
        static int fieldVal = -1;
        if (field.size() != f.size() || fieldVal != val_) {
            field = QImage(f.size(), QImage::Format_RGB32);
            for (int y = 0; y < f.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(field.scanLine(y));
                // Rows map to saturation and columns to hue with the same formulas PickAt uses, so
                // the picked colour matches the pixel under the pointer.
                int s = 255 - y * 255 / (f.height() - 1);
                for (int x = 0; x < f.width(); ++x)
                    line[x] = QColor::fromHsv(x * 359 / (f.width() - 1), s, val_).rgb();
            }
            fieldVal = val_;
        }
        p.drawImage(f.topLeft(), field);
        // The marker inverts the PickAt mapping to place the current hue and saturation.
        QPoint mark(f.left() + hue_ * (f.width() - 1) / 359,
                    f.top() + (255 - sat_) * (f.height() - 1) / 255);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark, Scale(6), Scale(6));
        p.restore();
    }
    QRect b = BarRect();
    QLinearGradient g(b.topLeft(), b.topRight());
    g.setColorAt(0, Qt::black);
    // The bar runs from black to the current hue and saturation at full value.
    g.setColorAt(1, QColor::fromHsv(hue_, sat_, 255));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(b, b.height() / 2.0, b.height() / 2.0);
    // The knob sits where the current value falls along the bar, mirroring PickAt.
    int x = b.left() + val_ * (b.width() - 1) / 255;
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor::fromHsv(hue_, sat_, val_));
    p.drawEllipse(QPoint(x, b.center().y()), b.height() / 2, b.height() / 2);
    p.restore();
}

}  // namespace ui
