// The lighting editor in the real main window (offscreen) against the
// simulated devices: which controls each kind offers per mode, every change
// made in the window reaching the device's settings memory and the saved
// profile for each kind, the colour edits held to 0..255, the seven-colour
// flag, the keyboard's custom group, secondary mode and audio colours, the
// same-mode button across all four kinds, mode numbers outside the list, and
// a skin without one of the audio edits. One window per process.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/KeyboardDevice.h"
#include "app/pages/LitDevicePage.h"
#include "app/pages/MouseDevice.h"
#include "devices/ProfiledDevice.h"
#include "devices/links/LightSync.h"
#include "editors/LightControl.h"
#include "hid/HidBus.h"
#include "platform/Debug.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/KeyboardProfiledata.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;
using Bytes = std::vector<uint8_t>;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// The six areas a layout row enables or disables, in this order.
const char* const kParts[] = {"deng_7color_check", "deng_color_layout", "colorpallet_layout",
                              "deng_light_layout", "deng_speed_layout", "deng_fx_layout"};

class LightWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        wnd = apptest::OpenOnSimBus(home, bus, 1000, 640);
        ASSERT_NE(wnd, nullptr);
    }
    void TearDown() override {
        platform::SetDebugSink(nullptr);
        apptest::CloseMainWindow(wnd);
    }

    // Plugs the products and waits until each page has read its device;
    // asking for the lighting editors builds them.
    void Plug(const std::vector<std::string>& products, bool askEditors = true) {
        for (const std::string& name : products) {
            auto model = sim::models::MakeFirmwareModel(name);
            ASSERT_NE(model, nullptr) << name;
            bus->Add(model);
            models.push_back(model);
        }
        for (const auto& model : models)
            ASSERT_TRUE(PumpUntil([&] { return Ready(PageOf(KindOf(*model)), askEditors); }))
                << int(model->Kind());
        Pump(50);
    }
    static hid::DeviceKind KindOf(const sim::models::FirmwareModel& m) {
        switch (m.Kind()) {
            case sim::models::ModelKind::Keyboard:
                return hid::kKindKeyboard;
            case sim::models::ModelKind::MousePad:
                return hid::kKindMousePad;
            case sim::models::ModelKind::Headset:
                return hid::kKindHeadset;
            default:
                return hid::kKindMouse;
        }
    }
    static bool Ready(app::pages::CTervanicUSBDevice* page, bool askEditor) {
        if (!page || (askEditor && !page->LightEditor())) return false;
        if (auto* m = dynamic_cast<app::pages::CTervanicMouseDevice*>(page))
            return m->Engine() && m->Engine()->SettingsValid();
        if (auto* k = dynamic_cast<app::pages::CTervanicKeyboardDevice*>(page))
            return k->Keyboard().Engine() && k->Keyboard().Engine()->SettingsValid();
        if (auto* l = dynamic_cast<app::pages::CLitDevicePage*>(page))
            return l->LitDevice().Engine() && l->LitDevice().Engine()->SettingsValid();
        return false;
    }
    app::pages::CTervanicUSBDevice* PageOf(hid::DeviceKind kind) const {
        for (int i = 0; i < wnd->DeviceItemCount(); ++i) {
            app::pages::CTervanicUSBDevice* page = wnd->DeviceItem(i)->Device();
            if (page && page->Kind() == kind && wnd->DeviceItem(i)->IsOwnVisible()) return page;
        }
        return nullptr;
    }
    sim::models::FirmwareModel& Model(hid::DeviceKind kind) {
        for (const auto& m : models)
            if (KindOf(*m) == kind) return *m;
        ADD_FAILURE() << "no model of kind " << int(kind);
        return *models.front();
    }
    // The page of a kind becomes the one the controls below act on.
    void Use(hid::DeviceKind kind) {
        page = PageOf(kind);
        ASSERT_NE(page, nullptr);
        editor = page->LightEditor();
        ASSERT_NE(editor, nullptr);
    }

    ui::CControlUI* Find(const std::string& name) {
        ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(editor, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    template <class T>
    T* As(const std::string& name, const char* iface) {
        ui::CControlUI* c = Find(name);
        return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
    }
    void Notify(const std::string& name, const char* type, ui::WPARAM w = 0) {
        wnd->GetPaintManager().SendNotify(Find(name), type, w);
        Pump();
    }
    // What the user does: choose a list item, move a slider, select an
    // option, type into an edit and leave it, pick a palette colour.
    void Choose(const std::string& combo, int item) {
        As<ui::CComboUI>(combo, "Combo")->SelectItem(item, false, false);
        Notify(combo, "itemselect", ui::WPARAM(item));
    }
    void Slide(const std::string& slider, int value) {
        As<ui::CSliderUI>(slider, "Slider")->SetValue(value);
        Notify(slider, "valuechanged");
    }
    void Check(const std::string& option, bool on) {
        As<ui::COptionUI>(option, "Option")->Selected(on, false);
        Notify(option, "selectchanged");
    }
    void Type(const std::string& edit, const std::string& text) {
        Find(edit)->SetText(text);
        Notify(edit, "killfocus");
    }
    void Pick(const std::string& palette, uint32_t argb) {
        As<ui::CColorPaletteUI>(palette, "ColorPalette")->SetSelectColor(argb);
        Notify(palette, "colorchanged", ui::WPARAM(argb));
    }
    std::string Text(const std::string& name) { return Find(name)->GetText(); }
    bool Checked(const std::string& name) {
        return As<ui::COptionUI>(name, "Option")->IsSelected();
    }
    int Selected(const std::string& combo) { return As<ui::CComboUI>(combo, "Combo")->GetCurSel(); }
    int TabPage() {
        return As<ui::CTabLayoutUI>("light_color_tablayout", "TabLayout")->GetCurSel();
    }
    bool Shown(const std::string& name) { return Find(name)->IsOwnVisible(); }
    // The enabled areas as six flags in kParts order ("101100").
    std::string EnabledParts() {
        std::string out;
        for (const char* part : kParts)
            out += Find(part)->IsOwnEnabled() ? '1' : '0';
        return out;
    }

    // The light record of the page's profile file as saved.
    profiles::LightInfo SavedLight() {
        profiles::CBasicProfiledata saved;
        saved.LoadProfile(ProfilePath());
        return saved.GetLightInfo();
    }
    profiles::AudioLightInfo SavedAudio() {
        profiles::CBasicProfiledata saved;
        saved.LoadProfile(ProfilePath());
        return saved.GetAudioLightInfo();
    }
    std::string ProfilePath() {
        return static_cast<devices::CProfiledDevice&>(page->Device()).ProfilePath();
    }
    // Bytes 1-8 of the lighting the simulated device holds: mode code,
    // brightness, 4 - speed, direction, multi-colour, red, green, blue.
    Bytes DeviceLight(hid::DeviceKind kind) {
        const std::vector<uint8_t> mem = Model(kind).Settings();
        return Bytes(mem.begin() + 1, mem.begin() + 9);
    }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::vector<std::shared_ptr<sim::models::FirmwareModel>> models;
    std::unique_ptr<app::CMainWnd> wnd;
    app::pages::CTervanicUSBDevice* page = nullptr;
    editors::CLightControlUI* editor = nullptr;
};

TEST_F(LightWindowTest, LayoutsFollowTheKindAndTheMode) {
    Plug({"mouse", "keyboard", "mousepad", "headset"});
    struct Case {
        hid::DeviceKind kind;
        int mode;
        const char* parts;  // C7, COL, PAL, LIG, SPD, FX
        bool speedShown;
        int tabPage;        // -1: not checked
        const char* shown;  // a layout the mode shows, or nullptr
        bool sameMode;
    };
    // clang-format off
    const Case cases[] = {
        {hid::kKindKeyboard, 28, "111101", false, 1, "light_combo_AudiomodeSelectLayout", false},
        {hid::kKindKeyboard,  0, "111111", true,  0, nullptr, false},
        {hid::kKindKeyboard,  3, "000110", true,  0, nullptr, true},
        {hid::kKindKeyboard,  5, "111100", true,  0, nullptr, true},
        {hid::kKindKeyboard, 15, "000110", false, 0, "light_combo_ZZCCmodeSelectLayout", false},
        {hid::kKindKeyboard, 17, "011100", false, 0, "lightcustom_layout", false},
        {hid::kKindKeyboard, 27, "000000", true,  0, nullptr, true},
        {hid::kKindKeyboard, 19, "000000", true,  0, nullptr, false},
        {hid::kKindMouse,    11, "111101", false, 1, "light_combo_AudiomodeSelectLayout", false},
        {hid::kKindMouse,     9, "000000", true,  0, nullptr, false},
        {hid::kKindMouse,     3, "011100", true,  0, nullptr, false},
        {hid::kKindMouse,     0, "111111", true,  0, nullptr, false},
        {hid::kKindMousePad,  0, "111111", true, -1, nullptr, false},
        {hid::kKindMousePad,  8, "000000", true, -1, nullptr, true},
        {hid::kKindHeadset,   1, "000110", true, -1, nullptr, true},
        {hid::kKindHeadset,   6, "000000", true, -1, nullptr, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " mode " << c.mode);
        Use(c.kind);
        Choose("light_combo_modeSelect", c.mode);
        EXPECT_EQ(EnabledParts(), c.parts);
        EXPECT_EQ(Shown("deng_speed_layout"), c.speedShown);
        if (c.tabPage >= 0) {
            EXPECT_EQ(TabPage(), c.tabPage);
        }
        for (const char* layout : {"light_combo_AudiomodeSelectLayout",
                                   "light_combo_ZZCCmodeSelectLayout", "lightcustom_layout"}) {
            const bool expected = c.shown && std::string(c.shown) == layout;
            if (c.kind == hid::kKindKeyboard || expected) {
                EXPECT_EQ(Shown(layout), expected) << layout;
            }
        }
        // Four items are visible: synchronisation is available.
        EXPECT_EQ(Shown("deng_same_mode"), c.sameMode);
        EXPECT_TRUE(Find("lighteffect_layout")->IsOwnEnabled());
    }
    // The direction captions are language keys of the mode; the keyboard's
    // colour page goes off with the modes that have no colour.
    Use(hid::kKindKeyboard);
    Choose("light_combo_modeSelect", 16);
    EXPECT_EQ(Find("deng_FXL_check")->GetTextKey(), "light_set_outside_to_inside_text");
    EXPECT_EQ(Find("deng_FXR_check")->GetTextKey(), "light_set_inside_to_outside_text");
    EXPECT_FALSE(Find("light_color_layout")->IsOwnEnabled());
    Choose("light_combo_modeSelect", 1);
    EXPECT_EQ(Find("deng_FXL_check")->GetTextKey(), "light_set_right_to_left_text");
    EXPECT_EQ(Find("deng_FXR_check")->GetTextKey(), "light_set_left_to_right_text");
    EXPECT_TRUE(Find("light_color_layout")->IsOwnEnabled());
}

// Every change of the window goes to the device of each kind and into its
// saved profile; the colour edits hold their values to 0..255.
TEST_F(LightWindowTest, EveryChangeReachesTheDeviceAndTheProfileOfEachKind) {
    Plug({"mouse", "keyboard", "mousepad", "headset"});
    for (hid::DeviceKind kind :
         {hid::kKindMouse, hid::kKindKeyboard, hid::kKindMousePad, hid::kKindHeadset}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        Use(kind);
        // The pad's and the headset's page carries no direction: byte 4 goes
        // back as the device had it.
        const bool direction = kind == hid::kKindMouse || kind == hid::kKindKeyboard;
        const uint8_t deviceByte4 = DeviceLight(kind)[3];
        auto expect = [&](Bytes bytes, const profiles::LightInfo& light) {
            if (!direction) bytes[3] = deviceByte4;
            EXPECT_EQ(DeviceLight(kind), bytes);
            const profiles::LightInfo saved = SavedLight();
            EXPECT_EQ(saved.selectItem, light.selectItem);
            EXPECT_EQ(saved.light, light.light);
            EXPECT_EQ(saved.speed, light.speed);
            if (direction) {
                EXPECT_EQ(saved.fx, light.fx);
            }
            EXPECT_EQ(saved.multiColor, light.multiColor);
            EXPECT_EQ(saved.red, light.red);
            EXPECT_EQ(saved.green, light.green);
            EXPECT_EQ(saved.blue, light.blue);
        };
        auto light = [](uint8_t mode, uint8_t bright, uint8_t speed, uint8_t fx, uint8_t multi,
                        uint8_t r, uint8_t g, uint8_t b) {
            profiles::LightInfo l;
            l.selectItem = mode, l.light = bright, l.speed = speed, l.fx = fx;
            l.multiColor = multi, l.red = r, l.green = g, l.blue = b;
            return l;
        };
        Choose("light_combo_modeSelect", 0);
        Pick("deng_Color_Pallet", 0xFF0000FF);
        Slide("deng_light_slider", 3);
        Slide("deng_speed_slider", 1);
        Check("deng_FXL_check", true);
        Check("deng_7color_check", true);
        expect({0, 3, 3, 1, 1, 0, 0, 255}, light(0, 3, 1, 1, 1, 0, 0, 255));
        // A single colour ends the seven colours; edits and check follow.
        Pick("deng_Color_Pallet", 0xFF0000FF);
        expect({0, 3, 3, 1, 0, 0, 0, 255}, light(0, 3, 1, 1, 0, 0, 0, 255));
        EXPECT_FALSE(Checked("deng_7color_check"));
        EXPECT_EQ(Text("deng_edit_B"), "255");
        EXPECT_EQ(Find("deng_colordp_btn")->GetBkColor(), 0xFF0000FFu);
        Check("deng_7color_check", true);
        Notify("color_option_1", "click");  // #FF8000
        expect({0, 3, 3, 1, 0, 255, 128, 0}, light(0, 3, 1, 1, 0, 255, 128, 0));
        EXPECT_FALSE(Checked("deng_7color_check"));
        EXPECT_EQ(Text("deng_edit_G"), "128");
        // The right-hand direction, the static mode and the speed.
        const uint8_t still = kind == hid::kKindKeyboard ? 5 : 3;
        Check("deng_FXL_check", false);
        Check("deng_FXR_check", true);
        Choose("light_combo_modeSelect", still);
        Slide("deng_speed_slider", 4);
        expect({still, 3, 0, 0, 0, 255, 128, 0}, light(still, 3, 4, 0, 0, 255, 128, 0));
        // 300 is held to 255; an empty edit and a negative number give 0;
        // the other components keep theirs.
        Type("deng_edit_G", "300");
        EXPECT_EQ(Text("deng_edit_G"), "255");
        expect({still, 3, 0, 0, 0, 255, 255, 0}, light(still, 3, 4, 0, 0, 255, 255, 0));
        Type("deng_edit_G", "");
        EXPECT_EQ(Text("deng_edit_G"), "0");
        expect({still, 3, 0, 0, 0, 255, 0, 0}, light(still, 3, 4, 0, 0, 255, 0, 0));
        Type("deng_edit_B", "77");
        Type("deng_edit_G", "-5");
        EXPECT_EQ(Text("deng_edit_G"), "0");
        expect({still, 3, 0, 0, 0, 255, 0, 77}, light(still, 3, 4, 0, 0, 255, 0, 77));
        EXPECT_EQ(Find("deng_colordp_btn")->GetBkColor(), 0xFFFF004Du);
        // The page's preview shows the static colour at once.
        const std::vector<devices::Rgba> preview = page->Device().LightColours();
        ASSERT_FALSE(preview.empty());
        EXPECT_GT(preview[0].r, 0);
        EXPECT_EQ(preview[0].g, 0);
        EXPECT_GT(preview[0].b, 0);
    }
}

TEST_F(LightWindowTest, KeyboardCustomGroupAndSecondaryMode) {
    Plug({"keyboard"});
    Use(hid::kKindKeyboard);
    auto* keyboard = dynamic_cast<app::pages::CTervanicKeyboardDevice*>(page);
    ASSERT_NE(keyboard, nullptr);
    Choose("light_combo_modeSelect", 15);
    Choose("light_combo_ZZCCmodeSelect", 3);
    EXPECT_EQ(SavedLight().zzccLedMode, 3);
    EXPECT_EQ(Model(hid::kKindKeyboard).Settings()[18], 3);

    Choose("light_combo_modeSelect", 17);
    Choose("light_combo_custommodeSelect", 2);
    EXPECT_EQ(SavedLight().customGroup, 2);
    EXPECT_EQ(Model(hid::kKindKeyboard).Settings()[25], 2);
    profiles::CKeyboardProfiledata saved;
    saved.LoadProfile(ProfilePath());
    EXPECT_EQ(saved.GetCustomLightModeGroupIndex(), 2);

    // Every key of the group takes the palette's colour, or goes off.
    As<ui::CColorPaletteUI>("deng_Color_Pallet", "ColorPalette")->SetSelectColor(0xFF00FF00);
    Notify("custom_bright_color_btn", "click");
    auto bankColours = [&](uint8_t r, uint8_t g, uint8_t b) {
        const std::vector<uint8_t> bank = Model(hid::kKindKeyboard).ColourBank(2);
        size_t lit = 0;
        for (size_t i = 0; i + 2 < bank.size(); i += 3)
            if (bank[i] == r && bank[i + 1] == g && bank[i + 2] == b) ++lit;
        return lit;
    };
    EXPECT_GT(bankColours(0, 255, 0), 100u);
    saved.LoadProfile(ProfilePath());
    const auto stored = saved.GetCustomLightColors(2, 126);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0].green, 255);
    EXPECT_EQ(stored[0].red, 0);
    Notify("custom_off_color_btn", "click");
    EXPECT_EQ(bankColours(0, 255, 0), 0u);
    saved.LoadProfile(ProfilePath());
    EXPECT_EQ(saved.GetCustomLightColors(2, 126)[0].green, 0);

    // In the lighting mode a key of the picture takes the lighting's colour.
    ASSERT_EQ(wnd->CurrentDevice(), page);
    ASSERT_EQ(page->GetFunctionMode(), app::pages::kModeLighting);
    Notify("color_option_0", "click");  // #FF0000
    wnd->GetPaintManager().SendNotify(ui::CPaintManagerUI::FindSubControlByName(page, "key_5"),
                                      "click");
    Pump();
    EXPECT_EQ(bankColours(255, 0, 0), 1u);
    saved.LoadProfile(ProfilePath());
    const auto keys = saved.GetCustomLightColors(2, 126);
    EXPECT_EQ(keys[5].red, 255);
    EXPECT_EQ(keys[4].red, 0);
}

TEST_F(LightWindowTest, KeyboardAudioColours) {
    Plug({"keyboard"});
    Use(hid::kKindKeyboard);
    Choose("light_combo_modeSelect", 28);
    ASSERT_EQ(TabPage(), 1);
    // The foreground is edited (colour type 1) with its seven colours on.
    Check("audio_BkColor_check", false);
    Check("audio_FgColor_check", true);
    Check("deng_7audiocolor_check", true);
    ASSERT_EQ(SavedAudio().colorTypeFlags, 1);
    ASSERT_EQ(SavedAudio().sevenColorFlags, 1);
    const profiles::AudioLightInfo before = SavedAudio();

    Type("deng_audioedit_R", "200");
    profiles::AudioLightInfo a = SavedAudio();
    EXPECT_EQ(a.fgRed, 200);
    EXPECT_EQ(a.sevenColorFlags, 0);
    EXPECT_EQ(a.bkRed, before.bkRed);
    EXPECT_FALSE(Checked("deng_7audiocolor_check"));
    // Held to 255; the edit keeps what was typed.
    Type("deng_audioedit_R", "999");
    EXPECT_EQ(SavedAudio().fgRed, 255);
    EXPECT_EQ(Text("deng_audioedit_R"), "999");

    // The background (colour type 0): only its red changes, the seven-colour
    // flag stays and its check cannot be used.
    Check("deng_7audiocolor_check", true);
    ASSERT_EQ(SavedAudio().sevenColorFlags, 1);
    As<ui::COptionUI>("audio_BkColor_check", "Option")->Selected(true, false);
    Check("audio_FgColor_check", false);
    ASSERT_EQ(SavedAudio().colorTypeFlags, 0);
    EXPECT_FALSE(Find("deng_7audiocolor_check")->IsOwnEnabled());
    Type("deng_audioedit_R", "17");
    a = SavedAudio();
    EXPECT_EQ(a.bkRed, 17);
    EXPECT_EQ(a.fgRed, 255);
    EXPECT_EQ(a.sevenColorFlags, 1);
    EXPECT_EQ(a.bkGreen, before.bkGreen);
    // A preset and the palette set the background too; the button clears it.
    Notify("audiocolor_option_5", "click");  // #0000FF
    a = SavedAudio();
    EXPECT_EQ(a.bkRed, 0);
    EXPECT_EQ(a.bkBlue, 255);
    EXPECT_EQ(a.sevenColorFlags, 1);
    Pick("deng_audioColor_Pallet", 0xFFFF0000);
    EXPECT_EQ(SavedAudio().bkRed, 255);
    EXPECT_EQ(Text("deng_audioedit_R"), "255");
    Notify("Close_bkColor_btn", "click");
    a = SavedAudio();
    EXPECT_EQ(a.bkRed, 0);
    EXPECT_EQ(a.bkGreen, 0);
    EXPECT_EQ(a.bkBlue, 0);

    // Audio mode 3 has no colours to choose.
    Choose("light_combo_audiomodeSelect", 3);
    EXPECT_EQ(SavedAudio().audioMode, 3);
    EXPECT_FALSE(Find("light_audiocolor_layout")->IsOwnEnabled());
    EXPECT_FALSE(Find("audiocolorpallet_layout")->IsOwnEnabled());
    Choose("light_combo_audiomodeSelect", 1);
    EXPECT_EQ(SavedAudio().audioMode, 1);
    EXPECT_TRUE(Find("light_audiocolor_layout")->IsOwnEnabled());
    EXPECT_TRUE(Find("audiocolorpallet_layout")->IsOwnEnabled());
    // A record read with the background edited and the seven colours on
    // keeps its flag through a change of the audio mode.
    Check("deng_7audiocolor_check", false);
    ASSERT_EQ(SavedAudio().sevenColorFlags, 0);
    profiles::AudioLightInfo stored = SavedAudio();
    stored.colorTypeFlags = 0;
    stored.sevenColorFlags = 1;
    (void)page->Device().ApplyAudioRecord(stored);
    page->RefreshLightEditor();
    Choose("light_combo_audiomodeSelect", 2);
    EXPECT_EQ(SavedAudio().audioMode, 2);
    EXPECT_EQ(SavedAudio().sevenColorFlags, 1);
    // Leaving the audio mode brings the colours and the speed back.
    Choose("light_combo_modeSelect", 0);
    EXPECT_EQ(TabPage(), 0);
    EXPECT_TRUE(Shown("deng_speed_layout"));
}

TEST_F(LightWindowTest, SameModeSynchronisesEveryKindOrNothing) {
    Plug({"mouse", "keyboard", "mousepad", "headset"});
    Use(hid::kKindKeyboard);
    Choose("light_combo_modeSelect", 22);
    Slide("deng_light_slider", 2);
    Slide("deng_speed_slider", 1);
    Type("deng_edit_R", "17");
    ASSERT_TRUE(Shown("deng_same_mode"));
    Notify("deng_same_mode", "click");
    struct Taken {
        hid::DeviceKind kind;
        uint8_t mode;
    };
    const Taken taken[] = {{hid::kKindMouse, 4},
                           {hid::kKindKeyboard, 22},
                           {hid::kKindMousePad, 4},
                           {hid::kKindHeadset, 4}};
    const profiles::LightInfo source = SavedLight();
    for (const Taken& t : taken) {
        SCOPED_TRACE(testing::Message() << "kind " << int(t.kind));
        Use(t.kind);
        const profiles::LightInfo l = SavedLight();
        EXPECT_EQ(l.selectItem, t.mode);
        EXPECT_EQ(l.light, 2);
        EXPECT_EQ(l.speed, 1);
        EXPECT_EQ(l.red, 17);
        EXPECT_EQ(l.green, source.green);
        EXPECT_EQ(l.blue, source.blue);
        const Bytes device = DeviceLight(t.kind);
        EXPECT_EQ(device[0], t.mode);
        EXPECT_EQ(device[1], 2);
        EXPECT_EQ(device[2], 3);
        EXPECT_EQ(device[5], 17);
        EXPECT_TRUE(page->Device().Command().IsPaused());
        // Its editor shows what it took.
        EXPECT_EQ(Selected("light_combo_modeSelect"), t.mode);
    }
    const devices::links::CommonLightState common = wnd->LightSync()->CommonState();
    EXPECT_EQ(common.type, 2);
    EXPECT_EQ(common.brightness, 2);
    EXPECT_EQ(common.colour.r, 17);

    // A change on the mouse alone ends its part; the keyboard in mode 6 has
    // no common effect, and the button changes nothing.
    Use(hid::kKindMouse);
    Choose("light_combo_modeSelect", 0);
    EXPECT_FALSE(page->Device().Command().IsPaused());
    Use(hid::kKindKeyboard);
    Choose("light_combo_modeSelect", 6);
    EXPECT_FALSE(Shown("deng_same_mode"));
    Notify("deng_same_mode", "click");
    Use(hid::kKindMouse);
    EXPECT_EQ(SavedLight().selectItem, 0);
    EXPECT_EQ(DeviceLight(hid::kKindMouse)[0], 0);
    EXPECT_FALSE(page->Device().Command().IsPaused());
    Use(hid::kKindMousePad);
    EXPECT_EQ(SavedLight().selectItem, 4);
}

// Mode numbers from a profile file outside the list select nothing and
// offer nothing; the program goes on.
TEST_F(LightWindowTest, ModeOutsideTheListSelectsNothing) {
    Plug({"mouse", "keyboard"});
    for (hid::DeviceKind kind : {hid::kKindMouse, hid::kKindKeyboard}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind));
        Use(kind);
        profiles::LightInfo l = SavedLight();
        l.selectItem = 200;
        (void)page->Device().ApplyLightRecord(l);
        page->RefreshLightEditor();
        EXPECT_EQ(Selected("light_combo_modeSelect"), -1);
        EXPECT_EQ(EnabledParts(), "000000");
        EXPECT_EQ(editor->GetMode(), -1);
        // A later choice works as ever.
        Choose("light_combo_modeSelect", 0);
        EXPECT_EQ(SavedLight().selectItem, 0);
        EXPECT_EQ(EnabledParts(), "111111");
    }
}

// A page builds its editors when they are first shown. The keyboard's key
// editor, on the key tab, stays empty while the page shows its lighting and
// the keyboard's lighting changes (as a profile that goes out changes it, the
// page refreshed after it); the lighting editor shows the new lighting; the
// key tab shown, the key editor is built and opens a key.
TEST_F(LightWindowTest, EditorsAreBuiltWhenFirstShownAndShowWhatChangedBefore) {
    Plug({"keyboard"}, false);
    page = PageOf(hid::kKindKeyboard);
    ASSERT_NE(page, nullptr);
    ui::CControlUI* keyItem = ui::CPaintManagerUI::FindSubControlByName(page, "KeySetControlItem");
    ASSERT_NE(keyItem, nullptr);
    auto keyEditorBuilt = [&] {
        return ui::CPaintManagerUI::FindSubControlByName(keyItem, "keyset_function_combo") !=
               nullptr;
    };
    EXPECT_FALSE(keyEditorBuilt()) << "built before it was shown";

    std::optional<profiles::LightInfo> light = page->Device().LightRecord();
    ASSERT_TRUE(light);
    light->selectItem = light->selectItem == 5 ? 3 : 5;
    ASSERT_TRUE(page->Device().ApplyLightRecord(*light).Ok());
    page->RefreshPage();
    Pump(50);
    EXPECT_FALSE(keyEditorBuilt()) << "built by the refresh";
    Use(hid::kKindKeyboard);
    EXPECT_EQ(Selected("light_combo_modeSelect"), light->selectItem);
    const int other = light->selectItem == 5 ? 3 : 5;
    const Bytes memoryBefore = Model(hid::kKindKeyboard).Settings();
    Choose("light_combo_modeSelect", other);
    EXPECT_EQ(SavedLight().selectItem, other);
    EXPECT_NE(Model(hid::kKindKeyboard).Settings(), memoryBefore) << "nothing reached the device";

    page->SetFunctionMode(app::pages::kModeKeys);
    Pump(50);
    EXPECT_TRUE(keyEditorBuilt()) << "not built when shown";
    ASSERT_EQ(static_cast<ui::CControlUI*>(page->KeyEditor()), keyItem);
    EXPECT_TRUE(page->OpenKeyEditor(10));
    EXPECT_TRUE(page->KeyEditor()->IsPanelShown());
    EXPECT_EQ(page->KeyEditor()->GetKeyRecord().index, 10);
}

// A skin without "deng_audioedit_R": the audio operations throw their fixed
// text, the main window writes it to the trace and skips the operation, and
// the program runs on.
TEST_F(LightWindowTest, ASkinWithoutAnAudioEditIsTracedAndSkipped) {
    Plug({"keyboard"});
    Use(hid::kKindKeyboard);
    Choose("light_combo_modeSelect", 28);
    ui::CControlUI* red = Find("deng_audioedit_R");
    ASSERT_NE(red, nullptr);
    auto* row = static_cast<ui::CContainerUI*>(red->GetParent()->GetInterface("Container"));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->Remove(red));
    editor->ForgetControls();
    std::vector<std::string> trace;
    platform::SetDebugSink([&](std::string_view line) { trace.emplace_back(line); });

    const profiles::AudioLightInfo before = SavedAudio();
    Type("deng_audioedit_G", "99");
    Choose("light_combo_audiomodeSelect", 4);
    EXPECT_EQ(SavedAudio(), before);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "GetLightAudioColor control is NULL"), 2);
    // The window and the rest of the editor go on.
    ASSERT_TRUE(wnd->IsWindow());
    Slide("deng_light_slider", 1);
    EXPECT_EQ(SavedLight().light, 1);
    EXPECT_EQ(Model(hid::kKindKeyboard).Settings()[2], 1);
}

}  // namespace
