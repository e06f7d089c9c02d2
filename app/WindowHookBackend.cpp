/*
 * Feeds hook sinks from the program's own Qt input instead of the whole session. One
 * application-wide event filter is installed only while a keyboard or button sink is set. It turns
 * widget key events into key messages through CKeyMessageMaker, and mouse button presses and
 * releases into mouse hook records. A key is consumed when the sink answers Swallow; buttons are
 * only reported. MakeSessionHookBackend prefers the X11 backend and falls back to this one.
 */
#include "app/WindowHookBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "hooks/X11HookBackend.h"
#include "platform/Debug.h"
#include "ui/Thread.h"

namespace app {

CWindowHookBackend::CWindowHookBackend() = default;

// With both sinks cleared, UpdateFilter removes the filter if it is installed.
CWindowHookBackend::~CWindowHookBackend() {
    keys_ = buttons_ = nullptr;
    UpdateFilter();
}

void CWindowHookBackend::UpdateFilter() {
    const bool want = keys_ || buttons_;
    // Acts only on a change of need, so the filter is never added twice. Without an application
    // object filtering_ stays unchanged, so a later call tries again.
    if (want == filtering_ || !QCoreApplication::instance()) return;
    if (want)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    filtering_ = want;
}

bool CWindowHookBackend::InstallKeyboard(hooks::IHookSink& sink) {
    keys_ = &sink;
    // A fresh maker, so key state from an earlier keyboard sink does not carry over.
    maker_ = hooks::CKeyMessageMaker();
    UpdateFilter();
    return true;
}

bool CWindowHookBackend::RemoveKeyboard() {
    // False when no keyboard sink was set.
    if (!keys_) return false;
    keys_ = nullptr;
    UpdateFilter();
    return true;
}

bool CWindowHookBackend::InstallButtons(hooks::IHookSink& sink) {
    buttons_ = &sink;
    UpdateFilter();
    return true;
}

void CWindowHookBackend::RemoveButtons() {
    buttons_ = nullptr;
    UpdateFilter();
}

bool CWindowHookBackend::eventFilter(QObject* watched, QEvent* event) {
    // Every event passes the application's filter once per receiver on its
    // way up; only the widgets' own deliveries count.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Consumed only when a keyboard sink is set and OnKey reports Swallow.
            return keys_ && OnKey(event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (buttons_) OnButton(event);
            return false;
        default:
            return false;
    }
}

bool CWindowHookBackend::OnKey(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Repeats are the same press again for a recorder; the X server's raw
    // events carry none either.
    if (key->isAutoRepeat()) return true;
    // The platform's native scan code is the X key code (evdev + 8) on X11
    // and on Wayland alike.
    const uint32_t native = key->nativeScanCode();
    // A native code below the offset cannot be an X key code, so the event goes on to its control.
    if (native < hooks::kXKeycodeOffset) return false;
    const auto made = maker_.Make(native - hooks::kXKeycodeOffset,
                                  event->type() == QEvent::KeyPress, uint32_t(key->timestamp()));
    // When the maker yields no message, the key is passed on.
    if (!made) return false;
    // The timestamp is cut to 32 bits; the key is consumed only when the sink answers Swallow.
    return keys_->KeyboardProc(hooks::kHookAction, made->message, &made->record) ==
           hooks::HookVerdict::Swallow;
}

void CWindowHookBackend::OnButton(QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const bool press = event->type() == QEvent::MouseButtonPress;
    hooks::MouseHookRecord record;
    // The global position is truncated to whole pixels.
    record.x = int32_t(mouse->globalPosition().x());
    record.y = int32_t(mouse->globalPosition().y());
    record.time = uint32_t(mouse->timestamp());
    uint32_t message = 0;
    switch (mouse->button()) {
        case Qt::LeftButton:
            message = press ? hooks::kLButtonDown : hooks::kLButtonUp;
            break;
        case Qt::RightButton:
            message = press ? hooks::kRButtonDown : hooks::kRButtonUp;
            break;
        case Qt::MiddleButton:
            message = press ? hooks::kMButtonDown : hooks::kMButtonUp;
            break;
        case Qt::BackButton:
        case Qt::ForwardButton:
            message = press ? hooks::kXButtonDown : hooks::kXButtonUp;
            // Back and Forward share the XButton messages; which one is pressed goes in the high
            // 16 bits of mouseData.
            record.mouseData = uint32_t(mouse->button() == Qt::BackButton
                                            ? hooks::MouseHookRecord::kXButtonBack
                                            : hooks::MouseHookRecord::kXButtonForward)
                               << 16;
            break;
        // Any other button is not reported.
        default:
            return;
    }
    (void)buttons_->MouseProc(hooks::kHookAction, message, &record);
}

std::unique_ptr<hooks::IHookBackend> MakeSessionHookBackend() {
    // Offscreen and minimal platforms skip the X11 attempt entirely.
    const QString platform = QGuiApplication::platformName();
    // Offscreen and minimal platforms show nothing on any X server.
    if (platform != "offscreen" && platform != "minimal") {
        // The X11 backend's callbacks are posted to the UI thread. When Open yields nothing, the
        // window backend is used.
        if (auto x11 = hooks::CX11HookBackend::Open(
                nullptr, [](std::function<void()> fn) { ui::RunOnUiThread(std::move(fn)); })) {
            platform::DebugOut("input hooks: X11");
            return x11;
        }
    }
    platform::DebugOut("input hooks: the window's own input");
    return std::make_unique<CWindowHookBackend>();
}

}  // namespace app
