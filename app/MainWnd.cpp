/*
 * Builds and runs the main window: it creates the controls its skins name, sizes the window for
 * the monitor's DPI, moves it between screen, task bar and tray, and opens modal child windows.
 * Notify asks RouteEvent for routes, HandlerFor maps each route to a member function, and each
 * handler runs guarded against missing skin controls. InitWindow runs first and publishes the
 * window through MainWindow(); OnFirstLayout then starts the device scan, the audio light thread
 * and the DPI timer. children_ holds one slot per child window, filled while that window's modal
 * loop runs, which keeps a second copy from opening.
 */
#include "app/MainWnd.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>

#include "app/AboutWnd.h"
#include "app/AppMessages.h"
#include "app/ColorSelectWnd.h"
#include "app/Dpi.h"
#include "app/MainDeviceLinks.h"
#include "app/MusicWnd.h"
#include "app/SetWnd.h"
#include "app/WindowHookBackend.h"
#include "app/ipc/MessageNames.h"
#include "app/pages/DeviceSettings.h"
#include "app/pages/KeyboardDevice.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/MousePadDevice.h"
#include "app/pages/ProfileButtons.h"
#include "app/pages/ZE6533Device.h"
#include "audiolight/AudioStyle.h"
#include "devices/links/LightSync.h"
#include "editors/CustomControls.h"
#include "hid/scan/InterfaceSlots.h"
#include "platform/Debug.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/Menu.h"
#include "ui/Resources.h"
#include "ui/SkinFault.h"
#include "ui/Text.h"
#include "update/DeviceFirmware.h"

namespace app {

namespace {
// Set in InitWindow; the destructor clears it only if it still points at that window.
CMainWnd* g_mainWnd = nullptr;

constexpr int kAppIconId = 107;
// The language key of the notice shown for a feature that does not exist yet.
constexpr const char* kNotAvailableText = "not_available_text";

// The program's own control classes the skins name without a "C...UI" spelling.
struct ControlMaker {
    // The name is matched without case against the class name in the skin, and make builds a new
    // control of that class.
    const char* name;
    ui::CControlUI* (*make)();
};
template <class T>
ui::CControlUI* Make() {
    return new T();
}
// CreateControl searches this table before the others.
const ControlMaker kOwnControls[] = {
    {"CircleProgress", Make<editors::CCircleProgressUI>},
    {"SelectPanel", Make<editors::CSelectPanelUI>},
    {"DeviceKeyButton", Make<editors::CDeviceKeyButtonUI>},
    {"HandImgButton", Make<editors::CHandImgButtonUI>},
    {"AudioRecord", Make<editors::CAudioRecordUI>},
    {"HandImgSelectButton", Make<editors::CHandImgSelectButtonUI>},
    {"RedioMacroButton", Make<editors::CRedioMacroButtonUI>},
    {"ComboEditContainerElement", Make<editors::CComboEditContainerElementUI>},
};

// The device objects, by the root element of their page skins.
const ControlMaker kDeviceClasses[] = {
    {"TervanicMouseDevice", Make<pages::CTervanicMouseDevice>},
    {"TervanicKeyboardDevice", Make<pages::CTervanicKeyboardDevice>},
    {"TervanicMousePadDevice", Make<pages::CTervanicMousePadDevice>},
    {"TervanicZE6533Device", Make<pages::CTervanicZE6533Device>},
};

// Placeholders that stand for a composite built from its own skin file.
struct Composite {
    const char* name;
    const char* skin;
};
// Each placeholder is built from its listed skin file, with this window as the callback.
const Composite kComposites[] = {
    {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml"},
};

// Desktop tools that show the keyboard (0) or mouse (1) settings.
struct PanelTool {
    int which;
    const char* program;
    const char* argument;
};
// For the requested panel, the programs are tried in this order, and the first one found on the
// path is started.
const PanelTool kPanelTools[] = {
    {0, "gnome-control-center", "keyboard"}, {0, "systemsettings", "kcm_keyboard"},
    {0, "xfce4-keyboard-settings", ""},      {1, "gnome-control-center", "mouse"},
    {1, "systemsettings", "kcm_mouse"},      {1, "xfce4-mouse-settings", ""},
};
}  // namespace

CMainWnd* MainWindow() {
    return g_mainWnd;
}

// Both sides must exceed the limits. 1920×1080 gives 144, while 1600×900 gives 96 (height not over
// 960) and so does 1500×1000 (width not over 1500).
int ChooseWindowDpi(const QSize& monitor) {
    return monitor.width() > 1500 && monitor.height() > 960 ? 144 : 96;
}

// links_ takes *scanSlots_ and *linkUi_, and audioLight_ takes bus_->Link(), so those members must
// be constructed before them.
CMainWnd::CMainWnd()
    : bus_(std::make_unique<CAppBus>(this)),
      scanSlots_(std::make_unique<hid::scan::CInterfaceSlots>()),
      linkUi_(std::make_unique<CMainDeviceLinks>(*this)),
      links_(std::make_unique<devices::links::CDeviceLinks>(*scanSlots_, registry_, *linkUi_)),
      audioLight_(std::make_unique<CAudioLight>(
          bus_->Link(), int64_t(QCoreApplication::applicationPid()), AudioCaptureProgram(),
          audiolight::AudioFileUserPath(), audiolight::AudioFileTemplatePath())) {
    RegisterHookAndGameMessages();
}

// Threads are stopped here with no timeout. The ordered shutdown with a one-second join is in
// StopThreads.
CMainWnd::~CMainWnd() {
    GetSkinObserver().RemoveReceiver(this);
    StopDeviceThreads();
    for (platform::WorkerThread& t : threads_)
        t.Stop();
    // Cleared only if no other window has taken the global since.
    if (g_mainWnd == this) g_mainWnd = nullptr;
}

// ---- initialisation --------------------------------------------------------

void CMainWnd::InitWindow() {
    platform::DebugOut("InitWindow");
    ui::CResourceManager& rm = ui::CResourceManager::Instance();
    rm.SetTextQuery(this);
    // Text lookups go through this window. lan_cn.xml is the starting language file; OnFirstLayout
    // later applies the saved language index.
    rm.LoadLanguage("lan_cn.xml");
    GetSkinObserver().AddReceiver(this);
    closeBtn_ = FindControl("closebtn");
    maxBtn_ = FindControl("maxbtn");
    restoreBtn_ = FindControl("restorebtn");
    minBtn_ = FindControl("minbtn");
    skinBtn_ = FindControl("skinbtn");
    gameModeBtn_ = FindControl("gamemodebtn");
    cloudBtn_ = FindControl("cloudbtn");
    smartEyesBtn_ = FindControl("smarteyesbtn");
    setBtn_ = FindControl("setbtn");
    // The caption buttons are routed here; the base class must not act on them too.
    closeButton_ = minButton_ = maxButton_ = restoreButton_ = nullptr;
    g_mainWnd = this;
    SetIcon(kAppIconId);
    // Tray events come back as kMsgTrayIcon, which RouteFixedMessage passes to OnTrayIcon.
    tray_.Create(this, kAppIconId, std::string(ipc::kInstanceName), kMsgTrayIcon);
    tray_.SetShownHandler([this](bool shown) { OnTrayShown(shown); });
    bus_->Start(std::string(ipc::kInstanceName));
    // The power watch asks AnyProfileWriteRunning whether a profile write is under way.
    power_ = std::make_unique<CPowerWatch>(this, [this] { return AnyProfileWriteRunning(); });
    deviceHook_.SetBackend(MakeSessionHookBackend());
}

void CMainWnd::OnFirstLayout(const ui::TNotifyUI&, const RouteHit&) {
    // Other programs are told through the second identity, with w = 1 and l = 1.
    bus_->AcceptOutsideNames();
    bus_->Broadcast(Registered().identity[kSecondIdentity], 1, 1);
    ApplyLanguage(ReadLanguageIndex());
    // The mouse and keyboard pages always exist; the others come with their devices.
    CreateDevicePage(hid::kKindMouse, kMouseCommandRow, 0);
    CreateDevicePage(hid::kKindKeyboard, kKeyboardCommandRow, 0);
    ShowDeviceItem(0, false, false);
    screen_ = ui::GetScreenSize();
    ShowWindow(false);
    // The scan ends its first pass with the instance message, which shows
    // the window; the light synchronisation and the audio light run beside it.
    StartDeviceScan();
    StartAudioLight();
    // After 100 ms, OnTimer runs SetupDpi and, if audio is in use, connects the capture program.
    SetTimer(kDpiTimerId, 100);
    initialised_ = true;
    audioLight_->LoadAudioFile();
}

void CMainWnd::StartAudioLight() {
    // Only the first keyboard device that is a CTervanicKeyboardDevice is given to the audio
    // light. With none, the daemon starts without a keyboard.
    for (IShellDevice* d : devices_.Of(hid::kKindKeyboard)) {
        if (auto* keyboard = dynamic_cast<pages::CTervanicKeyboardDevice*>(d)) {
            audioLight_->SetKeyboard(&keyboard->Keyboard());
            break;
        }
    }
    StartThread(kAudioLightThreadSlot, "audio light", [this](platform::StopEvent& stop) {
        // The connect callback only posts kMsgAudioCaptureConnected. The slider values are read
        // later, when the window handles that message.
        audioLight_->RunDaemon(stop, [this] { PostMessage(kMsgAudioCaptureConnected, 0, 0); });
    });
}

// Counts claimed slots whose type is keyboard or keyboard receiver. OnCopyData passes this count
// along with the audio levels.
int CMainWnd::ClaimedKeyboardSlots() const {
    int count = 0;
    for (const hid::InterfaceSlot& slot : Slots())
        if (slot.claimed &&
            (slot.typeCode == hid::kTypeKeyboard || slot.typeCode == hid::kTypeKeyboardReceiver))
            ++count;
    return count;
}

// Without a scan thread the first scan pass finds nothing and ends at once;
// it ends as the scan thread's does, with the instance message.
void CMainWnd::FinishEmptyScanPass() {
    // l is 0, so OnInstanceMessage treats this like the scan's own first pass and may start the
    // window in the tray.
    if (!IsThreadRunning(kScanThreadSlot)) PostMessage(Registered().instance, 0, 0);
}

bool CMainWnd::StartThread(int slot, std::string name, platform::WorkerThread::Body body) {
    // An out-of-range slot starts nothing and returns false.
    if (slot < 0 || slot >= kThreadSlots) return false;
    return threads_[size_t(slot)].Start(std::move(name), std::move(body));
}

// Lookup order: own controls, then composites built from their skin file with this window's paint
// manager, then device pages. An unknown name gives nullptr.
ui::CControlUI* CMainWnd::CreateControl(const char* className) {
    for (const ControlMaker& m : kOwnControls)
        if (ui::EqualsNoCase(className, m.name)) return m.make();
    for (const Composite& c : kComposites) {
        if (ui::EqualsNoCase(className, c.name)) {
            ui::CDialogBuilder builder;
            return builder.Create(c.skin, this, &pm_);
        }
    }
    for (const ControlMaker& m : kDeviceClasses)
        if (ui::EqualsNoCase(className, m.name)) return m.make();
    // The feature editors are created here once they exist.
    return nullptr;
}

// Supplies no text for any control.
const char* CMainWnd::QueryControlText(const char*, const char*) {
    return nullptr;
}

// ---- skin, language, DPI ---------------------------------------------------

int CMainWnd::OnSkinChanged(const SkinChangedParam& param) {
    ui::CControlUI* root = FindControl("root");
    // Without a root control nothing changes and 0 is returned.
    if (!root) return 0;
    // A colour clears the background image, and an image sets the colour to 0, so only one of the
    // two shows.
    if (param.isColor) {
        root->SetBkColor(param.color);
        root->SetBkImage("");
    } else {
        root->SetBkColor(0);
        root->SetBkImage(param.image);
    }
    root->Invalidate();
    return 1;
}

void CMainWnd::ApplyLanguage(int index) {
    // A failed language switch leaves the DPI assets and the child windows untouched.
    if (!language_.ApplyLanguage(index)) return;
    pm_.ResetDPIAssets();
    pm_.Invalidate();
    for (ui::CWindowWnd* child : children_)
        if (child && child->IsWindow()) child->SendMessage(kMsgLanguageChanged, 0, 0);
    pm_.NeedUpdate();
}

void CMainWnd::SetupDpi() {
    // inDpiSetup_ blocks re-entry: the resizes below can raise a windowsize notification, whose
    // route calls SetupDpi again.
    if (inDpiSetup_ || !IsWindow()) return;
    inDpiSetup_ = true;
    const bool wasMinimized = IsWindowVisible() && IsMinimized();
    const bool wasShown = IsWindowVisible() && !wasMinimized;
    // A hidden or minimised window is restored first and put back into its earlier state at the
    // end.
    if (!wasShown) SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
    const QRect monitor = ui::GetMonitorRect(GetWindowRect().center());
    dpi_ = ValidDpiOr96(ChooseWindowDpi(monitor.size()), "MAIN_WND DPI SET ERROR");
    // The client is sized to the design size at 96 DPI first, then to the scaled size at dpi_. The
    // second size therefore comes from the design values, not from the current size.
    ui::CPaintManagerUI::SetAllDPI(96);
    ResizeClient(kMainDesignWidth, kMainDesignHeight);
    ui::CPaintManagerUI::SetAllDPI(dpi_);
    ResizeClient(pm_.ScaleValue(kMainDesignWidth), pm_.ScaleValue(kMainDesignHeight));
    CenterWindow();
    // A minimised window goes back to the task bar, not out of sight: with
    // no tray icon nothing could bring a hidden one back.
    if (wasMinimized)
        ShowWindowCmd(ui::SW_MINIMIZE);
    else
        ShowWindow(wasShown, false);
    inDpiSetup_ = false;
}

// ---- bring to front, tray ---------------------------------------------------

bool CMainWnd::AnyDeviceItemVisible() const {
    // Only DeviceOption controls inside device_select_layout count. Without that layout, no item
    // is visible.
    ui::CControlUI* layout = FindControl("device_select_layout");
    if (!layout) return false;
    for (ui::CControlUI* item : ui::CPaintManagerUI::FindSubControlsByClass(layout, "DeviceOption"))
        if (item->IsVisible()) return true;
    return false;
}

void CMainWnd::UpdateNoDeviceLink() {
    ShowNoDevicePage(!AnyDeviceItemVisible());
}

void CMainWnd::SetHiddenPause(bool paused) {
    devices_.ForEachWhere(&devices::KindTraits::pausesWhenHidden,
                          [paused](IShellDevice* d) { d->SetHiddenPause(paused); });
    // Nothing previews on a hidden window: the lighting threads may idle.
    devices_.ForEach([paused](IShellDevice* d) { d->SetPreviewsSeen(!paused); });
}

void CMainWnd::OnInstanceMessage(ui::LPARAM l) {
    // The start-up tray path is taken only once: for the first instance message with l = 0 while
    // startMinimized_ is set. Every later instance message restores and raises the window.
    const bool intoTray = startMinimized_ && !startedUp_ && l == 0;
    startedUp_ = true;
    if (!intoTray) {
        RestoreAndRaise();
        return;
    }
    UpdateNoDeviceLink();
    HideToTray();
    // If no tray shows the icon, HideToTray has minimised instead, so the window waits to move
    // into the tray once a tray appears.
    waitingForTray_ = !tray_.IsShown();
    platform::DebugOutF("started into the %s", waitingForTray_ ? "task bar" : "tray");
}

void CMainWnd::OnTrayShown(bool shown) {
    // Ignored before the first instance message or once the window is gone.
    if (!startedUp_ || !IsWindow()) return;
    if (shown) {
        // Minimised because no tray showed the icon (at start-up, or after a
        // panel left): into the tray now, unless the user brought it up.
        if (waitingForTray_ && IsWindowVisible() && IsMinimized()) ShowWindow(false);
        waitingForTray_ = false;
        return;
    }
    if (!IsWindowVisible()) {
        // Nothing would bring a window hidden in a tray that left back.
        ShowWindowCmd(ui::SW_MINIMIZE);
        waitingForTray_ = true;
    }
}

void CMainWnd::RestoreAndRaise() {
    waitingForTray_ = false;
    UpdateNoDeviceLink();
    SetHiddenPause(false);
    SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
    ShowWindow(true, true);
    SetTopMost(true);
    // The copied watch lets the delayed call see whether the window has been destroyed. The window
    // stays topmost for about 10 ms, then drops back.
    ui::LifeWatch watch = life_;
    QTimer::singleShot(10, [this, watch] {
        if (!watch.expired() && IsWindow()) SetTopMost(false);
    });
    platform::DebugOutF("main window restored and raised (visible %d)", IsWindowVisible() ? 1 : 0);
}

void CMainWnd::CloseChildWindows() {
    for (ui::CWindowWnd* child : children_)
        if (child && child->IsWindow()) child->Close(0);
    // The stage colour picker and the skin frame are not in children_, so they are closed
    // separately.
    if (CColorSelectWnd* picker = pages::OpenStageColourPicker(); picker && picker->IsWindow())
        picker->Close(0);
    if (CSkinFrame* frame = CSkinFrame::Current()) frame->Close(0);
}

void CMainWnd::HideToTray() {
    CloseChildWindows();
    if (tray_.IsShown()) {
        ShowWindow(false);
    } else {
        // No tray shows our icon, so nothing could bring a hidden window
        // back: keep it in the task bar.
        ShowWindowCmd(ui::SW_MINIMIZE);
    }
    SetHiddenPause(true);
}

void CMainWnd::OnTrayIcon(ui::LPARAM mouse) {
    // Right-button up opens the menu from a 10 ms timer through OnTimer. Only left-button up
    // toggles the window; other mouse messages are ignored.
    if (mouse == ui::WM_RBUTTONUP) {
        SetTimer(kTrayMenuTimerId, 10);
        return;
    }
    if (mouse != ui::WM_LBUTTONUP) return;
    UpdateNoDeviceLink();
    // A visible, not minimised window is hidden. Otherwise the window is sized for DPI and raised.
    if (IsWindowVisible() && !IsMinimized()) {
        ShowWindowCmd(ui::SW_HIDE);
        SetHiddenPause(true);
        return;
    }
    SetupDpi();
    RestoreAndRaise();
    pm_.NeedUpdate();
}

void CMainWnd::ShowTrayMenu() {
    const QPoint pt = ui::GetCursorPos();
    ui::CMenuWnd::ShowMenu(this, "menu.xml", pt, ui::CMenuWnd::AlignForTaskbar(pt), dpi_);
}

void CMainWnd::OnMenuCommand(ui::WPARAM w) {
    // The command is fetched by w. A null result means there is no command, and nothing happens.
    std::unique_ptr<ui::MenuCmd> cmd = ui::TakeMenuCmd(w);
    if (!cmd) return;
    if (ui::EqualsNoCase(cmd->name, "exit")) {
        CloseChildWindows();
        // Closing the window leads to WM_DESTROY and so to OnWindowDestroy.
        Close(0);
        return;
    }
    OnMenuItem(cmd->name);
}

void CMainWnd::OnMenuItem(const std::string& name) {
    if (ui::EqualsNoCase(name, "about_menu"))
        ShowAboutWindow();
    else if (ui::EqualsNoCase(name, "setwnd_menu"))
        ShowSettingsWindow(false);
    else
        (void)OnMacroMenuItem(name);
}

// ---- dialogs ------------------------------------------------------------

void CMainWnd::ShowAboutWindow() {
    // The slot allows one about window at a time. It holds the pointer only while ShowModal runs,
    // and the unique_ptr owns the window throughout.
    if (children_[kChildAbout]) return;
    auto about = std::make_unique<CAboutWnd>();
    // A failed Create returns with the slot still empty.
    if (!about->Create(this, "  ", ui::WS_VISIBLE | ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0, 800,
                       572))
        return;
    children_[kChildAbout] = about.get();
    about->CenterWindow();
    about->ShowModal();
    children_[kChildAbout] = nullptr;
}

std::vector<update::UpdateEntry> CMainWnd::UpdateEntries() const {
    const devices::links::DeviceLists lists = registry_.Snapshot();
    update::DeviceFirmwareList firmware;
    // There is one firmware entry per update row, with the row index taken as the device kind.
    for (size_t row = 0; row < update::kDeviceUpdateRows; ++row)
        firmware[row] = update::FirmwareOfKind(lists.Of(hid::DeviceKind(row)));
    return update::BuildUpdateEntries(firmware, update::GetInstalledVersion());
}

void CMainWnd::ShowSettingsWindow(bool centre) {
    if (children_[kChildSettings]) return;
    auto set = std::make_unique<CSetWnd>();
    // Given before the window exists: its first layout starts the service.
    set->SetUpdateEntries(UpdateEntries());
    if (!set->Create(this, "SetWnd", ui::WS_VISIBLE | ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0,
                     CSetWnd::kWidth, CSetWnd::kHeight))
        return;
    set->SetDpi(dpi_);
    children_[kChildSettings] = set.get();
    set->SetMainWindow(this, language_.CurrentIndex());
    if (centre) {
        set->CenterWindow();
    } else {
        const QRect main = GetWindowRect();
        QRect r = set->GetWindowRect();
        // When not centred, the window's top-right corner goes 30 units left of and 60 units below
        // the main window's top-right corner, both scaled by dpi_.
        r.moveTopRight(
            QPoint(main.right() - ui::ScaleByDpi(30, dpi_), main.top() + ui::ScaleByDpi(60, dpi_)));
        set->MoveWindow(r);
    }
    set->ShowModal();
    children_[kChildSettings] = nullptr;
}

// ---- control events ---------------------------------------------------------

CMainWnd::Handler CMainWnd::HandlerFor(Route route) {
    struct Row {
        Route route;
        Handler handler;
    };
    static const Row kHandlers[] = {
        {Route::FirstLayout, &CMainWnd::OnFirstLayout},
        {Route::RelayoutAndDpi, &CMainWnd::OnRelayoutAndDpi},
        {Route::HideToTray, &CMainWnd::OnHideToTray},
        {Route::HideMainWindow, &CMainWnd::OnHideMainWindow},
        {Route::ToggleLightControl, &CMainWnd::OnToggleLightControl},
        {Route::Minimize, &CMainWnd::OnMinimize},
        {Route::Maximize, &CMainWnd::OnMaximize},
        {Route::Restore, &CMainWnd::OnRestore},
        {Route::SkinFrame, &CMainWnd::OnSkinButton},
        {Route::SettingsWindow, &CMainWnd::OnSettingsButton},
        {Route::SystemSettingsPanel, &CMainWnd::OnSystemSettingsPanel},
        {Route::ProfileSwitchTimer, &CMainWnd::OnProfileSwitchCombo},
        {Route::ProfileList, &CMainWnd::OnProfileList},
        {Route::AudioLightLink, &CMainWnd::OnAudioLightSlider},
        {Route::MusicWindow, &CMainWnd::OnMusicWindow},
        {Route::DeviceSwitching, &CMainWnd::OnDeviceSwitching},
        {Route::DeviceSelection, &CMainWnd::OnDeviceSelection},
        {Route::PageTabs, &CMainWnd::OnPageTabs},
        {Route::MouseSettings, &CMainWnd::OnDeviceSettings},
        {Route::MouseSettingsDrag, &CMainWnd::OnDeviceSettings},
        {Route::PollingRate, &CMainWnd::OnDeviceSettings},
        {Route::KeyboardSettings, &CMainWnd::OnDeviceSettings},
        {Route::TypingTestReset, &CMainWnd::OnDeviceSettings},
        {Route::DpiStageColour, &CMainWnd::OnDeviceSettings},
        {Route::DemoDevices, &CMainWnd::OnDemoDevices},
        {Route::KeySelect, &CMainWnd::OnKeyButton},
        {Route::KeyEditor, &CMainWnd::OnKeyEditorEvent},
        {Route::HeadsetEditors, &CMainWnd::OnHeadsetEditors},
        {Route::KeyComboOwnHandler, &CMainWnd::OnKeyEditorEvent},
        {Route::KeyAssignmentRefresh, &CMainWnd::OnKeyEditorEvent},
        {Route::LightingEditor, &CMainWnd::OnLightEditorEvent},
        {Route::LightingAudioRecord, &CMainWnd::OnLightEditorEvent},
        {Route::AudioColours, &CMainWnd::OnLightEditorEvent},
        {Route::ColourPreset, &CMainWnd::OnLightEditorEvent},
        {Route::AudioColourPreset, &CMainWnd::OnLightEditorEvent},
        {Route::MacroEditor, &CMainWnd::OnMacroEditorEvent},
        {Route::MacroRecorder, &CMainWnd::OnMacroRecorderEvent},
        {Route::FireKeyEditor, &CMainWnd::OnFireKeyEditorEvent},
    };
    // Linear search; a route not in the table goes to OnFeatureRoute.
    for (const Row& r : kHandlers)
        if (r.route == route) return r.handler;
    return &CMainWnd::OnFeatureRoute;
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    // A notification without a sender is routed with an empty name.
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (msg.sType != "timer") platform::DebugOutF("notify %s %s", msg.sType.c_str(), name.c_str());
    // Caption buttons of features this program does not have.
    if (msg.sType == "click" && msg.pSender &&
        (msg.pSender == gameModeBtn_ || msg.pSender == cloudBtn_ || msg.pSender == smartEyesBtn_))
        ShowNotAvailable(msg.pSender);
    const RouteResult result = RouteEvent(msg.sType, name);
    // A control some handler cannot do without missing from the skin ends
    // that handler only, with its text in the trace.
    for (const RouteHit& hit : result.hits)
        ui::RunSkinGuarded([&] { (this->*HandlerFor(hit.route))(msg, hit); });
    // The base class sees the event only when the routes left passOn set and the window still
    // exists after the handlers ran.
    if (result.passOn && IsWindow()) WindowImplBase::Notify(msg);
}

void CMainWnd::OnRelayoutAndDpi(const ui::TNotifyUI&, const RouteHit&) {
    if (ui::CControlUI* root = FindControl("root")) root->NeedUpdate();
    SetupDpi();
}

void CMainWnd::OnHideToTray(const ui::TNotifyUI&, const RouteHit&) {
    HideToTray();
}
void CMainWnd::OnHideMainWindow(const ui::TNotifyUI&, const RouteHit&) {
    ShowWindow(false);
}

void CMainWnd::OnToggleLightControl(const ui::TNotifyUI&, const RouteHit&) {
    // Any status other than 1 becomes 1, and 1 becomes 0.
    lightControlStatus_ = lightControlStatus_ == 1 ? 0 : 1;
    // Other programs receive the new status on the second identity, with w = 1 and l set to the
    // status.
    bus_->Broadcast(Registered().identity[kSecondIdentity], 1, lightControlStatus_);
    SetLightControlText(lightControlStatus_);
    PassLightControlStatus(lightControlStatus_);
}

void CMainWnd::OnMinimize(const ui::TNotifyUI&, const RouteHit&) {
    SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
}
void CMainWnd::OnMaximize(const ui::TNotifyUI&, const RouteHit&) {
    SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE, 0);
}
void CMainWnd::OnRestore(const ui::TNotifyUI&, const RouteHit&) {
    SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
}
void CMainWnd::OnSkinButton(const ui::TNotifyUI& msg, const RouteHit&) {
    CSkinFrame::Open(this, msg.pSender);
}
void CMainWnd::OnSettingsButton(const ui::TNotifyUI&, const RouteHit&) {
    ShowSettingsWindow(false);
}

void CMainWnd::OnSystemSettingsPanel(const ui::TNotifyUI&, const RouteHit& hit) {
    for (const PanelTool& tool : kPanelTools) {
        // hit.number picks the panel: 0 for keyboard, 1 for mouse. Any other number starts
        // nothing.
        if (tool.which != hit.number) continue;
        const QString program = QStandardPaths::findExecutable(tool.program);
        // A program not on the path is skipped in favour of the next. If none is found, nothing
        // starts.
        if (program.isEmpty()) continue;
        QStringList args;
        if (*tool.argument) args << tool.argument;
        QProcess::startDetached(program, args);
        return;
    }
}

// Quick successive selections end in one switch, 400 ms after the last.
void CMainWnd::OnProfileSwitchCombo(const ui::TNotifyUI& msg, const RouteHit&) {
    // Each selection overwrites the page to switch, so the timer acts on the page of the last
    // selection.
    profileSwitchPage_ = pages::PageOfControl(msg.pSender);
    SetTimer(kProfileSwitchTimerId, 400);
}

void CMainWnd::OnAudioLightSlider(const ui::TNotifyUI& msg, const RouteHit&) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(msg.pSender);
    if (!slider) return;
    // The channel is the first letter of the name. For example, "G_light_slider" at 128 sets
    // "G_light_label" to "G 128" and sends index 1.
    const std::string channel = msg.pSender->GetName().substr(0, 1);
    if (ui::CControlUI* label = FindControl(channel + "_light_label"))
        label->SetText(channel + " " + std::to_string(slider->GetValue()));
    static constexpr std::string_view kChannels = "RGB";
    // An empty name or a letter outside RGB updates no channel.
    const size_t index = kChannels.find(char(std::toupper(channel.empty() ? ' ' : channel[0])));
    if (index != std::string_view::npos)
        audioLight_->SendLightSlider(int(index), slider->GetValue());
}

// After a connection the capture program learns the style colour and the
// sliders' values, which it does not keep itself.
void CMainWnd::SendAudioCaptureSettings() {
    // A missing slider sends 255 for its channel.
    std::array<int, 3> values{255, 255, 255};
    const char* const names[] = {"R_light_slider", "G_light_slider", "B_light_slider"};
    for (size_t c = 0; c < values.size(); ++c)
        if (auto* slider = FindControlAs<ui::CSliderUI>(names[c])) values[c] = slider->GetValue();
    audioLight_->SendSettings(values);
}

void CMainWnd::OnMusicWindow(const ui::TNotifyUI&, const RouteHit&) {
    OpenMusicWindow();
}

void CMainWnd::OpenMusicWindow() {
    if (children_[kChildMusic]) return;
    auto music = std::make_unique<MusicWnd>();
    if (!music->Create(this, "  ", ui::WS_VISIBLE | ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0,
                       MusicWnd::kWidth, MusicWnd::kHeight))
        return;
    music->SetDpi(dpi_);
    music->SetAudioStyleInfo(audioLight_->GetAudioStyleInfo());
    children_[kChildMusic] = music.get();
    music->CenterWindow();
    // The style is confirmed only when the dialog's modal result is 1.
    if (music->ShowModal() == 1) audioLight_->ConfirmAudioStyle(music->GetAudioStyleInfo());
    children_[kChildMusic] = nullptr;
}

// Routes to features of the device pages and editors that do not exist yet:
// a click says so at the control instead of doing nothing.
void CMainWnd::OnFeatureRoute(const ui::TNotifyUI& msg, const RouteHit&) {
    // Other event types on such routes do nothing.
    if (msg.sType == "click") ShowNotAvailable(msg.pSender);
}

void CMainWnd::ShowNotAvailable(ui::CControlUI* control) {
    if (!control) return;
    const std::string text = ui::CResourceManager::Instance().GetText(kNotAvailableText);
    const QRect at = control->GetScreenRect();
    // The last text shown is kept in lastNotAvailable_.
    lastNotAvailable_ = text;
    // The tip appears at the middle of the control's bottom edge.
    QToolTip::showText(QPoint(at.center().x(), at.bottom()), QString::fromStdString(text),
                       GetHWND());
}

}  // namespace app
