// The key assignment editor in the real main window against the simulated
// mouse (offscreen): what each assignment shows and saves back, the only
// left button, the keyboard's pages, an assignment that reaches the mouse's
// key table, the profile and the key's caption, and the hook messages that
// carry key captures (injected by the test backend, checked as the window
// takes them). One window per process.
#include "tests/keys/KeyEditorWindow.h"

#include <json/value.h>
#include <QKeyEvent>
#include <QLineEdit>

#include "app/AppMessages.h"
#include "app/WindowHookBackend.h"
#include "editors/CustomControls.h"
#include "hooks/HookBackend.h"
#include "profiles/JsonFile.h"

namespace {

using namespace keytest;

// Sets up the whole shell once for the process, before any KeyWindowTest opens its main window.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr size_t kBack = 4;  // mouse_key_back, factory 10 08 00
// Item of keyset_function_combo that shows the key page, page 6 in the case table below.
constexpr int kPageKey = 6;

class KeyEditorTest : public KeyWindowTest {
  protected:
    // Opens the editor on the back button holding `a`.
    void OpenBackWith(KeyAssignmentBytes a) {
        // The assignment goes into the saved profile first, so the click opens the editor on the
        // stored value.
        SetAssignment(kBack, a);
        Notify("key_" + std::to_string(kBack), "click");
    }
    // GetCurSel gives -1 when the combo has nothing selected, which the cases use for values with
    // no matching item.
    int Item(const char* combo) { return Combo(combo)->GetCurSel(); }
    // Writes macro.config into the device folder with entries "macro i" and Guid "gi"; the editor
    // takes its macro choices and MacroCount from this file.
    void WriteMacroList(int count) {
        Json::Value list(Json::objectValue);
        for (int i = 0; i < count; ++i) {
            Json::Value e(Json::objectValue);
            e["MacroName"] = "macro " + std::to_string(i);
            e["Guid"] = "g" + std::to_string(i);
            list["MacroInfo"].append(e);
        }
        ASSERT_TRUE(
            profiles::CJsonFile().WriteJsonFile(page->DeviceFolder() + "macro.config", list));
    }
};

TEST_F(KeyEditorTest, AssignmentsShowTheirPageAndSaveBack) {
    struct Case {
        const char* what;
        KeyAssignmentBytes shown;
        int page;           // -1: no panel
        const char* combo;  // the page's combo and its item
        int item;
        int modifier;  // key page: the option; -2 not checked
        const char* keyText;
        KeyAssignmentBytes saved;
    };
    // clang-format off
    const Case cases[] = {
        {"Shift+A", {0x20, 0x02, 0x04}, 6, nullptr, 0, 2, "A", {0x20, 0x02, 0x04}},
        {"right Shift shows as Shift", {0x20, 0x20, 0x04}, 6, nullptr, 0, 2, "A", {0x20, 0x02, 0x04}},
        {"two modifiers: none shown", {0x20, 0x03, 0x04}, 6, nullptr, 0, 0, "A", {0x20, 0x00, 0x04}},
        {"unknown usage", {0x20, 0x00, 0xF0}, 6, nullptr, 0, -1, "", {0x20, 0x00, 0x00}},
        {"combination save", {0x20, 0x10, 0x16}, 11, "keyset_combokey_combo", 3, -2, nullptr, {0x20, 0x10, 0x16}},
        {"combination unknown", {0x20, 0x10, 0x50}, 11, "keyset_combokey_combo", -1, -2, nullptr, {0x20, 0x10, 0x50}},
        {"forward button", {0x10, 0x10, 0x00}, 1, "keyset_mousekey_combo", 3, -2, nullptr, {0x10, 0x10, 0x00}},
        {"volume up", {0x30, 0xE9, 0x00}, 7, "keyset_media_combo", 6, -2, nullptr, {0x30, 0xE9, 0x00}},
        {"wake-up", {0x40, 0x04, 0x00}, 8, "keyset_system_combo", 2, -2, nullptr, {0x40, 0x04, 0x00}},
        {"DPI cycle", {0x13, 0x03, 0x00}, 4, "keyset_mousedpi_combo", 2, -2, nullptr, {0x13, 0x03, 0x00}},
        {"wheel down 10", {0x12, 0x35, 0xF6}, 3, "keyset_mousewheel_combo", 1, -2, nullptr, {0x12, 0x35, 0xF6}},
        {"swing right 10", {0x11, 0x24, 0x8A}, 2, "keyset_mouseswing_combo", 1, -2, nullptr, {0x11, 0x24, 0x8A}},
        {"gun 3", {0x72, 0x02, 0x00}, 10, "keyset_gunkey_combo", 2, -2, nullptr, {0x72, 0x02, 0x00}},
        {"its own default", {0x10, 0x08, 0x00}, 0, nullptr, 0, -2, nullptr, {0x10, 0x08, 0x00}},
        {"type without a page", {0x99, 0x01, 0x02}, -1, nullptr, 0, -2, nullptr, {0x10, 0x08, 0x00}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case opens back on `shown`, checks the page and its controls, then saves and
        // compares the profile with `saved`.
        SCOPED_TRACE(c.what);
        OpenBackWith(c.shown);
        // A type without a page leaves the panel hidden and the case ends there, before any save.
        EXPECT_EQ(editor->IsPanelShown(), c.page >= 0);
        if (c.page < 0) continue;
        // The selected and the shown page must both equal the case's page.
        EXPECT_EQ(editor->SelectedPage(), c.page);
        EXPECT_EQ(editor->ShownPage(), c.page);
        if (c.combo) {
            EXPECT_EQ(Item(c.combo), c.item);
        }
        if (c.modifier != -2) {
            EXPECT_EQ(editor->GetSelectedModifier(), c.modifier);
        }
        if (c.keyText) {
            EXPECT_EQ(Text("keyset_keyboard_text_edit"), c.keyText);
        }
        // Saving writes what the controls now hold, so the value is normalised: right Shift 0x20
        // becomes 0x02, two modifier bits become none, and an unknown usage 0xF0 becomes 0.
        Notify("key_butt_keysave", "click");
        EXPECT_EQ(SavedAssignment(kBack), c.saved.ToInt());
        // After a key save, the profile save button is enabled; clicking it is what writes the
        // mouse's key table (see the caption test).
        EXPECT_TRUE(Find("key_butt_prosave")->IsEnabled());
    }
    // The edits of a wheel show its numbers.
    OpenBackWith({0x12, 0x35, 0xF6});
    // The wheel bytes 0x35 and 0xF6 read back as delay 3, speed 5 and count 10.
    EXPECT_EQ(Text("keyset_mousewheel_delay_edit"), "3");
    EXPECT_EQ(Text("keyset_mousewheel_speed_edit"), "5");
    EXPECT_EQ(Text("keyset_mousewheel_num_edit"), "10");
}

TEST_F(KeyEditorTest, RepetitionsAndFireBuiltFromTheControls) {
    Notify("key_" + std::to_string(kBack), "click");
    // Each Type ends with killfocus, and each committed field is saved at once, so the profile
    // follows the controls without a save click.
    Choose("keyset_function_combo", 3);  // wheel
    Choose("keyset_mousewheel_combo", 1);
    Type("keyset_mousewheel_delay_edit", "3");
    Type("keyset_mousewheel_speed_edit", "5");
    Type("keyset_mousewheel_num_edit", "10");
    // Delay 3, speed 5, count 10 with item 1 (down) give 12 35 f6, the same value EncodeWheel
    // produces.
    EXPECT_EQ(SavedAssignment(kBack), 0x1235F6);

    Choose("keyset_function_combo", 2);  // pointer swing
    Choose("keyset_mouseswing_combo", 1);
    Type("keyset_mouseswing_num_edit", "10");
    // Item 1 (right) with count 10 makes the last byte 0x8A, the direction bit 0x80 plus 10.
    EXPECT_EQ(SavedAssignment(kBack) & 0xFF, 0x8A);
    Type("keyset_mouseswing_num_edit", "ten");  // not a number: 0
    // The count edit's text "ten" reads as 0, so only the direction bit 0x80 is left.
    EXPECT_EQ(SavedAssignment(kBack) & 0xFF, 0x80);

    Choose("keyset_function_combo", 5);  // fire
    Type("keyset_mousefire_interval_edit", "120");
    Type("keyset_mousefire_num_edit", "3");
    // Interval 120 is 0x78 and 3 clicks give the last byte 03, under the fire type 0x14.
    EXPECT_EQ(SavedAssignment(kBack), 0x147803);

    // Cancel shows the stored assignment again and disables the buttons.
    Notify("key_butt_keycancel", "click");
    // Cancel reloads the stored fire assignment, so page 5 (fire) is selected again and save is
    // disabled.
    EXPECT_EQ(editor->SelectedPage(), 5);
    EXPECT_FALSE(Find("key_butt_keysave")->IsEnabled());
    // On a mouse the default button only shows the default.
    Notify("key_butt_keydefalut", "click");
    // On a mouse the default click only selects page 0; the profile keeps the fire value saved
    // before.
    EXPECT_EQ(editor->SelectedPage(), 0);
    EXPECT_EQ(SavedAssignment(kBack), 0x147803);
}

TEST_F(KeyEditorTest, MacroChoicesAndAnIndexBeyondTheList) {
    WriteMacroList(2);
    OpenBackWith({0x70, 0x02, 0x01});  // index == count: no macro
    // With two macros, index 2 is past the end, so page 9 shows with neither macro combo selecting
    // an item.
    EXPECT_EQ(editor->MacroCount(), 2);
    EXPECT_EQ(editor->SelectedPage(), 9);
    EXPECT_EQ(Item("keyset_macro_combo"), -1);
    EXPECT_EQ(Item("keyset_macro_over_combo"), -1);
    Notify("key_butt_keysave", "click");
    EXPECT_EQ(SavedAssignment(kBack), 0x700201);  // kept, not made a macro

    OpenBackWith({0x71, 0x01, 0x05});
    // 71 01 05 selects macro 1, over item 4 and cycle 5, and this over item is the one that shows
    // the cycle edit.
    EXPECT_EQ(Item("keyset_macro_combo"), 1);
    EXPECT_EQ(Item("keyset_macro_over_combo"), 4);
    EXPECT_EQ(Text("keyset_macro_cycle_edit"), "5");
    EXPECT_TRUE(Find("keyset_macro_cycle_layout")->IsOwnVisible());

    // Choosing over item 2 hides the cycle edit and saves type 0x70, macro 1, last byte 02, the
    // form "macro:Reload,mode=2" takes.
    Choose("keyset_macro_over_combo", 2);
    EXPECT_FALSE(Find("keyset_macro_cycle_layout")->IsOwnVisible());
    EXPECT_EQ(SavedAssignment(kBack), 0x700102);
}

TEST_F(KeyEditorTest, TheOnlyLeftButtonKeepsTheEditorClosed) {
    BoxCloser closer(wnd->GetHWND());
    Notify("key_0", "click");
    // Position 0 is the mouse's only left button, so the click records message_text_6 and leaves
    // the panel closed.
    EXPECT_EQ(page->LastKeyMessage(), "message_text_6");
    EXPECT_FALSE(editor->IsPanelShown());

    // With a second left button the first may change.
    SetAssignment(1, {0x10, 0x01, 0x00});
    Notify("key_0", "click");
    EXPECT_TRUE(editor->IsPanelShown());
    EXPECT_EQ(editor->GetKeyRecord().index, 0);
}

TEST_F(KeyEditorTest, KeyboardPagesOfferNoDpiOrGunItems) {
    app::pages::CTervanicUSBDevice* keyboard = nullptr;
    // The loop keeps the last keyboard device in the list.
    for (app::IShellDevice* d : wnd->Devices().Of(hid::kKindKeyboard))
        keyboard = dynamic_cast<app::pages::CTervanicUSBDevice*>(d);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(keyboard->KeyEditor(), nullptr);
    auto* combo = static_cast<ui::CComboUI*>(
        Find("keyset_function_combo", keyboard->KeyEditor())->GetInterface("Combo"));
    auto* mouseCombo = Combo("keyset_function_combo");
    ASSERT_EQ(combo->GetCount(), 12);
    for (int i = 0; i < combo->GetCount(); ++i) {
        const bool pointerOnly = i == 4 || i == 10;  // DPI, gun key
        // Items 4 and 10 are hidden on the keyboard only, while the mouse combo shows all 12.
        EXPECT_EQ(combo->GetItemAt(i)->IsOwnVisible(), !pointerOnly) << i;
        EXPECT_TRUE(mouseCombo->GetItemAt(i)->IsOwnVisible()) << i;
    }
}

TEST_F(KeyEditorTest, AKeyboardThatCannotBeReachedIsAFailureNotASuccess) {
    app::pages::CTervanicUSBDevice* keyboard = nullptr;
    for (app::IShellDevice* d : wnd->Devices().Of(hid::kKindKeyboard))
        keyboard = dynamic_cast<app::pages::CTervanicUSBDevice*>(d);
    ASSERT_NE(keyboard, nullptr);
    // The keyboard page has no open device, so anything it writes cannot reach a keyboard.
    ASSERT_FALSE(keyboard->IsOpen());
    // Key mode is set by hand, then position 1 (F1) is opened.
    keyboard->SetFunctionMode(app::pages::kModeKeys);
    ASSERT_TRUE(keyboard->OpenKeyEditor(1));
    EXPECT_EQ(keyboard->KeyEditor()->SelectedPage(), 0);  // F1 holds its default
    BoxCloser closer(wnd->GetHWND());
    // On a keyboard the default button also saves and writes.
    EXPECT_TRUE(keyboard->KeyEditor()->HandleEvent("click", "key_butt_keydefalut"));
    EXPECT_EQ(keyboard->LastKeyMessage(), "message_text_7");
}

TEST_F(KeyEditorTest, AnAssignmentReachesTheMouseTheProfileAndTheCaption) {
    auto backend = std::make_unique<hooks::CTestHookBackend>();
    // The raw pointer is kept so keys can be injected after the device hook takes the backend.
    hooks::CTestHookBackend* hook = backend.get();
    wnd->DeviceHook().SetBackend(std::move(backend));
    auto* button = page->KeyButtons()[kBack];
    EXPECT_EQ(button->GetToolTip(), "Back");

    Notify("key_" + std::to_string(kBack), "click");
    Choose("keyset_function_combo", kPageKey);
    Notify("keyset_keyboard_text_edit", "setfocus");
    // Focusing the capture edit installs one keyboard hook and disables device selection until the
    // capture ends.
    ASSERT_EQ(hook->KeyboardHooks(), 1);
    EXPECT_FALSE(wnd->FindControl("device_select_layout")->IsEnabled());

    hooks::KeyboardHookRecord shift{0xA0, 0x2A, 0, 1000, 0};
    hooks::KeyboardHookRecord a{0x41, 0x1E, 0, 1010, 0};
    // A Shift press and then an A press are both swallowed; together they select modifier option
    // 2, show "A", save 0x200204 and set the caption to Left Shift+A.
    EXPECT_EQ(hook->InjectKey(hooks::kHookAction, 0x100, &shift), hooks::HookVerdict::Swallow);
    EXPECT_EQ(editor->GetSelectedModifier(), 2);
    EXPECT_EQ(hook->InjectKey(hooks::kHookAction, 0x100, &a), hooks::HookVerdict::Swallow);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "A");
    EXPECT_EQ(SavedAssignment(kBack), 0x200204);
    EXPECT_EQ(button->GetToolTip(), "Left Shift+A");

    Notify("keyset_keyboard_text_edit", "killfocus");
    // Leaving the edit removes the hook and enables device selection again.
    EXPECT_EQ(hook->KeyboardHooks(), 0);
    EXPECT_TRUE(wnd->FindControl("device_select_layout")->IsEnabled());
    // The mouse still holds its factory 10 08 00 until the profile save click writes its key
    // table.
    EXPECT_EQ(MouseKey(kBack), (KeyAssignmentBytes{0x10, 0x08, 0x00}));
    Notify("key_butt_prosave", "click");
    EXPECT_EQ(MouseKey(kBack), (KeyAssignmentBytes{0x20, 0x02, 0x04}));
    // A successful write records no message.
    EXPECT_EQ(page->LastKeyMessage(), "");
}

TEST_F(KeyEditorTest, HookMessagesAreTakenOnlyFromTheInstalledHook) {
    auto backend = std::make_unique<hooks::CTestHookBackend>();
    hooks::CTestHookBackend* hook = backend.get();
    wnd->DeviceHook().SetBackend(std::move(backend));
    Notify("key_" + std::to_string(kBack), "click");
    Choose("keyset_function_combo", kPageKey);
    // The window message registered for single-key captures, sent here by hand to test what the
    // window accepts.
    const ui::UINT single = app::Registered().hook[hooks::kMsgKeySingleKey];
    hooks::KeyboardHookRecord enter{0x0D, 0x1C, 0, 5, 0};
    // Same scan code as Enter, but with the extended flag, which CaptureRow maps to Num Enter.
    hooks::KeyboardHookRecord numEnter{0x0D, 0x1C, hooks::KeyboardHookRecord::kFlagExtended, 6, 0};

    // No hook installed: neither a sent record nor the backend reaches the editor.
    wnd->SendMessage(single, 0x100, reinterpret_cast<ui::LPARAM>(&enter));
    // No hook has been installed yet, so the direct message is ignored and the backend passes the
    // key on.
    EXPECT_EQ(hook->InjectKey(hooks::kHookAction, 0x100, &enter), hooks::HookVerdict::PassOn);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");

    Notify("keyset_keyboard_text_edit", "setfocus");
    // Installed: a record that is not the hook's own, or none, is not read.
    wnd->SendMessage(single, 0x100, reinterpret_cast<ui::LPARAM>(&enter));
    wnd->SendMessage(single, 0x100, 0);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");
    // An event to pass on is passed on and acted on by nobody.
    EXPECT_EQ(hook->InjectKey(-1, 0x100, &enter), hooks::HookVerdict::PassOn);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");
    // While the system suspends the window drops hook messages.
    wnd->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMSUSPEND, 0);
    (void)hook->InjectKey(hooks::kHookAction, 0x100, &enter);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");
    // Resume lets hook messages through again for the rest of the test.
    wnd->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMRESUMEAUTOMATIC, 0);
    // Key releases capture nothing.
    hooks::KeyboardHookRecord up = enter;
    up.flags |= hooks::KeyboardHookRecord::kFlagUp;
    (void)hook->InjectKey(hooks::kHookAction, 0x101, &up);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "");

    (void)hook->InjectKey(hooks::kHookAction, 0x100, &numEnter);
    // The extended record captures usage 0x58, Num Enter; the plain record that follows captures
    // 0x28, Enter.
    EXPECT_EQ(SavedAssignment(kBack) & 0xFF, 0x58);
    (void)hook->InjectKey(hooks::kHookAction, 0x100, &enter);
    EXPECT_EQ(SavedAssignment(kBack) & 0xFF, 0x28);
    // A key the capture table has no row for changes nothing.
    hooks::KeyboardHookRecord power{0, 0x5E, hooks::KeyboardHookRecord::kFlagExtended, 7, 0};
    (void)hook->InjectKey(hooks::kHookAction, 0x100, &power);
    // The edit still shows Enter from the last capture.
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "Enter");
}

TEST_F(KeyEditorTest, WithoutAnXServerTheWindowsOwnKeysAreCaptured) {
    // The window backend captures from the window's own key events and shows the capture note.
    wnd->DeviceHook().SetBackend(std::make_unique<app::CWindowHookBackend>());
    Notify("key_" + std::to_string(kBack), "click");
    Choose("keyset_function_combo", kPageKey);
    Notify("keyset_keyboard_text_edit", "setfocus");
    EXPECT_TRUE(Find("keyset_capture_note")->IsOwnVisible());
    auto* edit = static_cast<ui::CEditUI*>(Find("keyset_keyboard_text_edit")->GetInterface("Edit"));
    QLineEdit* line = edit->Edit();
    ASSERT_NE(line, nullptr);
    // Num Enter as the platform reports it: X key code 104.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, 104, 0, 0, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier, 104, 0, 0, "\r");
    // Both press and release are sent, and the result is usage 0x58 with no modifier, saved as
    // 0x200058.
    EXPECT_TRUE(QApplication::sendEvent(line, &press));
    EXPECT_TRUE(QApplication::sendEvent(line, &release));
    Pump();
    EXPECT_EQ(SavedAssignment(kBack), 0x200058);
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "Num Enter");
    // Removed: keys reach the controls again.
    Notify("keyset_keyboard_text_edit", "killfocus");
    // After killfocus a Return press is no longer captured, so the profile keeps 0x200058.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, "\r");
    QApplication::sendEvent(line, &again);
    Pump();
    EXPECT_EQ(SavedAssignment(kBack), 0x200058);
}

}  // namespace
