#pragma once
// The real main window with a simulated mouse, its page in the macro mode,
// and helpers to drive the macro editor through the window's own event
// routing. Shared by the offscreen and the X11 tests.
#include <json/value.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/AppMessages.h"
#include "devices/macro/MacroModel.h"
#include "editors/MacroControl.h"
#include "profiles/JsonFile.h"
#include "tests/app/DialogAnswers.h"
#include "tests/keys/KeyEditorWindow.h"
#include "ui/List.h"

namespace macrotest {

using apptest::BoxAnswers;
using apptest::FileDialogAnswer;
using devices::macro::MacroEvent;
using keytest::KeyAssignmentBytes;

// An event written by hand: kind, press or release, code, delay.
inline MacroEvent Ev(int type, bool down, uint8_t button, uint32_t delay) {
    MacroEvent e;
    e.type = type;
    e.down = down;
    e.button = button;
    e.delay = delay;
    return e;
}

class MacroWindowTest : public keytest::KeyWindowTest {
  protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        if (HasFatalFailure()) return;
        macros = page->MacroEditor();
        ASSERT_NE(macros, nullptr);
        Select("macro_Op_tab");
        folder = page->DeviceFolder();
    }

    // The macro list file with these (name, identifier) pairs, shown.
    void WriteList(const std::vector<std::pair<std::string, std::string>>& list) {
        Json::Value root(Json::objectValue);
        root["MacroInfo"] = Json::Value(Json::arrayValue);
        for (const auto& [name, guid] : list) {
            Json::Value e(Json::objectValue);
            e["MacroName"] = name;
            e["Guid"] = guid;
            root["MacroInfo"].append(e);
        }
        ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(folder + "macro.config", root));
        macros->LoadMacroList();
    }
    // A macro file {"Events": [...]} at path.
    static void WriteEvents(const std::string& path, const std::vector<MacroEvent>& events) {
        Json::Value root(Json::objectValue);
        root["Events"] = Json::Value(Json::arrayValue);
        for (const MacroEvent& e : events)
            root["Events"].append(devices::macro::MacroEventToJson(e));
        ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(path, root));
    }
    // The events of macro `index` as its file holds them.
    std::vector<MacroEvent> Saved(int index) { return macros->Store()->Events(index); }
    std::vector<std::string> Names() { return macros->GetMacroNames(); }

    ui::CListUI* List(const char* name) {
        return static_cast<ui::CListUI*>(Find(name)->GetInterface("List"));
    }
    // Selects a row of a list as a click does: the list reports "itemselect".
    void ChooseMacro(int index) {
        List("macro_name_list")->SelectItem(index, false, false);
        Notify("macro_name_list", "itemselect", ui::WPARAM(index));
    }
    void ChooseRow(int row) { List("macro_action_list")->SelectItem(row, false, true); }
    void Click(const std::string& name) { Notify(name, "click"); }
    ui::CControlUI* Row(int row) { return List("macro_action_list")->GetItemAt(row); }
    ui::CControlUI* DelayEdit(int row) {
        return static_cast<ui::CContainerUI*>(Row(row)->GetInterface("Container"))->GetItemAt(2);
    }
    // Types into a row's delay edit and leaves it.
    void TypeDelay(int row, const std::string& text) {
        DelayEdit(row)->SetText(text);
        wnd->GetPaintManager().SendNotify(DelayEdit(row), "killfocus");
        uitest::Pump();
    }
    // An item of the row's action menu, as the menu reports a choice.
    void MenuItem(const char* item) {
        wnd->SendMessage(app::kMsgMenuCommand, ui::WPARAM(new ui::MenuCmd{item, "", "", false}), 0);
        uitest::Pump();
    }
    void ChooseFixedDelay(const std::string& ms) {
        static_cast<ui::COptionUI*>(Find("macro_check_time")->GetInterface("Option"))
            ->Selected(true, false);
        Find("macro_fixed_time_edit")->SetText(ms);
    }
    std::string KeyEditorMacro(int item) {
        ui::CComboUI* combo = Combo("keyset_macro_combo");
        return item < combo->GetCount() ? combo->GetItemAt(item)->GetText() : std::string();
    }

    editors::CMacroControlUI* macros = nullptr;
    std::string folder;
};

}  // namespace macrotest
