/*
 * Listens for logind's PrepareForSleep signal on the system bus and holds a delay sleep inhibitor
 * while the system is awake. On suspend the window is told first. The inhibitor is then released
 * once the busy callback reports idle or the time bound runs out, checked again by a single-shot
 * timer. On resume the timer stops, a new inhibitor is requested and the window is told. The
 * Inhibit call is asynchronous, and taking_ stops a second request from starting while one is
 * pending.
 */
#include "app/PowerWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/Debug.h"
#include "ui/Window.h"

namespace app {

namespace {
constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
}  // namespace

CPowerWatch::CPowerWatch(ui::CWindowWnd* window, std::function<bool()> busy)
    : window_(window), busy_(std::move(busy)) {
    releaseTimer_.setSingleShot(true);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] { ReleaseWhenIdle(); });
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a connected bus nothing is subscribed, watching_ stays false and no inhibitor is
    // asked for.
    if (!bus.isConnected()) return;
    watching_ = bus.connect(kLogind, kLogindPath, kLogindManager, "PrepareForSleep", this,
                            SLOT(OnPrepareForSleep(bool)));
    if (watching_) TakeInhibitor();
}

void CPowerWatch::TakeInhibitor() {
    if (taking_ || HoldsInhibitor()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, "Inhibit");
    call << QString("sleep") << QString("brommelivantos")
         << QString("Finishing a profile write to a device") << QString("delay");
    taking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        taking_ = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            platform::DebugOutF("sleep inhibitor not taken: %s",
                                qPrintable(reply.error().message()));
            return;
        }
        // An answer that comes after the system began to sleep is let
        // go at once (its descriptor closes with the reply).
        if (!sleeping_) inhibitor_ = reply.value();
    });
}

void CPowerWatch::ReleaseWhenIdle() {
    if (!sleeping_ || !HoldsInhibitor()) return;
    // With no callback set, nothing counts as busy.
    const bool busy = busy_ && busy_();
    // Checks again every kReleasePollMs while busy. Work that never ends is checked about 4000 /
    // 20 = 200 times before the inhibitor is let go anyway.
    if (busy && releaseClock_.elapsed() < kReleaseBoundMs) {
        releaseTimer_.start(kReleasePollMs);
        return;
    }
    if (busy) platform::DebugOut("sleep: a profile write still runs; the system sleeps anyway");
    // Assigning an empty descriptor drops the held one, which lets the system go to sleep.
    inhibitor_ = QDBusUnixFileDescriptor();
}

void CPowerWatch::OnPrepareForSleep(bool sleeping) {
    sleeping_ = sleeping;
    if (sleeping) {
        // The window stops its work first; then the inhibitor goes as soon
        // as nothing runs that sleep would cut off.
        window_->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMSUSPEND, 0);
        releaseClock_.start();
        ReleaseWhenIdle();
        return;
    }
    // A check still pending from the suspend must not run after the resume.
    releaseTimer_.stop();
    TakeInhibitor();
    window_->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMRESUMEAUTOMATIC, 0);
}

}  // namespace app
