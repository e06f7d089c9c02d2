// The mouse page built from the program's skin into a window on Qt's
// offscreen platform, connected to a simulated mouse: the settings controls
// driven by their events, the profile and the mouse's settings memory read
// back after each change.
#include <gtest/gtest.h>
#include <stdlib.h>
#include "tests/app/ShellEnvironment.h"

#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QSlider>
#include "app/AppEntry.h"
#include "app/ColorSelectWnd.h"
#include "app/MainRoutes.h"
#include "app/pages/DeviceSettings.h"
#include "app/pages/MouseDevice.h"
#include "devices/CommandReport.h"
#include "devices/mouse/MouseSettingsPage.h"
#include "editors/CustomControls.h"
#include "hid/Catalog.h"
#include "hid/HidBus.h"
#include "profiles/JsonFile.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/mouse/MouseRig.h"
#include "tests/mousepage/MousePageSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Builder.h"
#include "ui/Controls.h"

#include "ui/InputControls.h"
#include "ui/PaintManager.h"

namespace {

using app::pages::CTervanicMouseDevice;
using mousepage::PageBytes;
using mousepage::StageEnabled;
using mousepage::StageRed;
using mousepage::StageX;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::Controls));

// The window that carries a device page, creating the device objects for
// their skin elements as the main window does.
class HostWnd : public ui::WindowImplBase {
  public:
    std::string GetSkinFile() override { return "msgwnd.xml"; }
    std::string GetWindowClassName() const override { return "MousePageHost"; }
    ui::CControlUI* CreateControl(const char* name) override {
        if (std::string_view(name) == "TervanicMouseDevice") return new CTervanicMouseDevice;
        return nullptr;
    }
};

// The simulated mouse the page talks to.
struct MouseSetup {
    std::string product = "mouse";
    // Changes to the firmware's own facts (DeviceInfo, key table, ...).
    std::function<void(sim::models::FirmwareFacts&)> facts;
    // A fault in force from before the page reads the mouse until the test
    // clears it.
    std::optional<sim::models::Fault> fault;
};

std::shared_ptr<sim::models::FirmwareModel> MakeModel(const MouseSetup& how) {
    for (const auto& p : sim::models::Products()) {
        if (how.product != p.name) continue;
        sim::models::FirmwareFacts facts = sim::models::MouseFacts();
        if (how.facts) how.facts(facts);
        return std::make_shared<sim::models::FirmwareModel>(p.name, p.vendorId, p.productId,
                                                            p.version, facts, p.receiver);
    }
    return nullptr;
}

// The device key of each page key position on the simulated mouse.
constexpr uint8_t kDeviceKeyOf[] = {0, 1, 2, 4, 3, 5, 6, 7, 10, 8, 9};

class MousePageTest : public ::testing::Test {
  protected:
    void SetUp() override { Open(hid::kTypeMouse); }

    void Open(hid::DeviceTypeCode typeCode, const MouseSetup& how = {}) {
        ASSERT_TRUE(home.isValid());
        setenv("XDG_DATA_HOME", (home.path().toStdString() + "/data").c_str(), 1);
        bus = std::make_shared<sim::SimBus>();
        model = MakeModel(how);
        ASSERT_NE(model, nullptr);
        bus->Add(model);
        hid::SetActiveBus(bus);

        wnd = std::make_unique<HostWnd>();
        ASSERT_TRUE(wnd->Create(nullptr, "host", ui::UI_WNDSTYLE_FRAME & ~ui::WS_VISIBLE, 0));
        ui::CDialogBuilder builder;
        ui::CControlUI* root =
            builder.Create("XML\\DeviceXml\\mousedevice.xml", wnd.get(), &wnd->GetPaintManager());
        ASSERT_NE(root, nullptr) << builder.GetLastError();
        page = static_cast<CTervanicMouseDevice*>(root->GetInterface("TervanicMouseDevice"));
        ASSERT_NE(page, nullptr);
        auto* host = static_cast<ui::CContainerUI*>(
            wnd->GetPaintManager().GetRoot()->GetInterface("Container"));
        ASSERT_NE(host, nullptr);
        host->Add(page);

        const hid::DeviceCatalogEntry& row = hid::DeviceCatalog()[size_t(hid::kKindMouse)];
        app::pages::DevicePageSetup setup;
        setup.pageFile = row.pageXml;
        setup.mainWnd = wnd.get();
        setup.keyCount = row.keyCount;
        setup.lightZoneCount = row.lightZoneCount;
        setup.appDataFolder = home.path().toStdString() + "/app/";
        setup.deviceName = row.name;
        setup.lightConfigName = row.lightConfigName;
        setup.row.typeCode = typeCode;
        page->Setup(setup);
        page->BindPageButtons();

        std::vector<std::string> paths;
        bus->Enumerate(paths);
        std::string path;
        for (const auto& p : paths)
            if (p.find("&col04") != std::string::npos) path = p;
        devices::DeviceChannel& channel = page->Command();
        const bool receiver = model->IsReceiver();
        hid::CHidDevice& iface = receiver ? channel.ReceiverInterface() : channel.CableInterface();
        ASSERT_TRUE(iface.Open(path, {.read = true, .write = true, .overlapped = true}));
        channel.SetLinkType(receiver ? 2 : 1);
        channel.SetOpen(true);
        if (how.fault) model->SetFault(*how.fault);
        page->ReadDevice();
        Pump();
        model->ClearHostReports();
    }

    void TearDown() override {
        if (page) page->Device().StopThreads();
        if (wnd && wnd->IsWindow()) wnd->DestroyWindow();
        wnd.reset();
        Pump();
        hid::SetActiveBus(nullptr);
    }

    ui::CControlUI* Find(const std::string& name) {
        ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(page, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    template <class T>
    T* As(const std::string& name, const char* iface) {
        ui::CControlUI* c = Find(name);
        return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
    }
    // The event of a control, routed as the main window routes it.
    bool Send(const std::string& name, const std::string& type) {
        ui::CControlUI* c = Find(name);
        if (!c) return false;
        ui::TNotifyUI msg;
        msg.sType = type;
        msg.pSender = c;
        const app::RouteResult routes = app::RouteEvent(type, name);
        bool handled = false;
        for (const app::RouteHit& hit : routes.hits)
            handled |= app::pages::HandleDeviceSettings(page, msg, hit);
        return handled;
    }
    void Select(const std::string& name, bool on) {
        As<ui::COptionUI>(name, "Option")->Selected(on, false);
        EXPECT_TRUE(Send(name, "selectchanged")) << name;
    }
    void Slide(const std::string& name, int value, const char* type = "valuechanged") {
        As<ui::CSliderUI>(name, "Slider")->SetValue(value);
        EXPECT_TRUE(Send(name, type)) << name;
    }
    void Type(const std::string& name, const std::string& text, const char* type = "killfocus") {
        Find(name)->SetText(text);
        EXPECT_TRUE(Send(name, type)) << name;
    }
    bool Checked(const std::string& name) {
        return As<ui::COptionUI>(name, "Option")->IsSelected();
    }

    size_t Sent(uint8_t code) const { return mousepage::Sent(*model, code); }
    // The page the mouse holds after the page sent its starting profile with
    // these changes.
    std::vector<uint8_t> StartPageWith(const PageBytes& changes = {}) {
        return mousepage::StartPageWith(*page, changes);
    }
    std::vector<uint8_t> MousePage() const { return mousepage::MousePage(*model); }
    std::unique_ptr<profiles::CMouseProfiledata> SavedProfile() {
        return mousepage::SavedProfile(*page);
    }

    QTemporaryDir home;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    std::unique_ptr<HostWnd> wnd;
    CTervanicMouseDevice* page = nullptr;
};

TEST_F(MousePageTest, PageShowsTheProfileAndTheMouse) {
    // Key buttons, light buttons and the DPI rules read from the mouse.
    ASSERT_EQ(page->KeyButtons().size(), 11u);
    for (auto* b : page->KeyButtons())
        EXPECT_NE(b, nullptr);
    for (auto* b : page->LightButtons())
        EXPECT_NE(b, nullptr);
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_0", "Slider")->GetValue(),
              page->Profile().GetDPIStages()[0].stageDPIX);
    const int steps = page->Profile().GetDPIStages()[1].stageDPIX;
    EXPECT_EQ(Find("DPI_edit_1")->GetText(), std::to_string(page->StepsToDpi(steps)));
    const int active = page->Profile().GetActiveStage();
    EXPECT_TRUE(Checked("DPI_select_check_" + std::to_string(active)));
    EXPECT_FALSE(Find("DPI_enable_check_" + std::to_string(active))->IsEnabled());
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_" + std::to_string(active), "Slider")->GetThumbImage(),
              "Control/SliderBar1_Thumb.png");
    // Captions: a tool-tip title per key and one info row per key.
    EXPECT_FALSE(page->KeyButtons()[0]->GetToolTipTitle().empty());
    auto* list = As<ui::CContainerUI>("device_setkeyinfo_list", "Container");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 11);
    EXPECT_EQ(Find("logo")->GetToolTipTitle(), "Logo");
    // The first sub-tab option is selected.
    EXPECT_TRUE(Checked("mouse_device_seting_option_0"));
    // The system-settings button opens the mouse settings (number 1; 0 is
    // the keyboard's).
    EXPECT_EQ(ui::CPaintManagerUI::FindSubControlByName(page, "windowdeviceset_0"), nullptr);
    ASSERT_NE(Find("windowdeviceset_1"), nullptr);
    const app::RouteResult route = app::RouteEvent("click", "windowdeviceset_1");
    ASSERT_EQ(route.hits.size(), 1u);
    EXPECT_EQ(route.hits[0].route, app::Route::SystemSettingsPanel);
    EXPECT_EQ(route.hits[0].number, 1);
}

TEST_F(MousePageTest, SwitchingStagesOffOneByOneLeavesTheLastCheckDisabled) {
    Select("DPI_select_check_4", true);
    PageBytes want = {{12, 4}};  // stage 4 active
    for (int n = 0; n < 4; ++n) {
        const std::string check = "DPI_enable_check_" + std::to_string(n);
        ASSERT_TRUE(Find(check)->IsEnabled()) << n;
        Select(check, false);
        EXPECT_EQ(page->Profile().GetDPIStages()[size_t(n)].stageActive, 0) << n;
        EXPECT_FALSE(Find("DPI_layout_" + std::to_string(n))->IsEnabled());
        // The row's controls are disabled with it, the native slider too.
        auto* slider = dynamic_cast<ui::CSliderUI*>(Find("DPI_slider_" + std::to_string(n)));
        ASSERT_NE(slider, nullptr);
        EXPECT_FALSE(slider->IsEnabled());
        EXPECT_FALSE(slider->Slider()->isEnabled());
        EXPECT_FALSE(Find("DPI_color_option_" + std::to_string(n))->IsEnabled());
        want.push_back({StageEnabled(size_t(n)), 0});
        EXPECT_EQ(MousePage(), StartPageWith(want)) << n;
    }
    EXPECT_TRUE(Checked("DPI_enable_check_4"));
    EXPECT_FALSE(Find("DPI_enable_check_4")->IsEnabled());
    EXPECT_EQ(page->Profile().GetDPIStages()[4].stageActive, 1);
    // The profile on disk says the same.
    EXPECT_EQ(SavedProfile()->GetDPIStages(), page->Profile().GetDPIStages());
}

TEST_F(MousePageTest, LastEnabledStageCannotBeSwitchedOffEvenWhenNotActive) {
    // A profile whose active stage 0 is off, with stages 1 and 2 on.
    std::vector<profiles::DPIStage> stages = page->Profile().GetDPIStages();
    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].stageActive = (i == 1 || i == 2);
    page->SetDPIStages(stages);
    page->Profile().SetActiveStage(0);
    page->RefreshPage();
    EXPECT_FALSE(Find("DPI_enable_check_0")->IsEnabled());
    EXPECT_TRUE(Find("DPI_enable_check_1")->IsEnabled());
    EXPECT_TRUE(Find("DPI_enable_check_2")->IsEnabled());

    Select("DPI_enable_check_1", false);
    EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled());
    EXPECT_EQ(page->Profile().GetDPIStages()[2].stageActive, 1);
    EXPECT_EQ(MousePage(), StartPageWith({{12, 0},  // stage 0 active, though off
                                          {StageEnabled(0), 0},
                                          {StageEnabled(1), 0},
                                          {StageEnabled(3), 0},
                                          {StageEnabled(4), 0}}));
    // A second stage on again frees the check.
    Select("DPI_enable_check_3", true);
    EXPECT_TRUE(Find("DPI_enable_check_2")->IsEnabled());
    EXPECT_TRUE(Find("DPI_enable_check_3")->IsEnabled());
    EXPECT_FALSE(Find("DPI_enable_check_0")->IsEnabled());
    // The same rule holds when the page is shown again.
    Select("DPI_enable_check_3", false);
    page->RefreshPage();
    EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled());
}

TEST_F(MousePageTest, KeyCaptionsNameTheAssignmentsAndMarkChangedKeys) {
    // One macro in the device's macro list; key 3 plays it, key 1 is a
    // media key.
    Json::Value list(Json::objectValue);
    Json::Value entry(Json::objectValue);
    entry["MacroName"] = "Reload";
    entry["Guid"] = "guid_reload";
    list["MacroInfo"].append(entry);
    ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(page->DeviceFolder() + "macro.config", list));
    auto keys = page->Profile().GetKeyList();
    ASSERT_GE(keys.size(), 11u);
    keys[3].SetAssignment(0x700000);
    keys[1].SetAssignment(0x30CD00);
    page->Profile().SetKeyList(keys);
    page->RefreshPage();

    const auto& buttons = page->KeyButtons();
    EXPECT_EQ(buttons[3]->GetToolTip(), "Reload");
    EXPECT_EQ(buttons[1]->GetToolTip(), page->AssignmentCaption(0x30, 0xCD, 0x00));
    EXPECT_EQ(buttons[3]->GetKeySetImageHidden(), 0u);
    EXPECT_EQ(buttons[0]->GetKeySetImageHidden(), 1u);
    // The information list repeats title and name per key.
    auto* row = Find("device_setkeyinfo_row_3");
    ASSERT_NE(row, nullptr);
    auto* cells = static_cast<ui::CContainerUI*>(row->GetInterface("Container"));
    EXPECT_EQ(cells->GetItemAt(0)->GetText(), buttons[3]->GetToolTipTitle());
    EXPECT_EQ(cells->GetItemAt(1)->GetText(), "Reload");
    // The logo names the lighting.
    EXPECT_EQ(Find("logo")->GetToolTipTitle(), "Logo");
    EXPECT_NE(Find("logo")->GetToolTip().find('\n'), std::string::npos);
}

TEST_F(MousePageTest, ProfileSwitchOfTheMouseReadsItsPage) {
    // The mouse went to its profile 2, whose page has stage 3 active and
    // brightness 1.
    model->SetSettingsByte(0, 2);
    model->SetSettingsByte(256 + 12, 3);
    model->SetSettingsByte(256 + 2, 1);
    page->Device().OnProfileSwitch({2, 3});
    Pump(20);
    EXPECT_EQ(page->Engine()->CurrentProfile(), 2);
    EXPECT_EQ(page->Engine()->Mirror().Brightness(), 1);
    EXPECT_EQ(page->Profile().GetActiveStage(), 3);
    EXPECT_EQ(SavedProfile()->GetLightInfo().light, 1);
    EXPECT_TRUE(Checked("DPI_select_check_3"));
    EXPECT_FALSE(Find("DPI_enable_check_3")->IsEnabled());

    // A stage switch within that profile only shows the stage: nothing is read.
    model->ClearHostReports();
    page->Device().OnProfileSwitch({2, 1});
    Pump(20);
    EXPECT_EQ(page->Profile().GetActiveStage(), 1);
    EXPECT_TRUE(Checked("DPI_select_check_1"));
    EXPECT_TRUE(model->HostReports().empty());
}

TEST_F(MousePageTest, ShortKeyListShowsTheDefaultsOfTheKeysItLacks) {
    // A profile that changes keys 3 and 9 ...
    auto keys = page->Profile().GetKeyList();
    keys[3].SetAssignment(0x30CD00);
    keys[9].SetAssignment(0x100100);
    page->Profile().SetKeyList(keys);
    page->RefreshPage();
    const auto& buttons = page->KeyButtons();
    ASSERT_EQ(buttons[3]->GetKeySetImageHidden(), 0u);
    ASSERT_EQ(buttons[9]->GetToolTip(), page->AssignmentCaption(0x10, 0x01, 0x00));

    // ... followed by a profile whose "KeyList" has two entries.
    const std::string path = page->ProfilePath();
    profiles::CJsonFile json;
    Json::Value file = json.ReadJsonFile(path);
    Json::Value& list = file["Device"][0]["KeyList"];
    ASSERT_GE(list.size(), 11u);
    list.resize(2);
    list[1]["Assignment"] = 0x100400;
    ASSERT_TRUE(json.WriteJsonFile(path, file));
    page->ApplyProfileToPage();
    page->RefreshPage();
    ASSERT_EQ(page->Profile().GetKeyList().size(), 2u);

    EXPECT_EQ(buttons[1]->GetKeySetImageHidden(), 0u);
    EXPECT_EQ(buttons[1]->GetToolTip(), page->AssignmentCaption(0x10, 0x04, 0x00));
    for (size_t i = 2; i < buttons.size(); ++i) {
        const devices::KeyAssignmentBytes d = devices::mouse::DefaultAssignment(i);
        EXPECT_EQ(buttons[i]->GetKeySetImageHidden(), 1u) << i;
        EXPECT_EQ(buttons[i]->GetToolTip(), page->AssignmentCaption(d.type, d.first, d.second))
            << i;
        auto* row = static_cast<ui::CContainerUI*>(
            Find("device_setkeyinfo_row_" + std::to_string(i))->GetInterface("Container"));
        EXPECT_EQ(row->GetItemAt(1)->GetText(), buttons[i]->GetToolTip()) << i;
    }

    // Sent to the mouse, the keys without an entry keep their bytes.
    const auto before = model->KeyTable();
    const devices::mouse::MouseApplyResults r = page->ApplyWholeProfile();
    ASSERT_EQ(r.keys.value_or(0), 1);
    auto want = before;
    want[3 * 1 + 1] = 0x04;  // right button -> middle
    EXPECT_EQ(model->KeyTable(), want);
}

TEST_F(MousePageTest, KeyCaptionsNameKeyboardKeysAndCombinations) {
    // The language text of a key, as the page's probe label resolves it.
    auto text = [&](const std::string& key) {
        ui::CControlUI* probe = Find("text_test");
        probe->SetText(key);
        return probe->GetText();
    };
    struct Case {
        uint32_t assignment;
        std::string caption;
    } cases[] = {
        {0x200004, text("keyboard_key_A")},
        {0x200204, text("keyboard_key_LShift") + "+" + text("keyboard_key_A")},
        {0x201016, text("custem_save")},
        {0x200000, text("close_text")},
        {0xA01B00, text("keyboard_key_GM")},
    };
    auto keys = page->Profile().GetKeyList();
    for (size_t i = 0; i < std::size(cases); ++i)
        keys[i + 1].SetAssignment(cases[i].assignment);
    page->Profile().SetKeyList(keys);
    page->RefreshPage();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(page->KeyButtons()[i + 1]->GetToolTip(), cases[i].caption) << i;
}

TEST_F(MousePageTest, ProfileLoadReadsItsLightConfiguration) {
    // The companion file names the custom effect of "SelectItem" 0.
    profiles::CJsonFile json;
    Json::Value config(Json::objectValue);
    Json::Value effect(Json::objectValue);
    effect["LightName"] = "Aurora";
    effect["Guid"] = "aurora";
    config["LightInfo"][0].append(effect);
    ASSERT_TRUE(json.WriteJsonFile(page->DeviceFolder() + "korva_light.config", config));
    Json::Value steps(Json::objectValue);
    for (int i = 0; i < 3; ++i) {
        Json::Value st(Json::objectValue);
        st["LEDREGMode"] = i;
        st["Time"] = 500;
        steps["LEDEffectList"].append(st);
    }
    ASSERT_TRUE(json.WriteJsonFile(page->DeviceFolder() + "aurora.light", steps));
    profiles::LightInfo light = page->Profile().GetLightInfo();
    light.selectItem = 0;
    page->Profile().SetLightInfo(light);
    ASSERT_TRUE(page->SaveProfile());

    page->ApplyProfileToPage();
    EXPECT_EQ(page->Profile().GetCustomEffectList().size(), 3u);
}

TEST_F(MousePageTest, SelectingAStageStoresAllSliderPositionsAndSendsOnce) {
    const int positions[] = {3, 9, 17, 33, 60};
    for (int i = 0; i < 5; ++i)
        As<ui::CSliderUI>("DPI_slider_" + std::to_string(i), "Slider")->SetValue(positions[i]);
    Select("DPI_select_check_2", true);
    const auto stages = page->Profile().GetDPIStages();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stages[size_t(i)].stageDPIX, positions[i]) << i;
    EXPECT_EQ(page->Profile().GetActiveStage(), 2);
    EXPECT_EQ(Sent(devices::kCmdBeginWrite), 1u);
    EXPECT_EQ(Sent(devices::kCmdWriteMemory) > 0, true);
    EXPECT_EQ(MousePage(), StartPageWith({{12, 2},
                                          {StageX(0), 3},
                                          {StageX(1), 9},
                                          {StageX(2), 17},
                                          {StageX(3), 33},
                                          {StageX(4), 60}}));
    EXPECT_EQ(MousePage()[12], 2);
    EXPECT_FALSE(Find("DPI_enable_check_2")->IsEnabled());
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_2", "Slider")->GetThumbImage(),
              "Control/SliderBar1_Thumb.png");
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_0", "Slider")->GetThumbImage(),
              "Control/SliderBar2_Thumb.png");
    // The option the group cleared raises nothing that changes the stage.
    Select("DPI_select_check_2", false);
    EXPECT_EQ(page->Profile().GetActiveStage(), 2);
}

TEST_F(MousePageTest, DpiSliderAndEditStoreStepsAndShowDpi) {
    // The simulated mouse: step 100, minimum 200, code 13093.
    struct Case {
        const char* control;
        const char* type;
        std::string text;  // edit text, or empty for the slider value
        int slider;
        int steps;
        std::string shown;
        PageBytes bytes;  // what the page sent changes
    } cases[] = {
        {"DPI_edit_1", "killfocus", "150", 0, 0, "200", {{StageX(1), 0}}},
        {"DPI_edit_1", "killfocus", "", 0, 0, "200", {{StageX(1), 0}}},
        {"DPI_edit_2", "killfocus", "5200", 0, 49, "5200", {{StageX(2), 49}}},
        {"DPI_edit_3", "killfocus", "1650", 0, 14, "1600", {{StageX(3), 14}}},
        {"DPI_slider_4", "valuechanged", "", 49, 49, "5200", {{StageX(4), 49}}},
    };
    PageBytes want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control + std::string(" ") + c.text);
        const int n = c.control[std::string(c.control).size() - 1] - '0';
        model->ClearHostReports();
        if (std::string(c.type) == "valuechanged")
            Slide(c.control, c.slider);
        else
            Type(c.control, c.text, c.type);
        EXPECT_EQ(page->Profile().GetDPIStages()[size_t(n)].stageDPIX, c.steps);
        EXPECT_EQ(Find("DPI_edit_" + std::to_string(n))->GetText(), c.shown);
        EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_" + std::to_string(n), "Slider")->GetValue(),
                  c.steps);
        EXPECT_EQ(Sent(devices::kCmdBeginWrite), 1u);
        want.insert(want.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(MousePage(), StartPageWith(want));
    }
}

TEST_F(MousePageTest, DragsShowValuesButStoreAndSendNothing) {
    const auto before = page->Profile().GetDPIStages();
    Slide("DPI_slider_1", 49, "movevaluechanged");
    EXPECT_EQ(Find("DPI_edit_1")->GetText(), "5200");
    Slide("korva_DPI_slider_2", 3100, "movevaluechanged");
    EXPECT_EQ(Find("korva_DPI_edit_2")->GetText(), "3100");
    for (const auto& [text, shown] : std::vector<std::pair<std::string, std::string>>{
             {"7000", "6500"}, {"150", "200"}, {"", "200"}, {"1234", "1234"}}) {
        Type("korva_DPI_edit_0", text);
        EXPECT_EQ(Find("korva_DPI_edit_0")->GetText(), shown) << text;
        EXPECT_EQ(As<ui::CSliderUI>("korva_DPI_slider_0", "Slider")->GetValue(), std::stoi(shown));
    }
    EXPECT_EQ(page->Profile().GetDPIStages(), before);
    EXPECT_TRUE(model->HostReports().empty());
}

TEST_F(MousePageTest, ProfileOnlyValuesAreSavedButNeverSent) {
    const auto mouseBefore = MousePage();
    struct Case {
        const char* control;
        int value;  // slider value, or check state
        size_t word;
        bool high;
    } cases[] = {
        {"pointer_speed_slider", 14, 0, true},
        {"double_click_slider", 420, 0, false},
        {"pointer_precision_check", 1, 1, false},
        {"scrolls_page_check", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        if (std::string(c.control).ends_with("_check"))
            Select(c.control, c.value != 0);
        else
            Slide(c.control, c.value);
        const uint32_t w = SavedProfile()->GetSystemStages()[c.word];
        EXPECT_EQ(c.high ? int(w >> 16) : int(w & 0xFFFF), c.value);
    }
    // The sliders show their values beside them.
    EXPECT_EQ(Find("pointer_speed_value")->GetText(), "14");
    EXPECT_EQ(Find("double_click_value")->GetText(), "420 ms");
    // Scroll lines with page scrolling on: the check clears, "ScorllPage" 0.
    ASSERT_TRUE(Checked("scrolls_page_check"));
    Slide("scroll_speed_slider", 7);
    EXPECT_FALSE(Checked("scrolls_page_check"));
    EXPECT_EQ(Find("scroll_speed_value")->GetText(), "7");
    const auto saved = SavedProfile()->GetSystemStages();
    EXPECT_EQ(saved[1] >> 16, 0u);
    EXPECT_EQ(saved[2] & 0xFFFF, 7u);
    EXPECT_EQ(SavedProfile()->GetActiveRoot()["SystemStages"]["ScorllPage"].asInt(), 0);
    EXPECT_TRUE(model->HostReports().empty());
    EXPECT_EQ(MousePage(), mouseBefore);
}

TEST_F(MousePageTest, PollingRateOptionReachesTheMouse) {
    for (int n : {3, 1}) {
        model->ClearHostReports();
        Select("polling_rate_option_" + std::to_string(n), true);
        EXPECT_EQ(page->Profile().GetSystemStages()[2] >> 16, uint32_t(n));
        EXPECT_EQ(MousePage()[11], n);
        EXPECT_EQ(MousePage(), StartPageWith({{11, uint8_t(n)}}));
        EXPECT_EQ(Sent(devices::kCmdBeginWrite), 1u);
    }
    EXPECT_FALSE(Checked("polling_rate_option_3"));
}

TEST_F(MousePageTest, SubTabOptionsSelectTheirPage) {
    auto* tab = As<ui::CTabLayoutUI>("mouse_device_seting_layout", "TabLayout");
    for (int n : {2, 1, 0}) {
        Select("mouse_device_seting_option_" + std::to_string(n), true);
        EXPECT_EQ(tab->GetCurSel(), n);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Checked("mouse_device_seting_option_" + std::to_string(i)), i == n);
    }
    EXPECT_TRUE(model->HostReports().empty());
}

TEST_F(MousePageTest, StageColourFromThePickerReachesStageProfileAndMouse) {
    constexpr uint32_t kChosen = 0xFF12A4C8;
    int opened = 0;
    bool secondIgnored = false;
    QTimer::singleShot(50, [&] {
        app::CColorSelectWnd* picker = app::pages::OpenStageColourPicker();
        if (!picker) return;
        ++opened;
        // A second click while the picker is open does nothing.
        secondIgnored = app::pages::PickStageColour(*page, 1) == -1;
        picker->SetCurrentColor(kChosen);
        ui::CControlUI* ok = picker->FindControl("okbtn");
        if (ok) picker->GetPaintManager().SendNotify(ok, "click");
    });
    EXPECT_TRUE(Send("DPI_color_option_3", "click"));
    Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(secondIgnored);
    EXPECT_EQ(app::pages::OpenStageColourPicker(), nullptr);
    EXPECT_EQ(Find("DPI_color_option_3")->GetBkColor(), kChosen);
    const auto stage = SavedProfile()->GetDPIStages()[3];
    EXPECT_EQ(stage.red, 0x12);
    EXPECT_EQ(stage.green, 0xA4);
    EXPECT_EQ(stage.blue, 0xC8);
    EXPECT_EQ(MousePage()[14 + 9 * 3 + 6], 0x12);
    EXPECT_EQ(
        MousePage(),
        StartPageWith({{StageRed(3), 0x12}, {StageRed(3) + 1, 0xA4}, {StageRed(3) + 2, 0xC8}}));
}

TEST_F(MousePageTest, StageColourBeyondTheListGrowsIt) {
    app::pages::ApplyStageColour(*page, 7, 0xFF010203);
    const auto stages = page->Profile().GetDPIStages();
    ASSERT_EQ(stages.size(), 8u);
    EXPECT_EQ(stages[5], profiles::DPIStage{});
    EXPECT_EQ(stages[6], profiles::DPIStage{});
    EXPECT_EQ(stages[7].blue, 3);
    EXPECT_EQ(MousePage(), StartPageWith()) << "the page holds five stages";
}

TEST_F(MousePageTest, LightingThreadRunsTheMousePreviews) {
    ASSERT_TRUE(page->Device().LightThreadRunning());
    auto setMode = [&](int mode) {
        profiles::LightInfo light = page->Profile().GetLightInfo();
        light.selectItem = uint8_t(mode);
        light.multiColor = 1;
        light.light = 4;
        light.speed = 0;  // one step in eight passes
        page->Profile().SetLightInfo(light);
        page->SaveProfile();
        page->ApplyProfileToPage();
    };
    auto waitSteps = [&](uint64_t steps) {
        const uint64_t until = page->Device().LightSteps() + steps;
        for (int i = 0; i < 800 && page->Device().LightSteps() < until; ++i)
            Pump(5);
        Pump(20);  // the pass that ran the last step ends
        return page->Device().LightSteps() >= until;
    };
    // The wave: groups share a colour at full level.
    setMode(0);
    ASSERT_TRUE(waitSteps(3));
    const uint32_t level = devices::light::Level(4);
    EXPECT_EQ(page->Device().GetLightColor(0) >> 24, level);
    EXPECT_EQ(page->Device().GetLightColor(0), page->Device().GetLightColor(13));
    // Reactive: dark until a click arms it.
    setMode(6);
    ASSERT_TRUE(waitSteps(2));
    EXPECT_EQ(page->Device().GetLightColor(4) >> 24, 0u);
    page->Device().OnReactiveTrigger();
    ASSERT_TRUE(waitSteps(3));
    EXPECT_GT(page->Device().GetLightColor(4) >> 24, 0u);
    // The buttons show the preview.
    page->RefreshLightButtons();
    EXPECT_GT(page->LightButtons()[4]->GetLightAlpha(), 0u);

    // With the window hidden nobody sees the previews: the thread idles at
    // 100 ms a pass instead of stepping at every tick change.
    profiles::LightInfo fast = page->Profile().GetLightInfo();
    fast.selectItem = 0;
    fast.speed = 4;  // one step per pass
    page->Profile().SetLightInfo(fast);
    page->ApplyProfileToPage();
    page->SetPreviewsSeen(false);
    Pump(120);
    const uint64_t before = page->Device().LightSteps();
    Pump(500);
    EXPECT_LE(page->Device().LightSteps() - before, 2u);
    page->SetPreviewsSeen(true);
    EXPECT_TRUE(waitSteps(16));
}

TEST_F(MousePageTest, WholeProfileApplyAndFactoryProfileReachPageAndMouse) {
    // A profile file changed behind the page's back: stage 0 at 30 steps,
    // a key naming a macro that does not exist.
    auto other = SavedProfile();
    auto stages = other->GetDPIStages();
    stages[0].stageDPIX = 30;
    other->SetDPIStages(stages);
    auto keys = other->GetKeyList();
    keys[4].SetAssignment(0x700500);
    other->SetKeyList(keys);
    ASSERT_TRUE(other->Save());

    const devices::mouse::MouseApplyResults r = page->ApplyWholeProfile();
    EXPECT_TRUE(r.droppedStaleMacros);
    EXPECT_EQ(r.settings, 1);
    EXPECT_EQ(r.macros, 0);
    ASSERT_TRUE(r.keys.has_value());
    EXPECT_EQ(*r.keys, 1);
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_0", "Slider")->GetValue(), 30);
    EXPECT_TRUE(page->Profile().GetKeyList()[4].IsDefault());
    EXPECT_EQ(page->KeyButtons()[4]->GetKeySetImageHidden(), 1u);
    EXPECT_EQ(MousePage(), StartPageWith({{StageX(0), 30}}));

    // The factory profile puts stage 0 back and is saved.
    ASSERT_TRUE(page->LoadDefaultProfile());
    EXPECT_NE(SavedProfile()->GetDPIStages()[0].stageDPIX, 30);
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_0", "Slider")->GetValue(),
              SavedProfile()->GetDPIStages()[0].stageDPIX);
}

TEST_F(MousePageTest, ModesWithoutAMouseStepOnlyRepaint) {
    // 9 and 11 are built-in indices without a preview step, 12 and above
    // custom effects: the preview keeps what it shows.
    constexpr uint32_t kShown = 0x80336699;
    for (int mode : {9, 11, 12, 40}) {
        SCOPED_TRACE(mode);
        profiles::LightInfo light = page->Profile().GetLightInfo();
        light.selectItem = uint8_t(mode);
        light.speed = 4;
        page->Profile().SetLightInfo(light);
        ASSERT_TRUE(page->SaveProfile());
        page->ApplyProfileToPage();
        Pump(50);  // a step of the previous mode that was under way ends
        for (size_t i = 0; i < page->Device().LightCount(); ++i)
            page->Device().SetLightColor(i, kShown);
        Pump(300);
        for (size_t i = 0; i < page->Device().LightCount(); ++i)
            EXPECT_EQ(page->Device().GetLightColor(i), kShown) << i;
    }
    // Nor does an index beyond a profile's range (a game's light request)
    // reach an effect sequence, which would turn the preview off.
    devices::LightState far = page->Device().GetLightState();
    far.mode = 300;
    page->Device().SetLightState(far);
    Pump(50);
    page->Device().SetLightColor(0, kShown);
    Pump(300);
    EXPECT_EQ(page->Device().GetLightColor(0), kShown);
    // A mode with a step changes them again (static: the profile's colour).
    profiles::LightInfo light = page->Profile().GetLightInfo();
    light.selectItem = 3;
    page->Profile().SetLightInfo(light);
    ASSERT_TRUE(page->SaveProfile());
    page->ApplyProfileToPage();
    for (int i = 0; i < 100 && page->Device().GetLightColor(0) == kShown; ++i)
        Pump(10);
    EXPECT_NE(page->Device().GetLightColor(0), kShown);
}

TEST_F(MousePageTest, KeyAndLightButtonsAndTheLogoShowThePreview) {
    page->Device().StopLightThread();
    page->SetLightControlStatus(0);  // the host does not control the lights
    auto colour = [](size_t i) {
        return uint32_t(0x10 + i) | uint32_t(0x20 + i) << 8 | uint32_t(0x30 + i) << 16 |
               uint32_t(0x40 + i) << 24;  // red lowest, intensity highest
    };
    for (size_t i = 0; i < page->Device().LightCount(); ++i)
        page->Device().SetLightColor(i, colour(i));
    auto* hidden = page->LightButtons()[2];
    hidden->SetLightPaint(0x000000, 7, true);
    hidden->SetVisible(false);
    page->RefreshLightButtons();

    auto rgb = [&](size_t i) {
        const uint32_t c = colour(i);
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    for (size_t i = 0; i < page->LightButtons().size(); ++i) {
        if (i == 2) continue;
        EXPECT_EQ(page->LightButtons()[i]->GetLightColor(), rgb(i)) << i;
        EXPECT_EQ(page->LightButtons()[i]->GetLightAlpha(), colour(i) >> 24) << i;
    }
    EXPECT_EQ(hidden->GetLightAlpha(), 7u) << "a hidden button is not painted";
    for (size_t i = 0; i < page->KeyButtons().size(); ++i)
        EXPECT_EQ(page->KeyButtons()[i]->GetLightColor(), rgb(i)) << i;
    // The logo lies on light 14.
    EXPECT_EQ(Find("logo")->GetBkColor(), (colour(14) >> 24) << 24 | rgb(14));
}

// A mouse that refused DeviceInfo while the page read it: no DPI can be shown
// or typed until it gives it; then the first change reads it.
class LateInfoPageTest : public MousePageTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        MouseSetup how;
        how.fault =
            sim::models::Fault{sim::models::FaultKind::Status, -1, devices::kCmdReadInfo, 0xFF};
        Open(hid::kTypeMouse, how);
    }
};

TEST_P(LateInfoPageTest, DpiWaitsForTheMousesRuleAndNeverStoresZeroSteps) {
    const bool typedFirst = GetParam();
    ASSERT_FALSE(page->Engine()->InfoValid());
    const std::vector<profiles::DPIStage> stored = page->Profile().GetDPIStages();
    ASSERT_GT(stored[1].stageDPIX, 0);
    EXPECT_EQ(Find("DPI_edit_1")->GetText(), "");
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_1", "Slider")->GetValue(), stored[1].stageDPIX);

    // Typed while the mouse still refuses: the stage keeps its steps and
    // nothing is written.
    Type("DPI_edit_1", "1600");
    EXPECT_EQ(page->Profile().GetDPIStages()[1].stageDPIX, stored[1].stageDPIX);
    EXPECT_EQ(SavedProfile()->GetDPIStages()[1].stageDPIX, stored[1].stageDPIX);
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_1", "Slider")->GetValue(), stored[1].stageDPIX);
    EXPECT_EQ(Sent(devices::kCmdWriteMemory), 0u);

    // The mouse answers now. Its first change, typed or slid, reads the rule.
    model->ClearFault();
    if (typedFirst) {
        Type("DPI_edit_1", "1600");
        EXPECT_EQ(page->Profile().GetDPIStages()[1].stageDPIX, 14);
    } else {
        Slide("DPI_slider_3", 30);
        EXPECT_EQ(page->Profile().GetDPIStages()[1].stageDPIX, stored[1].stageDPIX);
    }
    EXPECT_TRUE(page->Engine()->InfoValid());
    // Typed: stage 1 at 1600 DPI, 14 steps; slid: stage 3 at 30 steps.
    EXPECT_EQ(MousePage(), StartPageWith({typedFirst ? std::pair<size_t, uint8_t>{StageX(1), 14}
                                                     : std::pair<size_t, uint8_t>{StageX(3), 30}}));
    const auto now = page->Profile().GetDPIStages();
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(MousePage()[size_t(14 + 9 * n + 2)], now[size_t(n)].stageDPIX) << n;
        EXPECT_EQ(Find("DPI_edit_" + std::to_string(n))->GetText(),
                  std::to_string(page->StepsToDpi(now[size_t(n)].stageDPIX)))
            << n;
    }
    EXPECT_EQ(As<ui::CSliderUI>("DPI_slider_0", "Slider")->GetMaxValue(), 153);
}

INSTANTIATE_TEST_SUITE_P(FirstChange, LateInfoPageTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Typed" : "Slid"; });

// A profile switch applied through the page: what the key table and the
// macro memory of the mouse hold afterwards.
struct ApplyCase {
    const char* name;
    int macroUnits;    // DeviceInfo byte 6; 0 keeps the simulator's
    bool noGmDefault;  // the GM key carries another assignment
    std::vector<int> macroEvents;
    std::vector<std::pair<size_t, uint32_t>> assign;                        // position, assignment
    int macros;                                                             // UploadMacros' result
    std::vector<std::pair<size_t, devices::KeyAssignmentBytes>> positions;  // on the mouse after
    std::vector<int> uploaded;  // event counts in upload order; empty: memory untouched
};

const ApplyCase kApplyCases[] = {
    {"KeyWithoutItsDefaultIsNeverWritten",
     0,
     true,
     {},
     {{8, 0x100100}},
     0,
     {{8, {0x21, 0x1B, 0x00}}},
     {}},
    {"MacroBeyondTheListIsWrittenAsTheDefault",
     0,
     false,
     {3},
     {{3, 0x700500}},
     0,
     {{3, {0x10, 0x10, 0x00}}},
     {}},
    {"SharedMacroIsUploadedOnceWhereTheLowerKeyPutsIt",
     0,
     false,
     {3, 4, 5},
     {{4, 0x700200}, {1, 0x710000}, {9, 0x700200}},
     0,
     {{1, {0x71, 0, 0}}, {4, {0x70, 1, 0}}, {9, {0x70, 1, 0}}},
     {3, 5}},
    {"MacrosBeyondTheMemoryReturnTheExcessAndSendNothing",
     2,
     false,
     {200, 300},
     {{3, 0x700000}, {4, 0x700100}},
     (16 + 6 * 2 + 4 * 500 - 256) / 4 + 1,
     {{3, {0x10, 0x10, 0x00}}, {4, {0x10, 0x08, 0x00}}},
     {}},
};

class ApplyPageTest : public MousePageTest, public ::testing::WithParamInterface<ApplyCase> {
  protected:
    void SetUp() override {
        const ApplyCase& c = GetParam();
        MouseSetup how;
        how.facts = [&c](sim::models::FirmwareFacts& f) {
            if (c.macroUnits) f.info[6] = uint8_t(c.macroUnits);
            if (c.noGmDefault) f.keyTable[3 * kDeviceKeyOf[8]] = 0x21;
        };
        Open(hid::kTypeMouse, how);
    }
    void WriteMacros(const std::vector<int>& eventCounts) {
        WriteMacroFiles(page->DeviceFolder(), eventCounts);
    }
    devices::KeyAssignmentBytes OnMouse(size_t position) {
        devices::KeyAssignmentBytes k;
        EXPECT_TRUE(
            devices::KeyAssignmentBytes::FromTable(model->KeyTable(), kDeviceKeyOf[position], k));
        return k;
    }
};

TEST_P(ApplyPageTest, KeysAndMacrosReachTheMouse) {
    const ApplyCase& c = GetParam();
    WriteMacros(c.macroEvents);
    // The profile file as a profile switch finds it.
    auto saved = SavedProfile();
    auto keys = saved->GetKeyList();
    for (const auto& [pos, a] : c.assign)
        keys[pos].SetAssignment(a);
    saved->SetKeyList(keys);
    ASSERT_TRUE(saved->Save());
    const auto macroMemory = model->MacroMemory();
    model->ClearHostReports();

    const devices::mouse::MouseApplyResults r = page->ApplyWholeProfile();
    EXPECT_EQ(r.settings, 1);
    EXPECT_EQ(MousePage(), StartPageWith());
    EXPECT_EQ(r.macros, c.macros);
    EXPECT_EQ(r.keys.has_value(), c.macros == 0);
    if (r.keys) {
        EXPECT_EQ(*r.keys, 1);
    }
    if (c.macros != 0) {
        EXPECT_EQ(Sent(devices::kCmdWriteMacros), 0u);
        EXPECT_EQ(Sent(devices::kCmdWriteKeyTable), 0u);
    }
    if (c.noGmDefault) {
        EXPECT_EQ(page->Engine()->Map()[8], devices::mouse::kNoDeviceKey);
    }
    for (const auto& [pos, bytes] : c.positions)
        EXPECT_EQ(OnMouse(pos), bytes) << "position " << pos;

    const auto mem = model->MacroMemory();
    if (c.uploaded.empty()) {
        EXPECT_EQ(mem, macroMemory);
        return;
    }
    ASSERT_GE(mem.size(), 16 + 2 * c.uploaded.size());
    EXPECT_EQ(mem[4], c.uploaded.size());
    for (size_t m = 0; m < c.uploaded.size(); ++m) {
        const size_t at = mem[16 + 2 * m] | mem[17 + 2 * m] << 8;
        ASSERT_LT(at, mem.size());
        EXPECT_EQ(mem[at], c.uploaded[m]) << "macro " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplyPageTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MousePageTest, ModeCodesTheListDoesNotKnow) {
    // Read from the mouse: a code the mode list lacks stays the mode index.
    for (uint8_t code : {0x77, 0xFE}) {
        model->SetSettingsByte(1, code);
        page->ReloadSettings();
        EXPECT_EQ(page->Profile().GetLightInfo().selectItem, code);
        EXPECT_EQ(SavedProfile()->GetLightInfo().selectItem, code);
    }
    // Sent to the mouse: an index of 12 or more sends the first mode's code.
    const int first = page->Engine()->Lists().ModeCode(0);
    ASSERT_GE(first, 0);
    for (int index : {12, 0x77, 255}) {
        SCOPED_TRACE(index);
        model->SetSettingsByte(1, uint8_t(first + 1));
        auto saved = SavedProfile();
        profiles::LightInfo light = saved->GetLightInfo();
        light.selectItem = uint8_t(index);
        saved->SetLightInfo(light);
        ASSERT_TRUE(saved->Save());
        EXPECT_EQ(page->ApplyWholeProfile().settings, 1);
        EXPECT_EQ(MousePage()[1], first);
        EXPECT_EQ(MousePage(), StartPageWith({{1, 0x00}}));  // Wave's code, 0
    }
}

// Through the receiver: changes reach the mouse while it answers; with the
// mouse off the profile keeps the change and nothing but link checks is sent.
class ReceiverPageTest : public MousePageTest {
  protected:
    void SetUp() override {
        MouseSetup how;
        how.product = "mouse-receiver";
        Open(hid::kTypeMouse, how);
    }
};

TEST_F(ReceiverPageTest, ChangesFollowTheLink) {
    ASSERT_TRUE(page->OnReceiver());
    EXPECT_TRUE(page->IsReceiverLinkUp());
    Type("DPI_edit_2", "3200");
    EXPECT_EQ(MousePage(), StartPageWith({{StageX(2), 30}}));

    model->SetLinkUp(false);
    EXPECT_FALSE(page->IsReceiverLinkUp());
    const auto held = MousePage();
    model->ClearHostReports();
    Slide("DPI_slider_2", 40);
    EXPECT_EQ(SavedProfile()->GetDPIStages()[2].stageDPIX, 40);
    EXPECT_EQ(MousePage(), held);
    EXPECT_EQ(Sent(devices::kCmdBeginWrite), 0u);
    EXPECT_EQ(Sent(devices::kCmdWriteMemory), 0u);

    // Back on: the next change sends the whole page again.
    model->SetLinkUp(true);
    Slide("DPI_slider_3", 41);
    EXPECT_EQ(MousePage(), StartPageWith({{StageX(2), 40}, {StageX(3), 41}}));
    EXPECT_EQ(MousePage()[14 + 9 * 2 + 2], 40);
}

// The polling options of other pages: the same event on a device whose type
// is not the mouse's changes nothing.
class OtherPageTest : public MousePageTest,
                      public ::testing::WithParamInterface<hid::DeviceTypeCode> {
  protected:
    void SetUp() override { Open(GetParam()); }
};

TEST_P(OtherPageTest, PollingOptionChangesNothing) {
    const auto words = page->Profile().GetSystemStages();
    const auto mem = MousePage();
    Select("polling_rate_option_4", true);
    EXPECT_EQ(page->Profile().GetSystemStages(), words);
    EXPECT_EQ(MousePage(), mem);
    EXPECT_TRUE(model->HostReports().empty());
}

INSTANTIATE_TEST_SUITE_P(PadAndHeadset, OtherPageTest,
                         ::testing::Values(hid::kTypeMousePad, hid::kTypeHeadset));

}  // namespace
