/*
 * Implements the base UI control: it stores properties, parses attributes from name/value strings,
 * paints background, images, text and border, and routes events. A control either owns a Qt
 * widget, created on demand by GetWidget when WantsWidget holds, or is painted inside the widget
 * of its nearest hosting ancestor, found by GetHost. Qt input reaching a CHostWidget becomes
 * TEventUI records. These go to the owner or to the painted child under the cursor, then bubble up
 * through DoEvent to parents and finally the paint manager. Look changes are repainted and also
 * reported to registered look watchers. Work requested off the UI thread is posted back and
 * guarded by the control's life token.
 */
#include "ui/Control.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "ui/Attr.h"
#include "ui/Containers.h"
#include "ui/Dispatch.h"
#include "ui/Fonts.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace ui {

// Inside an active event dispatch, the widget may still be running a handler further up the stack.
// So it is hidden, unparented and left to Qt's deferred deletion once control returns to the event
// loop. Outside a dispatch it is deleted at once. Null is ignored.
void DisposeWidget(QWidget* widget) {
    if (!widget) return;
    if (EventDispatchScope::Active()) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    } else {
        delete widget;
    }
}

// Turns focus gains and losses of the watched widget into UI focus events for owner_. This runs
// inside a dispatch scope, so widgets disposed meanwhile are deleted later. The base filter's
// result is returned, so the event still reaches the widget.
bool CWidgetBridge::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        EventDispatchScope scope;
        DeliverFocusEvent(owner_, event->type() == QEvent::FocusIn);
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// Takes the low 32 bits of the epoch time in milliseconds, so the value wraps to zero roughly
// every 49.7 days.
uint32_t NowMs() {
    return uint32_t(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFF);
}

// Words "left", "center", "right", "top", "vcenter", "bottom" joined by "|",
// "," or spaces; an axis without a word keeps its value.
uint32_t ParseAlign(std::string_view v, uint32_t style) {
    uint32_t out = style;
    std::string s = ToLower(v);
    for (char& ch : s)
        if (ch == '|' || ch == ',') ch = ' ';
    // Separators have become spaces, so consecutive ones yield empty words that match nothing.
    // Example: "Right|Bottom" lowers to "right bottom". "right" clears DT_CENTER and DT_RIGHT,
    // then sets DT_RIGHT. "bottom" clears DT_VCENTER and DT_BOTTOM, then sets DT_BOTTOM. "hcenter"
    // works like "center".
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        std::string w = s.substr(i, j - i);
        i = j + 1;
        if (w == "left" || w == "center" || w == "hcenter" || w == "right")
            out = (out & ~(DT_CENTER | DT_RIGHT)) | (w == "right"  ? uint32_t(DT_RIGHT)
                                                     : w == "left" ? 0u
                                                                   : uint32_t(DT_CENTER));
        else if (w == "top" || w == "vcenter" || w == "bottom")
            out = (out & ~(DT_VCENTER | DT_BOTTOM)) | (w == "top"      ? 0u
                                                       : w == "bottom" ? uint32_t(DT_BOTTOM)
                                                                       : uint32_t(DT_VCENTER));
    }
    return out;
}

// Maps attribute names to setters; the table is built once on first call and then shared. Each
// entry converts the string with the parse helpers and calls the public setter, so attribute
// values get the same change checks, repaint or relayout as calls from code. Entries that adjust
// textStyle_ read the current style first, so "align", "endellipsis" and "wordbreak" combine
// whatever their order.
const AttrTable<CControlUI>& ControlAttrs() {
    using C = CControlUI;
    static const AttrTable<C> table{
        {"name", [](C& c, std::string_view v) { c.SetName(Str(v)); }},
        {"text", [](C& c, std::string_view v) { c.SetText(Str(v)); }},
        {"restext", [](C& c, std::string_view v) { c.SetResourceText(ParseBool(v)); }},
        {"tooltip", [](C& c, std::string_view v) { c.SetToolTip(Str(v)); }},
        {"tooltiptitle", [](C& c, std::string_view v) { c.SetToolTipTitle(Str(v)); }},
        {"userdata", [](C& c, std::string_view v) { c.SetUserData(Str(v)); }},
        {"visible", [](C& c, std::string_view v) { c.SetVisible(ParseBool(v)); }},
        {"enabled", [](C& c, std::string_view v) { c.SetEnabled(ParseBool(v)); }},
        {"mouse", [](C& c, std::string_view v) { c.SetMouseEnabled(ParseBool(v)); }},
        {"mousechild", [](C& c, std::string_view v) { c.SetMouseChildEnabled(ParseBool(v)); }},
        {"menu", [](C& c, std::string_view v) { c.SetContextMenuUsed(ParseBool(v)); }},
        {"bkcolor", [](C& c, std::string_view v) { c.SetBkColor(ParseColor(v)); }},
        {"bordercolor", [](C& c, std::string_view v) { c.SetBorderColor(ParseColor(v)); }},
        {"bordersize", [](C& c, std::string_view v) { c.SetBorderSize(ParseInt(v)); }},
        {"bkimage", [](C& c, std::string_view v) { c.SetBkImage(Str(v)); }},
        {"foreimage", [](C& c, std::string_view v) { c.SetForeImage(Str(v)); }},
        {"font", [](C& c, std::string_view v) { c.SetFont(ParseInt(v, -1)); }},
        {"textcolor", [](C& c, std::string_view v) { c.SetTextColor(ParseColor(v)); }},
        {"disabledtextcolor",
         [](C& c, std::string_view v) { c.SetDisabledTextColor(ParseColor(v)); }},
        {"align",
         [](C& c, std::string_view v) { c.SetTextStyle(ParseAlign(v, c.GetTextStyle())); }},
        {"endellipsis",
         [](C& c, std::string_view v) {
             // Only the ellipsis bit changes; the other style bits are kept.
             c.SetTextStyle(ParseBool(v) ? (c.GetTextStyle() | DT_END_ELLIPSIS)
                                         : (c.GetTextStyle() & ~DT_END_ELLIPSIS));
         }},
        {"wordbreak",
         [](C& c, std::string_view v) {
             // Word breaking and single-line stay mutually exclusive: true gives DT_WORDBREAK
             // without DT_SINGLELINE, and false gives the reverse.
             uint32_t s = c.GetTextStyle() & ~(DT_WORDBREAK | DT_SINGLELINE);
             c.SetTextStyle(s | (ParseBool(v) ? DT_WORDBREAK : DT_SINGLELINE));
         }},
        {"textpadding", [](C& c, std::string_view v) { c.SetTextPadding(ParseMargins(v)); }},
        {"width", [](C& c, std::string_view v) { c.SetFixedWidth(ParseInt(v)); }},
        {"height", [](C& c, std::string_view v) { c.SetFixedHeight(ParseInt(v)); }},
        {"minwidth", [](C& c, std::string_view v) { c.SetMinWidth(ParseInt(v)); }},
        {"minheight", [](C& c, std::string_view v) { c.SetMinHeight(ParseInt(v)); }},
        {"padding", [](C& c, std::string_view v) { c.SetPadding(ParseMargins(v)); }},
        {"float", [](C& c, std::string_view v) { c.SetFloat(ParseBool(v)); }},
        {"pos",
         [](C& c, std::string_view v) {
             // The four numbers are read as left, top, width and height, as QRect takes them:
             // "10,20,100,30" places a 100x30 rect at (10,20).
             auto n = ParseIntList(v, 4);
             c.SetFloatPos(QRect(n[0], n[1], n[2], n[3]));
         }},
    };
    return table;
}

}  // namespace

// life_ is the token behind Life(). Callbacks posted for later hold a watch on it and skip their
// work once it has expired.
CControlUI::CControlUI() : life_(std::make_shared<int>(0)) {}

// The manager is told first so it can drop its references to this control. The life token is reset
// next so posted callbacks see it as expired. A host widget is detached before DisposeWidget
// because disposal may be deferred, which leaves the widget alive after the control is gone.
CControlUI::~CControlUI() {
    if (manager_) manager_->ReapControl(this);
    life_.reset();
    if (auto* host = dynamic_cast<CHostWidget*>(widget_.data())) host->Detach();
    DisposeWidget(widget_);
    widget_ = nullptr;
}

void CControlUI::SetName(std::string name) {
    name_ = std::move(name);
}

// Looks up an interface by name, ignoring case; the base answers only "Control".
// UpdateMouseTransparency asks for "IContainer" to tell containers apart.
void* CControlUI::GetInterface(std::string_view name) {
    return EqualsNoCase(name, "Control") ? this : nullptr;
}

bool CControlUI::IsName(std::string_view name) const {
    return EqualsNoCase(name_, name);
}

// Records manager and parent. For a control that wants a widget, it creates the widget if needed
// and reparents it under the widget of the parent's host, or under the paint window for a root
// control. Geometry and visibility are then refreshed for the new parent. Init runs at most once,
// guarded by inited_, and only when init is true.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    manager_ = manager;
    parent_ = parent;
    if (WantsWidget()) {
        QWidget* parentWidget = nullptr;
        if (parent) {
            if (CControlUI* host = parent->GetHost()) parentWidget = host->GetWidget();
        } else if (manager) {
            parentWidget = manager->GetPaintWindow();
        }
        QWidget* w = GetWidget();
        if (w && parentWidget && w->parentWidget() != parentWidget) w->setParent(parentWidget);
        UpdateWidgetGeometry();
        UpdateWidgetVisibility();
    }
    if (init && !inited_) Init();
}

// Only this control itself is tested here; the result is this control or null.
CControlUI* CControlUI::FindControl(const std::function<bool(CControlUI*)>& match) {
    return match(this) ? this : nullptr;
}

void CControlUI::ForEach(const std::function<void(CControlUI*)>& fn) {
    fn(this);
}

// inited_ is set before DoInit, so a nested SetManager call during DoInit does not run Init again.
void CControlUI::Init() {
    inited_ = true;
    DoInit();
}

// With resource text off, text_ is shown as is. Otherwise text_ is a key: a registered text query
// is asked first with the key and the class name, and a non-null answer wins. Failing that, the
// resource manager's text for the key is used.
std::string CControlUI::DisplayText() const {
    if (!resourceText_) return text_;
    if (IQueryControlText* q = CResourceManager::Instance().GetTextQuery()) {
        if (const char* r = q->QueryControlText(text_.c_str(), std::string(GetClass()).c_str()))
            return r;
    }
    return CResourceManager::Instance().GetText(text_);
}

// Returns the displayed text, so with resource text on this is the looked-up string, not the key
// given to SetText.
std::string CControlUI::GetText() const {
    UI_MARSHAL_RET(std::string, GetText());
    return DisplayText();
}

void CControlUI::SetText(const std::string& text) {
    UI_MARSHAL_VOID(SetText(text));
    // Unchanged text returns early and causes no repaint.
    if (text_ == text) return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetResourceText(bool resource) {
    UI_MARSHAL_VOID(SetResourceText(resource));
    if (resourceText_ == resource) return;
    resourceText_ = resource;
    ReloadText();
}

// Only resource-backed text can change without a SetText call, so only then is a repaint needed.
void CControlUI::ReloadText() {
    if (resourceText_) Invalidate();
}

// Watchers hear of the old area before the flag changes. A control without a widget is repainted
// through its host. In every case the layout is asked to run again.
void CControlUI::SetVisible(bool visible) {
    UI_MARSHAL_VOID(SetVisible(visible));
    if (visible_ == visible) return;
    visible_ = visible;
    NotifyLookChanged(this, rect_);
    UpdateWidgetVisibility();
    if (!widget_) Invalidate();
    NeedParentUpdate();
}

// Works like SetVisible but requests no relayout.
void CControlUI::SetInternVisible(bool visible) {
    UI_MARSHAL_VOID(SetInternVisible(visible));
    if (internVisible_ == visible) return;
    internVisible_ = visible;
    NotifyLookChanged(this, rect_);
    UpdateWidgetVisibility();
    if (!widget_) Invalidate();
}

void CControlUI::SetEnabled(bool enabled) {
    UI_MARSHAL_VOID(SetEnabled(enabled));
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    SyncEnabledState();
}

// Widgets created by subclasses are enabled or disabled directly. A CHostWidget is left enabled;
// paintEvent instead draws it faded when an ancestor is disabled.
void CControlUI::SyncEnabledState() {
    if (widget_ && !dynamic_cast<CHostWidget*>(widget_.data())) widget_->setEnabled(IsEnabled());
    Invalidate();
}

// Without a manager the request is dropped.
void CControlUI::SetFocus() {
    UI_MARSHAL_VOID(SetFocus());
    if (manager_) manager_->SetFocus(this);
}

std::string CControlUI::GetUserData() const {
    UI_MARSHAL_RET(std::string, GetUserData());
    return userData_;
}

void CControlUI::SetUserData(const std::string& data) {
    UI_MARSHAL_VOID(SetUserData(data));
    userData_ = data;
}

void CControlUI::SetToolTip(const std::string& text) {
    UI_MARSHAL_VOID(SetToolTip(text));
    tooltip_ = text;
    UpdateToolTip();
}

void CControlUI::SetToolTipTitle(const std::string& title) {
    UI_MARSHAL_VOID(SetToolTipTitle(title));
    tooltipTitle_ = title;
    UpdateToolTip();
}

// Only widgets other than CHostWidget get a Qt tooltip. Host widgets answer tooltip events
// themselves in CHostWidget::event, which also shows the title and picks the painted child under
// the cursor.
void CControlUI::UpdateToolTip() {
    if (widget_ && !dynamic_cast<CHostWidget*>(widget_.data())) widget_->setToolTip(Q(tooltip_));
}

// Setters for paint-only properties: an equal value returns early, and a new one is stored and
// repainted without relayout.
#define UI_SETTER(Fn, Type, member)   \
    void CControlUI::Fn(Type value) { \
        UI_MARSHAL_VOID(Fn(value));   \
        if (member == value) return;  \
        member = value;               \
        Invalidate();                 \
    }
UI_SETTER(SetBkColor, uint32_t, bkColor_)
UI_SETTER(SetBorderColor, uint32_t, borderColor_)
UI_SETTER(SetBorderSize, int, borderSize_)
UI_SETTER(SetTextColor, uint32_t, textColor_)
UI_SETTER(SetDisabledTextColor, uint32_t, disabledTextColor_)
UI_SETTER(SetTextStyle, uint32_t, textStyle_)
UI_SETTER(SetTextPadding, QMargins, textPadding_)
UI_SETTER(SetFont, int, font_)
#undef UI_SETTER

void CControlUI::SetBkImage(const std::string& image) {
    // Unlike the macro setters, the image setters have no equality check and always repaint.
    UI_MARSHAL_VOID(SetBkImage(image));
    bkImage_ = image;
    Invalidate();
}

void CControlUI::SetForeImage(const std::string& image) {
    UI_MARSHAL_VOID(SetForeImage(image));
    foreImage_ = image;
    Invalidate();
}

// Setters for size and placement: a change requests relayout through NeedParentUpdate and no
// direct repaint.
#define UI_LAYOUT_SETTER(Fn, Type, member) \
    void CControlUI::Fn(Type value) {      \
        UI_MARSHAL_VOID(Fn(value));        \
        if (member == value) return;       \
        member = value;                    \
        NeedParentUpdate();                \
    }
UI_LAYOUT_SETTER(SetFixedWidth, int, fixedW_)
UI_LAYOUT_SETTER(SetFixedHeight, int, fixedH_)
UI_LAYOUT_SETTER(SetMinWidth, int, minW_)
UI_LAYOUT_SETTER(SetMinHeight, int, minH_)
UI_LAYOUT_SETTER(SetPadding, QMargins, padding_)
UI_LAYOUT_SETTER(SetFloat, bool, float_)
UI_LAYOUT_SETTER(SetFloatPos, QRect, floatPos_)
#undef UI_LAYOUT_SETTER

void CControlUI::SetPos(const QRect& rc) {
    // Both the old and the new area must be redrawn. For a control without a widget, Invalidate
    // before the move repaints the old rect in the host, and Invalidate after it repaints the new
    // one. Watchers get the union at once: moving (0,0,10,10) to (20,0,10,10) reports (0,0,30,10).
    // A control with a widget is moved by UpdateWidgetGeometry, and Qt repaints it.
    if (rect_ == rc) return;
    if (!widget_) Invalidate();
    NotifyLookChanged(this, rect_.united(rc));
    rect_ = rc;
    UpdateWidgetGeometry();
    if (!widget_) Invalidate();
}

// rect_ is in paint-window coordinates. Only its top-left is mapped to global coordinates; the
// size is kept. Without a paint window the local rect is returned unchanged.
QRect CControlUI::GetScreenRect() const {
    UI_MARSHAL_RET(QRect, GetScreenRect());
    QWidget* host = manager_ ? manager_->GetPaintWindow() : nullptr;
    if (!host) return rect_;
    return QRect(host->mapToGlobal(rect_.topLeft()), rect_.size());
}

// Without a manager, values pass through unscaled and ScaleFactor is 1.0.
int CControlUI::Scale(int v) const {
    return manager_ ? manager_->ScaleValue(v) : v;
}
double CControlUI::ScaleFactor() const {
    return manager_ ? manager_->ScaleFactor() : 1.0;
}

// A "style" attribute, matched regardless of case, applies the named attribute list from the
// manager through SetAttribute, as if its entries were written inline at this point. An unknown
// style or a missing manager leaves the control unchanged. Other names go to the attribute table.
void CControlUI::SetAttribute(std::string_view name, std::string_view value) {
    if (EqualsNoCase(name, "style")) {
        if (manager_) {
            if (const AttributeList* style = manager_->GetStyle(value)) ApplyAttributeList(*style);
        }
        return;
    }
    ControlAttrs().Apply(*this, name, value);
}

// Pairs are applied in list order, so a later pair overrides an earlier one for the same setter.
void CControlUI::ApplyAttributeList(const std::vector<std::pair<std::string, std::string>>& attrs) {
    for (const auto& [k, v] : attrs)
        SetAttribute(k, v);
}

// From another thread the call is reposted to the UI thread. The captured life watch makes the
// posted call do nothing if the control was destroyed before it runs. On the UI thread, a control
// with its own widget repaints the whole widget; otherwise only its rect is repainted within the
// host's widget. A control that wants a widget but has none yet repaints nothing.
void CControlUI::Invalidate() {
    if (!IsUiThread()) {
        LifeWatch watch = Life();
        RunOnUiThread([this, watch] {
            if (!watch.expired()) Invalidate();
        });
        return;
    }
    NotifyLookChanged(this, rect_);
    if (widget_) {
        widget_->update();
        return;
    }
    CControlUI* host = GetHost();
    if (host && host->widget_) host->InvalidatePaintedChild(this);
}

// The child's rect is in paint-window coordinates, so it is shifted by this host's top-left into
// widget coordinates. Example: a host at (100,50) and a child at (120,60,30,20) update the widget
// area (20,10,30,20).
void CControlUI::InvalidatePaintedChild(CControlUI* child) {
    OnPaintedChildChanged(child);
    if (widget_) widget_->update(child->GetPos().translated(-rect_.topLeft()));
}

// Colors hold alpha in the top byte. Only a fully opaque background with square corners covers the
// whole rect. CHostWidget::paintEvent uses this to turn on Qt's opaque paint attribute.
bool CControlUI::PaintsOpaque() const {
    return (bkColor_ >> 24) == 0xFF && borderRound_ == 0;
}

namespace {
// The registry is process-wide and kept in a function-local static, so it exists from first use.
std::vector<ILookWatcher*>& LookWatchers() {
    static std::vector<ILookWatcher*> watchers;
    return watchers;
}
}  // namespace

// Adding a watcher twice registers it only once.
void AddLookWatcher(ILookWatcher* watcher) {
    auto& all = LookWatchers();
    if (std::find(all.begin(), all.end(), watcher) == all.end()) all.push_back(watcher);
}

void RemoveLookWatcher(ILookWatcher* watcher) {
    auto& all = LookWatchers();
    all.erase(std::remove(all.begin(), all.end(), watcher), all.end());
}

// Empty areas are not reported. Each watcher from the snapshot is checked against the live list
// before it is called. A watcher added during the loop is first told of the next change.
void NotifyLookChanged(CControlUI* changed, const QRect& area) {
    auto& all = LookWatchers();
    if (all.empty() || area.isEmpty()) return;
    // A watcher may stop watching while it hears of the change.
    const std::vector<ILookWatcher*> now = all;
    for (ILookWatcher* w : now)
        if (std::find(all.begin(), all.end(), w) != all.end()) w->OnLookChanged(changed, area);
}

// Returns true when below is painted before above, so above can cover it. Walking up from above,
// an ancestor equal to below is painted first. Otherwise the child of that ancestor on below's
// path, if any, is compared by item index with the child on above's path; the lower index paints
// first. Example: siblings at index 1 and 3 of one container give true for (index 1, index 3). A
// descendant of above, or an ancestor that is not a container, gives false.
bool PaintsBelow(CControlUI* below, CControlUI* above) {
    if (!below || !above || below == above) return false;
    // The child of each ancestor of `above` on the way to it.
    for (CControlUI *child = above, *a = above->GetParent(); a; child = a, a = a->GetParent()) {
        if (a == below) return true;
        // Is `below` in a branch of `a` that comes before `child`?
        CControlUI* branch = below;
        while (branch && branch->GetParent() != a)
            branch = branch->GetParent();
        if (!branch) continue;
        auto* container = dynamic_cast<CContainerUI*>(a);
        return container && container->GetItemIndex(branch) < container->GetItemIndex(child);
    }
    return false;
}

// Base painting ignores the region's shape and paints its bounding rect.
void CControlUI::DoPaintRegion(QPainter& p, const QRegion& region) {
    DoPaint(p, region.boundingRect());
}

// A control counts as on screen when its host's widget exists and is visible and that widget's
// window is not minimized.
bool CControlUI::IsOnScreen() {
    CControlUI* host = GetHost();
    QWidget* w = host ? host->widget_.data() : nullptr;
    return w && w->isVisible() && !w->window()->isMinimized();
}

void CControlUI::NeedUpdate() {
    if (manager_) manager_->NeedUpdate();
}

// The base asks the manager for a layout pass, the same as NeedUpdate.
void CControlUI::NeedParentUpdate() {
    NeedUpdate();
}

// Timer and context-menu events become notifications. Focus changes update focused_ and repaint,
// and notify only when notifyFocus_ is set. Mouse enter and leave stop here, so a parent does not
// take a child's hover as its own. Everything else bubbles to the parent, including a context menu
// when menus are off. At the root, only a button press reaches the manager.
void CControlUI::DoEvent(TEventUI& event) {
    switch (event.Type) {
        case UIEVENT_TIMER:
            SendNotify("timer", event.wParam, event.lParam);
            return;
        case UIEVENT_CONTEXTMENU:
            if (contextMenuUsed_) {
                SendNotify("menu", event.wParam, event.lParam);
                return;
            }
            break;
        case UIEVENT_SETFOCUS:
            focused_ = true;
            Invalidate();
            if (notifyFocus_) SendNotify("setfocus");
            return;
        case UIEVENT_KILLFOCUS:
            focused_ = false;
            Invalidate();
            if (notifyFocus_) SendNotify("killfocus");
            return;
        case UIEVENT_MOUSEENTER:
        case UIEVENT_MOUSELEAVE:
            return;
        default:
            break;
    }
    if (parent_)
        parent_->DoEvent(event);
    else if (manager_ && event.Type == UIEVENT_BUTTONDOWN)
        manager_->OnRootButtonDown(event.ptMouse);
}

// A control can be activated only while it is visible and enabled.
bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

// Layers are drawn back to front, and the border comes last so images and text never cover it.
// Nothing is drawn when the control's rect misses the paint area.
void CControlUI::DoPaint(QPainter& p, const QRect& paint) {
    if (!rect_.intersects(paint)) return;
    PaintBkColor(p);
    PaintBkImage(p);
    PaintStatusImage(p);
    PaintForeColor(p);
    PaintForeImage(p);
    PaintText(p);
    PaintBorder(p);
}

void CControlUI::PaintBkColor(QPainter& p) {
    // Alpha zero means there is no background.
    if ((bkColor_ >> 24) == 0) return;
    if (borderRound_ > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(AdjustColor(bkColor_)));
        // The corner radius is scaled through the manager like other sizes.
        int r = Scale(borderRound_);
        p.drawRoundedRect(rect_, r, r);
        p.restore();
        return;
    }
    p.fillRect(rect_, ToQColor(AdjustColor(bkColor_)));
}

void CControlUI::PaintBkImage(QPainter& p) {
    DrawImage(p, bkImage_, rect_);
}
// The base draws no status image and no fore color.
void CControlUI::PaintStatusImage(QPainter&) {}
void CControlUI::PaintForeColor(QPainter&) {}
void CControlUI::PaintForeImage(QPainter& p) {
    DrawImage(p, foreImage_, rect_);
}

// Text comes from DisplayText, so resource keys are resolved at paint time. Disabled controls use
// disabledTextColor_.
void CControlUI::PaintText(QPainter& p) {
    std::string text = DisplayText();
    if (text.empty()) return;
    DrawText(p, rect_, text, IsEnabled() ? textColor_ : disabledTextColor_, textStyle_);
}

void CControlUI::PaintBorder(QPainter& p) {
    // No border is drawn unless the size is positive and the alpha is non-zero.
    if (borderSize_ <= 0 || (borderColor_ >> 24) == 0) return;
    // The scaled width is kept at one pixel or more.
    int w = std::max(1, Scale(borderSize_));
    p.save();
    QPen pen(ToQColor(AdjustColor(borderColor_)));
    pen.setWidth(w);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen strokes centred on the path, so the rect is inset by half the width to keep the stroke
    // inside rect_. Example: width 3 insets 1.5 on each side.
    QRectF r = QRectF(rect_).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    if (borderRound_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        p.drawRoundedRect(r, Scale(borderRound_), Scale(borderRound_));
    } else {
        p.drawRect(r);
    }
    p.restore();
}

bool CControlUI::DrawImage(QPainter& p, const std::string& image, const QRect& rc,
                           const ImageTint* tint) {
    // Image strings are decoded by DrawImageString at the manager's scale factor.
    return DrawImageString(p, rc, image, ScaleFactor(), tint);
}

QFont CControlUI::CurrentFont() const {
    // 96 DPI is assumed when no manager is attached.
    return CFontTable::Instance().GetFont(font_, manager_ ? manager_->GetDPI() : 96);
}

void CControlUI::DrawText(QPainter& p, const QRect& rc, const std::string& text, uint32_t color,
                          uint32_t style) const {
    // Padding is scaled before it is removed; if nothing is left, no text is drawn.
    QRect r =
        rc.marginsRemoved(QMargins(Scale(textPadding_.left()), Scale(textPadding_.top()),
                                   Scale(textPadding_.right()), Scale(textPadding_.bottom())));
    if (r.isEmpty()) return;
    int flags = 0;
    // DT_CENTER wins over DT_RIGHT and DT_VCENTER over DT_BOTTOM. With neither bit set, the text
    // sits at the left or top. DT_SINGLELINE is not consulted.
    flags |= (style & DT_CENTER)  ? Qt::AlignHCenter
             : (style & DT_RIGHT) ? Qt::AlignRight
                                  : Qt::AlignLeft;
    flags |= (style & DT_VCENTER)  ? Qt::AlignVCenter
             : (style & DT_BOTTOM) ? Qt::AlignBottom
                                   : Qt::AlignTop;
    if (style & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    p.save();
    QFont font = CurrentFont();
    p.setFont(font);
    p.setPen(ToQColor(color));
    QString s = Q(text);
    // Eliding applies only without word wrap. It cuts the text to the padded width with a trailing
    // ellipsis.
    if ((style & DT_END_ELLIPSIS) && !(style & DT_WORDBREAK))
        s = QFontMetrics(font).elidedText(s, Qt::ElideRight, r.width());
    p.drawText(r, flags, s);
    p.restore();
}

bool CControlUI::SetTimer(UINT id, UINT elapseMs) {
    UI_MARSHAL_RET(bool, SetTimer(id, elapseMs));
    // Timers are kept by the manager; without one the call returns false.
    return manager_ && manager_->SetTimer(this, id, elapseMs);
}

void CControlUI::KillTimer(UINT id) {
    UI_MARSHAL_VOID(KillTimer(id));
    if (manager_) manager_->KillTimer(this, id);
}

// Removes all of this control's timers.
void CControlUI::KillTimer() {
    UI_MARSHAL_VOID(KillTimer());
    if (manager_) manager_->KillTimer(this);
}

QWidget* CControlUI::GetWidget() {
    // The widget is created on first request, and only for controls that want one. SyncWidget then
    // applies the tooltip, mouse transparency and enabled state set so far.
    if (!widget_ && WantsWidget()) {
        widget_ = CreateWidget();
        if (widget_) SyncWidget();
    }
    return widget_;
}

CControlUI* CControlUI::GetHost() {
    // Finds the nearest control, starting with this one, that wants its own widget; the result is
    // null if none does.
    for (CControlUI* c = this; c; c = c->parent_)
        if (c->WantsWidget()) return c;
    return nullptr;
}

CControlUI* CControlUI::FindPaintedChildAt(const QPoint&) {
    // The base reports no painted child, so input at any point goes to the owner.
    return nullptr;
}

QWidget* CControlUI::CreateWidget() {
    // The default widget paints this control and turns Qt input into control events.
    return new CHostWidget(this);
}

void CControlUI::SetMouseEnabled(bool enabled) {
    // The flag is kept even without a widget; SyncWidget applies it once a widget exists.
    mouseEnabled_ = enabled;
    UpdateMouseTransparency();
}

void CControlUI::SetMouseChildEnabled(bool enabled) {
    mouseChildEnabled_ = enabled;
    UpdateMouseTransparency();
}

void CControlUI::UpdateMouseTransparency() {
    if (!widget_) return;
    const bool container = GetInterface("IContainer") != nullptr;
    // Mouse events pass through the widget only when this control ignores the mouse and no child
    // can take it. A container with mousechild on stays hit-testable even with mouse off.
    const bool through = !mouseEnabled_ && (!container || !mouseChildEnabled_);
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents, through);
}

void CControlUI::SyncWidget() {
    UpdateToolTip();
    UpdateMouseTransparency();
    if (!dynamic_cast<CHostWidget*>(widget_.data())) widget_->setEnabled(IsEnabled());
}

void CControlUI::UpdateWidgetGeometry() {
    if (!widget_) return;
    QPoint origin;
    // rect_ is in paint-window coordinates, while Qt geometry is relative to the parent widget,
    // which is the widget of the parent's host. Example: a parent host at (100,50) and rect
    // (120,60,30,20) give geometry (20,10,30,20). A root control keeps its rect unchanged.
    if (parent_) {
        if (CControlUI* host = parent_->GetHost()) origin = host->rect_.topLeft();
    }
    widget_->setGeometry(rect_.translated(-origin));
}

void CControlUI::WhenFirstShown(std::function<void()> fn) {
    // Runs fn at once if the widget is already visible; otherwise fn waits in firstShown_ for
    // RunFirstShown. An empty function is ignored.
    if (!fn) return;
    if (widget_ && widget_->isVisible()) {
        fn();
        return;
    }
    firstShown_.push_back(std::move(fn));
}

void CControlUI::RunFirstShown() {
    // firstShownQueued_ stops several Show events that arrive before the posted check from queuing
    // it twice.
    if (firstShown_.empty() || firstShownQueued_) return;
    // Looked at once the show has settled: a control shown only for a
    // moment (a page added to a tab layout before the layout hides it) has
    // not been seen.
    firstShownQueued_ = true;
    RunOnUiThread([this, watch = Life()] {
        if (watch.expired()) return;
        firstShownQueued_ = false;
        // If the widget has been hidden again by now, the callbacks stay queued for a later show.
        if (!widget_ || !widget_->isVisible()) return;
        // What runs may ask for more; a call made while these run waits for
        // the next show.
        std::vector<std::function<void()>> waiting;
        waiting.swap(firstShown_);
        for (const std::function<void()>& fn : waiting) {
            // A callback may destroy the control, so the life watch is checked before each one.
            if (watch.expired()) return;
            fn();
        }
    });
}

void CControlUI::UpdateWidgetVisibility() {
    // A widget without a parent is left alone, because showing a parentless Qt widget opens it as
    // a top-level window. SetManager calls this again after reparenting.
    if (!widget_ || !widget_->parentWidget()) return;
    widget_->setVisible(IsVisible());
}

void CControlUI::SendNotify(const std::string& type, WPARAM w, LPARAM l) {
    // Without a manager the notification is dropped.
    if (manager_) manager_->SendNotify(this, type, w, l);
}

void DeliverFocusEvent(CControlUI* control, bool focusIn) {
    if (!control) return;
    // The manager hears of the focus change before the control handles it through DoEvent.
    if (CPaintManagerUI* m = control->GetManager()) m->OnControlFocus(control, focusIn);
    TEventUI ev;
    ev.Type = focusIn ? UIEVENT_SETFOCUS : UIEVENT_KILLFOCUS;
    ev.pSender = control;
    ev.dwTimestamp = NowMs();
    control->DoEvent(ev);
}

// ---- CHostWidget -----------------------------------------------------------

namespace {
// Opacity used for controls that are disabled only through an ancestor.
constexpr qreal kFadedOpacity = 0.4;
}

CHostWidget::CHostWidget(CControlUI* owner) : owner_(owner) {
    // Mouse tracking delivers moves with no button held, which hover between painted children
    // needs. Focus comes only from clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CHostWidget::paintEvent(QPaintEvent* e) {
    if (!owner_) return;
    // An opaque square background lets Qt skip painting what lies below.
    setAttribute(Qt::WA_OpaquePaintEvent, owner_->PaintsOpaque());
    QPainter p(this);
    // Inside a disabled container a control has no disabled look of its
    // own: it is drawn faded.
    if (owner_->IsOwnEnabled() && !owner_->IsEnabled()) p.setOpacity(kFadedOpacity);
    // Painting uses paint-window coordinates: the painter is shifted by the control's top-left,
    // and the damaged region is shifted the opposite way. Example: a control at (100,50) with
    // damage (0,0,10,10) paints the region (100,50,10,10).
    QPoint origin = owner_->GetPos().topLeft();
    p.translate(-origin);
    owner_->DoPaintRegion(p, e->region().translated(origin));
}

CControlUI* CHostWidget::Target(const QPoint& local) {
    // A captured control receives input for as long as it lives, and a stale capture is cleared.
    // Otherwise input goes to the painted child under the point when children take the mouse, or
    // else to the owner.
    if (captured_ && !capturedLife_.expired()) return captured_;
    captured_ = nullptr;
    if (!owner_->IsMouseChildEnabled()) return owner_;
    CControlUI* child = owner_->FindPaintedChildAt(local + owner_->GetPos().topLeft());
    return child ? child : owner_;
}

TEventUI CHostWidget::MakeEvent(int type, const QPoint& local, Qt::KeyboardModifiers mods) const {
    TEventUI ev;
    ev.Type = type;
    ev.dwTimestamp = NowMs();
    // ptMouse is in paint-window coordinates. lParam packs y in the high 16 bits and x in the low
    // 16, each masked, so a negative coordinate wraps: x = -1 becomes 0xFFFF. wKeyState reports
    // the state of the left button only.
    ev.ptMouse = local + owner_->GetPos().topLeft();
    if (mods & Qt::ControlModifier) ev.wKeyState |= MK_CONTROL;
    if (mods & Qt::ShiftModifier) ev.wKeyState |= MK_SHIFT;
    if (mods & Qt::AltModifier) ev.wKeyState |= MK_ALT;
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) ev.wKeyState |= MK_LBUTTON;
    ev.lParam =
        LPARAM((uint32_t(ev.ptMouse.y() & 0xFFFF) << 16) | uint32_t(ev.ptMouse.x() & 0xFFFF));
    return ev;
}

void CHostWidget::Deliver(CControlUI* target, TEventUI& ev) {
    if (!target) return;
    ev.pSender = target;
    target->DoEvent(ev);
}

void CHostWidget::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (!owner_) return;
    EventDispatchScope scope;
    QPoint pos = e->position().toPoint();
    // A left press captures its target, so moves and the release go to it even when the cursor
    // leaves it. Right presses do not capture.
    if (e->button() == Qt::LeftButton) {
        CControlUI* target = Target(pos);
        captured_ = target;
        capturedLife_ = target->Life();
        TEventUI ev = MakeEvent(UIEVENT_BUTTONDOWN, pos, e->modifiers());
        Deliver(target, ev);
    } else if (e->button() == Qt::RightButton) {
        TEventUI ev = MakeEvent(UIEVENT_RBUTTONDOWN, pos, e->modifiers());
        Deliver(Target(pos), ev);
    }
}

void CHostWidget::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (!owner_) return;
    EventDispatchScope scope;
    QPoint pos = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // The target is read while the capture still holds, so the release reaches the pressed
        // control before the capture is cleared.
        CControlUI* target = Target(pos);
        captured_ = nullptr;
        TEventUI ev = MakeEvent(UIEVENT_BUTTONUP, pos, e->modifiers());
        Deliver(target, ev);
    } else if (e->button() == Qt::RightButton) {
        TEventUI ev = MakeEvent(UIEVENT_RBUTTONUP, pos, e->modifiers());
        Deliver(Target(pos), ev);
    }
}

void CHostWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
    if (!owner_ || e->button() != Qt::LeftButton) return;
    EventDispatchScope scope;
    QPoint pos = e->position().toPoint();
    CControlUI* target = Target(pos);
    // A double click captures like a press, so the release that follows goes to the same control.
    captured_ = target;
    capturedLife_ = target->Life();
    TEventUI ev = MakeEvent(UIEVENT_DBLCLICK, pos, e->modifiers());
    Deliver(target, ev);
}

void CHostWidget::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!owner_) return;
    EventDispatchScope scope;
    QPoint pos = e->position().toPoint();
    // Hover between painted children.
    CControlUI* hit = owner_->IsMouseChildEnabled()
                          ? owner_->FindPaintedChildAt(pos + owner_->GetPos().topLeft())
                          : nullptr;
    // hot_ counts only while its life watch is alive, so a destroyed child gets no leave event.
    CControlUI* hot = hotLife_.expired() ? nullptr : hot_;
    if (hit != hot) {
        if (hot) {
            TEventUI leave = MakeEvent(UIEVENT_MOUSELEAVE, pos, e->modifiers());
            Deliver(hot, leave);
        }
        hot_ = hit;
        hotLife_ = hit ? hit->Life() : LifeWatch();
        if (hit) {
            TEventUI enter = MakeEvent(UIEVENT_MOUSEENTER, pos, e->modifiers());
            Deliver(hit, enter);
        }
    }
    // A handler called above may have detached this widget from its owner.
    if (!owner_) return;
    TEventUI ev = MakeEvent(UIEVENT_MOUSEMOVE, pos, e->modifiers());
    Deliver(Target(pos), ev);
}

void CHostWidget::enterEvent(QEnterEvent* e) {
    // Entering the widget is reported to the owner only; children get enter events from
    // mouseMoveEvent.
    if (!owner_) return;
    EventDispatchScope scope;
    TEventUI ev = MakeEvent(UIEVENT_MOUSEENTER, e->position().toPoint(), e->modifiers());
    Deliver(owner_, ev);
}

void CHostWidget::leaveEvent(QEvent*) {
    if (!owner_) return;
    EventDispatchScope scope;
    // Leave events carry no position, so the cursor position is mapped into the widget. The hot
    // child gets its leave event before the owner does.
    QPoint pos = mapFromGlobal(QCursor::pos());
    if (hot_ && !hotLife_.expired()) {
        TEventUI leave = MakeEvent(UIEVENT_MOUSELEAVE, pos, Qt::NoModifier);
        Deliver(hot_, leave);
    }
    hot_ = nullptr;
    if (!owner_) return;
    TEventUI ev = MakeEvent(UIEVENT_MOUSELEAVE, pos, Qt::NoModifier);
    Deliver(owner_, ev);
}

void CHostWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (!owner_) return;
    EventDispatchScope scope;
    TEventUI ev = MakeEvent(UIEVENT_SCROLLWHEEL, e->position().toPoint(), e->modifiers());
    // Only the direction is passed on. A positive vertical delta gives 0; any other delta gives 1,
    // including 0 from a horizontal wheel.
    ev.wParam = e->angleDelta().y() > 0 ? 0 : 1;  // 0 line up, 1 line down
    Deliver(owner_, ev);
}

void CHostWidget::keyPressEvent(QKeyEvent* e) {
    if (!owner_) return;
    EventDispatchScope scope;
    // Keys go to the owner, never to a painted child. No position is given, so ptMouse is the
    // owner's top-left. The listed keys map to VK codes, and others pass the Qt key value
    // unchanged.
    TEventUI ev = MakeEvent(UIEVENT_KEYDOWN, QPoint(), e->modifiers());
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ev.chKey = VK_RETURN;
            break;
        case Qt::Key_Escape:
            ev.chKey = VK_ESCAPE;
            break;
        case Qt::Key_Space:
            ev.chKey = VK_SPACE;
            break;
        case Qt::Key_Up:
            ev.chKey = VK_UP;
            break;
        case Qt::Key_Down:
            ev.chKey = VK_DOWN;
            break;
        case Qt::Key_Left:
            ev.chKey = VK_LEFT;
            break;
        case Qt::Key_Right:
            ev.chKey = VK_RIGHT;
            break;
        default:
            ev.chKey = uint32_t(e->key());
            break;
    }
    Deliver(owner_, ev);
}

void CHostWidget::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    if (!owner_) return;
    EventDispatchScope scope;
    TEventUI ev = MakeEvent(UIEVENT_CONTEXTMENU, e->pos(), e->modifiers());
    Deliver(Target(e->pos()), ev);
}

void CHostWidget::focusInEvent(QFocusEvent*) {
    EventDispatchScope scope;
    // Focus changes go through DeliverFocusEvent, as in the bridge filter.
    if (owner_) DeliverFocusEvent(owner_, true);
}

void CHostWidget::focusOutEvent(QFocusEvent*) {
    EventDispatchScope scope;
    if (owner_) DeliverFocusEvent(owner_, false);
}

bool CHostWidget::event(QEvent* e) {
    // Show still reaches QWidget::event after the first-shown check is started.
    if (e->type() == QEvent::Show && owner_) owner_->RunFirstShown();
    // Tooltip events are answered here for the painted child under the cursor and are always
    // consumed. Both parts are HTML-escaped, and a title is set in bold above the tip. When both
    // are empty, any tooltip on screen is hidden.
    if (e->type() == QEvent::ToolTip && owner_) {
        auto* help = static_cast<QHelpEvent*>(e);
        CControlUI* target = Target(help->pos());
        std::string tip = target->GetToolTip();
        std::string title = target->GetToolTipTitle();
        if (tip.empty() && title.empty()) {
            QToolTip::hideText();
        } else {
            QString text = title.empty() ? Q(tip)
                                         : "<b>" + Q(title).toHtmlEscaped() + "</b><br>" +
                                               Q(tip).toHtmlEscaped();
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

}  // namespace ui
