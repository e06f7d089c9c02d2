#pragma once
// How every window test starts and ends the program's main window: private
// configuration and data folders, a window made as the program makes it, and
// a close that lets what the window left run out and leaves no bus and no
// shutdown flag behind for the next test.
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "app/MainWnd.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Thread.h"

namespace apptest {

// The program's configuration and data folders inside `home`.
inline void UsePrivateFolders(const QTemporaryDir& home) {
    UsePrivateFolders(home.path().toStdString());
}

// The main window with the program's title and style (`beforeCreate` sets
// what the program's command line would); nullptr when it cannot be made.
inline std::unique_ptr<app::CMainWnd> OpenMainWindow(
    int width = 800, int height = 572,
    const std::function<void(app::CMainWnd&)>& beforeCreate = {}) {
    ui::ResetUiShutdown();
    auto wnd = std::make_unique<app::CMainWnd>();
    if (beforeCreate) beforeCreate(*wnd);
    if (!wnd->Create(nullptr, "BROMMELIVANTOS", 0x96CA0000u, 0, 0, 0, width, height))
        return nullptr;
    return wnd;
}

// A new, empty simulated bus, made the active one: devices plugged into it
// reach the window's scan.
inline std::shared_ptr<sim::SimBus> UseNewSimBus() {
    auto bus = std::make_shared<sim::SimBus>();
    hid::SetActiveBus(bus);
    return bus;
}

// What a window test on simulated devices starts with, in one call: private
// folders in `home`, a new active simulated bus in `bus`, and the main window
// (nullptr when it cannot be made).
inline std::unique_ptr<app::CMainWnd> OpenOnSimBus(const QTemporaryDir& home,
                                                   std::shared_ptr<sim::SimBus>& bus,
                                                   int width = 800, int height = 572) {
    UsePrivateFolders(home);
    bus = UseNewSimBus();
    return OpenMainWindow(width, height);
}

inline void CloseMainWindow(std::unique_ptr<app::CMainWnd>& wnd) {
    if (wnd && wnd->IsWindow()) {
        wnd->Close(0);
        uitest::Pump(50);
    }
    wnd.reset();
    uitest::Pump();
    hid::SetActiveBus(nullptr);
    ui::ResetUiShutdown();
}

}  // namespace apptest
