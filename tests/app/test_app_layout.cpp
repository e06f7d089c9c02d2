// Every tab of every product's page as a user sees it, in each language the
// program ships: no control reaches outside the page or the control holding
// it, and no button, option or check box shows its text clipped. ctest runs
// it on a small screen, where the window takes 96 DPI, and on a wide one,
// where it takes 144 (BROMMELIVANTOS_LAYOUT_DPI says which to expect).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/UsbDevice.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/LayoutChecks.h"
#include "tests/app/MainWindowRig.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr const char* kProducts[] = {"mouse", "keyboard", "mousepad", "headset"};

class PageLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
        for (const char* name : kProducts)
            bus->Add(sim::models::MakeFirmwareModel(name));
        ASSERT_TRUE(PumpUntil([&] { return VisibleItems().size() == std::size(kProducts); }));
        Pump(50);
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }

    std::vector<int> VisibleItems() const {
        std::vector<int> items;
        for (int i = 0; i < wnd->DeviceItemCount(); ++i)
            if (wnd->DeviceItem(i)->IsOwnVisible()) items.push_back(i);
        return items;
    }
    // The shown tabs of a page ("deng_Op_tab", "key_Op_tab" ...).
    static std::vector<ui::COptionUI*> Tabs(ui::CControlUI* page) {
        std::vector<ui::COptionUI*> tabs;
        for (ui::CControlUI* c : ui::CPaintManagerUI::FindSubControlsByClass(page, "Option")) {
            auto* o = static_cast<ui::COptionUI*>(c->GetInterface("Option"));
            if (o && o->GetName().ends_with("_Op_tab") && o->IsVisible()) tabs.push_back(o);
        }
        return tabs;
    }
    // Shows every tab of every page in turn; the number of tabs looked at.
    int CheckEveryTab(const std::string& what) {
        int checked = 0;
        for (int item : VisibleItems()) {
            wnd->ShowDeviceItem(item, true, true);
            Pump(30);
            app::pages::CTervanicUSBDevice* page = wnd->CurrentDevice();
            if (!page) continue;
            for (ui::COptionUI* tab : Tabs(page)) {
                SCOPED_TRACE(what + ", item " + std::to_string(item) + ", " + tab->GetName());
                tab->Selected(true, false);
                wnd->GetPaintManager().SendNotify(tab, "selectchanged");
                Pump(30);
                EXPECT_EQ(apptest::ControlsOutside(page), std::vector<std::string>{});
                EXPECT_EQ(apptest::ControlsOutsideTheirHolder(page), std::vector<std::string>{});
                EXPECT_EQ(apptest::TextsTooWide(page), std::vector<std::string>{});
                ++checked;
            }
        }
        return checked;
    }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(PageLayoutTest, EveryTabFitsInEachLanguage) {
    const char* dpi = std::getenv("BROMMELIVANTOS_LAYOUT_DPI");
    ASSERT_NE(dpi, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return wnd->WindowDpi() == std::atoi(dpi); }))
        << "the window took " << wnd->GetPaintManager().GetDPI() << " DPI";
    std::string lightTab[2];
    for (int language : {0, 1}) {
        wnd->ApplyLanguage(language);
        Pump(30);
        lightTab[language] = ui::CResourceManager::Instance().GetText("page_tab_light_text");
        // Mouse 5 tabs, keyboard 4, pad 1, headset 4.
        EXPECT_EQ(CheckEveryTab("language " + std::to_string(language)), 14);
    }
    EXPECT_NE(lightTab[0], lightTab[1]);  // the second pass was in the other language
}

}  // namespace
