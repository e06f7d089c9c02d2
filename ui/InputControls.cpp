/*
 * Wraps Qt input widgets as skin controls. Each control keeps its state in its own fields, builds
 * its Qt widget in CreateWidget, copies the whole state into it in SyncWidget, and has setters
 * that update the field and also the widget once one exists. Widget signals reach the control
 * through a CWidgetBridge, which also filters the widget's events. Inside an EventDispatchScope
 * they become notifications such as "textchanged", "itemselect" or "valuechanged". Public setters
 * and getters begin with a UI_MARSHAL macro. Looks come from a generated Qt style sheet that
 * Invalidate rebuilds, and it is set only when its text differs from the last one.
 */
#include "ui/InputControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStandardItemModel>

#include "ui/Attr.h"
#include "ui/Dispatch.h"
#include "ui/Fonts.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace ui {

namespace {

// Turns a 0xAARRGGBB value into a CSS rgba() string, with alpha as a fraction to three places; for
// example 0x80FF0000 gives rgba(255,0,0,0.502), since 128/255 is 0.50196.
QString Css(uint32_t argb) {
    return QString("rgba(%1,%2,%3,%4)")
        .arg((argb >> 16) & 0xFF)
        .arg((argb >> 8) & 0xFF)
        .arg(argb & 0xFF)
        .arg(((argb >> 24) & 0xFF) / 255.0, 0, 'f', 3);
}

// ARGB values used by ApplyStyle when the control's own background or border colour is zero;
// kAccent also colours the selection and the focused border.
constexpr uint32_t kFieldBk = 0xFF1B1F26;
constexpr uint32_t kFieldBorder = 0xFF3A404D;
constexpr uint32_t kAccent = 0xFF3DA5FF;

// Looks a language key up through the resource manager; placeholder hints go through here, so
// ReloadText can fetch them again.
std::string Translate(const std::string& key) {
    return CResourceManager::Instance().GetText(key);
}

}  // namespace

// Shared by the edit, rich edit and combo; the slider builds its own sheet in its Invalidate.
void CWrappedControl::ApplyStyle(CControlUI& c, QWidget* w, const char* selector,
                                 const std::string& extra) {
    if (!w) return;
    // A colour of zero counts as unset, so the fixed field colours are used instead.
    uint32_t bk = c.GetBkColor() ? c.GetBkColor() : kFieldBk;
    uint32_t border = c.GetBorderColor() ? c.GetBorderColor() : kFieldBorder;
    int round = std::max(0, c.Scale(4));
    // The arg calls fill placeholders in order: the three-argument call sets %1 selector, %2
    // background and %3 text colour; then %4 border width (at least 1), %5 border colour, %6
    // radius, %7 horizontal padding, and the last call %8 accent and %9 disabled text colour. %1
    // and %8 appear more than once and get the same value each time.
    QString sheet = QString(
                        "%1{background:%2;color:%3;border:%4px solid %5;border-radius:%6px;"
                        "padding:0 %7px;selection-background-color:%8;}"
                        "%1:focus{border-color:%8;}%1:disabled{color:%9;}")
                        .arg(selector, Css(bk), Css(c.GetTextColor()))
                        .arg(std::max(1, c.Scale(std::max(1, c.GetBorderSize()))))
                        .arg(Css(border))
                        .arg(round)
                        .arg(c.Scale(6))
                        .arg(Css(kAccent), Css(c.GetDisabledTextColor())) +
                    Q(extra);
    // Comparing with the last sheet skips setStyleSheet, which makes Qt restyle the widget, when
    // Invalidate runs with unchanged colours and scale.
    std::string s = S(sheet);
    if (s == lastSheet_) return;
    lastSheet_ = s;
    w->setStyleSheet(sheet);
}

// ---- CEditUI ---------------------------------------------------------------

CEditUI::CEditUI() {
    notifyFocus_ = true;
}

CEditUI::~CEditUI() {
    // The bridge made in CreateWidget is deleted here; it is still null when no widget was ever
    // created, and deleting null does nothing.
    delete bridge_;
}

void* CEditUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Edit")) return this;
    return CLabelUI::GetInterface(name);
}

QLineEdit* CEditUI::Edit() {
    return static_cast<QLineEdit*>(GetWidget());
}

// textChanged fires for every change, including setText from code, and keeps text_ equal to the
// widget. textEdited fires only for user typing, so only the user's edits raise "textchanged". The
// bridge is the context of each connection, so the connections end when the bridge is deleted.
QWidget* CEditUI::CreateWidget() {
    auto* edit = new QLineEdit();
    bridge_ = new CWidgetBridge(this);
    edit->installEventFilter(bridge_);
    QObject::connect(edit, &QLineEdit::textChanged, bridge_,
                     [this](const QString& t) { text_ = S(t); });
    QObject::connect(edit, &QLineEdit::textEdited, bridge_, [this](const QString&) {
        EventDispatchScope scope;
        SendNotify("textchanged");
    });
    QObject::connect(edit, &QLineEdit::returnPressed, bridge_, [this] {
        EventDispatchScope scope;
        SendNotify("return");
    });
    return edit;
}

void CEditUI::SyncWidget() {
    CControlUI::SyncWidget();
    QLineEdit* e = static_cast<QLineEdit*>(widget_.data());
    e->setText(Q(DisplayText()));
    // A limit of zero or less goes to the widget as 32767, the same rule as in SetMaxChar.
    e->setMaxLength(maxChar_ > 0 ? maxChar_ : 32767);
    e->setReadOnly(readOnly_);
    e->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    e->setPlaceholderText(Q(Translate(tipText_)));
    // A new validator parented to the edit accepts only strings of ASCII digits, the empty string
    // included; turning the option off removes it.
    if (numberOnly_)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    else
        e->setValidator(nullptr);
    e->setFont(CurrentFont());
    ApplyStyle(*this, e, "QLineEdit");
}

// Restyles only on the UI thread and only once a widget exists, then lets the label base
// invalidate as usual.
void CEditUI::Invalidate() {
    if (IsUiThread() && widget_) ApplyStyle(*this, widget_, "QLineEdit");
    CLabelUI::Invalidate();
}

std::string CEditUI::GetText() const {
    UI_MARSHAL_RET(std::string, GetText());
    return text_;
}

// Stores the text first. setText then raises textChanged, which stores the same string again, but
// not textEdited, so no "textchanged" notification follows.
void CEditUI::SetText(const std::string& text) {
    UI_MARSHAL_VOID(SetText(text));
    text_ = text;
    if (widget_) Edit()->setText(Q(text));
}

void CEditUI::SetMaxChar(int n) {
    UI_MARSHAL_VOID(SetMaxChar(n));
    maxChar_ = n;
    if (widget_) Edit()->setMaxLength(n > 0 ? n : 32767);
}

void CEditUI::SetNumberOnly(bool on) {
    UI_MARSHAL_VOID(SetNumberOnly(on));
    numberOnly_ = on;
    if (widget_) SyncWidget();
}

// Only records the range; nothing is checked until ClampToRange runs when focus is lost.
void CEditUI::SetValueRange(int minValue, int maxValue) {
    UI_MARSHAL_VOID(SetValueRange(minValue, maxValue));
    hasRange_ = true;
    minValue_ = minValue;
    maxValue_ = maxValue;
}

void CEditUI::SetReadOnly(bool on) {
    UI_MARSHAL_VOID(SetReadOnly(on));
    readOnly_ = on;
    if (widget_) Edit()->setReadOnly(on);
}

void CEditUI::SetPasswordMode(bool on) {
    UI_MARSHAL_VOID(SetPasswordMode(on));
    password_ = on;
    if (widget_) SyncWidget();
}

void CEditUI::SetTipText(const std::string& key) {
    UI_MARSHAL_VOID(SetTipText(key));
    tipText_ = key;
    if (widget_) Edit()->setPlaceholderText(Q(Translate(key)));
}

// An end below zero or past the text means the end of the text, and start is kept within 0..end.
// For the text "hello", SetSel(3, -1) selects "lo", and SetSel(9, 2) selects nothing and leaves
// the caret at 2.
void CEditUI::SetSel(int start, int end) {
    UI_MARSHAL_VOID(SetSel(start, end));
    QLineEdit* e = Edit();
    int len = int(e->text().size());
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, end);
    e->setSelection(start, end - start);
}

void CEditUI::SetSelNone() {
    UI_MARSHAL_VOID(SetSelNone());
    Edit()->deselect();
}

void CEditUI::SetCaretToEnd() {
    UI_MARSHAL_VOID(SetCaretToEnd());
    QLineEdit* e = Edit();
    e->deselect();
    e->setCursorPosition(int(e->text().size()));
}

// Fetches only the translated placeholder again; the typed text is not a language key.
void CEditUI::ReloadText() {
    if (widget_) Edit()->setPlaceholderText(Q(Translate(tipText_)));
}

// Text with any non-digit, a sign included, is left untouched. The running value is capped at
// 2^40, so a long digit string cannot overflow; the clamp then brings it into the range anyway.
// With a range of 0..100, "250" becomes "100", while "0042" stays as typed because 42 is inside
// the range.
void CEditUI::ClampToRange() {
    if (!hasRange_ || text_.empty()) return;
    long long v = 0;
    for (char ch : text_) {
        if (ch < '0' || ch > '9') return;
        v = std::min<long long>(v * 10 + (ch - '0'), 1LL << 40);
    }
    long long clamped = std::clamp<long long>(v, minValue_, maxValue_);
    // SetText writes both text_ and the widget; no "textchanged" is raised, since the change does
    // not come from typing.
    if (clamped != v) SetText(std::to_string(clamped));
}

void CEditUI::DoEvent(TEventUI& event) {
    // The range is enforced only when focus leaves, so the user can type intermediate values
    // freely.
    if (event.Type == UIEVENT_KILLFOCUS) ClampToRange();
    CLabelUI::DoEvent(event);
}

void CEditUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = CEditUI;
    // Built once and shared by all edits. Each entry calls the public setter, so attributes and
    // code take the same path; a name not in the table goes to the label base.
    static const AttrTable<C> table{
        {"maxchar", [](C& c, std::string_view v) { c.SetMaxChar(ParseInt(v)); }},
        {"numberonly", [](C& c, std::string_view v) { c.SetNumberOnly(ParseBool(v)); }},
        {"readonly", [](C& c, std::string_view v) { c.SetReadOnly(ParseBool(v)); }},
        {"password", [](C& c, std::string_view v) { c.SetPasswordMode(ParseBool(v)); }},
        {"tiptext", [](C& c, std::string_view v) { c.SetTipText(Str(v)); }},
        {"minvalue",
         [](C& c, std::string_view v) {
             // A minimum given before any maximum is paired with 65535, and a maximum given alone
             // is paired with 0. So maxvalue="50" followed by minvalue="10" gives 10..50.
             c.SetValueRange(ParseInt(v), c.hasRange_ ? c.maxValue_ : 65535);
         }},
        {"maxvalue",
         [](C& c, std::string_view v) {
             c.SetValueRange(c.hasRange_ ? c.minValue_ : 0, ParseInt(v));
         }},
    };
    if (table.Apply(*this, name, value)) return;
    CLabelUI::SetAttribute(name, value);
    // After the base has handled "text", the widget is given text_ so that it shows the stored
    // text.
    if (EqualsNoCase(name, "text") && widget_) Edit()->setText(Q(text_));
}

// ---- CRichEditUI -----------------------------------------------------------

CRichEditUI::CRichEditUI() {
    notifyFocus_ = true;
    textStyle_ = DT_LEFT | DT_WORDBREAK;
}

CRichEditUI::~CRichEditUI() {
    delete bridge_;
}

void* CRichEditUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "RichEdit")) return this;
    return CLabelUI::GetInterface(name);
}

QPlainTextEdit* CRichEditUI::Edit() {
    return static_cast<QPlainTextEdit*>(GetWidget());
}

// QPlainTextEdit has a single textChanged signal, for user and code changes alike, so the handler
// compares the new text with text_ and sends "textchanged" only on a real change.
QWidget* CRichEditUI::CreateWidget() {
    auto* edit = new QPlainTextEdit();
    bridge_ = new CWidgetBridge(this);
    edit->installEventFilter(bridge_);
    QObject::connect(edit, &QPlainTextEdit::textChanged, bridge_, [this, edit] {
        std::string now = S(edit->toPlainText());
        // Over the limit, the text is cut to maxChar_ characters and the handler returns without
        // notifying. setPlainText raises textChanged again, and that nested run stores the cut
        // text and notifies; then the caret moves to the end. A maxChar_ of 0 means no limit.
        if (maxChar_ > 0 && int(edit->toPlainText().size()) > maxChar_) {
            QString t = edit->toPlainText().left(maxChar_);
            edit->setPlainText(t);
            edit->moveCursor(QTextCursor::End);
            return;
        }
        if (now == text_) return;
        text_ = now;
        EventDispatchScope scope;
        SendNotify("textchanged");
    });
    return edit;
}

void CRichEditUI::SyncWidget() {
    CControlUI::SyncWidget();
    QPlainTextEdit* e = static_cast<QPlainTextEdit*>(widget_.data());
    {
        // Blocking signals keeps the handler from running, so loading stored text neither notifies
        // nor gets cut by maxChar_.
        QSignalBlocker block(e);
        e->setPlainText(Q(text_));
    }
    e->setReadOnly(readOnly_);
    e->setPlaceholderText(Q(Translate(tipText_)));
    e->setFont(CurrentFont());
    ApplyStyle(*this, e, "QPlainTextEdit");
}

void CRichEditUI::Invalidate() {
    if (IsUiThread() && widget_) ApplyStyle(*this, widget_, "QPlainTextEdit");
    CLabelUI::Invalidate();
}

std::string CRichEditUI::GetText() const {
    UI_MARSHAL_RET(std::string, GetText());
    return text_;
}

void CRichEditUI::SetText(const std::string& text) {
    UI_MARSHAL_VOID(SetText(text));
    text_ = text;
    if (widget_) {
        // As in SyncWidget, signals are blocked, so text set from code raises no notification.
        QSignalBlocker block(widget_);
        Edit()->setPlainText(Q(text));
    }
}

void CRichEditUI::SetTipValue(const std::string& key) {
    UI_MARSHAL_VOID(SetTipValue(key));
    tipText_ = key;
    if (widget_) Edit()->setPlaceholderText(Q(Translate(key)));
}

void CRichEditUI::SetReadOnly(bool on) {
    UI_MARSHAL_VOID(SetReadOnly(on));
    readOnly_ = on;
    if (widget_) Edit()->setReadOnly(on);
}

void CRichEditUI::ReloadText() {
    if (widget_) Edit()->setPlaceholderText(Q(Translate(tipText_)));
}

void CRichEditUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = CRichEditUI;
    // maxchar only sets the field: the textChanged handler enforces it at the next change, not on
    // text already shown.
    static const AttrTable<C> table{
        {"tiptext", [](C& c, std::string_view v) { c.SetTipValue(Str(v)); }},
        {"tipvalue", [](C& c, std::string_view v) { c.SetTipValue(Str(v)); }},
        {"readonly", [](C& c, std::string_view v) { c.SetReadOnly(ParseBool(v)); }},
        {"maxchar", [](C& c, std::string_view v) { c.maxChar_ = ParseInt(v); }},
    };
    if (table.Apply(*this, name, value)) return;
    CLabelUI::SetAttribute(name, value);
    // Passes text_ through SetText again, so a "text" attribute reaches the widget without a
    // notification.
    if (EqualsNoCase(name, "text")) SetText(text_);
}

// ---- CComboUI --------------------------------------------------------------

CComboUI::CComboUI() {
    fixedH_ = 0;
    notifyFocus_ = false;
}

CComboUI::~CComboUI() {
    delete bridge_;
    bridge_ = nullptr;
}

void* CComboUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Combo")) return this;
    return CContainerUI::GetInterface(name);
}

QComboBox* CComboUI::Combo() {
    return static_cast<QComboBox*>(GetWidget());
}

// activated fires only when the user picks a row, and only a pick that differs from curSel_ calls
// SelectItem, which raises "itemselect".
QWidget* CComboUI::CreateWidget() {
    auto* combo = new QComboBox();
    // An explicit QListView lets SyncItem cast view() and hide the rows of invisible items.
    combo->setView(new QListView());
    bridge_ = new CWidgetBridge(this);
    combo->installEventFilter(bridge_);
    QObject::connect(combo, &QComboBox::activated, bridge_, [this](int index) {
        EventDispatchScope scope;
        if (index != curSel_) SelectItem(index, false, true);
    });
    return combo;
}

// Rebuilds the list from items_ with signals blocked: blank rows are added and SyncItem fills in
// their text, tooltip and visibility, then the current index, font and style are applied.
void CComboUI::SyncWidget() {
    CControlUI::SyncWidget();
    QComboBox* c = static_cast<QComboBox*>(widget_.data());
    QSignalBlocker block(c);
    c->clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        c->addItem(QString());
        SyncItem(int(i));
    }
    c->setCurrentIndex(curSel_);
    c->setFont(CurrentFont());
    Invalidate();
}

void CComboUI::Invalidate() {
    // The popup list, its rows and the drop-down arrow are styled through the extra text appended
    // to the shared sheet; row height and arrow width follow the control's scale.
    if (IsUiThread() && widget_)
        ApplyStyle(*this, widget_, "QComboBox",
                   S(QString("QComboBox QAbstractItemView{background:#1B1F26;color:#E6E8EB;"
                             "selection-background-color:#3DA5FF;outline:0;}"
                             "QComboBox QAbstractItemView::item{min-height:%1px;}"
                             "QComboBox::drop-down{border:0;width:%2px;}")
                         .arg(Scale(30))
                         .arg(Scale(22))));
    CContainerUI::Invalidate();
}

void CComboUI::SyncItem(int index) {
    // An index out of range is ignored, including the -1 that GetItemIndex gives for an item it
    // does not hold.
    if (!widget_ || index < 0 || index >= int(items_.size())) return;
    QComboBox* c = static_cast<QComboBox*>(widget_.data());
    CControlUI* item = items_[size_t(index)];
    QSignalBlocker block(c);
    c->setItemText(index, Q(item->GetText()));
    c->setItemData(index, Q(item->GetToolTip()), Qt::ToolTipRole);
    if (auto* view = qobject_cast<QListView*>(c->view()))
        view->setRowHidden(index, !item->IsOwnVisible());
}

void CComboUI::OnItemChanged(CControlUI* item) {
    SyncItem(GetItemIndex(item));
}

void CComboUI::Refresh() {
    UI_MARSHAL_VOID(Refresh());
    for (size_t i = 0; i < items_.size(); ++i)
        SyncItem(int(i));
}

// Gives each list item its position again after an insert or a removal, so every later item's
// index matches its row.
void CComboUI::Reindex() {
    for (size_t i = 0; i < items_.size(); ++i)
        if (IListItemUI* item = AsListItem(items_[i])) item->SetIndex(int(i));
}

bool CComboUI::AddAt(CControlUI* child, int index) {
    UI_MARSHAL_RET(bool, AddAt(child, index));
    // Only children that are list items are accepted; the owner is set before the container
    // inserts the child.
    IListItemUI* item = AsListItem(child);
    if (!item) return false;
    item->SetOwner(this);
    if (!CContainerUI::AddAt(child, index)) return false;
    Reindex();
    // Keeps the same item selected: an insert at or before the selection moves it down one, so
    // curSel_ 2 with an insert at 1 becomes 3. With no selection (-1), nothing changes for an
    // index of 0 or more.
    if (curSel_ >= index) ++curSel_;
    if (widget_) {
        QComboBox* c = Combo();
        QSignalBlocker block(c);
        c->insertItem(index, QString());
        SyncItem(index);
        c->setCurrentIndex(curSel_);
    }
    return true;
}

bool CComboUI::Remove(CControlUI* child, bool doNotDestroy) {
    UI_MARSHAL_RET(bool, Remove(child, doNotDestroy));
    int index = GetItemIndex(child);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

// Removing the selected item selects the item now at its place (the new last
// one when it was last) and raises "itemselect".
bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
    UI_MARSHAL_RET(bool, RemoveAt(index, doNotDestroy));
    if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
    Reindex();
    if (widget_) {
        QSignalBlocker block(widget_);
        Combo()->removeItem(index);
    }
    // A removal before the selection shifts it up one, without a notification; curSel_ 3 with
    // index 1 removed becomes 2.
    if (index < curSel_) {
        --curSel_;
    } else if (index == curSel_) {
        // The item now at the removed place, or the new last one. When the list is now empty this
        // is -1, which SelectItem accepts as no selection. With three items and index 2 selected
        // and removed, next is 1.
        int next = std::min(index, int(items_.size()) - 1);
        curSel_ = -2;  // force the event even when the index stays the same
        SelectItem(next, false, true);
        return true;
    }
    if (widget_) {
        QSignalBlocker block(widget_);
        Combo()->setCurrentIndex(curSel_);
    }
    return true;
}

void CComboUI::RemoveAll() {
    UI_MARSHAL_VOID(RemoveAll());
    // The selection is cleared before the items are removed, and no "itemselect" is raised.
    curSel_ = -1;
    CContainerUI::RemoveAll();
    if (widget_) {
        QSignalBlocker block(widget_);
        Combo()->clear();
    }
}

int CComboUI::GetCurSel() const {
    UI_MARSHAL_RET(int, GetCurSel());
    return curSel_;
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool sendEvent) {
    UI_MARSHAL_RET(bool, SelectItem(index, takeFocus, sendEvent));
    // -1 is accepted and means no selection; any other index outside the items fails and changes
    // nothing.
    if (index < -1 || index >= int(items_.size())) return false;
    // A curSel_ below -1 is the mark RemoveAt leaves. The reported previous index is then the new
    // one, since the old item no longer exists.
    int old = curSel_ < -1 ? index : curSel_;
    for (size_t i = 0; i < items_.size(); ++i)
        if (IListItemUI* item = AsListItem(items_[i])) item->SetSelectedState(int(i) == index);
    curSel_ = index;
    if (widget_) {
        QSignalBlocker block(widget_);
        Combo()->setCurrentIndex(index);
        if (takeFocus) widget_->setFocus();
    }
    // The event carries the new index as wParam and the previous one as lParam.
    if (sendEvent) SendNotify("itemselect", WPARAM(index), LPARAM(old));
    return true;
}

void CComboUI::SetAttribute(std::string_view name, std::string_view value) {
    // The item selected at start; applied once the items exist.
    if (EqualsNoCase(name, "selectedid")) {
        initialSel_ = ParseInt(value, -1);
        return;
    }
    CContainerUI::SetAttribute(name, value);
}

void CComboUI::DoInit() {
    // Applies selectedid once the items exist, without "itemselect"; an id outside the items is
    // ignored.
    if (initialSel_ >= 0 && initialSel_ < int(items_.size())) SelectItem(initialSel_, false, false);
}

std::string CComboUI::GetText() const {
    UI_MARSHAL_RET(std::string, GetText());
    // No selection, or a selection outside the items, gives an empty string.
    if (curSel_ < 0 || curSel_ >= int(items_.size())) return {};
    return items_[size_t(curSel_)]->GetText();
}

// ---- CSliderUI -------------------------------------------------------------

CSliderUI::CSliderUI() {
    bkColor_ = 0;
    fixedH_ = 0;
}

CSliderUI::~CSliderUI() {
    delete bridge_;
}

void* CSliderUI::GetInterface(std::string_view name) {
    if (EqualsNoCase(name, "Slider")) return this;
    return CProgressUI::GetInterface(name);
}

QSlider* CSliderUI::Slider() {
    return static_cast<QSlider*>(GetWidget());
}

// Dragging raises "movevaluechanged" for each step; a value the user set
// (release after a drag, a click on the groove, a key) raises "valuechanged".
QWidget* CSliderUI::CreateWidget() {
    auto* s = new QSlider(horizontal_ ? Qt::Horizontal : Qt::Vertical);
    bridge_ = new CWidgetBridge(this);
    s->installEventFilter(bridge_);
    QObject::connect(s, &QSlider::valueChanged, bridge_, [this, s](int v) {
        value_ = v;
        ShowValue();
        EventDispatchScope scope;
        SendNotify(s->isSliderDown() ? "movevaluechanged" : "valuechanged");
    });
    // Remembers the value at the press, so a drag that ends where it began raises no
    // "valuechanged" on release.
    QObject::connect(s, &QSlider::sliderPressed, bridge_, [this] { pressValue_ = value_; });
    QObject::connect(s, &QSlider::sliderReleased, bridge_, [this] {
        EventDispatchScope scope;
        if (value_ != pressValue_) SendNotify("valuechanged");
    });
    return s;
}

void CSliderUI::SyncWidget() {
    CControlUI::SyncWidget();
    QSlider* s = static_cast<QSlider*>(widget_.data());
    // Signals are blocked, so loading stored values raises no notification. A maximum below the
    // minimum is raised to it, and the page step is at least 1.
    QSignalBlocker block(s);
    s->setOrientation(horizontal_ ? Qt::Horizontal : Qt::Vertical);
    s->setRange(min_, std::max(min_, max_));
    s->setValue(value_);
    s->setSingleStep(step_);
    s->setPageStep(std::max(1, step_));
    ShowValue();
    Invalidate();
}

void CSliderUI::SetValueLabel(const std::string& name, const std::string& format) {
    UI_MARSHAL_VOID(SetValueLabel(name, format));
    valueLabel_ = name;
    if (!format.empty()) valueFormat_ = format;
    ShowValue();
}

// Only the first "{}" in the format is replaced, and a format without one is shown as it stands;
// the format "{} %" with the value 40 gives "40 %".
void CSliderUI::ShowValue() {
    if (valueLabel_.empty()) return;
    // The nearest control of that name: the slider's own row first.
    CControlUI* label = nullptr;
    // Each step widens the search to the next ancestor's whole subtree and stops at the first
    // match; with no match up to the root, nothing is written.
    for (CControlUI* scope = parent_; scope && !label; scope = scope->GetParent())
        label = CPaintManagerUI::FindSubControlByName(scope, valueLabel_);
    if (!label) return;
    std::string text = valueFormat_;
    if (const size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, std::to_string(value_));
    label->SetText(text);
}

void CSliderUI::Invalidate() {
    if (IsUiThread() && widget_) {
        // At scale 1, a groove of 4 and a handle of 14 give a handle that overhangs the groove by
        // (14-4)/2 = 5 on each side, a groove radius of 2 and a round handle of radius 7.
        int groove = Scale(4);
        int handle = Scale(14);
        QString thumb =
            thumbImage_.empty()
                ? QString("background:#FFFFFF;border:%1px solid %2;").arg(Scale(3)).arg("#3DA5FF")
                : QString("image:url(%1);background:transparent;border:0;")
                      .arg(Q(CResourceManager::Instance().GetResourcePath() +
                             ImageStringFile(thumbImage_)));
        // A vertical slider (the equaliser's bands) looks the same turned
        // upright, filled from its minimum at the bottom (Qt's add-page).
        const bool across = horizontal_;
        // The @ names are replaced before the arg calls, so the %4 brought in by @margin is filled
        // with the rest: %1 groove, %2 its radius, %3 handle size, %4 overhang, %5 handle radius,
        // %6 thumb style.
        QString sheet =
            QString(
                "QSlider{background:transparent;}"
                "QSlider::groove:@dir{@size:%1px;background:#3A404D;border-radius:%2px;}"
                "QSlider::@fill:@dir{background:#3DA5FF;border-radius:%2px;}"
                "QSlider::handle:@dir{width:%3px;height:%3px;margin:@margin;"
                "border-radius:%5px;%6}"
                "QSlider::@fill:@dir:disabled{background:#4A5363;}"
                "QSlider::handle:@dir:disabled{background:#6B7280;border-color:#4A5363;}")
                .replace("@dir", across ? "horizontal" : "vertical")
                .replace("@size", across ? "height" : "width")
                .replace("@fill", across ? "sub-page" : "add-page")
                .replace("@margin", across ? "-%4px 0" : "0 -%4px")
                .arg(groove)
                .arg(groove / 2)
                .arg(handle)
                .arg((handle - groove) / 2)
                .arg(handle / 2)
                .arg(thumb);
        // Same check as in ApplyStyle: an unchanged sheet is not set again.
        std::string s = S(sheet);
        if (s != lastSheet_) {
            lastSheet_ = s;
            widget_->setStyleSheet(sheet);
        }
    }
    CProgressUI::Invalidate();
}

void CSliderUI::SetMinValue(int v) {
    UI_MARSHAL_VOID(SetMinValue(v));
    min_ = v;
    if (widget_) {
        // Signals are blocked, so a current value that Qt pulls into the new range is copied into
        // value_ without a notification.
        QSignalBlocker block(widget_);
        Slider()->setMinimum(v);
        value_ = Slider()->value();
    }
}

void CSliderUI::SetMaxValue(int v) {
    UI_MARSHAL_VOID(SetMaxValue(v));
    max_ = v;
    if (widget_) {
        QSignalBlocker block(widget_);
        Slider()->setMaximum(v);
        value_ = Slider()->value();
    }
}

void CSliderUI::SetValue(int v) {
    UI_MARSHAL_VOID(SetValue(v));
    // A maximum below the minimum is raised to it; with min 10 and max 5, SetValue(7) stores 10.
    value_ = std::clamp(v, min_, std::max(min_, max_));
    if (widget_) {
        QSignalBlocker block(widget_);
        Slider()->setValue(value_);
    }
    ShowValue();
}

int CSliderUI::GetValue() const {
    UI_MARSHAL_RET(int, GetValue());
    return value_;
}

void CSliderUI::SetChangeStep(int step) {
    UI_MARSHAL_VOID(SetChangeStep(step));
    // Steps below 1 become 1.
    step_ = std::max(1, step);
    if (widget_) Slider()->setSingleStep(step_);
}

void CSliderUI::SetThumbImage(const std::string& image) {
    UI_MARSHAL_VOID(SetThumbImage(image));
    thumbImage_ = image;
    // Invalidate rebuilds the sheet, using the image as the handle when one is set.
    Invalidate();
}

void CSliderUI::SetAttribute(std::string_view name, std::string_view value) {
    using C = CSliderUI;
    // valueformat keeps the current label name, and valuelabel keeps the current format, since
    // SetValueLabel replaces the format only when the new one is not empty.
    static const AttrTable<C> table{
        {"min", [](C& c, std::string_view v) { c.SetMinValue(ParseInt(v)); }},
        {"max", [](C& c, std::string_view v) { c.SetMaxValue(ParseInt(v)); }},
        {"value", [](C& c, std::string_view v) { c.SetValue(ParseInt(v)); }},
        {"step", [](C& c, std::string_view v) { c.SetChangeStep(ParseInt(v, 1)); }},
        {"thumbimage", [](C& c, std::string_view v) { c.SetThumbImage(Str(v)); }},
        {"valuelabel", [](C& c, std::string_view v) { c.SetValueLabel(Str(v), {}); }},
        {"valueformat", [](C& c, std::string_view v) { c.SetValueLabel(c.valueLabel_, Str(v)); }},
    };
    if (!table.Apply(*this, name, value)) CProgressUI::SetAttribute(name, value);
}

}  // namespace ui
