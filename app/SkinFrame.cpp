/*
 * Shows one skin pop-up at a time under a button and turns clicks inside it into background
 * changes. A picture from the set, a plain colour, the default picture or a file from the chooser
 * is broadcast through the program-wide SkinObserver; set pictures and the reset are also stored
 * in the settings ini. Open closes any previous frame and records the new one in g_current, which
 * OnFinalMessage clears. A CDismissWatch child filters the whole application's events and calls
 * Dismiss, which does nothing while the chooser runs and closes the frame once. After its final
 * message the frame deletes itself on the UI thread.
 */
#include "app/SkinFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/IniFile.h"
#include "profiles/AppFolders.h"
#include "ui/Containers.h"
#include "ui/Dialogs.h"
#include "ui/Text.h"

namespace app {

namespace {
// The frame Open made last that has not yet had its final message; null when there is none.
CSkinFrame* g_current = nullptr;

// Returns whatever the dialog yields, so an absent value reaches OnFrameClick unchanged.
std::optional<std::string> DefaultChooser(ui::CWindowWnd* owner) {
    return ui::OpenFileDialog(owner, "(*.png) | *.png |(*.*)|*.*||", "*.png");
}

// Function-local static, so the chooser exists on first use and SetFileChooser replaces the one
// every later click reads.
CSkinFrame::FileChooser& Chooser() {
    static CSkinFrame::FileChooser chooser = DefaultChooser;
    return chooser;
}

// The frame never takes the keyboard focus (it opens without activation),
// so it watches the whole program: Escape, a press outside the frame, or the
// program losing the focus to another one closes it.
class CDismissWatch : public QObject {
  public:
    CDismissWatch(QWidget* frameWidget, CSkinFrame* frame)
        : QObject(frameWidget), widget_(frameWidget), frame_(frame) {
        // Installed on the application rather than the frame, because the frame receives no focus
        // of its own; the destructor removes it, and as a child of the frame widget the watch goes
        // away with that widget.
        qApp->installEventFilter(this);
    }
    ~CDismissWatch() override { qApp->removeEventFilter(this); }

  protected:
    // Returns true only for Escape, which is consumed; every other event goes on to its target
    // even when it dismissed the frame.
    bool eventFilter(QObject* target, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                    frame_->Dismiss();
                    return true;
                }
                break;
            case QEvent::MouseButtonPress:
                // Each press reaches a window first, then a widget: judge it by the widget.
                if (target->isWidgetType() && !Inside(static_cast<QWidget*>(target)))
                    frame_->Dismiss();
                break;
            // Any state other than active, such as another program taking the focus, closes the
            // frame.
            case QEvent::ApplicationStateChange:
                if (qApp->applicationState() != Qt::ApplicationActive) frame_->Dismiss();
                break;
            // Only the frame's own deactivation counts; other windows losing activation are
            // ignored.
            case QEvent::WindowDeactivate:
                if (target == widget_) frame_->Dismiss();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // Compares top-level windows, so a press on any child control of the frame counts as inside.
    bool Inside(QWidget* target) const { return target->window() == widget_; }
    QWidget* widget_;
    CSkinFrame* frame_;
};
}  // namespace

SkinObserver& GetSkinObserver() {
    static SkinObserver observer;
    return observer;
}

// The file name is appended directly to the root, with no separator added here.
std::string SkinIniPath() {
    return profiles::GetAppDataRoot() + "main.ini";
}

// The && stops at the first failed write, so a failed FLAGS write leaves IMAGE untouched; true
// only when both succeed.
bool WriteSkinChoice(const std::string& flags, const std::string& image) {
    CIniFile ini(SkinIniPath());
    return ini.Write("SKINIMAGE", "FLAGS", flags) && ini.Write("SKINIMAGE", "IMAGE", image);
}

void CSkinFrame::SetFileChooser(FileChooser chooser) {
    // An empty function restores the dialog, so Chooser() holds a callable after every call.
    Chooser() = chooser ? std::move(chooser) : FileChooser(DefaultChooser);
}

CSkinFrame* CSkinFrame::Current() {
    return g_current;
}

// Example: a button whose screen rect has right 500 and bottom 300 gives a frame whose top-right
// corner is (500, 301); with no button the frame stays at (0, 0) with its initial size.
CSkinFrame* CSkinFrame::Open(ui::CWindowWnd* owner, ui::CControlUI* button) {
    // The old frame's OnFinalMessage clears g_current only while it still points at that frame, so
    // the assignment below stays in place.
    if (g_current) g_current->Close(0);
    auto* frame = new CSkinFrame();
    if (!frame->Create(owner, "skinframe", ui::WS_POPUP | ui::WS_CLIPCHILDREN | ui::WS_CLIPSIBLINGS,
                       ui::WS_EX_TOOLWINDOW | ui::WS_EX_TOPMOST | ui::WS_EX_NOACTIVATE)) {
        // The window was not created, so the frame is freed here and nothing becomes current.
        delete frame;
        return nullptr;
    }
    frame->SetIcon(128);
    QRect r(QPoint(0, 0), frame->GetPaintManager().GetInitSizeScaled());
    if (button) {
        const QRect b = button->GetScreenRect();
        r.moveTopRight(QPoint(b.right(), b.bottom() + 1));
    }
    frame->MoveWindow(r);
    new CDismissWatch(frame->GetHWND(), frame);
    g_current = frame;
    frame->ShowWindow(true, false);
    return frame;
}

// A newer frame that Open has already recorded stays current. Deletion waits for the UI thread and
// is skipped when the watch has expired by then.
void CSkinFrame::OnFinalMessage() {
    if (g_current == this) g_current = nullptr;
    ui::LifeWatch watch = life_;
    CSkinFrame* self = this;
    ui::RunOnUiThread([self, watch] {
        if (!watch.expired()) delete self;
    });
}

void CSkinFrame::Dismiss() {
    // dismissed_ turns several triggers (an outside press followed by deactivation) into a single
    // Close; choosing_ stops the chooser dialog's own focus changes from closing the frame.
    if (!choosing_ && !dismissed_) {
        dismissed_ = true;
        Close(0);
    }
}

void CSkinFrame::SelectPage(int page) {
    if (auto* tab = FindControlAs<ui::CTabLayoutUI>("skin_tab")) tab->SelectItem(page);
}

void CSkinFrame::OnFrameClick(ui::CControlUI* sender) {
    const std::string& name = sender->GetName();
    if (ui::EqualsNoCase(name, "skin_image")) {
        SelectPage(0);
    } else if (ui::EqualsNoCase(name, "skin_color")) {
        SelectPage(1);
    } else if (ui::EqualsNoCase(name, "skin_image_btn")) {
        // The button's own background image is the chosen picture; it is broadcast, then saved
        // with flags "1".
        const std::string image = sender->GetBkImage();
        GetSkinObserver().Broadcast({false, 0, image});
        WriteSkinChoice("1", image);
    } else if (ui::EqualsNoCase(name, "skin_color_btn")) {
        // A colour is only broadcast; nothing is written to the settings file.
        GetSkinObserver().Broadcast({true, sender->GetBkColor(), {}});
    } else if (ui::EqualsNoCase(name, "skin_reset")) {
        // Reset broadcasts the default picture and saves it with flags "0".
        GetSkinObserver().Broadcast({false, 0, kDefaultBackground});
        WriteSkinChoice("0", kDefaultBackground);
    } else if (ui::EqualsNoCase(name, "skin_Custom")) {
        // choosing_ stays raised for the whole chooser call; a picked file is broadcast but not
        // written to the ini.
        choosing_ = true;
        std::optional<std::string> file = Chooser()(this);
        choosing_ = false;
        if (file) GetSkinObserver().Broadcast({false, 0, *file});
    }
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
    // Clicks that have a sender stop here; every other notification goes to the base window.
    if (msg.sType == "click" && msg.pSender) {
        OnFrameClick(msg.pSender);
        return;
    }
    WindowImplBase::Notify(msg);
}

// Passes every message to the base class unchanged.
ui::LRESULT CSkinFrame::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                            bool& handled) {
    return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
}

}  // namespace app
