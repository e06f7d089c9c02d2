// The macro editor in the real main window against the simulated mouse
// (offscreen): the macro list's buttons with their questions and dialogs,
// the renumbering of keys in every profile when a macro goes, the event rows
// (delays, inserted mouse actions, moves), and a macro recorded through the
// hook messages, assigned to a key and written to the mouse. One window per
// process.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editors/DeviceProfile.h"
#include "hooks/HookBackend.h"
#include "profiles/MouseProfiledata.h"
#include "tests/app/LayoutChecks.h"
#include "tests/macros/MacroEditorWindow.h"
#include "ui/Menu.h"
#include "ui/Resources.h"

namespace {

using namespace macrotest;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr int kKey = 10, kButton = 1, kMoveX = 4;
constexpr size_t kForward = 3, kBack = 4, kDpiUp = 5;

std::string Lang(const char* key) {
    return ui::CResourceManager::Instance().GetText(key);
}

class MacroEditorTest : public MacroWindowTest {
  protected:
    std::string ThreeMacrosInTwoProfiles();
};

TEST_F(MacroEditorTest, AddTakesTheFirstFreeNameWhateverTheCaseAndAsksFirst) {
    WriteList({{"macro_1", "a"}, {"macro_3", "b"}});
    {
        BoxAnswers no(false);
        Click("macro_btn_name_add");
        EXPECT_EQ(no.said, std::vector<std::string>{Lang("message_text_28")});
    }
    EXPECT_EQ(Names().size(), 2u);
    {
        BoxAnswers yes(true);
        Click("macro_btn_name_add");
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"macro_1", "macro_3", "macro_2"}));
    EXPECT_EQ(macros->GetSelectedMacroIndex(), 2);
    EXPECT_EQ(Text("macro_edit_macroname"), "macro_2");
    EXPECT_TRUE(Find("macro_action_layout")->IsEnabled());
    // The key editor offers the new macro at its index.
    EXPECT_EQ(KeyEditorMacro(2), "macro_2");

    WriteList({{"MACRO_1", "a"}});
    BoxAnswers yes(true);
    Click("macro_btn_name_add");
    EXPECT_EQ(Names(), (std::vector<std::string>{"MACRO_1", "macro_2"}));
}

TEST_F(MacroEditorTest, ImportNamesAfterTheFileAndRefusesWhatIsNoMacro) {
    QTemporaryDir outside;
    const std::string dir = outside.path().toStdString() + "/";
    WriteList({{"Gun", "a"}, {"Gun_1", "b"}});
    WriteEvents(dir + "Gun.mac", {Ev(kKey, true, 0x04, 20), Ev(kButton, false, 0x02, 70000)});
    {
        FileDialogAnswer choose(dir + "Gun.mac");
        BoxAnswers none(true);
        Click("macro_btn_import");
        EXPECT_TRUE(choose.answered);
        EXPECT_TRUE(none.said.empty());
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gun", "Gun_1", "Gun_1_2"}));
    EXPECT_EQ(macros->GetSelectedMacroIndex(), 2);
    EXPECT_EQ(macros->ShownEvents(),
              (std::vector<MacroEvent>{Ev(kKey, true, 0x04, 20), Ev(kButton, false, 0x02, 65535)}));
    // A delay above 65535 shows as 65535.
    EXPECT_EQ(DelayEdit(1)->GetText(), "65535");
    EXPECT_EQ(KeyEditorMacro(2), "Gun_1_2");

    // Files that are no macro change nothing and say why.
    Json::Value many(Json::objectValue);
    for (int i = 0; i < 4001; ++i)
        many["Events"].append(devices::macro::MacroEventToJson(Ev(kKey, true, 4, 0)));
    ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(dir + "Many.mac", many));
    Json::Value typed(Json::objectValue);
    typed["Events"][0]["Type"] = "10";
    typed["Events"][0]["Action"] = "down";
    typed["Events"][0]["Button"] = 4;
    ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(dir + "Typed.mac", typed));
    for (const char* file : {"Many.mac", "Typed.mac"}) {
        SCOPED_TRACE(file);
        FileDialogAnswer choose(dir + file);
        BoxAnswers told(true);
        Click("macro_btn_import");
        EXPECT_EQ(page->LastMacroMessage(), "macro_import_refused_text");
        EXPECT_EQ(told.said.size(), 1u);
        EXPECT_EQ(Names().size(), 3u);
    }
}

TEST_F(MacroEditorTest, RenameRefusesANameAnyMacroHasItselfIncluded) {
    WriteList({{"Alpha", "a"}, {"Beta", "b"}});
    ChooseMacro(0);
    for (const char* taken : {"ALPHA", "Alpha", "beta"}) {
        SCOPED_TRACE(taken);
        Find("macro_edit_macroname")->SetText(taken);
        BoxAnswers told(true);
        Click("macro_btn_name_edit");
        EXPECT_EQ(told.said, std::vector<std::string>{Lang("message_text_5")});
        EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Beta"}));
    }
    {
        Find("macro_edit_macroname")->SetText("   ");
        BoxAnswers none(true);
        Click("macro_btn_name_edit");
        EXPECT_TRUE(none.said.empty());
    }
    const int applies = page->ProfileAppliesDone();
    Find("macro_edit_macroname")->SetText("  Gamma ");
    Click("macro_btn_name_edit");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gamma", "Beta"}));
    EXPECT_EQ(Text("macro_edit_macroname"), "Gamma");
    EXPECT_EQ(KeyEditorMacro(0), "Gamma");
    // The settings go to the mouse again.
    EXPECT_TRUE(apptest::PumpUntil([&] { return page->ProfileAppliesDone() > applies; }));
}

// Macros m0, m1 and m2; back holds macro 1, forward macro 2 and DPI up
// macro 0; a second profile, copied from the first, holds the same keys. The
// second profile's path (empty when it could not be made).
std::string MacroEditorTest::ThreeMacrosInTwoProfiles() {
    WriteList({{"m0", "g0"}, {"m1", "g1"}, {"m2", "g2"}});
    for (const char* g : {"g0", "g1", "g2"})
        WriteEvents(folder + g + ".mac", {Ev(kKey, true, 0x04, 5), Ev(kKey, false, 0x04, 5)});
    SetAssignment(kBack, {0x70, 1, 0});
    SetAssignment(kForward, {0x71, 2, 5});
    SetAssignment(kDpiUp, {0x70, 0, 2});
    editors::CDeviceProfileUI* panel = page->ProfilePanel();
    if (!panel->CopyProfile().Ok()) return {};
    for (int i = 0; i < panel->GetProfileCount(); ++i)
        if (panel->GetProfilePath(i) != page->ProfilePath()) return panel->GetProfilePath(i);
    return {};
}

TEST_F(MacroEditorTest, DeletingAMacroRenumbersTheKeysOfEveryProfile) {
    const std::string other = ThreeMacrosInTwoProfiles();
    ASSERT_FALSE(other.empty());
    auto otherKeys = [&] {
        profiles::CMouseProfiledata p;
        p.LoadProfile(other);
        std::vector<int32_t> a;
        for (size_t pos : {kForward, kBack, kDpiUp})
            a.push_back(p.GetKeyList()[pos].Assignment());
        return a;
    };
    ChooseMacro(1);
    {
        // Declining either question keeps everything.
        BoxAnswers yesThenNo(std::vector<bool>{true, false});
        Click("macro_btn_name_sub");
        EXPECT_EQ(yesThenNo.said,
                  (std::vector<std::string>{Lang("message_text_4"), Lang("message_text_2")}));
    }
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_EQ(SavedAssignment(kBack), 0x700100);
    EXPECT_EQ(otherKeys(), (std::vector<int32_t>{0x710205, 0x700100, 0x700002}));

    const int applies = page->ProfileAppliesDone();
    {
        BoxAnswers yes(true);
        Click("macro_btn_name_sub");
        EXPECT_EQ(yes.said.size(), 2u);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"m0", "m2"}));
    EXPECT_FALSE(std::filesystem::exists(folder + "g1.mac"));
    EXPECT_TRUE(std::filesystem::exists(folder + "g2.mac"));
    EXPECT_EQ(macros->GetSelectedMacroIndex(), 0);
    // Macro 1's key has its default again, macro 2's key holds 1, in both profiles.
    EXPECT_EQ(SavedAssignment(kBack), 0x100800);
    EXPECT_EQ(SavedAssignment(kForward), 0x710105);
    EXPECT_EQ(SavedAssignment(kDpiUp), 0x700002);
    EXPECT_EQ(otherKeys(), (std::vector<int32_t>{0x710105, 0x100800, 0x700002}));
    EXPECT_EQ(KeyEditorMacro(1), "m2");
    EXPECT_EQ(Combo("keyset_macro_combo")->GetCount(), 2);
    // The mouse gets the renumbered keys: macros by upload place, forward's
    // (macro 1) first.
    ASSERT_TRUE(apptest::PumpUntil([&] { return page->ProfileAppliesDone() > applies; }));
    EXPECT_EQ(MouseKey(kForward), (KeyAssignmentBytes{0x71, 0x00, 0x05}));
    EXPECT_EQ(MouseKey(kDpiUp), (KeyAssignmentBytes{0x70, 0x01, 0x02}));
    EXPECT_EQ(MouseKey(kBack), (KeyAssignmentBytes{0x10, 0x08, 0x00}));
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The macro list is written through a link to a file whose name leaves no
// room for the temporary file written beside it: it reads, but cannot be
// written (a full or failing disk, without needing one).
void MakeListUnwritable(const std::string& folder) {
    const std::string kept = folder + std::string(250, 'm');
    std::filesystem::rename(folder + "macro.config", kept);
    std::filesystem::create_symlink(kept, folder + "macro.config");
}

TEST_F(MacroEditorTest, ADeleteWhoseListCannotBeWrittenLeavesEveryProfilesKeys) {
    const std::string other = ThreeMacrosInTwoProfiles();
    ASSERT_FALSE(other.empty());
    const std::string otherBefore = FileBytes(other);
    MakeListUnwritable(folder);
    ChooseMacro(1);
    {
        BoxAnswers yes(true);
        Click("macro_btn_name_sub");
    }
    EXPECT_EQ(page->LastMacroMessage(), "macro_file_failed_text");
    EXPECT_EQ(Names(), (std::vector<std::string>{"m0", "m1", "m2"}));
    EXPECT_TRUE(std::filesystem::exists(folder + "g1.mac"));
    // Neither the files nor the page's own profile kept the renumbering.
    EXPECT_EQ(SavedAssignment(kBack), 0x700100);
    EXPECT_EQ(SavedAssignment(kForward), 0x710205);
    EXPECT_EQ(FileBytes(other), otherBefore);
    const auto keys = page->Profile().GetKeyList();
    EXPECT_EQ(keys[kBack].Assignment(), 0x700100);
    EXPECT_EQ(keys[kForward].Assignment(), 0x710205);
}

// The editor as its skin lays it out: the two columns apart by the skin's
// padding, every control inside the editor, every caption within its
// control (the fixed-delay check box's among them).
TEST_F(MacroEditorTest, TheEditorKeepsItsColumnsApartAndItsTextsWhole) {
    WriteList({{"m", "g"}});
    ChooseMacro(0);
    uitest::Pump(20);
    const QRect names = Find("macro_name_tab")->GetPos();
    const QRect events = Find("macro_action_layout")->GetPos();
    EXPECT_EQ(events.left() - (names.left() + names.width()), macros->Scale(10));
    EXPECT_EQ(apptest::ControlsOutside(macros), std::vector<std::string>{});
    EXPECT_EQ(apptest::TextsTooWide(macros), std::vector<std::string>{});
}

TEST_F(MacroEditorTest, RowsAreSavedAsShown) {
    WriteList({{"m", "g"}});
    WriteEvents(folder + "g.mac", {Ev(kKey, true, 0x04, 10), Ev(kKey, false, 0x04, 20),
                                   Ev(kKey, true, 0x05, 30), Ev(kKey, false, 0x05, 40)});
    ChooseMacro(0);
    ASSERT_EQ(macros->ActionRowCount(), 4);
    // An empty delay saves and shows 0; one above 65535 saves 65535.
    TypeDelay(3, "");
    EXPECT_EQ(DelayEdit(3)->GetText(), "0");
    EXPECT_EQ(Saved(0)[3], Ev(kKey, false, 0x05, 0));
    TypeDelay(0, "99999");
    EXPECT_EQ(DelayEdit(0)->GetText(), "65535");
    EXPECT_EQ(Saved(0)[0].delay, 65535u);

    // "left_click" on the third row: the press as row 4, the release as row 5.
    ChooseRow(2);
    MenuItem("left_click");
    const std::vector<MacroEvent> clicked = {
        Ev(kKey, true, 0x04, 65535), Ev(kKey, false, 0x04, 20),    Ev(kKey, true, 0x05, 30),
        Ev(kButton, true, 0x01, 50), Ev(kButton, false, 0x01, 50), Ev(kKey, false, 0x05, 0)};
    EXPECT_EQ(Saved(0), clicked);
    EXPECT_EQ(macros->SelectedActionRow(), 4);

    // A horizontal move typed as 300 is stored as 44, after the selected row.
    Find("mouse_x_left_edit")->SetText("300");
    Click("macro_inset_moveleftkey_btn");
    EXPECT_EQ(Saved(0)[5], Ev(kMoveX, true, 44, 50));
    EXPECT_EQ(macros->SelectedActionRow(), 5);

    // Moves and deletes, each saved.
    Click("macro_btn_uptop");
    EXPECT_EQ(Saved(0)[0], Ev(kMoveX, true, 44, 50));
    EXPECT_EQ(macros->SelectedActionRow(), 0);
    Click("macro_btn_up");  // the first row cannot go up
    Click("macro_btn_down");
    EXPECT_EQ(Saved(0)[1], Ev(kMoveX, true, 44, 50));
    Click("macro_btn_downbottom");
    EXPECT_EQ(Saved(0).back(), Ev(kMoveX, true, 44, 50));
    Click("macro_btn_delete");
    EXPECT_EQ(Saved(0).size(), 6u);

    // Cancel shows the file again; a typed delay that was not saved goes.
    DelayEdit(1)->SetText("777");
    Click("macro_btn_cancel");
    EXPECT_EQ(DelayEdit(1)->GetText(), "20");
    Click("macro_btn_deleteall");
    EXPECT_TRUE(Saved(0).empty());

    // A row's context menu opens the action menu.
    MenuItem("middle_down");
    ASSERT_EQ(macros->ActionRowCount(), 1);
    wnd->GetPaintManager().SendNotify(Row(0), "menu");
    EXPECT_NE(ui::CMenuWnd::Current(), nullptr);
    ui::CMenuWnd::CloseCurrent();
}

TEST_F(MacroEditorTest, ARecordedMacroAssignedToAKeyReachesTheMouse) {
    WriteList({{"recorded", "g"}});
    ChooseMacro(0);
    auto* backend = new hooks::CTestHookBackend;
    wnd->DeviceHook().SetBackend(std::unique_ptr<hooks::IHookBackend>(backend));
    ChooseFixedDelay("100");
    Click("macro_btn_starredio");
    ASSERT_TRUE(macros->IsRecording());
    EXPECT_EQ(wnd->DeviceHook().Mode(), 4);
    EXPECT_FALSE(wnd->FindControl("device_select_layout")->IsEnabled());
    EXPECT_FALSE(Find("DeviceProfileItem")->IsEnabled());
    EXPECT_TRUE(Find("macro_btn_stopredio")->IsVisible());

    hooks::KeyboardHookRecord a{0x41, 0x1E, 0, 0, 0};
    hooks::KeyboardHookRecord released = a;
    released.flags = hooks::KeyboardHookRecord::kFlagUp;
    hooks::MouseHookRecord far{-5000, -5000, 0, 0, 0, 0, 0};
    (void)backend->InjectKey(0, hooks::kKeyDown, &a);
    (void)backend->InjectKey(0, hooks::kKeyDown, &a);  // a repeat
    (void)backend->InjectKey(0, hooks::kKeyUp, &released);
    (void)backend->InjectButton(0, hooks::kRButtonDown, &far);
    (void)backend->InjectButton(0, hooks::kRButtonUp, &far);
    Click("macro_btn_stopredio");
    EXPECT_FALSE(macros->IsRecording());
    EXPECT_FALSE(wnd->DeviceHook().AnyInstalled());
    EXPECT_TRUE(wnd->FindControl("device_select_layout")->IsEnabled());
    EXPECT_EQ(Saved(0), (std::vector<MacroEvent>{
                            Ev(kKey, true, 0x04, 100), Ev(kKey, false, 0x04, 100),
                            Ev(kButton, true, 0x02, 100), Ev(kButton, false, 0x02, 100)}));

    // The back button plays it; writing the keys sends macro and key table.
    Select("key_Op_tab");
    Notify("key_" + std::to_string(kBack), "click");
    Choose("keyset_function_combo", 9);
    Choose("keyset_macro_combo", 0);
    Choose("keyset_macro_over_combo", 0);
    Notify("key_butt_prosave", "click");
    const std::vector<uint8_t> image = {0xAA, 0x55, 0x26, 0x00, 0x01, 0x00, 0,    0,    0,    0,
                                        0,    0,    0,    0,    0,    0,    0x12, 0x00, 0x04, 0x00,
                                        0x00, 0x00, 0x64, 0x00, 0x8A, 0x04, 0x64, 0x00, 0x0A, 0x04,
                                        0x64, 0x00, 0x81, 0x02, 0x64, 0x00, 0x01, 0x02};
    const std::vector<uint8_t> memory = mouse->MacroMemory();
    ASSERT_GE(memory.size(), image.size());
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + long(image.size())), image);
    EXPECT_EQ(MouseKey(kBack), (KeyAssignmentBytes{0x70, 0x00, 0x00}));
}

// The recorder through the window's hook messages, injected by the test
// backend: where each placement puts an event and which delays it sets.
class MacroRecorderTest : public MacroWindowTest {
  protected:
    void SetUp() override {
        MacroWindowTest::SetUp();
        if (HasFatalFailure()) return;
        backend = new hooks::CTestHookBackend;
        wnd->DeviceHook().SetBackend(std::unique_ptr<hooks::IHookBackend>(backend));
        WriteList({{"m", "g"}});
    }
    // A key by its set-1 scan code, pressed or released.
    void Key(uint32_t scan, bool down) {
        hooks::KeyboardHookRecord r{0, scan, down ? 0u : hooks::KeyboardHookRecord::kFlagUp, 0, 0};
        (void)backend->InjectKey(0, down ? hooks::kKeyDown : hooks::kKeyUp, &r);
    }
    void Button(uint32_t message, QPoint at = QPoint(-5000, -5000)) {
        hooks::MouseHookRecord r{at.x(), at.y(), 0, 0, 0, 0, 0};
        (void)backend->InjectButton(0, message, &r);
    }
    void StartWith(const std::vector<MacroEvent>& events) {
        WriteEvents(folder + "g.mac", events);
        ChooseMacro(0);
    }
    hooks::CTestHookBackend* backend = nullptr;
};

constexpr uint32_t kA = 0x1E, kB = 0x30, kC = 0x2E;

TEST_F(MacroRecorderTest, TheFirstEventOfANewEditorLeavesTheRowBeforeItAlone) {
    StartWith({Ev(kKey, true, 0x04, 10)});
    Click("macro_btn_starredio");
    Key(kB, true);
    EXPECT_EQ(macros->ShownEvents(),
              (std::vector<MacroEvent>{Ev(kKey, true, 0x04, 10), Ev(kKey, true, 0x05, 0)}));
    uitest::Pump(300);
    Key(kB, false);
    // The next one stores the time between them on the one before it.
    const std::vector<MacroEvent> rows = macros->ShownEvents();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_GE(rows[1].delay, 250u);
    EXPECT_LT(rows[1].delay, 60000u);
    EXPECT_EQ(rows[2], Ev(kKey, false, 0x05, 0));
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved(0).size(), 3u);
}

TEST_F(MacroRecorderTest, AFixedDelayAbove65535IsHeldAndShown) {
    StartWith({});
    ChooseFixedDelay("100000");
    Click("macro_btn_starredio");
    EXPECT_EQ(Text("macro_fixed_time_edit"), "65535");
    EXPECT_EQ(macros->FixedDelay(), 65535u);
    Key(kA, true);
    EXPECT_EQ(macros->ShownEvents(), std::vector<MacroEvent>{Ev(kKey, true, 0x04, 0)});
    Key(kA, false);
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved(0),
              (std::vector<MacroEvent>{Ev(kKey, true, 0x04, 65535), Ev(kKey, false, 0x04, 65535)}));
    // Inserted mouse actions take the fixed delay too.
    MenuItem("right_down");
    EXPECT_EQ(Saved(0).back(), Ev(kButton, true, 0x02, 65535));
}

TEST_F(MacroRecorderTest, InsertBeforeRowZeroKeepsTheOldRowSelected) {
    StartWith({Ev(kKey, true, 0x04, 10), Ev(kKey, false, 0x04, 20)});
    ChooseFixedDelay("100");
    ChooseRow(0);
    MenuItem("redio_previous_constant_time");
    ASSERT_TRUE(macros->IsRecording());
    EXPECT_EQ(wnd->DeviceHook().Mode(), 8);
    Key(kC, true);
    EXPECT_EQ(macros->ShownEvents()[0], Ev(kKey, true, 0x06, 0));
    EXPECT_EQ(macros->SelectedActionRow(), 1);
    Key(kC, false);
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved(0),
              (std::vector<MacroEvent>{Ev(kKey, true, 0x06, 100), Ev(kKey, false, 0x06, 100),
                                       Ev(kKey, true, 0x04, 10), Ev(kKey, false, 0x04, 20)}));
    EXPECT_EQ(macros->SelectedActionRow(), 2);
}

TEST_F(MacroRecorderTest, InsertAfterAndReplaceWorkOnTheSelectedRow) {
    StartWith({Ev(kKey, true, 0x04, 10), Ev(kKey, false, 0x04, 20)});
    ChooseFixedDelay("100");
    // Without a selected row nothing is recorded.
    MenuItem("redio_later_constant_time");
    Key(kC, true);
    Key(kC, false);
    EXPECT_EQ(macros->ActionRowCount(), 2);
    Click("macro_btn_stopredio");

    ChooseRow(0);
    MenuItem("redio_later_constant_time");
    EXPECT_EQ(wnd->DeviceHook().Mode(), 16);
    Key(kC, true);
    Key(kC, false);
    Click("macro_btn_stopredio");
    // The editor's first recorded event leaves the row before it alone.
    EXPECT_EQ(Saved(0),
              (std::vector<MacroEvent>{Ev(kKey, true, 0x04, 10), Ev(kKey, true, 0x06, 100),
                                       Ev(kKey, false, 0x06, 100), Ev(kKey, false, 0x04, 20)}));

    // Replace: only the key or button changes, the action and delay stay.
    ChooseRow(3);
    MenuItem("macro_action_edit");
    EXPECT_EQ(wnd->DeviceHook().Mode(), 32);
    Key(kB, true);
    EXPECT_EQ(macros->ShownEvents()[3], Ev(kKey, false, 0x05, 20));
    Button(hooks::kRButtonDown);
    EXPECT_EQ(macros->ShownEvents()[3], Ev(kButton, false, 0x02, 20));
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved(0).size(), 4u);
    EXPECT_EQ(Saved(0)[3], Ev(kButton, false, 0x02, 20));
}

TEST_F(MacroRecorderTest, TheStopButtonsLeftClickIsNotRecordedAndRepeatedPressesAreOne) {
    StartWith({});
    MenuItem("redio_later_ignore_time");  // nothing selected in an empty list: nothing recorded
    Click("macro_btn_stopredio");
    Click("macro_btn_starredio");
    ASSERT_TRUE(macros->IsRecording());
    const QPoint stop = Find("macro_btn_stopredio")->GetScreenRect().center();
    Button(hooks::kLButtonDown, stop);
    Button(hooks::kLButtonUp, stop);
    EXPECT_EQ(macros->ActionRowCount(), 0);
    Button(hooks::kRButtonDown, stop);
    Button(hooks::kRButtonUp, stop);
    Button(hooks::kLButtonDown);
    Button(hooks::kLButtonDown);
    Button(hooks::kLButtonUp);
    Button(hooks::kXButtonDown);  // no extra-button number: nothing
    Click("macro_btn_stopredio");
    const std::vector<MacroEvent> saved = Saved(0);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], Ev(kButton, true, 0x02, saved[0].delay));
    EXPECT_EQ(saved[1], Ev(kButton, false, 0x02, saved[1].delay));
    EXPECT_EQ(saved[2], Ev(kButton, true, 0x01, saved[2].delay));
    EXPECT_EQ(saved[3], Ev(kButton, false, 0x01, 0));
}

TEST_F(MacroRecorderTest, HooksRemovedFromElsewhereEndTheRecordingAndSaveIt) {
    StartWith({});
    Click("macro_btn_starredio");
    Key(kA, true);
    // As a device switch or the capture edit's release do.
    wnd->SendMessage(app::kMsgInputHook, 0, 0);
    EXPECT_FALSE(macros->IsRecording());
    EXPECT_FALSE(wnd->DeviceHook().AnyInstalled());
    EXPECT_TRUE(Find("macro_btn_starredio")->IsVisible());
    EXPECT_EQ(Saved(0), std::vector<MacroEvent>{Ev(kKey, true, 0x04, 0)});
}

TEST_F(MacroRecorderTest, AMacroTakesAtMost4000Events) {
    StartWith(std::vector<MacroEvent>(3999, Ev(kKey, true, 0x04, 1)));
    ASSERT_EQ(macros->ActionRowCount(), 3999);
    MenuItem("redio_later_ignore_time");
    ChooseRow(0);
    Click("macro_btn_stopredio");
    Click("macro_btn_starredio");
    Key(kA, true);
    Key(kA, false);
    Key(kB, true);
    EXPECT_TRUE(macros->IsRecording());
    Click("macro_btn_stopredio");
    EXPECT_EQ(Saved(0).size(), 4000u);
}

}  // namespace
