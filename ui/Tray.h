#pragma once
// The notification-area icon. Clicks reach the window as its callback
// message with the mouse message in lParam (WM_LBUTTONUP for a left click,
// WM_RBUTTONUP for a right click) and the icon id in wParam.
//
// Two ways onto a Linux desktop: our status-notifier item on the session bus
// (most desktops' trays), and, on X11 where no status-notifier host runs, an
// icon in an X tray. Either may appear or leave while the program runs; the
// icon follows them, and IsShown() says whether one shows it now.
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "ui/Messages.h"

class QTimer;

namespace ui {

class CWindowWnd;
class CStatusNotifierItem;

class CTrayIcon {
  public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    bool Create(CWindowWnd* window, int iconId, const std::string& tooltip, UINT callbackMsg);
    void Delete();
    bool IsCreated() const { return created_; }
    // Some tray shows the icon now, so a hidden window can be brought back.
    bool IsShown() const;
    // Called when IsShown() changes (a panel with a tray came or left).
    void SetShownHandler(std::function<void(bool shown)> handler) { onShown_ = std::move(handler); }
    void SetToolTip(const std::string& tooltip);
    // The message a click of the given kind sends (0 for none).
    static LPARAM MouseMessageFor(QSystemTrayIcon::ActivationReason reason);
    // Delivers an activation as a click would.
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

  private:
    void FollowXTray();
    void ShowXTray(bool show);
    void TellShown();

    CWindowWnd* window_ = nullptr;
    int iconId_ = 0;
    UINT callback_ = 0;
    bool created_ = false;
    std::string tooltip_;
    std::unique_ptr<CStatusNotifierItem> item_;
    std::unique_ptr<QSystemTrayIcon> xtray_;
    std::unique_ptr<QTimer> xtrayPoll_;
    std::function<void(bool)> onShown_;
    bool toldShown_ = false;
};

}  // namespace ui
