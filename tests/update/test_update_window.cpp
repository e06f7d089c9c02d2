// The settings window's update list on Qt's offscreen platform, on a private
// session bus, against a real HTTPS server on 127.0.0.1: the check shown
// item by item, a signed package downloaded, verified and run, the updater's
// report travelling over the bus, and closing in the middle of a stalled
// download.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "app/MainWnd.h"
#include "app/SetWnd.h"
#include "app/UpdateListItem.h"
#include "tests/app/MainWindowRig.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/update/UpdateServer.h"
#include "ui/List.h"
#include "ui/Resources.h"
#include "update/LastCheck.h"

namespace {

using namespace updatetest;
using uitest::Pump;

// Registers the whole-shell environment during static initialisation. kEnv only exists to make
// that call.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// The program's own entry ("1.0.1" at build time) is the only one without
// devices.
const char* kAppKey = "KORVA_0_ALL_BROMMELIVANTOS_1";

class UpdateWindowTest : public ::testing::Test {
  protected:
    // Each test gets its own config, data and cache folders through the XDG variables. The update
    // key, CA file and service URL are passed to the program through environment variables.
    void SetUp() override {
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            unsetenv(v);
        for (const char* d : {"config", "data", "cache"})
            fs::create_directories(home.Path() + d);
        setenv("XDG_CONFIG_HOME", (home.Path() + "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Path() + "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home.Path() + "cache").c_str(), 1);
        crypto.MakeCertificate("local", "IP:127.0.0.1");
        setenv("BROMMELIVANTOS_UPDATE_KEY", crypto.MakeSigner("maker").c_str(), 1);
        setenv("BROMMELIVANTOS_UPDATE_CA", (home.Path() + "local.crt").c_str(), 1);
        server = std::make_unique<Server>(home.Path(), "https", home.Path() + "local");
        setenv("BROMMELIVANTOS_UPDATE_URL", server->Url("/api/updates").c_str(), 1);
        ui::ResetUiShutdown();
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }
    void OpenMain() {
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        Pump(300);
    }
    app::CSetWnd* Settings() {
        return dynamic_cast<app::CSetWnd*>(wnd->ChildWindowAt(app::kChildSettings));
    }
    // Serves the program's offer: a package that runs as an updater.
    void OfferPackage(const std::string& script, bool stall = false) {
        // Offered under the program's key as "AP" version "2000", with device id 2.
        const std::string pkg = home.Path() + "app.run";
        WriteAll(pkg, script);
        crypto.Sign(pkg, "maker");
        Json::Value offer;
        offer["name"] = "AP";
        offer["path"] = server->Url("/pkg/app.run");
        offer["version"] = "2000";
        offer["version_name"] = "2.0.0";
        offer["device_id"] = 2;
        Json::Value routes;
        routes["/api/updates"]["by_key"][kAppKey] = Json::FastWriter().write(offer);
        routes["/pkg/app.run"]["file"] = pkg;
        // The server stops sending after 100 bytes, so the download stays in progress.
        if (stall) routes["/pkg/app.run"]["stall_after"] = 100;
        routes["/pkg/app.run.sig"]["file"] = pkg + ".sig";
        server->SetRoutes(routes);
    }
    static std::string Text(ui::CWindowWnd* w, const char* name) {
        auto* c = static_cast<ui::WindowImplBase*>(w)->FindControl(name);
        // "<missing>" makes a failed comparison show that the control was not found.
        return c ? c->GetText() : "<missing>";
    }
    static int ItemStatus(app::CSetWnd* set) {
        const update::UpdateSnapshot s = set->UpdateService()->Snapshot();
        // -1 until the first item exists.
        return s.items.empty() ? -1 : s.items[0].info.status;
    }

    TempFolder home;
    Crypto crypto{home.Path()};
    std::unique_ptr<Server> server;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(UpdateWindowTest, WithNothingToAskTheListStaysEmptyAndShowsStatus2) {
    // Without the main window nobody loads the language: English.
    ASSERT_TRUE(ui::CResourceManager::Instance().LoadLanguage("lan_en.xml"));
    // Created without a main window and with no entries, so nothing is asked of the service.
    app::CSetWnd set;
    set.SetUpdateEntries({});
    ASSERT_TRUE(set.Create(nullptr, "SetWnd", ui::WS_VISIBLE | ui::WS_POPUP, ui::WS_EX_TOOLWINDOW,
                           0, 0, app::CSetWnd::kWidth, app::CSetWnd::kHeight));
    ASSERT_TRUE(apptest::PumpUntil([&] {
        return Text(&set, "Update_Status_text") == "The update service could not be reached.";
    })) << Text(&set, "Update_Status_text")
        << " service " << (set.UpdateService() != nullptr);
    EXPECT_EQ(set.FindControlAs<ui::CListUI>("device_update_list_info")->GetCount(), 0);
    EXPECT_FALSE(set.FindControl("update_fw_and_ap")->IsVisible());
    EXPECT_FALSE(set.FindControl("update_status_ring")->IsVisible());
    EXPECT_TRUE(set.FindControl("update_status_image")->IsVisible());
    // Nothing is busy: a close request closes.
    set.Close(0);
    Pump(50);
    EXPECT_FALSE(set.IsWindow());
}

TEST_F(UpdateWindowTest, ASignedPackageIsRunOnceAndItsReportOverTheBusClosesTheWindow) {
    const std::string log = home.Path() + "runs.log";
    // The updater script logs its run, then calls the window's SendMessage over the session bus
    // twice: first with 4 and 50, then with 1 and 0.
    const std::string send =
        "gdbus call --session --dest org.brommelivantos.Window.BROMMELIVANTOS "
        "--object-path /org/brommelivantos/Window --method "
        "org.brommelivantos.Window1.SendMessage '{4695579F-999A-41d4-9FAF-EFFCE93EBF15}' ";
    OfferPackage("#!/bin/sh\necho ran >> " + log + "\n" + send + "'int64 4' 'int64 50'\n" + send +
                 "'int64 1' 'int64 0'\n");
    OpenMain();
    // Gives the settings button a mark so the final check can see the window clear it.
    wnd->FindControl("setbtn")->SetForeImage("common/caption/cloud.png");
    std::vector<int> statuses;
    std::string offered, statusText;
    bool buttonShown = false, refusedWhileBusy = false;
    QTimer watch;
    // Every 5 ms the timer samples the item status, recording it only when it differs from the
    // last recorded one.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        app::CSetWnd* set = Settings();
        if (!set || !set->UpdateService()) return;
        const int s = ItemStatus(set);
        if (s >= 0 && (statuses.empty() || statuses.back() != s)) statuses.push_back(s);
        auto* list = set->FindControlAs<ui::CListUI>("device_update_list_info");
        auto* item = list && list->GetCount() > 0
                         ? dynamic_cast<app::CUpdateInfoListItemUI*>(list->GetItemAt(0))
                         : nullptr;
        if (!item) return;
        // Reads the offer's texts, then clicks update and OK. buttonShown guards this, so it
        // repeats on later ticks only while the button was not seen visible.
        if (item->ShownStatus() == update::kItemNeedUpdate && !buttonShown) {
            buttonShown = set->FindControl("update_fw_and_ap")->IsVisible();
            offered = ui::CPaintManagerUI::FindSubControlByName(item, "updateRev")->GetText();
            statusText =
                ui::CPaintManagerUI::FindSubControlByName(item, "update_status_text")->GetText();
            set->GetPaintManager().SendNotify(set->FindControl("update_fw_and_ap"), "click");
            set->GetPaintManager().SendNotify(set->FindControl("update_OK_btn"), "click");
        }
        // A close request while the package is downloaded must be refused, so the window has to
        // still exist.
        if (s == update::kItemDownloaded && !refusedWhileBusy) {
            set->Close(0);
            Pump();
            refusedWhileBusy = set->IsWindow();
        }
    });
    watch.start(5);
    wnd->ShowSettingsWindow(true);  // modal until the window closes itself
    watch.stop();
    Pump(50);

    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(offered, "2.0.0");
    EXPECT_EQ(statusText, "Update available");
    EXPECT_TRUE(refusedWhileBusy);
    ASSERT_FALSE(statuses.empty());
    // The report closed the window once nothing was busy any more.
    EXPECT_GE(statuses.back(), update::kItemUpdating);
    // Checks that the recorded statuses appear in this order. `at` only moves forward past
    // mismatches and stays on a match. A status absent from the rest of the list fails, while
    // skipped expected values are allowed.
    const std::vector<int> expected = {7, 1, 3, 4, 5, 6, 7};
    // Every status seen, in order (a short one may pass between two looks).
    size_t at = 0;
    for (int s : statuses) {
        while (at < expected.size() && expected[at] != s)
            ++at;
        ASSERT_LT(at, expected.size()) << "status " << s << " out of order";
    }
    // Window status 4 told the main window to clear the settings button's mark.
    EXPECT_EQ(wnd->FindControl("setbtn")->GetForeImage(), "");
    EXPECT_EQ(ReadAll(log), "ran\n");
    EXPECT_EQ(update::ReadLastCheckDate(home.Path() + "data/BROMMELIVANTOS/"), update::TodayText());
}

TEST_F(UpdateWindowTest, ClosingDuringAStalledDownloadEndsItsThreadsWithinASecond) {
    // A 5000-byte package stalled after 100 bytes.
    OfferPackage(std::string(5000, '#'), true);
    OpenMain();
    bool refused = false;
    qint64 closeMs = -1;
    QElapsedTimer clock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        app::CSetWnd* set = Settings();
        // Once the clock is running the close has been started, and the timer does nothing more.
        if (!set || !set->UpdateService() || clock.isValid()) return;
        const update::UpdateSnapshot s = set->UpdateService()->Snapshot();
        if (s.items.empty()) return;
        // Confirms once the offer and its update button are shown.
        if (s.items[0].info.status == update::kItemNeedUpdate && s.updateButton) {
            set->GetPaintManager().SendNotify(set->FindControl("update_OK_btn"), "click");
        } else if (s.items[0].info.status == update::kItemDownloading && s.items[0].percent > 0) {
            set->Close(0);  // a close request waits for the download
            Pump(20);
            refused = set->IsWindow();
            clock.start();
            // The close button, unlike Close(0), has to end the stalled download. The clock
            // measures from this click until the modal loop returns.
            set->GetPaintManager().SendNotify(set->FindControl("closebtn"), "click");
        }
    });
    watch.start(5);
    wnd->ShowSettingsWindow(true);
    // Read after ShowSettingsWindow returns. It stays -1 if the close was never started.
    closeMs = clock.isValid() ? clock.elapsed() : -1;
    watch.stop();
    EXPECT_TRUE(refused);
    ASSERT_GE(closeMs, 0);
    EXPECT_LT(closeMs, 1000);
    EXPECT_EQ(wnd->ChildWindowAt(app::kChildSettings), nullptr);
    // The partial download is removed from the cache's UpdateData folder.
    EXPECT_TRUE(fs::is_empty(home.Path() + "cache/BROMMELIVANTOS/UpdateData"));
}

}  // namespace
