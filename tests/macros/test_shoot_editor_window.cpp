// The fire-key editor in the real main window against the simulated mouse
// (offscreen): bullet and gun navigation, a bullet saved when its edit is
// left, the factory copies taken at start, import, export and reset with
// their refusals, and the four guns written to the mouse.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "app/pages/MouseDevice.h"
#include "devices/macro/GunFiles.h"
#include "editors/ShootControl.h"
#include "profiles/AppFolders.h"
#include "tests/macros/MacroEditorWindow.h"
#include "tests/profiles/TempDir.h"

namespace {

using namespace macrotest;

// The shell's environment is the one test_macro_editor_window.cpp registers
// for this program.

class ShootEditorTest : public keytest::KeyWindowTest {
  protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        if (HasFatalFailure()) return;
        shoot = page->ShootEditor();
        ASSERT_NE(shoot, nullptr);
        Select("system_Op_tab");
    }
    void Click(const std::string& name) { Notify(name, "click"); }
    std::string GunPath(int gun) { return page->DeviceFolder() + devices::macro::GunFileName(gun); }
    Json::Value Gun(int gun) { return profiles::CJsonFile().ReadJsonFile(GunPath(gun)); }
    // Chooses an option of the editor as a click does.
    void Option(const std::string& name) {
        auto* o = static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option"));
        o->Selected(!o->IsSelected(), false);
        Notify(name, "selectchanged");
    }
    // The bullet the edits and checks show: x, y, delay, left, up.
    std::string Shown() {
        auto checked = [&](const char* n) {
            return static_cast<ui::COptionUI*>(Find(n)->GetInterface("Option"))->IsSelected();
        };
        return Text("bullet_x_eidt") + " " + Text("bullet_y_eidt") + " " +
               Text("bullet_delay_eidt") + (checked("bullet_x_check") ? " left" : " right") +
               (checked("bullet_y_check") ? " up" : " down");
    }
    editors::CShootControlUI* shoot = nullptr;
};

TEST_F(ShootEditorTest, BulletsStopAtTheEndsAndAnotherGunKeepsTheBullet) {
    EXPECT_EQ(shoot->GunIndex(), 0);
    EXPECT_EQ(shoot->BulletIndex(), 0);
    Click("bullet_selected_prev");
    EXPECT_EQ(shoot->BulletIndex(), 0);
    EXPECT_EQ(Text("bullet_select_index"), "1");
    Option("bullet_op_29");
    Click("bullet_selected_next");
    EXPECT_EQ(shoot->BulletIndex(), 29);
    EXPECT_EQ(Text("bullet_select_index"), "30");
    // A click on the chosen bullet leaves it chosen.
    Option("bullet_op_29");
    EXPECT_TRUE(
        static_cast<ui::COptionUI*>(Find("bullet_op_29")->GetInterface("Option"))->IsSelected());

    Option("bullet_op_6");
    EXPECT_EQ(Shown(), "0 4 90 right down");  // gun 0's factory bullet 7
    Option("shoot_gun_op_2");
    EXPECT_EQ(shoot->GunIndex(), 2);
    EXPECT_EQ(shoot->BulletIndex(), 6);
    EXPECT_EQ(Shown(), "0 3 60 right down");
    EXPECT_FALSE(
        static_cast<ui::COptionUI*>(Find("shoot_gun_op_0")->GetInterface("Option"))->IsSelected());
    auto* pictures = static_cast<ui::CTabLayoutUI*>(
        Find("shoot_image_display_switch")->GetInterface("TabLayout"));
    EXPECT_EQ(pictures->GetCurSel(), 2);
    Option("shoot_gun_op_1");
    Option("bullet_op_0");
    EXPECT_EQ(Shown(), "1 5 100 left down");
    EXPECT_EQ(Text("bullet_x_check"), "Move left");
}

TEST_F(ShootEditorTest, LeavingAnEditWritesTheSixEventsOfTheBullet) {
    Option("bullet_op_3");
    // A direction chosen and another bullet shown without leaving an edit
    // is not stored.
    Option("bullet_x_check");
    EXPECT_EQ(Text("bullet_x_check"), "Move left");
    Option("bullet_op_4");
    EXPECT_EQ(Gun(0)["Events"][20]["Action"].asString(), "up");

    Option("bullet_op_3");
    Option("bullet_y_check");
    Type("bullet_x_eidt", "7");
    Type("bullet_delay_eidt", "25");
    const Json::Value events = Gun(0)["Events"];
    ASSERT_EQ(events.size(), 180u);
    const Json::Value expected = profiles::CJsonFile::ParseJsonText(R"([
      {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
      {"Action": "up", "Button": 1, "Delay": 0, "Type": 1},
      {"Action": "up", "Button": 7, "Delay": 5, "Type": 4},
      {"Action": "down", "Button": 4, "Delay": 25, "Type": 5},
      {"Action": "up", "Button": 0, "Delay": 0, "Type": 4},
      {"Action": "down", "Button": 0, "Delay": 0, "Type": 5}])");
    for (Json::ArrayIndex i = 0; i < 6; ++i)
        EXPECT_EQ(events[18 + i], expected[i]) << 18 + i;
    EXPECT_TRUE(events[21]["Delay"].isInt());
    // Numbers beyond what the mouse carries are held.
    Type("bullet_x_eidt", "300");
    EXPECT_EQ(Text("bullet_x_eidt"), "255");
    Type("bullet_delay_eidt", "");
    EXPECT_EQ(Gun(0)["Events"][21]["Delay"].asInt(), 0);
}

TEST_F(ShootEditorTest, GunsComeFromTheFactoryAndRefusedFilesChangeNothing) {
    const std::string factory = profiles::GetDefaultDataFolder();
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(TempDir::Read(GunPath(g)),
                  TempDir::Read(factory + devices::macro::GunFileName(g)))
            << g;
    // An unreadable gun file is replaced when the editor starts.
    TempDir outside;
    outside.Write("x", "");
    std::filesystem::copy_file(outside.File("x"), GunPath(1),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(shoot->InitShootControls());
    EXPECT_EQ(TempDir::Read(GunPath(1)), TempDir::Read(factory + devices::macro::GunFileName(1)));

    Option("bullet_op_3");
    Type("bullet_delay_eidt", "33");
    const std::string edited = TempDir::Read(GunPath(0));
    for (const char* bad : {"{ not json", R"({"Events": [{"Type": "1"}]})"}) {
        SCOPED_TRACE(bad);
        FileDialogAnswer choose(outside.Write("bad.Shoot", bad));
        BoxAnswers told(true);
        Click("shootdate_import_btn");
        EXPECT_EQ(told.said.size(), 1u);
        EXPECT_EQ(page->LastShootMessage(), "shoot_import_refused_text");
        EXPECT_EQ(TempDir::Read(GunPath(0)), edited);
        EXPECT_EQ(Text("bullet_delay_eidt"), "33");
    }
    {
        FileDialogAnswer choose(outside.File("gun0.Shoot"));
        Click("shootdate_export_btn");
        EXPECT_EQ(TempDir::Read(outside.File("gun0.Shoot")), edited);
    }
    Click("shootdate_reset_btn");
    EXPECT_EQ(Text("bullet_delay_eidt"), "90");
    {
        FileDialogAnswer choose(outside.File("gun0.Shoot"));
        BoxAnswers none(true);
        Click("shootdate_import_btn");
        EXPECT_TRUE(none.said.empty());
    }
    EXPECT_EQ(TempDir::Read(GunPath(0)), edited);
    EXPECT_EQ(Text("bullet_delay_eidt"), "33");
}

TEST_F(ShootEditorTest, TheFourGunsReachTheMouse) {
    Option("shoot_gun_op_1");
    Option("bullet_x_check");  // left: already
    Option("bullet_x_check");
    Option("bullet_y_check");  // up
    Type("bullet_x_eidt", "7");
    Type("bullet_y_eidt", "3");
    Type("bullet_delay_eidt", "40");
    Click("shootdate_save_btn");
    EXPECT_TRUE(page->LastShootMessage().empty());
    const std::vector<uint8_t> memory = mouse->ShootMemory();
    ASSERT_GE(memory.size(), 2920u);
    // Four guns of 180 events: 16 + 4 x 6 + 720 x 4 bytes.
    const std::vector<uint8_t> head = {0xAA, 0x55, 0x68, 0x0B, 0x04, 0x00, 0,    0,
                                       0,    0,    0,    0,    0,    0,    0,    0,
                                       0x18, 0x00, 0xEC, 0x02, 0xC0, 0x05, 0x94, 0x08};
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 24), head);
    // Gun 0 as the factory made it: a left click, then right 0 and down 4.
    const std::vector<uint8_t> gun0 = {0xB4, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x81, 0x01, 0x00, 0x00,
                                       0x01, 0x01, 0x05, 0x00, 0x04, 0x00, 0x5A, 0x00, 0x05, 0x04};
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 24, memory.begin() + 44), gun0);
    // Gun 1's first bullet as edited: left 7, up 3, 40 ms.
    const std::vector<uint8_t> gun1 = {0xB4, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x81, 0x01, 0x00, 0x00,
                                       0x01, 0x01, 0x05, 0x00, 0x84, 0x07, 0x28, 0x00, 0x85, 0x03,
                                       0x00, 0x00, 0x84, 0x00, 0x00, 0x00, 0x85, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(memory.begin() + 0x2EC, memory.begin() + 0x2EC + 28), gun1);
}

TEST_F(ShootEditorTest, GunsBeyondWhatTheMouseImageHoldsAreRefusedWithAMessage) {
    // Hand-edited guns of 4100 events each: 16 + 24 + 16400 x 4 bytes.
    Json::Value big(Json::objectValue);
    for (int i = 0; i < 4100; ++i)
        big["Events"].append(devices::macro::MacroEventToJson(Ev(4, true, 1, 0)));
    for (int g = 0; g < 4; ++g)
        ASSERT_TRUE(profiles::CJsonFile().WriteJsonFile(GunPath(g), big));
    BoxAnswers told(true);
    Click("shootdate_save_btn");
    EXPECT_EQ(page->LastShootMessage(), "shoot_write_failed_text");
    EXPECT_EQ(told.said.size(), 1u);
    const std::vector<uint8_t> memory = mouse->ShootMemory();
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
