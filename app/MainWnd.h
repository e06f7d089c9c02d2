#pragma once
// The main window: frame, tray icon, DPI, timers, the routing of every
// window message and control event of the main skin, the thread slots, and
// the messages exchanged with other programs.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <QElapsedTimer>

#include "app/AppBus.h"
#include "app/AudioLight.h"
#include "app/CopyData.h"
#include "app/GameLight.h"
#include "app/Language.h"
#include "app/MainRoutes.h"
#include "app/PowerWatch.h"
#include "app/ShellDevice.h"
#include "app/SkinFrame.h"
#include "devices/DeviceKinds.h"
#include "devices/links/DeviceRegistry.h"
#include "devices/macro/MacroRecording.h"
#include "hid/Catalog.h"
#include "hooks/DeviceHook.h"
#include "platform/WorkerThread.h"
#include "ui/Containers.h"
#include "ui/Tray.h"
#include "ui/Window.h"
#include "update/UpdateEntries.h"

namespace editors {
class CMacroControlUI;
}  // namespace editors
namespace devices::links {
class CDeviceLinks;
class CLightSyncThread;
}  // namespace devices::links
namespace hid::scan {
class CInterfaceSlots;
class CScanThread;
}  // namespace hid::scan

namespace app {

class CSetWnd;
class CMainDeviceLinks;
namespace pages {
class CDeviceOptionUI;
class CMpDevicePowerUI;
class CTervanicUSBDevice;
}  // namespace pages

constexpr int kThreadSlots = 20;
constexpr int kScanThreadSlot = 0;
constexpr int kAudioLightThreadSlot = 1;
constexpr int kLightSyncThreadSlot = 8;

constexpr unsigned kDpiTimerId = 1011;
constexpr unsigned kTrayMenuTimerId = 1032;
constexpr unsigned kProfileSwitchTimerId = 1055;
// After a resume, the devices whose host state is due are asked again every
// second for 15 s.
constexpr unsigned kHostStateTimerId = 1077;
constexpr int kHostStateTimerMs = 1000;
constexpr int kHostStateRetryMs = 15000;

// The rows the mouse and keyboard pages are built for at the first layout
// (their cable command rows).
constexpr size_t kMouseCommandRow = 4;
constexpr size_t kKeyboardCommandRow = 0;

constexpr int kMainDesignWidth = 1000;
constexpr int kMainDesignHeight = 640;

// While the system sleeps only the interface arrivals and removals pass.
bool PassesPowerGate(ui::UINT msg, bool gateOpen);

// 144 on monitors wider than 1500 and taller than 960 pixels, else 96.
int ChooseWindowDpi(const QSize& monitor);

// The device pages by kind, in creation order.
struct ShellDeviceLists {
    std::array<std::vector<IShellDevice*>, hid::kDeviceRowCount> byKind;

    std::vector<IShellDevice*>& Of(hid::DeviceKind kind) { return byKind.at(size_t(kind)); }
    // Every page of the kinds whose traits row has `flag` set.
    template <class Fn>
    void ForEachWhere(bool devices::KindTraits::*flag, Fn fn) {
        for (const devices::KindTraits* kind : devices::AllKinds())
            if (kind->*flag)
                for (IShellDevice* d : Of(kind->kind))
                    fn(d);
    }
    template <class Fn>
    void ForEach(Fn fn) {
        for (auto& list : byKind)
            for (IShellDevice* d : list)
                fn(d);
    }
};

// Child windows the main window closes or tells about a language change.
enum ChildWindow { kChildSettings = 0, kChildAbout, kChildColourPicker, kChildMusic, kChildCount };

class CMainWnd : public ui::WindowImplBase,
                 public ui::CWebBrowserEventHandler,
                 public SkinReceiver,
                 public hooks::IHookTarget {
  public:
    CMainWnd();
    ~CMainWnd() override;

    std::string GetWindowClassName() const override { return "MainWnd"; }
    std::string GetSkinFile() override { return "XML_MAIN"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::CControlUI* CreateControl(const char* className) override;
    const char* QueryControlText(const char* key, const char* type) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                    bool& handled) override;
    int Receive(SkinChangedParam param) override { return OnSkinChanged(param); }
    int OnSkinChanged(const SkinChangedParam& param);

    // Brings the window to the front (instance message, device arrival).
    void RestoreAndRaise();
    // --minimized: the window's first showing after start-up goes into the
    // tray instead, or to the task bar while no tray shows the icon (and on
    // into the tray once one does). Set before the window is created.
    void SetStartMinimized(bool minimized) { startMinimized_ = minimized; }
    // Closes the child windows and hides to the tray; without a tray the
    // window is minimised so that it can always be reached again.
    void HideToTray();
    void ApplyLanguage(int index);
    void ShowAboutWindow();
    void ShowSettingsWindow(bool centre);
    // What the settings window asks the update service about: the firmware
    // of the connected devices and the program's own version.
    std::vector<update::UpdateEntry> UpdateEntries() const;
    void CloseChildWindows();
    // Runs the music window; confirmed, its styles are kept and sent.
    void OpenMusicWindow();
    CAudioLight& AudioLight() { return *audioLight_; }
    // Claimed interface slots of keyboards (cable or receiver).
    int ClaimedKeyboardSlots() const;

    // Starts a worker in a thread slot; stopped and joined on WM_DESTROY.
    bool StartThread(int slot, std::string name, platform::WorkerThread::Body body);
    bool IsThreadRunning(int slot) const { return threads_[size_t(slot)].IsRunning(); }

    // State.
    int LightControlStatus() const { return lightControlStatus_; }
    bool IsPowerGateOpen() const { return powerGate_; }
    // Whether a page is sending a whole profile to its device (the sleep
    // inhibitor is kept until none is).
    bool AnyProfileWriteRunning() const;
    CPowerWatch& PowerWatch() { return *power_; }
    int WindowDpi() const { return dpi_; }
    int LanguageIndex() const { return language_.CurrentIndex(); }
    const CLanguage& Language() const { return language_; }
    const CCopyDataBuffers& CopyBuffers() const { return copyData_; }
    // A copy of the interface slots as the scan sees them.
    std::vector<hid::InterfaceSlot> Slots() const;
    ShellDeviceLists& Devices() { return devices_; }
    void SetSelectedDevice(IShellDevice* device) { selected_ = device; }

    // --- devices (MainDevices.cpp) ---------------------------------------
    // Builds the power item, selector item and page of a device kind for an
    // interface row (the command row of its product) and channel.
    bool CreateDevicePage(hid::DeviceKind kind, size_t row, int channel);
    void ShowDeviceItem(int index, bool visible, bool select);
    void HideLostDevice(int index);
    void SelectCurrentDevice();
    void SelectPreviousDevice();
    void SelectNextDevice();
    void SetPageFunction(int mode);
    int DeviceItemCount() const;
    pages::CDeviceOptionUI* DeviceItem(int index) const;
    int FindDeviceItem(const pages::CTervanicUSBDevice* device) const;
    // The item of the page that owns a wire-side device; -1 when none.
    int FindDeviceItem(const devices::CDevice* device) const;
    // The device of the selected item; nullptr when none is selected.
    pages::CTervanicUSBDevice* CurrentDevice() const { return current_; }
    int CurrentItemIndex() const { return currentItem_; }
    devices::links::CDeviceRegistry& Registry() { return registry_; }
    hid::scan::CInterfaceSlots& ScanSlots() { return *scanSlots_; }
    hid::scan::CScanThread* Scanner() const { return scan_.get(); }
    devices::links::CLightSyncThread* LightSync() const { return lightSync_.get(); }
    // Plugs the demo devices into the simulated bus and lets the scan find them.
    bool PlugDemoDevices();
    ui::CWindowWnd* ChildWindowAt(ChildWindow which) const { return children_[which]; }
    CAppBus& Bus() { return *bus_; }
    const ui::CTrayIcon& Tray() const { return tray_; }
    // The first pass of the scan has ended and the window was shown, or put
    // into the tray by --minimized.
    bool StartedUp() const { return startedUp_; }
    // The text of the last "not available yet" notice (for tests).
    const std::string& LastNotAvailable() const { return lastNotAvailable_; }
    // The four state words at the head of the tool block.
    std::array<int32_t, 4> StateWords() const;

    // --- input hooks (MainHooks.cpp) ---------------------------------------
    hooks::CDeviceHook& DeviceHook() { return deviceHook_; }
    // Installs (mode, with the keyboard hook and the mouse hook as asked) or
    // removes the hooks; while they are on, the device selector and the
    // page's profile panel are disabled.
    void SetHookMode(int mode, bool install, bool withKeyboard, bool withLibrary);
    // IHookTarget: a hook message, sent to this window at once.
    void DeliverHookMessage(hooks::HookMessage message, uint32_t wParam,
                            const void* record) override;

    // --- the macro recorder (MainMacros.cpp) ---------------------------------
    // The current page's macro editor records: input hooks installed in the
    // placement's mode, the device selector and the profile panel disabled.
    void StartMacroRecording(devices::macro::RecordPlacement placement,
                             devices::macro::MacroDelayMode mode);
    // The recording ends (hooks removed) and the recorded macro is saved.
    void StopMacroRecording();
    bool IsRecordingMacro() const { return recordingPage_ != nullptr; }

  private:
    using Handler = void (CMainWnd::*)(const ui::TNotifyUI&, const RouteHit&);
    static Handler HandlerFor(Route route);

    // Control-event handlers of the frame.
    void OnFirstLayout(const ui::TNotifyUI&, const RouteHit&);
    void OnRelayoutAndDpi(const ui::TNotifyUI&, const RouteHit&);
    void OnHideToTray(const ui::TNotifyUI&, const RouteHit&);
    void OnHideMainWindow(const ui::TNotifyUI&, const RouteHit&);
    void OnToggleLightControl(const ui::TNotifyUI&, const RouteHit&);
    void OnMinimize(const ui::TNotifyUI&, const RouteHit&);
    void OnMaximize(const ui::TNotifyUI&, const RouteHit&);
    void OnRestore(const ui::TNotifyUI&, const RouteHit&);
    void OnSkinButton(const ui::TNotifyUI&, const RouteHit&);
    void OnSettingsButton(const ui::TNotifyUI&, const RouteHit&);
    void OnSystemSettingsPanel(const ui::TNotifyUI&, const RouteHit&);
    void OnProfileSwitchCombo(const ui::TNotifyUI&, const RouteHit&);
    void OnProfileList(const ui::TNotifyUI&, const RouteHit&);
    void OnProfileSwitchTimer();
    void OnAudioLightSlider(const ui::TNotifyUI&, const RouteHit&);
    void OnMusicWindow(const ui::TNotifyUI&, const RouteHit&);
    // The first keyboard's wire side to the audio light, and its daemon.
    void StartAudioLight();
    void SendAudioCaptureSettings();
    void OnFeatureRoute(const ui::TNotifyUI&, const RouteHit&);
    void ShowNotAvailable(ui::CControlUI* control);
    void OnDeviceSwitching(const ui::TNotifyUI&, const RouteHit&);
    void OnDeviceSelection(const ui::TNotifyUI&, const RouteHit&);
    void OnPageTabs(const ui::TNotifyUI&, const RouteHit&);
    void OnDeviceSettings(const ui::TNotifyUI&, const RouteHit&);
    void OnDemoDevices(const ui::TNotifyUI&, const RouteHit&);
    void OnKeyButton(const ui::TNotifyUI&, const RouteHit&);
    void OnKeyEditorEvent(const ui::TNotifyUI&, const RouteHit&);
    // The lighting editor's events (MainLighting.cpp).
    void OnLightEditorEvent(const ui::TNotifyUI&, const RouteHit&);
    // "deng_same_mode": every open device takes the effect of the page's
    // device; the synchronisation thread runs it.
    void SynchroniseLighting(pages::CTervanicUSBDevice& source);
    // The macro editor's events, its action menu and the recorder's buttons.
    void OnMacroEditorEvent(const ui::TNotifyUI&, const RouteHit&);
    void OnMacroRecorderEvent(const ui::TNotifyUI&, const RouteHit&);
    // The fire-key editor's events, on a mouse's page only.
    void OnFireKeyEditorEvent(const ui::TNotifyUI&, const RouteHit&);
    editors::CMacroControlUI* CurrentMacroEditor() const;
    void ShowMacroActionMenu();
    bool OnMacroMenuItem(const std::string& name);
    // A hook message of the four recording modes, for the recording editor.
    void OnMacroHookMessage(int index, ui::WPARAM w, const void* record);
    void OnHeadsetEditors(const ui::TNotifyUI&, const RouteHit&);
    // Hook messages and the install request 0x41E.
    void OnHookMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l);
    void OnInputHookRequest(ui::WPARAM w);

    // Window messages.
    bool RouteRegisteredMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, ui::LRESULT& result);
    bool RouteFixedMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, ui::LRESULT& result);
    void OnActivate(ui::WPARAM w);
    void OnMouseHover(bool hover);
    void OnLightControlStatusMessage(ui::WPARAM w, ui::LPARAM l);
    void OnToolMessage();
    void OnWindowDestroy();
    void OnPowerBroadcast(ui::WPARAM w);
    // Every device (or only those whose host state is due) gets the
    // light-control status and the host's state again; timer 1077 repeats
    // it for the due ones until kHostStateRetryMs after the resume.
    void ReapplyHostState(bool onlyDue);
    void OnGameMessage(ui::WPARAM w, ui::LPARAM l);
    ui::LRESULT OnCopyData(ui::LPARAM l);
    void OnTimer(ui::WPARAM id);
    void OnTrayIcon(ui::LPARAM mouse);
    void OnMenuCommand(ui::WPARAM w);
    void OnMenuItem(const std::string& name);
    void OnLanguageMessage(ui::WPARAM w);
    void OnDeviceItemMessage(ui::WPARAM w, ui::LPARAM l);
    void OnInterfaceMessage(ui::UINT msg, ui::WPARAM slot);

    // Device pieces.
    void StartDeviceScan();
    void StopDeviceThreads();
    ui::CControlUI* BuildPiece(const char* skin, const char* iface,
                               const std::function<ui::CContainerUI*()>& make);
    pages::CTervanicUSBDevice* AsDevice(ui::CControlUI* page) const;
    void AddToKindList(pages::CTervanicUSBDevice* device);
    size_t VisibleItemCount() const;
    void UpdateSynchroMarks();
    void SelectVisibleNeighbour(int step);

    // Frame pieces.
    void SetupDpi();
    void ShowTrayMenu();
    void StopThreads();
    void FinishEmptyScanPass();
    // The instance message: the first pass of the scan ends (lParam 0), or
    // another copy was started (lParam 1).
    void OnInstanceMessage(ui::LPARAM l);
    void OnTrayShown(bool shown);
    void SetLightControlText(int status);
    void PassLightControlStatus(int status);
    void PassHoverFlag();
    void SetHiddenPause(bool paused);
    void UpdateNoDeviceLink();
    void ShowNoDevicePage(bool none);
    bool AnyDeviceItemVisible() const;
    template <class Fn>
    void ForEachLitDevice(Fn fn);

    std::unique_ptr<CAppBus> bus_;
    std::unique_ptr<CPowerWatch> power_;
    ui::CTrayIcon tray_;
    std::string lastNotAvailable_;
    std::array<platform::WorkerThread, kThreadSlots> threads_;
    std::array<ui::CWindowWnd*, kChildCount> children_{};
    std::unique_ptr<hid::scan::CInterfaceSlots> scanSlots_;
    devices::links::CDeviceRegistry registry_;
    std::unique_ptr<CMainDeviceLinks> linkUi_;
    std::unique_ptr<devices::links::CDeviceLinks> links_;
    std::unique_ptr<hid::scan::CScanThread> scan_;
    std::unique_ptr<devices::links::CLightSyncThread> lightSync_;
    pages::CTervanicUSBDevice* current_ = nullptr;
    int currentItem_ = -1;
    // The page whose profile combo started timer 1055.
    pages::CTervanicUSBDevice* profileSwitchPage_ = nullptr;
    ShellDeviceLists devices_;
    IShellDevice* selected_ = nullptr;
    CGameLight gameLight_;
    CCopyDataBuffers copyData_;
    std::unique_ptr<CAudioLight> audioLight_;
    CLanguage language_;
    hooks::CDeviceHook deviceHook_;
    // The page whose macro editor records; nullptr when none does.
    pages::CTervanicUSBDevice* recordingPage_ = nullptr;

    ui::CControlUI* closeBtn_ = nullptr;
    ui::CControlUI* maxBtn_ = nullptr;
    ui::CControlUI* restoreBtn_ = nullptr;
    ui::CControlUI* minBtn_ = nullptr;
    ui::CControlUI* skinBtn_ = nullptr;
    ui::CControlUI* gameModeBtn_ = nullptr;
    ui::CControlUI* cloudBtn_ = nullptr;
    ui::CControlUI* smartEyesBtn_ = nullptr;
    ui::CControlUI* setBtn_ = nullptr;

    int lightControlStatus_ = 1;
    int active_ = 0;
    int hover_ = 0;
    int dpi_ = 96;
    bool displayChanged_ = false;
    bool powerGate_ = true;
    QElapsedTimer hostStateClock_;  // since the last resume
    bool initialised_ = false;
    bool inDpiSetup_ = false;
    bool startMinimized_ = false;
    // Minimised while no tray showed the icon (--minimized, or a panel that
    // left): goes into the tray when one shows it.
    bool waitingForTray_ = false;
    // Shown (or put into the tray) after the first scan pass.
    bool startedUp_ = false;
    QSize screen_;
};

// The main window, for code that must reach it from elsewhere.
CMainWnd* MainWindow();

}  // namespace app
