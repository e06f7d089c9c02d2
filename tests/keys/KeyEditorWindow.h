#pragma once
// The real main window with a simulated mouse, its page in the
// key-assignment mode, and helpers to drive the key assignment editor through
// the window's own event routing. Shared by the offscreen and the X11 tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainWnd.h"
#include "app/pages/MouseDevice.h"
#include "editors/KeySetControl.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/app/ShellEnvironment.h"
#include "tests/ui/BoxCloser.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace keytest {

using apptest::PumpUntil;
using devices::KeyAssignmentBytes;
using uitest::Pump;

class KeyWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        wnd = apptest::OpenOnSimBus(home, bus);
        ASSERT_NE(wnd, nullptr);
        mouse = sim::models::MakeFirmwareModel("mouse");
        bus->Add(mouse);
        ASSERT_TRUE(PumpUntil([&] {
            page = dynamic_cast<app::pages::CTervanicMouseDevice*>(wnd->CurrentDevice());
            return page && page->Engine() && page->Engine()->SettingsValid();
        }));
        Pump(50);
        editor = page->KeyEditor();
        ASSERT_NE(editor, nullptr);
        Select("key_Op_tab");
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }

    ui::CControlUI* Find(const std::string& name, ui::CControlUI* root = nullptr) {
        ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(root ? root : page, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Notify(const std::string& name, const char* type, ui::WPARAM w = 0) {
        wnd->GetPaintManager().SendNotify(Find(name), type, w);
        Pump();
    }
    void Select(const std::string& name) {
        static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"))->Selected(true, false);
        Notify(name, "selectchanged");
    }
    ui::CComboUI* Combo(const std::string& name) {
        return static_cast<ui::CComboUI*>(Find(name)->GetInterface("Combo"));
    }
    // Chooses an item as the user does: the combo reports "itemselect".
    void Choose(const std::string& combo, int item) {
        Combo(combo)->SelectItem(item, false, false);
        Notify(combo, "itemselect", ui::WPARAM(item));
    }
    void Type(const std::string& edit, const std::string& text) {
        Find(edit)->SetText(text);
        Notify(edit, "killfocus");
    }
    std::string Text(const std::string& name) { return Find(name)->GetText(); }

    // The profile's key list entry of a position, in the file as saved.
    int32_t SavedAssignment(size_t position) {
        profiles::CMouseProfiledata saved;
        saved.SetProfilePath(page->ProfilePath());
        saved.LoadProfile(page->ProfilePath());
        const auto list = saved.GetKeyList();
        return position < list.size() ? list[position].Assignment() : -1;
    }
    // Gives a position an assignment in the profile, as an earlier edit would.
    void SetAssignment(size_t position, KeyAssignmentBytes a) {
        auto list = page->Profile().GetKeyList();
        ASSERT_LT(position, list.size());
        list[position].SetAssignment(a.ToInt());
        page->Profile().SetKeyList(list);
        ASSERT_TRUE(page->SaveProfile());
    }
    // The three bytes of the device key the simulated mouse holds for a position.
    KeyAssignmentBytes MouseKey(size_t position) {
        const uint8_t key = page->Engine()->KeyMapEntries()[position];
        KeyAssignmentBytes out;
        EXPECT_TRUE(KeyAssignmentBytes::FromTable(mouse->KeyTable(), key, out));
        return out;
    }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> mouse;
    std::unique_ptr<app::CMainWnd> wnd;
    app::pages::CTervanicMouseDevice* page = nullptr;
    editors::CKeySetControlUI* editor = nullptr;
};

using uitest::BoxCloser;

}  // namespace keytest
