/*
 * Registers the custom controls with the control factory and implements them: a ring progress, a
 * key button with a tinted light picture, a selection panel that caches its own picture and
 * composes light overlays onto it, hand-image buttons, an audio level view, a combo list element,
 * a chart, and a host for a native widget. In the panel, DoPaint and RepaintChanged both check
 * IsStale and TakeChanged. A stale key or a moved child leads to Rebuild, which plans the overlays
 * and paints base_ and frame_. Changed overlays are recomposed into frame_ by ComposeOverlay. Lone
 * lights skip frame_ and are written straight to the target; FlushFrame brings frame_ up to date
 * before a copy is taken from it.
 */
#include "editors/CustomControls.h"

#include "editors/KeySetControl.h"
#include "editors/MacroControl.h"
#include "editors/ShootControl.h"

#include <QCursor>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <typeinfo>

#include "editors/DeviceProfile.h"
#include "editors/HeadsetEditors.h"
#include "editors/LightControl.h"
#include "platform/Debug.h"
#include "ui/Attr.h"
#include "ui/Builder.h"
#include "ui/Fonts.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace editors {

using ui::EqualsNoCase;
using ui::ParseBool;
using ui::ParseInt;
using ui::Str;

namespace {

template <class T>
void Register(const char* name) {
    // The factory keeps a creator that makes a new default-constructed T for each request under
    // this name.
    ui::CControlFactory::Instance().RegisterControl(name, [] { return new T(); });
}

// These are the pointer events that the hand buttons hand to CButtonUI when mouseEnabled_ is off;
// enter and leave are not included, so hover still sets the hot state and notifies.
bool IsMouse(int type) {
    return type == ui::UIEVENT_BUTTONDOWN || type == ui::UIEVENT_BUTTONUP ||
           type == ui::UIEVENT_DBLCLICK || type == ui::UIEVENT_MOUSEMOVE;
}

}  // namespace

void RegisterCustomControls() {
    Register<CCircleProgressUI>("CCircleProgressUI");
    Register<CChartViewUI>("CChartViewUI");
    Register<CWndUI>("CWndUI");
    Register<CSelectPanelUI>("CSelectPanelUI");
    Register<CDeviceKeyButtonUI>("CDeviceKeyButtonUI");
    Register<CComboEditContainerElementUI>("CComboEditContainerElementUI");
    Register<CHandImgButtonUI>("CHandImgButtonUI");
    Register<CHandImgSelectButtonUI>("CHandImgSelectButtonUI");
    Register<CRedioMacroButtonUI>("CRedioMacroButtonUI");
    Register<CAudioRecordUI>("CAudioRecordUI");
    RegisterDeviceProfileControls();
    Register<CKeySetControlUI>("CKeySetControlUI");
    Register<CMacroControlUI>("CMacroControlUI");
    Register<CShootControlUI>("CShootControlUI");
    RegisterLightControls();
    RegisterHeadsetEditors();
}

// ---- CCircleProgressUI -----------------------------------------------------

void* CCircleProgressUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "CircleProgress")) return this;
    return CProgressUI::GetInterface(name);
}

int CCircleProgressUI::SweepDegrees() const {
    if (max_ == min_) return -1;
    // The sweep is value over the range width, in degrees; with min 0, max 200 and value 50 it is
    // 90. Equal bounds give -1, and then PaintForeColor draws nothing.
    double sweep = double(value_) / double(max_ - min_) * 360.0;
    return std::clamp(int(sweep), 0, 360);
}

void CCircleProgressUI::PaintBkColor(QPainter& p) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::ToQColor(ui::AdjustColor(bkColor_)));
    // The whole rect is filled as a disc; the foreground paint cuts the ring out of it.
    p.drawEllipse(rect_);
    p.restore();
}

// Qt angles run counter-clockwise from 3 o'clock; the ring starts at the
// bottom (-90) and runs clockwise (negative span).
void CCircleProgressUI::PaintForeColor(QPainter& p) {
    int sweep = SweepDegrees();
    if (sweep < 0) return;  // equal bounds: the background alone
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (sweep > 0) {
        p.setBrush(ui::ToQColor(ui::AdjustColor(foreColor_)));
        // Qt takes angles in sixteenths of a degree, hence the factor 16.
        p.drawPie(rect_, -90 * 16, -sweep * 16);
    }
    // A white inner disc inset by kRingInset turns the pie into a ring; it is skipped when the
    // rect is too small for the inset.
    QRect inner = rect_.adjusted(kRingInset, kRingInset, -kRingInset, -kRingInset);
    if (!inner.isEmpty()) {
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(inner);
    }
    p.restore();
}

// ---- CDeviceKeyButtonUI ----------------------------------------------------

void* CDeviceKeyButtonUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "DeviceKeyButton")) return this;
    return CButtonUI::GetInterface(name);
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
    // A double-click inside an enabled key sets pushed and captured, sends "dbclick", and never
    // reaches the base class.
    if (event.Type == ui::UIEVENT_DBLCLICK && rect_.contains(event.ptMouse) && IsEnabled()) {
        state_ |= ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED;
        // The notify handler may delete this control, so Invalidate runs only while the watch has
        // not expired.
        ui::LifeWatch watch = Life();
        SendNotify("dbclick");
        if (!watch.expired()) Invalidate();
        return;
    }
    CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::SetAttribute(std::string_view name, std::string_view value) {
    // Maps the attribute to the picture string it sets; any other name gives nullptr and goes to
    // the base class.
    std::string* slot = EqualsNoCase(name, "lightimage")      ? &lightImage_
                        : EqualsNoCase(name, "keysetimage")   ? &keySetImage_
                        : EqualsNoCase(name, "keyunsetimage") ? &keyUnsetImage_
                                                              : nullptr;
    if (EqualsNoCase(name, "lightcolor")) {
        // A skin may show a light lit, for previews of the picture.
        SetLightPaint(ui::ParseColor(value) & 0x00FFFFFFu, lightAlpha_, true);
        return;
    }
    if (!slot) {
        CButtonUI::SetAttribute(name, value);
        return;
    }
    *slot = Str(value);
    // The version bump reaches the panel as look.image, so the overlay's cached coverage is taken
    // again.
    if (slot == &lightImage_) ++lightImageVersion_;
    Invalidate();
}

// Plain stores: a reader takes the three values at its next pass, and a
// fenced store per value would stall the caller once per light and frame.
void CDeviceKeyButtonUI::SetLightPaint(uint32_t color, uint32_t alpha, bool on) {
    lightColor_.store(color, std::memory_order_relaxed);
    // Alpha is capped at 255, so 300 is stored as 255.
    lightAlpha_.store(std::min<uint32_t>(alpha, 255), std::memory_order_relaxed);
    lightOn_.store(on, std::memory_order_relaxed);
}

void CDeviceKeyButtonUI::SetKeySetImageHidden(uint32_t hidden) {
    // exchange returns the old value, so only an actual change repaints; the same holds for the
    // two setters below.
    if (keySetHidden_.exchange(hidden) != hidden) Invalidate();
}

void CDeviceKeyButtonUI::SetKeyUnsetImageHidden(uint32_t hidden) {
    if (keyUnsetHidden_.exchange(hidden) != hidden) Invalidate();
}

void CDeviceKeyButtonUI::SetKeyFlag(uint32_t flag) {
    if (keyFlag_.exchange(flag) != flag) Invalidate();
}

// The snapshot that the panel compares with the look it last painted; each atomic is read on its
// own.
CDeviceKeyButtonUI::LightLook CDeviceKeyButtonUI::GetLook() const {
    LightLook look;
    look.visible = IsVisible();
    look.enabled = IsEnabled();
    look.focused = focused_;
    look.on = lightOn_;
    look.color = lightColor_;
    look.alpha = lightAlpha_;
    look.setHidden = keySetHidden_;
    look.unsetHidden = keyUnsetHidden_;
    look.state = state_;
    look.image = lightImageVersion_;
    return look;
}

// True when the light tint is all the button shows: the exact type (a subclass may paint more),
// clear background colours, no text, no visible border, no state pictures, set and unset pictures
// hidden or empty, and a light picture whose name has no "fade". Such a button is blended from
// cached coverage instead of being painted.
bool CDeviceKeyButtonUI::PaintsLightOnly(const LightLook& look) const {
    // A colour is clear when the top (alpha) byte of its ARGB value is 0.
    auto clear = [](uint32_t argb) { return (argb >> 24) == 0; };
    const std::string* images[] = {&bkImage_,     &foreImage_,     &normalImage_, &hotImage_,
                                   &pushedImage_, &disabledImage_, &focusedImage_};
    return typeid(*this) == typeid(CDeviceKeyButtonUI) && clear(bkColor_) && clear(hotBkColor_) &&
           clear(pushedBkColor_) && clear(disabledBkColor_) && text_.empty() &&
           (borderSize_ <= 0 || clear(borderColor_)) &&
           std::all_of(std::begin(images), std::end(images),
                       [](const std::string* s) { return s->empty(); }) &&
           (look.unsetHidden != 0 || keyUnsetImage_.empty()) &&
           (look.setHidden != 0 || keySetImage_.empty()) &&
           lightImage_.find("fade") == std::string::npos;
}

void CDeviceKeyButtonUI::PaintStatusImage(QPainter& p) {
    // Painting order: the base button pictures, the tinted light, then the unset and set pictures
    // on top.
    CButtonUI::PaintStatusImage(p);
    if (lightOn_) {
        ui::ImageTint tint{lightColor_, int(lightAlpha_), true};
        DrawImage(p, lightImage_, rect_, &tint);
    }
    if (keyUnsetHidden_ == 0) DrawImage(p, keyUnsetImage_, rect_);
    if (keySetHidden_ == 0) DrawImage(p, keySetImage_, rect_);
}

// ---- CSelectPanelUI --------------------------------------------------------

void* CSelectPanelUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "SelectPanel")) return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CSelectPanelUI::DoEvent(TEventUI& event) {
    ui::LifeWatch watch = Life();
    // The base class handles the event first and may delete the panel, hence the early return.
    CVerticalLayoutUI::DoEvent(event);
    if (watch.expired()) return;
    switch (event.Type) {
        case ui::UIEVENT_BUTTONDOWN:
            if (IsEnabled()) {
                // A press only arms the drag; the first move while pressed starts it.
                pressed_ = true;
                anchor_ = event.ptMouse;
            }
            break;
        case ui::UIEVENT_MOUSEMOVE:
            if (pressed_) dragging_ = true;
            if (dragging_) {
                current_ = event.ptMouse;
                // The rectangle is normalised, so a drag works in any direction; anchor (50,40)
                // with pointer (10,60) gives (10,40) to (50,60).
                selectRect_ = QRect(QPoint(std::min(anchor_.x(), current_.x()),
                                           std::min(anchor_.y(), current_.y())),
                                    QPoint(std::max(anchor_.x(), current_.x()),
                                           std::max(anchor_.y(), current_.y())));
                NeedUpdate();
            }
            break;
        case ui::UIEVENT_BUTTONUP:
            pressed_ = false;
            if (dragging_) {
                dragging_ = false;
                anchor_ = current_;
                for (CControlUI* c : items_) {
                    auto* key = dynamic_cast<CDeviceKeyButtonUI*>(c);
                    // Every DeviceKeyButton is set to 1 if it intersects the rectangle and to 0
                    // otherwise, so keys outside lose an earlier selection.
                    if (key && EqualsNoCase(c->GetClass(), "DeviceKeyButton"))
                        key->SetPanelSelected(c->GetPos().intersects(selectRect_) ? 1 : 0);
                }
                NeedUpdate();
                SendNotify("click_select_end");
            }
            break;
        default:
            break;
    }
}

CSelectPanelUI::BaseKey CSelectPanelUI::CurrentKey() const {
    // Everything the base picture depends on; IsStale compares this against the current values.
    BaseKey k;
    k.rect = rect_;
    k.bk = bkColor_;
    k.border = borderColor_;
    k.textColor = textColor_;
    k.borderSize = borderSize_;
    k.borderRound = borderRound_;
    k.dpi = manager_ ? manager_->GetDPI() : 96;
    k.font = font_;
    k.bkImage = bkImage_;
    k.foreImage = foreImage_;
    k.text = DisplayText();
    k.items = items_;
    return k;
}

bool CSelectPanelUI::IsStale() const {
    // Field by field, cheapest first: this runs on every invalidation.
    const BaseKey& k = baseKey_;
    return baseDirty_ || k.rect != rect_ || k.bk != bkColor_ || k.border != borderColor_ ||
           k.textColor != textColor_ || k.borderSize != borderSize_ ||
           k.borderRound != borderRound_ || k.dpi != (manager_ ? manager_->GetDPI() : 96) ||
           k.font != font_ || k.items != items_ || k.bkImage != bkImage_ ||
           k.foreImage != foreImage_ ||
           (!k.text.empty() || !text_.empty() ? k.text != DisplayText() : false);
}

// The overlay: every button with a light picture, and what is painted above
// one of them (on a transparent panel: everything after the first one, so
// the picture is blended in the same order as painting it live).
std::vector<bool> CSelectPanelUI::PlanOverlays(bool opaque) {
    // The old overlays are kept so that cached coverage can be reused for an item with the same
    // position and clip.
    std::vector<Overlay> old = std::move(overlays_);
    overlays_.clear();
    std::vector<bool> inOverlay(items_.size(), false);
    std::vector<QRect> lit;
    for (size_t i = 0; i < items_.size(); ++i) {
        CControlUI* c = items_[i];
        // Items that have their own widget are in neither the base picture nor the overlays.
        if (c->WantsWidget()) continue;
        auto* key = dynamic_cast<CDeviceKeyButtonUI*>(c);
        const bool light = key && !key->GetLightImage().empty();
        const QRect r = c->GetPos();
        // Example: light keys at indices 0 and 2 and a plain item 1 that overlaps neither. On an
        // opaque panel item 1 stays in the base; on a transparent one it joins the overlays.
        const bool above = opaque ? std::any_of(lit.begin(), lit.end(),
                                                [&](const QRect& l) { return l.intersects(r); })
                                  : !lit.empty();
        if (light) lit.push_back(r);
        // Plain items lying above no light stay in the base picture.
        if (!light && !above) continue;
        inOverlay[i] = true;
        Overlay o;
        o.item = c;
        o.key = light ? key : nullptr;
        o.rect = r;
        // The clip is limited to the panel and its Inner() area, matching the clip used for live
        // paints.
        o.light.clip = r.intersected(rect_).intersected(Inner());
        auto same = std::find_if(old.begin(), old.end(), [&](const Overlay& p) {
            return p.item == c && p.rect == r && p.light.clip == o.light.clip;
        });
        if (same != old.end()) {
            o.light.cover = std::move(same->light.cover);
            o.light.levels = std::move(same->light.levels);
            o.coverVersion = same->coverVersion;
            o.coverDpi = same->coverDpi;
        }
        overlays_.push_back(std::move(o));
    }
    // meets lists every overlay whose rect meets k's, k included, so a size of 1 means k overlaps
    // no other overlay.
    for (size_t k = 0; k < overlays_.size(); ++k)
        for (size_t j = 0; j < overlays_.size(); ++j)
            if (overlays_[j].rect.intersects(overlays_[k].rect)) overlays_[k].meets.push_back(j);
    lone_.assign(overlays_.size(), 0);
    // Indices have changed, so the lone flags are reset (TakeLook fills them in Rebuild) and the
    // prepared tables are dropped.
    tables_.Clear();
    IndexOverlays();
    return inOverlay;
}

void CSelectPanelUI::Rebuild() {
    // With a copy of what lies below, the panel is composed as an opaque one.
    const bool ownOpaque = OwnOpaque();
    const bool solid = ownOpaque || HasUnder();
    std::vector<bool> inOverlay = PlanOverlays(solid);
    // An opaque panel gets a plain RGB picture; any other gets a premultiplied one that starts
    // transparent.
    QImage own(rect_.size(),
               ownOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    {
        QPainter bp(&own);
        bp.translate(-rect_.topLeft());
        // The panel's own background comes first, then, clipped to Inner(), the children that are
        // not overlays.
        CControlUI::DoPaint(bp, rect_);
        bp.setClipRect(Inner(), Qt::IntersectClip);
        for (size_t i = 0; i < items_.size(); ++i)
            if (!inOverlay[i] && !items_[i]->WantsWidget() && items_[i]->IsVisible())
                items_[i]->DoPaint(bp, rect_);
    }
    if (solid && !ownOpaque) {
        // Drawn over the parent's pixels exactly as a live paint draws it.
        base_ = under_.copy();
        QPainter(&base_).drawImage(0, 0, own);
    } else {
        base_ = std::move(own);
    }
    baseKey_ = CurrentKey();
    baseDirty_ = false;
    ++baseRebuilds_;
    // Each overlay is forced, so lightOnly and the lone flag are computed anew from its current
    // look.
    for (size_t k = 0; k < overlays_.size(); ++k) {
        overlays_[k].force = true;
        TakeLook(k, LookOf(overlays_[k]));
    }
    // frame_ exists only on a solid panel; a transparent one paints base_ and the overlays live in
    // DoPaint.
    frame_ = QImage();
    if (!solid) return;
    frame_ = base_.copy();
    std::unique_ptr<QPainter> painter;
    // One painter is created lazily and shared, only when an overlay needs a full DoPaint.
    for (Overlay& o : overlays_)
        DrawOverlay(o, o.rect, painter);
}

CSelectPanelUI::~CSelectPanelUI() {
    ui::RemoveLookWatcher(this);
}

bool CSelectPanelUI::PaintsOpaque() const {
    return OwnOpaque() || HasUnder();
}

void CSelectPanelUI::SetPos(const QRect& rc) {
    // A move or resize makes the copy of the pixels below wrong, so it is dropped.
    if (rc != rect_ && !under_.isNull()) DropCapture();
    CVerticalLayoutUI::SetPos(rc);
}

// A paint of the whole panel straight into the window's backing store, on a
// transparent panel: the target holds the parent's painting below it.
bool CSelectPanelUI::CanCapture(const QImage* target, const QPoint& offset,
                                const QRegion& region) const {
    // A capture needs a target, a transparent panel without a capture yet, a non-empty rect, and a
    // paint that covers the whole panel inside the target.
    if (!target || OwnOpaque() || !under_.isNull() || rect_.isEmpty()) return false;
    if (!region.contains(rect_) || !target->rect().contains(rect_.translated(offset))) return false;
    // An RGB32 target has no alpha channel, so it is always opaque.
    if (target->format() == QImage::Format_RGB32) return true;
    // A translucent window shows through; only an opaque one can be copied.
    const QRect r = rect_.translated(offset);
    // Every pixel under the panel must be fully opaque; the cost grows with the panel's area.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(target->constScanLine(y)) + r.left();
        for (int x = 0; x < r.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

void CSelectPanelUI::Capture(const QImage& target, const QPoint& offset) {
    // From now on the panel is composed as an opaque one over this copy. baseDirty_ forces a
    // rebuild, the look watcher drops the copy when something below changes, and
    // WA_OpaquePaintEvent tells Qt that the widget paints every pixel.
    under_ = target.copy(rect_.translated(offset)).convertToFormat(QImage::Format_RGB32);
    underRect_ = rect_;
    ++underCaptures_;
    baseDirty_ = true;
    ui::AddLookWatcher(this);
    if (widget_) widget_->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// Something below changed: the parent paints below the panel again and the
// next paint copies it anew.
void CSelectPanelUI::DropCapture() {
    ui::RemoveLookWatcher(this);
    under_ = QImage();
    baseDirty_ = true;
    if (!widget_) return;
    // The opaque flag goes back to what the panel's own colours give.
    widget_->setAttribute(Qt::WA_OpaquePaintEvent, OwnOpaque());
    widget_->update();
}

void CSelectPanelUI::OnLookChanged(CControlUI* changed, const QRect& area) {
    // Only changes under the same manager whose area touches the panel count; PaintsBelow decides
    // whether they lie below it.
    if (under_.isNull() || changed->GetManager() != manager_ || !area.intersects(rect_)) return;
    if (ui::PaintsBelow(changed, this)) DropCapture();
}

CDeviceKeyButtonUI::LightLook CSelectPanelUI::LookOf(const Overlay& o) const {
    // A non-key overlay is compared on visibility alone.
    if (o.key) return o.key->GetLook();
    LightLook look;
    look.visible = o.item->IsVisible();
    return look;
}

std::vector<size_t> CSelectPanelUI::TakeChanged() {
    std::vector<size_t> changed;
    changed.reserve(overlays_.size());
    for (size_t k = 0; k < overlays_.size(); ++k) {
        Overlay& o = overlays_[k];
        // A moved item stops the scan with an empty list and sets baseDirty_, and the caller
        // rebuilds.
        if (o.item->GetPos() != o.rect) {
            baseDirty_ = true;
            return {};
        }
        const LightLook now = LookOf(o);
        // An unchanged look is skipped unless a rebuild or a child invalidation forced it.
        if (!o.force && now == o.painted) continue;
        TakeLook(k, now);
        changed.push_back(k);
    }
    overlayRepaints_ += int(changed.size());
    return changed;
}

QRegion CSelectPanelUI::RegionOf(const std::vector<size_t>& changed) const {
    QRegion region;
    for (size_t k : changed)
        region += overlays_[k].rect.intersected(rect_);
    return region;
}

bool CSelectPanelUI::IsLoneLight(size_t k) const {
    const Overlay& o = overlays_[k];
    // A lone light is a visible, lit, light-only key that overlaps no other overlay, so its pixels
    // depend only on base_ and its tint.
    return o.meets.size() == 1 && o.key && o.painted.visible && o.painted.on && o.lightOnly;
}

namespace {

// Looks that differ at most in the light's colour, strength or on flag,
// which never change whether a button paints its light alone.
bool SameShape(CDeviceKeyButtonUI::LightLook a, const CDeviceKeyButtonUI::LightLook& b) {
    // The copy `a` takes b's colour, alpha and on flag, so only the other fields are compared.
    a.color = b.color;
    a.alpha = b.alpha;
    a.on = b.on;
    return a == b;
}

}  // namespace

// Takes `look` as overlay k's painted look.
void CSelectPanelUI::TakeLook(size_t k, const LightLook& look) {
    Overlay& o = overlays_[k];
    // PaintsLightOnly runs again only when forced or when the shape changed; colour and strength
    // changes reuse the last answer.
    if (o.force || !SameShape(look, o.painted)) o.lightOnly = o.key && o.key->PaintsLightOnly(look);
    o.painted = look;
    o.force = false;
    lone_[k] = IsLoneLight(k);
}

void CSelectPanelUI::ComposeOverlay(size_t k, std::unique_ptr<QPainter>& painter) {
    // A lone light is not written into frame_ now; it is marked stale, and FlushFrame writes it
    // when that area is copied.
    if (lone_[k]) {
        overlays_[k].frameStale = true;
        return;
    }
    const QRect r = overlays_[k].rect.intersected(rect_);
    if (r.isEmpty()) return;
    const QPoint org = rect_.topLeft();
    const size_t bytes = size_t(r.width()) * 4;
    // Four bytes per pixel: base_ is restored under overlay k row by row, then every overlay
    // meeting k, k included, is drawn again within r in plan order.
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(frame_.scanLine(y - org.y()) + (r.left() - org.x()) * 4,
                    base_.constScanLine(y - org.y()) + (r.left() - org.x()) * 4, bytes);
    for (size_t j : overlays_[k].meets)
        DrawOverlay(overlays_[j], r, painter);
    overlays_[k].frameStale = false;
}

// Draws one overlay into the composed picture, within `area`.
void CSelectPanelUI::DrawOverlay(Overlay& o, const QRect& area,
                                 std::unique_ptr<QPainter>& painter) {
    const QRect clip = o.light.clip.intersected(area);
    // An invisible overlay draws nothing, so the base shows through.
    if (clip.isEmpty() || !o.painted.visible) return;
    if (o.lightOnly) {
        // A light-only overlay that is off draws nothing either.
        if (o.painted.on) {
            Cover(o);
            compose::BlendTint(frame_, rect_.topLeft(), o.light, clip, o.painted.color,
                               o.painted.alpha);
        }
        return;
    }
    if (!painter) {
        painter = std::make_unique<QPainter>(&frame_);
        // The painter works in panel coordinates, like the children's DoPaint.
        painter->translate(-rect_.topLeft());
    }
    painter->setClipRect(clip);
    o.item->DoPaint(*painter, clip);
}

// The light picture's coverage over the clip, taken from the picture tinted
// white at full strength (whose alpha is the coverage).
const std::vector<uint8_t>& CSelectPanelUI::Cover(Overlay& o) {
    const QRect& clip = o.light.clip;
    const size_t w = size_t(clip.width()), h = size_t(clip.height());
    // Coverage stays cached until the DPI, the light picture's version or the clip size changes.
    if (o.coverDpi == baseKey_.dpi && o.coverVersion == o.painted.image &&
        o.light.cover.size() == w * h)
        return o.light.cover;
    // Prepared tables were made from the old coverage.
    if (o.light.tables != CLightTables::kNone) DropTables();
    QImage img(clip.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.translate(-clip.topLeft());
        ui::ImageTint white{0xFFFFFF, 255, true};
        // Tinted white at full strength, the picture's alpha is the coverage at each pixel.
        o.key->DrawImage(p, o.key->GetLightImage(), o.rect, &white);
    }
    compose::TakeCoverage(o.light, img);
    o.coverVersion = o.painted.image;
    o.coverDpi = baseKey_.dpi;
    return o.light.cover;
}

void CSelectPanelUI::DropTables() {
    tables_.Clear();
    for (Overlay& o : overlays_)
        o.light.tables = CLightTables::kNone;
}

// Writes the part `part` (panel coordinates, within the clip) of a lone
// light's pixels (tint plus the picture below) into `bits`, whose pixel `at`
// is the part's top-left corner. False when it has nothing to write (the
// composed picture then holds what is there).
bool CSelectPanelUI::WriteLone(Overlay& o, uchar* bits, qsizetype stride, const QPoint& at,
                               const QRect& part) {
    // Cover runs first, so WriteLayer always has coverage for the current picture.
    Cover(o);
    return compose::WriteLayer(tables_, o.light, base_, rect_.topLeft(), o.painted.color,
                               o.painted.alpha, bits, stride, at, part);
}

void CSelectPanelUI::IndexOverlays() {
    std::vector<QRect> clips;
    clips.reserve(overlays_.size());
    for (const Overlay& o : overlays_)
        clips.push_back(o.light.clip);
    // cells_ indexes the clips by area, for LoneContaining and FlushFrame; seenStamp_ gets one
    // slot per overlay.
    cells_.Build(rect_, clips);
    seenStamp_.assign(overlays_.size(), 0);
}

// The lone light whose clip holds all of `r`, or kNone.
size_t CSelectPanelUI::LoneContaining(const QRect& r) const {
    return cells_.Holding(r, [&](size_t k) { return lone_[k] != 0; });
}

// Brings the composed picture up to date for the lone lights in `r` (their
// new looks go straight to the screen and reach the picture only on demand).
void CSelectPanelUI::FlushFrame(const QRect& r) {
    uchar* bits = frame_.bits();
    // A new stamp per call makes each overlay be written once, even when its clip spans several
    // cells.
    ++stamp_;
    cells_.ForCells(r, [&](std::span<const compose::CCellIndex::Placed> cell) {
        for (const compose::CCellIndex::Placed& p : cell) {
            const uint32_t k = p.k;
            Overlay& o = overlays_[k];
            const QRect& clip = o.light.clip;
            // Skipped: an overlay already written in this call, one that is not stale, and one
            // whose clip misses r.
            if (seenStamp_[k] == stamp_ || !o.frameStale || !clip.intersects(r)) continue;
            seenStamp_[k] = stamp_;
            // The whole clip is written, not only r, so frame_ again holds all of the light's
            // current pixels.
            WriteLone(o, bits, frame_.bytesPerLine(), clip.topLeft() - rect_.topLeft(), clip);
            o.frameStale = false;
        }
    });
}

void CSelectPanelUI::RepaintChanged() {
    QWidget* w = widget_;
    if (!w) return;
    if (!IsOnScreen()) {
        missed_ = true;  // lights keep their values; the next pass on screen catches up
        return;
    }
    // After a missed pass or a stale key, the whole widget is updated.
    if (missed_ || IsStale()) {
        missed_ = false;
        w->update();
        return;
    }
    std::vector<size_t> changed = TakeChanged();
    // TakeChanged found a moved item: a full update rebuilds.
    if (baseDirty_) {
        w->update();
        return;
    }
    if (changed.empty()) return;
    // A transparent panel has no frame_; its changed overlays are painted in DoPaint.
    if (!frame_.isNull()) {
        std::unique_ptr<QPainter> painter;
        for (size_t k : changed)
            ComposeOverlay(k, painter);
    }
    // The region is moved into widget coordinates, whose origin is the panel's top-left corner.
    w->update(RegionOf(changed).translated(-rect_.topLeft()));
}

void CSelectPanelUI::Invalidate() {
    UI_MARSHAL_VOID(Invalidate());
    // Without a widget of its own, the panel invalidates through the base class.
    if (!widget_) {
        CVerticalLayoutUI::Invalidate();
        return;
    }
    RepaintChanged();
}

void CSelectPanelUI::InvalidatePaintedChild(CControlUI* child) {
    // An overlay child is forced to recompose; any other child changes the base picture.
    auto it = std::find_if(overlays_.begin(), overlays_.end(),
                           [&](const Overlay& o) { return o.item == child; });
    if (it != overlays_.end())
        it->force = true;
    else
        baseDirty_ = true;
    RepaintChanged();
}

void CSelectPanelUI::DoPaintRegion(QPainter& p, const QRegion& region) {
    // The exact region is available to DoPaint during this call only.
    paintRegion_ = &region;
    DoPaint(p, region.boundingRect());
    paintRegion_ = nullptr;
}

void CSelectPanelUI::DoPaint(QPainter& p, const QRect& paint) {
    if (!rect_.intersects(paint) || rect_.isEmpty()) return;
    const QRegion region = paintRegion_ ? *paintRegion_ : QRegion(paint);
    // Painting the whole panel catches up on any missed pass.
    if (region.contains(rect_)) missed_ = false;
    QPoint offset;
    QImage* target = compose::DirectTarget(p, offset);
    // The captured copy is dropped once HasUnder no longer reports it.
    if (!under_.isNull() && !HasUnder()) DropCapture();
    if (CanCapture(target, offset, region)) Capture(*target, offset);
    bool rebuilt = false;
    // A stale key rebuilds first. If TakeChanged then finds a moved item, the panel is rebuilt
    // again and nothing is left to recompose.
    if (IsStale()) {
        Rebuild();
        rebuilt = true;
    }
    std::vector<size_t> changed = TakeChanged();
    if (baseDirty_) {
        Rebuild();
        rebuilt = true;
        changed.clear();
    }
    const QRect area = paint.intersected(rect_);
    const QPoint org = rect_.topLeft();
    if (!frame_.isNull()) {
        std::unique_ptr<QPainter> painter;
        for (size_t k : changed)
            ComposeOverlay(k, painter);
        painter.reset();
        // Lone lights are written straight to the target; everything else is
        // one small copy per exposed rectangle.
        for (const QRect& r : region.intersected(area)) {
            // inside means that r lies within the target image, so pixels can be written to it
            // directly.
            const bool inside = target && target->rect().contains(r.translated(offset));
            // A lone light, or a band of one (regions cut rectangles into
            // bands), is written straight to the target.
            const size_t lone = inside ? LoneContaining(r) : kNone;
            // When WriteLone has nothing to write, the area is copied from frame_ instead.
            if (lone != kNone && WriteLone(overlays_[lone], const_cast<uchar*>(target->constBits()),
                                           target->bytesPerLine(), r.topLeft() + offset, r))
                continue;
            // Stale lone lights in r are written into frame_ before frame_ is copied.
            FlushFrame(r);
            if (inside)
                compose::CopyRect(*target, offset, frame_, org, r);
            else
                p.drawImage(r, frame_, r.translated(-org));
        }
    } else {
        // A transparent panel lies over its parent's painting: lone lights
        // are blended over what the target holds; the rest is painted.
        for (const QRect& r : region.intersected(area)) {
            const bool inside = target && target->rect().contains(r.translated(offset));
            const size_t lone = inside ? LoneContaining(r) : kNone;
            // On a transparent panel, a lone light is blended directly only when r is exactly its
            // clip; any other rect is painted normally.
            if (lone != kNone && overlays_[lone].light.clip == r) {
                Overlay& o = overlays_[lone];
                Cover(o);
                compose::BlendLayerOver(o.light, base_, org, o.painted.color, o.painted.alpha,
                                        const_cast<uchar*>(target->constBits()),
                                        target->bytesPerLine(), r.topLeft() + offset);
                continue;
            }
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            // base_ is drawn first, then the overlays that meet r are painted live over it,
            // clipped to Inner().
            p.drawImage(r, base_, r.translated(-org));
            p.setClipRect(Inner(), Qt::IntersectClip);
            for (Overlay& o : overlays_)
                if (o.item->IsVisible() && o.rect.intersects(r)) o.item->DoPaint(p, r);
            p.restore();
        }
    }
    // What changed outside the painted region is shown by one more paint.
    QRegion outside = (rebuilt ? QRegion(rect_) : RegionOf(changed)) - region;
    if (!outside.isEmpty() && widget_) widget_->update(outside.translated(-org));
}

// ---- CHandImgButtonUI ------------------------------------------------------

void* CHandImgButtonUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "HandImgButton")) return this;
    return CButtonUI::GetInterface(name);
}

void CHandImgButtonUI::SetHandImage(const std::string& image) {
    UI_MARSHAL_VOID(SetHandImage(image));
    handImage_ = image;
    Invalidate();
}

void CHandImgButtonUI::SetAttribute(std::string_view name, std::string_view value) {
    if (EqualsNoCase(name, "handimage")) {
        SetHandImage(Str(value));
        return;
    }
    CButtonUI::SetAttribute(name, value);
}

void CHandImgButtonUI::PaintStatusImage(QPainter& p) {
    CButtonUI::PaintStatusImage(p);
    DrawImage(p, handImage_, rect_);
}

void CHandImgButtonUI::DoEvent(TEventUI& event) {
    // While mouseEnabled_ is off, pointer events go to the base button unchanged.
    if (!mouseEnabled_ && IsMouse(event.Type)) {
        CButtonUI::DoEvent(event);
        return;
    }
    const bool inside = rect_.contains(event.ptMouse);
    ui::LifeWatch watch = Life();
    switch (event.Type) {
        case ui::UIEVENT_BUTTONDOWN:
        case ui::UIEVENT_DBLCLICK:
            if (inside && IsEnabled()) state_ |= ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED;
            break;
        case ui::UIEVENT_BUTTONUP:
            if (state_ & ui::UISTATE_CAPTURED) {
                // Activate runs only on a release inside; it may delete the control, and then the
                // state is not touched.
                if (inside) Activate();
                if (watch.expired()) return;
                state_ &= ~(ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED);
            }
            break;
        case ui::UIEVENT_MOUSEMOVE:
            if (state_ & ui::UISTATE_CAPTURED) {
                // While captured, the pushed state follows whether the pointer is inside.
                state_ = inside ? (state_ | ui::UISTATE_PUSHED) : (state_ & ~ui::UISTATE_PUSHED);
            }
            break;
        case ui::UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                state_ |= ui::UISTATE_HOT;
                SendNotify("msenter");
            }
            break;
        case ui::UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                state_ &= ~ui::UISTATE_HOT;
                SendNotify("msleave");
            }
            break;
        default:
            CButtonUI::DoEvent(event);
            return;
    }
    // Every handled case repaints, provided the control still exists.
    if (!watch.expired()) Invalidate();
}

// ---- CHandImgSelectButtonUI ------------------------------------------------

void* CHandImgSelectButtonUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "HandImgSelectButton")) return this;
    return CButtonUI::GetInterface(name);
}

void CHandImgSelectButtonUI::SetHandImage(const std::string& image) {
    UI_MARSHAL_VOID(SetHandImage(image));
    image_ = image;
    // The source window starts at the top-left corner with the control's size; the picture is
    // cropped only when it is larger than the control on either axis.
    QSize size = ui::ImageStringSize(image);
    imageW_ = size.width();
    imageH_ = size.height();
    // Before layout the rect is empty, so the scaled fixed size is used.
    int w = rect_.width() > 0 ? rect_.width() : Scale(fixedW_);
    int h = rect_.height() > 0 ? rect_.height() : Scale(fixedH_);
    srcL_ = 0;
    srcT_ = 0;
    srcR_ = w;
    srcB_ = h;
    if (w < imageW_ || h < imageH_)
        ComposeDrawString();
    else
        drawString_ = image_;
    Invalidate();
}

void CHandImgSelectButtonUI::ComposeDrawString() {
    // Example: image a.png with window 0,0,100,50 gives file='a.png' source='0,0,100,50'.
    drawString_ = "file='" + image_ + "' source='" + std::to_string(srcL_) + "," +
                  std::to_string(srcT_) + "," + std::to_string(srcR_) + "," +
                  std::to_string(srcB_) + "'";
}

void CHandImgSelectButtonUI::SetAttribute(std::string_view name, std::string_view value) {
    if (EqualsNoCase(name, "handimage")) {
        SetHandImage(Str(value));
        return;
    }
    if (EqualsNoCase(name, "cursor")) {
        static const std::pair<const char*, Qt::CursorShape> kCursors[] = {
            {"arrow", Qt::ArrowCursor},        {"ibeam", Qt::IBeamCursor},
            {"wait", Qt::WaitCursor},          {"cross", Qt::CrossCursor},
            {"uparrow", Qt::UpArrowCursor},    {"size", Qt::SizeAllCursor},
            {"icon", Qt::ArrowCursor},         {"sizenwse", Qt::SizeFDiagCursor},
            {"sizenesw", Qt::SizeBDiagCursor}, {"sizewe", Qt::SizeHorCursor},
            {"sizens", Qt::SizeVerCursor},     {"sizeall", Qt::SizeAllCursor},
            {"no", Qt::ForbiddenCursor},       {"hand", Qt::PointingHandCursor},
        };
        // An empty value goes to the base class; unknown names are ignored, and "icon" gives the
        // arrow cursor.
        if (value.empty()) {
            CButtonUI::SetAttribute(name, value);
            return;
        }
        for (const auto& [n, shape] : kCursors)
            if (EqualsNoCase(value, n) && GetWidget()) GetWidget()->setCursor(shape);
        return;
    }
    CButtonUI::SetAttribute(name, value);
}

void CHandImgSelectButtonUI::PaintStatusImage(QPainter& p) {
    CButtonUI::PaintStatusImage(p);
    DrawImage(p, drawString_, rect_);
}

void CHandImgSelectButtonUI::DoEvent(TEventUI& event) {
    if (!mouseEnabled_ && IsMouse(event.Type)) {
        CButtonUI::DoEvent(event);
        return;
    }
    const bool inside = rect_.contains(event.ptMouse);
    switch (event.Type) {
        case ui::UIEVENT_BUTTONDOWN:
        case ui::UIEVENT_DBLCLICK:
            dragging_ = true;
            if (inside && IsEnabled()) {
                state_ |= ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED;
                last_ = event.ptMouse;
            }
            break;
        case ui::UIEVENT_BUTTONUP:
            if (state_ & ui::UISTATE_CAPTURED)
                state_ &= ~(ui::UISTATE_PUSHED | ui::UISTATE_CAPTURED);
            dragging_ = false;
            break;
        case ui::UIEVENT_MOUSEMOVE: {
            if (dragging_) {
                // Dragging left pans the window right while its right edge is inside the image;
                // window 0..100 on a 300-wide image, dragged 20 px left, becomes 20..120.
                int dx = last_.x() - event.ptMouse.x();
                if (dx > 0 && srcR_ < imageW_) {
                    srcL_ += dx;
                    srcR_ += dx;
                } else if (dx < 0 && srcL_ > 0) {
                    // Going back stops at 0: with srcL_ 5 and a 20 px drag right, the shift is 5
                    // and the window is 0..100.
                    int shift = -dx < srcL_ ? -dx : srcL_;
                    srcL_ -= shift;
                    srcR_ -= shift;
                }
                int dy = last_.y() - event.ptMouse.y();
                if (dy > 0 && srcB_ < imageH_) {
                    srcT_ += dy;
                    srcB_ += dy;
                } else if (dy < 0 && srcT_ > 0) {
                    int shift = -dy < srcT_ ? -dy : srcT_;
                    srcT_ -= shift;
                    srcB_ -= shift;
                }
                last_ = event.ptMouse;
                ComposeDrawString();
            }
            if (state_ & ui::UISTATE_CAPTURED)
                state_ = inside ? (state_ | ui::UISTATE_PUSHED) : (state_ & ~ui::UISTATE_PUSHED);
            break;
        }
        case ui::UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                state_ |= ui::UISTATE_HOT;
                SendNotify("msenter");
            }
            break;
        case ui::UIEVENT_MOUSELEAVE:
            if (IsEnabled()) {
                state_ &= ~ui::UISTATE_HOT;
                SendNotify("msleave");
            }
            break;
        default:
            CButtonUI::DoEvent(event);
            return;
    }
    Invalidate();
}

void* CRedioMacroButtonUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "RedioMacroButton")) return this;
    return CButtonUI::GetInterface(name);
}

// ---- CAudioRecordUI --------------------------------------------------------

CAudioRecordUI::CAudioRecordUI() {
    // The levels start as a ramp from 0 to 255.
    for (int i = 0; i < 256; ++i)
        levels_[size_t(i)] = i;
}

void* CAudioRecordUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "AudioRecord")) return this;
    return CLabelUI::GetInterface(name);
}

std::vector<QRect> CAudioRecordUI::BarRects() const {
    std::vector<QRect> bars;
    const int h = rect_.height();
    for (int i = 0; i < kLevels && 2 * i < rect_.width(); ++i) {
        // A level of 8192 fills the height; with h = 100 a level of 4096 puts the top 50 rows
        // down. int64_t keeps the product from overflowing, and bars are 2 px apart until the
        // width runs out.
        int top = rect_.top() + (h - int(int64_t(levels_[size_t(i)]) * h / 8192));
        // Down to the last row inside the rectangle; a zero level has no rows.
        bars.emplace_back(QPoint(rect_.left() + 2 * i, top),
                          QPoint(rect_.left() + 2 * i, rect_.bottom()));
    }
    return bars;
}

void CAudioRecordUI::PaintBkColor(QPainter& p) {
    // A white background, then the black bars that have at least one row.
    p.fillRect(rect_, ui::ToQColor(ui::AdjustColor(0xFFFFFFFF)));
    const QColor black = ui::ToQColor(ui::AdjustColor(0xFF000000));
    for (const QRect& bar : BarRects())
        if (bar.height() > 0) p.fillRect(bar, black);
}

// ---- CComboEditContainerElementUI ------------------------------------------

void* CComboEditContainerElementUI::GetInterface(std::string_view name) {
    if (name == "ComboEditContainerElement") return this;
    return CListContainerElementUI::GetInterface(name);
}

void CComboEditContainerElementUI::DoInit() {
    ui::CDialogBuilder builder;
    // On a failed build the error is logged and the existing children stay.
    CControlUI* built = builder.Create(kSkin, nullptr, manager_);
    if (!built) {
        platform::DebugOut("ComboEditContainerElement: item skin not built");
        return;
    }
    // The built item replaces all children; its named parts are then looked up by name.
    RemoveAll();
    Add(built);
    text1_ = ui::CPaintManagerUI::FindSubControlByName(this, "text1");
    text2_ = ui::CPaintManagerUI::FindSubControlByName(this, "text2");
    delayEdit_ = ui::CPaintManagerUI::FindSubControlByName(this, "delay_edit");
}

void CComboEditContainerElementUI::SetAttribute(std::string_view name, std::string_view value) {
    // State pictures are ignored, so the element shows only what its built item paints.
    if (name == "normalimage" || name == "hotimage" || name == "selectedimage") return;
    CListContainerElementUI::SetAttribute(name, value);
}

void CComboEditContainerElementUI::DoEvent(TEventUI& event) {
    // Return on an enabled element activates it and then notifies "return" if it still exists; the
    // base class never sees that key.
    if (event.Type == ui::UIEVENT_KEYDOWN && event.chKey == ui::VK_RETURN && IsEnabled()) {
        ui::LifeWatch watch = Life();
        Activate();
        if (!watch.expired()) SendNotify("return");
        return;
    }
    CListContainerElementUI::DoEvent(event);
}

// ---- CChartViewUI ----------------------------------------------------------

void CChartViewUI::SetAttribute(std::string_view name, std::string_view value) {
    // Every attribute reaches the base class first. A view value other than "pie" or "histpgram"
    // leaves view_ unchanged.
    CControlUI::SetAttribute(name, value);
    if (name == "view") {
        if (value == "pie")
            view_ = 0;
        else if (value == "histpgram")
            view_ = 1;
    } else if (name == "shadowimage") {
        shadowImage_ = Str(value);
    } else if (name == "shadowimageheight") {
        shadowImageHeight_ = ParseInt(value);
    } else if (name == "pillarimage") {
        pillarImage_ = Str(value);
    } else if (name == "pillarimagewidth") {
        pillarImageWidth_ = ParseInt(value);
    } else if (name == "showhtml") {
        showHtml_ = value == "true";
    } else if (name == "showtext") {
        showText_ = value == "true";
    } else if (name == "font") {
        fontIndex_ = ParseInt(value, -1);
    }
}

void CChartViewUI::AddItem(const std::string& name, double value) {
    items_.push_back({name, value});
    Invalidate();
}

void CChartViewUI::RemoveAllItems() {
    items_.clear();
    Invalidate();
}

void CChartViewUI::DoPaint(QPainter& p, const QRect& paint) {
    if (!rect_.intersects(paint)) return;
    CControlUI::DoPaint(p, paint);
    if (view_ == 0)
        DrawPie(p);
    else
        DrawHistogram(p);
}

void CChartViewUI::DrawPie(QPainter& p) {
    double total = 0;
    // Negative values count as zero, both in the total and in their span.
    for (const Item& it : items_)
        total += std::max(0.0, it.value);
    if (items_.empty() || total <= 0) return;
    int side = std::min(rect_.width(), rect_.height());
    QRect r(rect_.center().x() - side / 2, rect_.center().y() - side / 2, side, side);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // 90 degrees is twelve o'clock and negative spans run clockwise; values 1 and 3 give 90
    // degrees and 270 degrees.
    double start = 90.0;
    for (size_t i = 0; i < items_.size(); ++i) {
        double span = std::max(0.0, items_[i].value) / total * 360.0;
        // Hues step by 47 from 200, modulo 360: item 0 gets 200, item 1 gets 247, item 4 gets 28.
        p.setBrush(QColor::fromHsv(int(200 + i * 47) % 360, 160, 230));
        p.drawPie(r, int(start * 16), int(-span * 16));
        start -= span;
    }
    p.restore();
}

void CChartViewUI::DrawHistogram(QPainter& p) {
    const int textBand = showText_ ? Scale(25) : 0;
    if (!shadowImage_.empty()) {
        QRect band(rect_.left(), rect_.bottom() + 1 - textBand - Scale(shadowImageHeight_),
                   rect_.width(), Scale(shadowImageHeight_));
        // The shadow band sits just above the text band; if the picture cannot be drawn, its name
        // is cleared so it is not tried again.
        if (!DrawImage(p, shadowImage_, band)) shadowImage_.clear();
    }
    if (items_.empty()) return;
    double top = 0;
    for (const Item& it : items_)
        top = std::max(top, it.value);
    if (top <= 0) return;
    // Width 300 and 3 items give 100-px slots with 50-px bars at offset 25; with values 2 and 4
    // and 200 px usable, the bars are 100 and 200 px tall.
    int slot = rect_.width() / int(items_.size());
    int width = pillarImageWidth_ > 0 ? Scale(pillarImageWidth_) : slot / 2;
    int usable = rect_.height() - textBand;
    p.save();
    p.setFont(ui::CFontTable::Instance().GetFont(fontIndex_, manager_ ? manager_->GetDPI() : 96));
    for (size_t i = 0; i < items_.size(); ++i) {
        int h = int(std::max(0.0, items_[i].value) / top * usable);
        QRect bar(rect_.left() + int(i) * slot + (slot - width) / 2, rect_.top() + usable - h,
                  width, h);
        if (pillarImage_.empty() || !DrawImage(p, pillarImage_, bar))
            p.fillRect(bar, QColor(0x3D, 0xA5, 0xFF));
        if (showText_) {
            p.setPen(ui::ToQColor(textColor_));
            p.drawText(
                QRect(rect_.left() + int(i) * slot, rect_.bottom() + 1 - textBand, slot, textBand),
                Qt::AlignCenter, ui::Q(items_[i].name));
        }
    }
    p.restore();
}

// ---- CWndUI ----------------------------------------------------------------

void* CWndUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Wnd")) return this;
    return CControlUI::GetInterface(name);
}

void CWndUI::Attach(QWidget* native) {
    native_ = native;
    // Attaching places the widget at once.
    Follow();
}

QWidget* CWndUI::Detach() {
    QWidget* w = native_;
    // Detaching hands the widget back with its geometry and visibility as they were.
    native_ = nullptr;
    return w;
}

void CWndUI::SetPos(const QRect& rc) {
    CControlUI::SetPos(rc);
    Follow();
}

void CWndUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    Follow();
}

void CWndUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    Follow();
}

void CWndUI::Follow() {
    if (!native_) return;
    QWidget* paint = manager_ ? manager_->GetPaintWindow() : nullptr;
    QRect r = rect_;
    // A widget that is not a child of the paint window is positioned in global screen coordinates;
    // a child keeps the local rect.
    if (paint && native_->parentWidget() != paint) r.moveTopLeft(paint->mapToGlobal(r.topLeft()));
    native_->setGeometry(r);
    native_->setVisible(IsVisible());
}

}  // namespace editors
