/*
 * Puts the program's icon on a Linux desktop in two ways: a status-notifier item made in Create
 * and, on X11 only, a QSystemTrayIcon used while no host shows that item. Item clicks and X-tray
 * activations both go through OnActivated, which posts the window's callback message. The item's
 * shown handler and a two-second poll both call FollowXTray, which adds or drops the X icon.
 * TellShown then reports a change of IsShown only when it differs from what was last reported.
 * Delete clears created_ first, so callbacks that fire during teardown do nothing.
 */
#include "ui/Tray.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QTimer>

#include "ui/Resources.h"
#include "ui/StatusNotifier.h"
#include "ui/Text.h"
#include "ui/Window.h"

namespace ui {

namespace {
// How often an X session looks for an X tray while none holds the icon.
constexpr int kXTrayPollMs = 2000;

// "xcb" is Qt's X11 platform name; under any other platform no X tray is tried.
bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
}  // namespace

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    Delete();
}

bool CTrayIcon::Create(CWindowWnd* window, int iconId, const std::string& tooltip,
                       UINT callbackMsg) {
    // Starting from Delete means a second Create replaces the earlier item, X icon and timer
    // instead of adding to them.
    Delete();
    window_ = window;
    iconId_ = iconId;
    callback_ = callbackMsg;
    tooltip_ = tooltip;
    created_ = true;
    const std::string file = CResourceManager::Instance().GetIconFile(iconId);
    // A missing icon file gives a null QIcon, and the item is still made.
    const QIcon icon = file.empty() ? QIcon() : QIcon(Q(file));
    item_ = std::make_unique<CStatusNotifierItem>(
        QDBusConnection::sessionBus(), icon, QStringLiteral("brommelivantos"), Q(tooltip),
        [this](CStatusNotifierItem::Click click) {
            switch (click) {
                case CStatusNotifierItem::Click::Primary:
                    OnActivated(QSystemTrayIcon::Trigger);
                    break;
                case CStatusNotifierItem::Click::Secondary:
                    // A secondary activation arrives at the window as WM_MBUTTONUP, through
                    // MouseMessageFor.
                    OnActivated(QSystemTrayIcon::MiddleClick);
                    break;
                case CStatusNotifierItem::Click::Context:
                    OnActivated(QSystemTrayIcon::Context);
                    break;
            }
        });
    // Two icons for one program would confuse: the X tray only while no
    // status-notifier host shows the item.
    item_->SetShownHandler([this](bool) {
        FollowXTray();
        // FollowXTray returns early off X11, so this call is what reports a change of the item's
        // state there.
        TellShown();
    });
    if (OnX11()) {
        xtrayPoll_ = std::make_unique<QTimer>();
        xtrayPoll_->setInterval(kXTrayPollMs);
        // The poll is the only way an X tray that starts later is noticed, since no availability
        // signal is connected here.
        QObject::connect(xtrayPoll_.get(), &QTimer::timeout, [this] { FollowXTray(); });
        xtrayPoll_->start();
        // Checks once at once, so an X tray that is already running gets the icon without a
        // two-second wait.
        FollowXTray();
    }
    return true;
}

void CTrayIcon::Delete() {
    // Nothing is told while the icon goes: its window may be going too.
    created_ = false;
    // The timer goes before the X icon, so no poll can build the icon again during teardown.
    xtrayPoll_.reset();
    ShowXTray(false);
    item_.reset();
    // Reset so that, after the next Create, a shown state is reported afresh.
    toldShown_ = false;
}

bool CTrayIcon::IsShown() const {
    if (item_ && item_->IsShown()) return true;
    // The X icon counts only while an X tray exists to hold it.
    return xtray_ && xtray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::FollowXTray() {
    if (!created_ || !OnX11()) return;
    const bool itemShown = item_ && item_->IsShown();
    // For example, item not shown and an X tray present gives an X icon; once a host shows the
    // item, the X icon is destroyed even though the X tray is still there.
    ShowXTray(!itemShown && QSystemTrayIcon::isSystemTrayAvailable());
    TellShown();
}

void CTrayIcon::TellShown() {
    if (!created_) return;
    const bool shown = IsShown();
    if (shown == toldShown_) return;
    toldShown_ = shown;
    if (onShown_) onShown_(shown);
}

void CTrayIcon::ShowXTray(bool show) {
    if (!show) {
        if (xtray_) xtray_->hide();
        // Hiding destroys the icon, so a later show builds a new one with the current tooltip_.
        xtray_.reset();
        return;
    }
    if (xtray_) return;
    xtray_ = std::make_unique<QSystemTrayIcon>();
    const std::string file = CResourceManager::Instance().GetIconFile(iconId_);
    if (!file.empty()) xtray_->setIcon(QIcon(Q(file)));
    xtray_->setToolTip(Q(tooltip_));
    // xtray_ is the context object, so the connection ends with the icon.
    QObject::connect(xtray_.get(), &QSystemTrayIcon::activated, xtray_.get(),
                     [this](QSystemTrayIcon::ActivationReason r) { OnActivated(r); });
    xtray_->show();
}

void CTrayIcon::SetToolTip(const std::string& tooltip) {
    // Kept so that an X icon built later gets the latest text.
    tooltip_ = tooltip;
    if (item_) item_->SetToolTip(Q(tooltip));
    if (xtray_) xtray_->setToolTip(Q(tooltip));
}

LPARAM CTrayIcon::MouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return WM_LBUTTONUP;
        case QSystemTrayIcon::Context:
            return WM_RBUTTONUP;
        case QSystemTrayIcon::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case QSystemTrayIcon::MiddleClick:
            return WM_MBUTTONUP;
        default:
            // Any other reason gives 0, which OnActivated takes as nothing to send.
            return 0;
    }
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    LPARAM mouse = MouseMessageFor(reason);
    // Nothing is posted when there is no window or the reason has no mouse message; wParam carries
    // the icon id.
    if (window_ && mouse) window_->PostMessage(callback_, WPARAM(iconId_), mouse);
}

}  // namespace ui
