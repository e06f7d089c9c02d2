/*
 * Starts and ends the program. It reads the minimized option, sets up the toolkit, loads four
 * in-memory fonts and registers the instance message. If another copy holds the instance lock, it
 * asks that copy to come forward and returns. Otherwise it loads resources, registers control
 * classes and identity messages, and runs the main window's message loop. It then releases the
 * resources, the lock and the fonts, in that order.
 */
#include "app/AppEntry.h"

#include "app/pages/UsbDevice.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <array>
#include <cstring>
#include <memory>

#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/MemoryFont.h"
#include "app/UpdateListItem.h"
#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "editors/CustomControls.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "profiles/Autostart.h"
#include "ui/Application.h"
#include "ui/Builder.h"
#include "ui/Resources.h"

namespace app {

namespace {
constexpr uint32_t kMainWindowStyle = 0x96CA0000u;

void LoadFonts(std::array<CMemoryFont, 4>& fonts) {
    for (size_t i = 0; i < fonts.size(); ++i)
        fonts[i].Load(kFontFiles[i]);
}

void UnloadFonts(std::array<CMemoryFont, 4>& fonts) {
    // Fonts are unloaded in the reverse of their load order. The form `i-- > 0` ends after index 0
    // without the unsigned counter wrapping round.
    for (size_t i = fonts.size(); i-- > 0;)
        fonts[i].Unload();
}

int RunMainWindow(bool minimized) {
    auto wnd = std::make_unique<CMainWnd>();
    wnd->SetStartMinimized(minimized);
    // If the main window cannot be created, the run ends with 0 without entering the loop.
    if (!wnd->Create(nullptr, std::string(ipc::kInstanceName), kMainWindowStyle, 0, 0, 0, 800, 572))
        return 0;
    wnd->CenterWindow();
    ui::MessageLoop();
    // The window is destroyed as soon as the loop returns, before the caller releases the
    // resources it drew from.
    wnd.reset();
    return 0;
}
}  // namespace

bool StartsMinimized(int argc, const char* const* argv) {
    // The scan starts at index 1 to skip the program path, and skips null entries.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], profiles::kMinimizedOption) == 0) return true;
    return false;
}

void RegisterControlClasses() {
    editors::RegisterCustomControls();
    pages::RegisterPageControls();
    ui::CControlFactory::Instance().RegisterControl("UpdateInfoListItemUI",
                                                    [] { return new CUpdateInfoListItemUI; });
}

void AnnounceToRunningCopy() {
    ipc::CBusLink link;
    // When the broadcast fails there is nothing to flush, so the round trip below is skipped.
    if (!link.Broadcast(std::string(ipc::kInstanceName), 0, 1)) return;
    // A round trip to the bus makes sure the signal left before we exit.
    if (QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface())
        bus->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

int RunApplication(int argc, char** argv) {
    const bool minimized = StartsMinimized(argc, argv);
    ui::PrepareApplication();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("brommelivantos");
    QApplication::setDesktopFileName("brommelivantos");
    // Closing the last window does not end the application, so the program keeps running with no
    // window open.
    QApplication::setQuitOnLastWindowClosed(false);
    ui::ApplyTheme(qapp);

    std::array<CMemoryFont, 4> fonts;
    LoadFonts(fonts);
    const UINT instance = RegisterInstanceMessage();
    platform::DebugOutF("软件标示：%d", int(instance));
    // An instance number that is not recognised ends the run here, before the lock is taken or any
    // window is made.
    if (!IsRegisteredNumber(instance)) {
        UnloadFonts(fonts);
        return 0;
    }
    platform::InstanceLock lock{std::string(ipc::kInstanceName)};
    // The run stops only when the lock cannot be taken and another process is found holding it. A
    // failed acquire with no other holder carries on.
    if (!lock.TryAcquire() &&
        platform::InstanceLock::IsHeldElsewhere(std::string(ipc::kInstanceName))) {
        AnnounceToRunningCopy();
        UnloadFonts(fonts);
        return 0;
    }
    ui::InitResources(platform::ProgramFolder());
    RegisterControlClasses();
    RegisterIdentityMessages();
    RunMainWindow(minimized);
    ui::CResourceManager::Instance().Release();
    lock.Release();
    UnloadFonts(fonts);
    return 0;
}

}  // namespace app
