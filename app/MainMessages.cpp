// The main window's message router: registered messages (other programs,
// the hook layer, the game integrations) and the fixed-number messages.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/ToolBlock.h"
#include "app/ipc/MessageNames.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/ZE6533Device.h"
#include "platform/Debug.h"
#include "ui/Application.h"
#include "ui/Controls.h"

namespace app {

namespace {
constexpr const char* kLightControlOnText = "控制灯光";
constexpr const char* kLightControlOffText = "不控制灯光";
}  // namespace

// True when the window is not suspended, or when the message is an interface arrival or removal;
// those two pass in any power state.
bool PassesPowerGate(ui::UINT msg, bool gateOpen) {
    return gateOpen || msg == kMsgInterfaceArrived || msg == kMsgInterfaceRemoved;
}

// Runs fn on each device whose kind traits set takesLightControlStatus. Both the light-control
// status push and the hover-flag push reach only these devices.
template <class Fn>
void CMainWnd::ForEachLitDevice(Fn fn) {
    devices_.ForEachWhere(&devices::KindTraits::takesLightControlStatus, fn);
}

void CMainWnd::PassLightControlStatus(int status) {
    ForEachLitDevice([status](IShellDevice* d) { d->SetLightControlStatus(status); });
}

// The flag is captured by value: it is 1 while the window is active or hovered, otherwise 0.
void CMainWnd::PassHoverFlag() {
    const int hover = hover_;
    ForEachLitDevice([hover](IShellDevice* d) { d->SetHoverFlag(hover); });
}

void CMainWnd::SetLightControlText(int status) {
    if (ui::CControlUI* c = FindControl("control_light_status")) {
        // The two texts are language keys, so each language words them its own way.
        c->SetResourceText(true);
        // A nonzero status picks the on key. For example, status 1 shows kLightControlOnText and
        // status 0 shows kLightControlOffText.
        c->SetText(status ? kLightControlOnText : kLightControlOffText);
    }
}

// The four words come in a fixed order: light-control status, active flag, hover flag, DPI.
// OnToolMessage packs them in this order for the tool window.
std::array<int32_t, 4> CMainWnd::StateWords() const {
    return {lightControlStatus_, active_, hover_, dpi_};
}

// Routing order: RouteRegisteredMessage first, then destroy and power events, then the power gate,
// then the hook and game ids from the registered set, and last the fixed-number messages. A
// message that nothing claims returns 0 with handled false.
ui::LRESULT CMainWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) {
    ui::LRESULT result = 0;
    handled = RouteRegisteredMessage(msg, w, l, result);
    if (handled) return result;
    if (msg == ui::WM_DESTROY) {
        OnWindowDestroy();
        handled = true;
        return 0;
    }
    if (msg == ui::WM_POWERBROADCAST) {
        OnPowerBroadcast(w);
        handled = true;
        return 1;
    }
    // While suspended only the interface arrivals and removals get through,
    // so that no slot stays claimed without its connection after a resume.
    if (!PassesPowerGate(msg, powerGate_)) return 0;
    // Hook and game ids are registered at run time, so they are looked up rather than switched on.
    if (Registered().IsHook(msg)) {
        OnHookMessage(msg, w, l);
        handled = true;
        return 0;
    }
    if (Registered().GameIndex(msg) >= 0) {
        OnGameMessage(w, l);
        handled = true;
        return 0;
    }
    // handled stays false for an unknown message, which leaves it to the caller.
    handled = RouteFixedMessage(msg, w, l, result);
    return result;
}

// Messages handled ahead of the power gate.
bool CMainWnd::RouteRegisteredMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                      ui::LRESULT& result) {
    const RegisteredMessages& reg = Registered();
    result = 0;
    // WM_ACTIVATE is consumed here. The two mouse-tracking messages update the hover flag but
    // return false, so routing carries on; nothing later claims them, so they reach the caller
    // unhandled.
    switch (msg) {
        case ui::WM_ACTIVATE:
            OnActivate(w);
            return true;
        case ui::WM_MOUSELEAVE:
            OnMouseHover(false);
            return false;
        case ui::WM_MOUSEHOVER:
            OnMouseHover(true);
            return false;
        default:
            break;
    }
    // Rejecting 0 first keeps a registered id that holds 0 from matching.
    if (msg == 0) return false;
    if (msg == reg.instance) {
        platform::DebugOutF("软件标示 %d，%xd%xd", int(msg), unsigned(w), unsigned(l));
        OnInstanceMessage(l);
        return true;
    }
    // The first identity message is only relayed, posted unchanged to the settings window when
    // that window is open. It counts as handled either way.
    if (msg == reg.identity[kFirstIdentity]) {
        if (ui::CWindowWnd* set = children_[kChildSettings]) set->PostMessage(msg, w, l);
        return true;
    }
    if (msg == reg.identity[kLightControlStatus]) {
        OnLightControlStatusMessage(w, l);
        return true;
    }
    if (msg == reg.identity[kToolRequest]) {
        OnToolMessage();
        return true;
    }
    return false;
}

bool CMainWnd::RouteFixedMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, ui::LRESULT& result) {
    result = 0;
    switch (msg) {
        case ui::WM_COPYDATA:
            result = OnCopyData(l);
            return true;
        case ui::WM_DISPLAYCHANGE:
            platform::DebugOut("显示器分辨率发生变化");
            displayChanged_ = true;
            SetupDpi();
            return true;
        // Key presses are reported handled and do nothing else.
        case ui::WM_KEYDOWN:
        case ui::WM_SYSKEYDOWN:
            return true;
        case ui::WM_TIMER:
            OnTimer(w);
            return true;
        case ui::WM_DPICHANGED:
            // The low word of w is the new DPI; for example, w = 0x00900090 gives 144. l, when not
            // null, points to the rectangle the window moves to before it is centred.
            pm_.SetDPI(int(w & 0xFFFF));
            pm_.ResetDPIAssets();
            if (const auto* rc = reinterpret_cast<const QRect*>(l)) MoveWindow(*rc);
            CenterWindow();
            pm_.NeedUpdate();
            platform::DebugOut("界面 DPI 发生变化");
            return true;
        case kMsgTrayIcon:
            OnTrayIcon(l);
            return true;
        case kMsgInputHook:
            OnInputHookRequest(w);
            return true;
        case kMsgMenuCommand:
            OnMenuCommand(w);
            return true;
        // This case only writes a trace; no state changes.
        case kMsgDpiTrace:
            platform::DebugOut("界面 DPI 1发生变化");
            return true;
        case kMsgShowSettingProgress:
            if (ui::CControlUI* c = FindControl("setting_progress")) c->SetVisible(true);
            return true;
        case kMsgLanguageChanged:
            OnLanguageMessage(w);
            return true;
        case kMsgInterfaceArrived:
        case kMsgInterfaceRemoved:
            OnInterfaceMessage(msg, w);
            return true;
        case kMsgOpenSettingsCentred:
            ShowSettingsWindow(true);
            return true;
        case kMsgClearUpdateMark:
            // An empty fore image removes the update mark from the settings button.
            if (setBtn_) setBtn_->SetForeImage("");
            return true;
        case kMsgDeviceItem:
            OnDeviceItemMessage(w, l);
            return true;
        case kMsgAudioCaptureConnected:
            SendAudioCaptureSettings();
            return true;
        default:
            return false;
    }
}

void CMainWnd::OnActivate(ui::WPARAM w) {
    // Activation sets both flags. While the window is active, OnMouseHover returns early, so hover
    // stays 1 until deactivation clears both flags.
    active_ = hover_ = w ? 1 : 0;
    PassHoverFlag();
}

void CMainWnd::OnMouseHover(bool hover) {
    platform::DebugOut(hover ? "鼠标移入" : "鼠标移出");
    if (active_) return;
    hover_ = hover ? 1 : 0;
    PassHoverFlag();
}

void CMainWnd::OnLightControlStatusMessage(ui::WPARAM w, ui::LPARAM l) {
    // Only w = 1 with l of 0 or 1 is accepted. For example, w = 1, l = 1 sets the status to 1,
    // shows the on text and passes 1 to the devices, while w = 2 or l = 5 is ignored.
    if (w != 1 || (l != 0 && l != 1)) return;
    lightControlStatus_ = int(l);
    platform::DebugOutF("light-control status %d from another program", lightControlStatus_);
    SetLightControlText(lightControlStatus_);
    PassLightControlStatus(lightControlStatus_);
}

void CMainWnd::OnToolMessage() {
    const std::string tool(ipc::kToolWindowTitle);
    // Nothing is built unless a window with the tool title exists.
    if (!bus_->WindowExists(tool)) return;
    const std::vector<uint8_t> block = BuildToolBlock(StateWords());
    const QByteArray data(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    platform::DebugOut("device list sent to the tool window");
    // The payload is tagged with this process's id and with kCopyDataDeviceList.
    bus_->CopyDataTo(tool, int64_t(QCoreApplication::applicationPid()),
                     int64_t(kCopyDataDeviceList), data);
}

ui::LRESULT CMainWnd::OnCopyData(ui::LPARAM l) {
    const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
    if (!cds) return 0;
    // Take stores the block in copyData_ and reports its size. A size of 0 ends the message with 0
    // and no dispatch.
    const size_t taken = copyData_.Take(*cds);
    if (taken == 0) return 0;
    // Audio levels also need the number of claimed keyboard slots. Any other dwData is taken but
    // not acted on.
    if (cds->dwData == kCopyDataAudioLevels)
        audioLight_->ProcessAudioLevels(copyData_, ClaimedKeyboardSlots());
    else if (cds->dwData == kCopyDataAudioColours)
        audioLight_->ForwardAudioColor(copyData_);
    // The result is the number of bytes taken.
    return ui::LRESULT(taken);
}

void CMainWnd::OnPowerBroadcast(ui::WPARAM w) {
    if (w == ui::PBT_APMRESUMEAUTOMATIC) {
        powerGate_ = true;
        // The devices may have slept without power: the light-control status
        // and what lives only on the host go to them again.
        hostStateClock_.start();
        ReapplyHostState(false);
    } else if (w == ui::PBT_APMSUSPEND) {
        powerGate_ = false;
        // Suspend stops the retry timer, so no reapply runs while suspended, and it passes status
        // 0 to the lit devices. Power events other than resume and suspend change nothing.
        KillTimer(kHostStateTimerId);
        PassLightControlStatus(0);
    }
}

// With onlyDue false every device is asked; with true, only devices reporting HostStateDue are
// asked. due becomes true when any device's ReapplyHostState returns false.
void CMainWnd::ReapplyHostState(bool onlyDue) {
    const int status = lightControlStatus_;
    bool due = false;
    devices_.ForEach([&](IShellDevice* d) {
        // The call sits on the left of ||, so it runs for every device even after an earlier
        // device has already failed.
        if (!onlyDue || d->HostStateDue()) due = !d->ReapplyHostState(status) || due;
    });
    // A device that wakes up late is asked again, for a while; one that
    // comes back later still gets it when it is connected.
    if (due && hostStateClock_.elapsed() < kHostStateRetryMs)
        SetTimer(kHostStateTimerId, kHostStateTimerMs);
}

// True while any device item's device is writing a profile. Items without a device are skipped.
bool CMainWnd::AnyProfileWriteRunning() const {
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (DeviceItem(i)->Device() && DeviceItem(i)->Device()->IsApplyingProfile()) return true;
    return false;
}

void CMainWnd::OnHeadsetEditors(const ui::TNotifyUI& msg, const RouteHit& hit) {
    // Actions on a page that is not the headset's are ignored.
    if (auto* headset = dynamic_cast<pages::CTervanicZE6533Device*>(current_))
        headset->OnSoundEditorEvent(msg, hit.number);
}

void CMainWnd::OnGameMessage(ui::WPARAM w, ui::LPARAM l) {
    platform::DebugOutF("game event: wParam %d lParam %d", int(w), int(l));
    gameLight_.OnGameMessage(w, l, selected_);
    // Killing and re-setting the timer restarts the timeout on each game message, so
    // gameLight_.OnTimer runs only kGameLightTimeoutMs after the last one.
    KillTimer(kGameLightTimerId);
    SetTimer(kGameLightTimerId, kGameLightTimeoutMs);
}

void CMainWnd::OnTimer(ui::WPARAM id) {
    // Every timer is killed when it fires, so each acts once. Repeating needs a new SetTimer call,
    // as ReapplyHostState makes for the host-state timer.
    KillTimer(ui::UINT(id));
    switch (id) {
        case kDpiTimerId:
            SetupDpi();
            pm_.Invalidate();
            // The capture program is connected only while something uses it.
            if (audioLight_->AudioInUse()) {
                audioLight_->ConnectAudioCapture();
                if (audioLight_->Link().IsConnected()) SendAudioCaptureSettings();
            }
            break;
        case kTrayMenuTimerId:
            ShowTrayMenu();
            break;
        case kProfileSwitchTimerId:
            OnProfileSwitchTimer();
            break;
        case kGameLightTimerId:
            gameLight_.OnTimer();
            break;
        case kHostStateTimerId:
            ReapplyHostState(true);
            break;
        default:
            break;
    }
}

void CMainWnd::OnLanguageMessage(ui::WPARAM w) {
    // Texts reload only for kinds whose traits set reloadsTexts, and only after the language has
    // been applied.
    ApplyLanguage(int(w));
    devices_.ForEachWhere(&devices::KindTraits::reloadsTexts,
                          [](IShellDevice* d) { d->ReloadTexts(); });
}

void CMainWnd::StopThreads() {
    ShowWindow(false);
    // Blocking calls from workers into the UI are refused from now on, so a
    // worker caught in a synchronous send returns at once and can be joined.
    ui::BeginUiShutdown();
    // A stop request goes to every worker first, so they wind down together. Then each worker
    // still running is joined with a one-second wait, and the trace records whether it ended in
    // time.
    for (platform::WorkerThread& t : threads_)
        t.RequestStop();
    for (size_t slot = 0; slot < threads_.size(); ++slot) {
        platform::WorkerThread& t = threads_[slot];
        if (!t.IsRunning()) continue;
        QElapsedTimer clock;
        clock.start();
        t.Stop(1000);
        platform::DebugOut(clock.elapsed() <= 1000 ? "所有对象处于激发状态\n"
                                                   : "所有对象处于非激发状态，超时\n");
    }
    // Device threads and the audio light stop only after the workers.
    StopDeviceThreads();
    audioLight_->Shutdown();
}

// Shutdown order: hooks removed, tray icon deleted, child windows closed, threads stopped, bus
// stopped, and last the quit message posted.
void CMainWnd::OnWindowDestroy() {
    platform::DebugOut("退出测试");
    (void)deviceHook_.RemoveHooks();
    tray_.Delete();
    CloseChildWindows();
    StopThreads();
    bus_->Stop();
    ui::PostQuitMessage(0);
}

}  // namespace app
