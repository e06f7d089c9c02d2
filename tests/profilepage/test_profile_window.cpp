// The profile panel in the real main window, on Qt's offscreen platform, with
// simulated devices on a private bus: the list's edge cases through the
// panel's own buttons, message boxes and file dialogs, the profile switch that
// sends a whole profile to the simulated mouse from a worker while the window
// keeps handling events, and the mouse switching its profile itself. One
// window per process.
#include <gtest/gtest.h>
#include "tests/app/DialogAnswers.h"
#include "tests/app/ShellEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/UsbDevice.h"
#include "devices/KeyAssignment.h"
#include "editors/DeviceProfile.h"
#include "hid/HidBus.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"
#include "tests/app/MainWindowRig.h"
#include "tests/mouse/FactoryPage.h"
#include "tests/mouse/MouseRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"

namespace {

using namespace std::chrono_literals;
using app::pages::CTervanicMouseDevice;
using app::pages::CTervanicUSBDevice;
using apptest::BoxAnswers;
using apptest::FileDialogAnswer;
using apptest::PumpUntil;
using editors::CDeviceProfileUI;
using profiles::CJsonFile;
using uitest::Pump;

// The environment pointer is kept in a namespace-scope constant so the registration runs at static
// initialisation, before any test. Google Test takes ownership of the object and sets up the whole
// shell once for the binary.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

Json::Value ReadJson(const std::string& path) {
    return CJsonFile().ReadJsonFile(path);
}

// symlink_status does not follow links, so a link counts as existing even when its target is
// missing. The tests use this to prove that no file was created or left behind under a given name.
bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Compares raw bytes where the content must stay exactly as written, not merely parse to the same
// JSON.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Message boxes are checked against the resource texts they are built from, so no test depends on
// the displayed wording.
std::string Text(const char* key) {
    return ui::CResourceManager::Instance().GetText(key);
}

class ProfileWindowTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary home and a fresh simulated bus. The mouse folder is created
    // empty so WriteList can fill it before OpenWindow. root and folder are where the later checks
    // expect the program's data under that home, as FirstStartInAnEmptyFolderGivesEachPageProfile1
    // shows.
    void SetUp() override {
        // An assertion in SetUp stops the test before any path is built from an unusable temporary
        // folder.
        ASSERT_TRUE(home.isValid());
        const std::string h = home.path().toStdString();
        apptest::UsePrivateFolders(home);
        root = h + "/data/BROMMELIVANTOS/";
        folder = root + "mouse/";
        std::filesystem::create_directories(folder);
        bus = apptest::UseNewSimBus();
    }
    // TearDown runs after a failed assertion too, so the next test starts without a window.
    void TearDown() override { apptest::CloseMainWindow(wnd); }

    // A list in `dir` with these names, identifiers "id0", "id1", ... and for
    // each a profile file made from the kind's factory profile.
    void WriteList(const std::vector<std::string>& names, int selected,
                   const std::string& factory = "mouse.Json", std::vector<std::string> ids = {},
                   const std::string& dir = {}) {
        // An empty dir means the mouse folder; the headset test passes its own folder.
        const std::string where = dir.empty() ? folder : dir;
        std::filesystem::create_directories(where);
        Json::Value list(Json::objectValue);
        list["profilelist"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < names.size(); ++i) {
            // Missing identifiers are numbered by position. For example, ids {"a"} with three
            // names gives "a", "id1" and "id2".
            const std::string id = i < ids.size() ? ids[i] : "id" + std::to_string(i);
            Json::Value e(Json::objectValue);
            e["profilename"] = names[i];
            e["profileUUID"] = id;
            e["profileislink"] = 0;
            e["profilelinkmame"] = "";
            list["profilelist"].append(e);
            // A rejected identifier such as "../x" still gets its list entry but no profile file.
            // This way the test itself never writes outside the folder.
            if (!profiles::IsSafeProfileIdentifier(id)) continue;
            // Each file is the factory file with only its name and identifier changed. Tests can
            // therefore expect the factory content plus these two members.
            Json::Value file = ReadJson(SourceDefaultData() + factory);
            file["profilename"] = names[i];
            file["profileUUID"] = id;
            ASSERT_TRUE(CJsonFile().WriteJsonFile(where + id + ".Json", file));
        }
        // The selection is stored as given, even when out of range.
        // AStaleSelectionStartsOnProfileZero uses 7 with two entries.
        list["profileselect"] = selected;
        ASSERT_TRUE(CJsonFile().WriteJsonFile(where + "ProfileList.ini", list));
    }
    std::vector<std::string> StoredNames(const std::string& dir = {}) {
        // Reads the list from disk through the program's own list class. The result is what the
        // window saved, which tests compare against ComboNames, what it shows.
        profiles::CProfileList list({dir.empty() ? folder : dir, {}, {}, {}},
                                    profiles::ProfileKind::kMouse);
        EXPECT_TRUE(list.Read());
        std::vector<std::string> names;
        for (const auto& e : list.Entries())
            names.push_back(e.name);
        return names;
    }
    Json::Value StoredList(const std::string& dir = {}) {
        return ReadJson((dir.empty() ? folder : dir) + "ProfileList.ini");
    }
    int StoredSelection(const std::string& dir = {}) {
        return int(profiles::json::IntMember(StoredList(dir), "profileselect"));
    }
    std::string StoredId(int index, const std::string& dir = {}) {
        // Added and copied profiles get identifiers the program generates, so tests look them up
        // by position after each change.
        return StoredList(dir)["profilelist"][index]["profileUUID"].asString();
    }

    void OpenWindow() {
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        // The first device item's device is taken as the mouse page. If that item is another kind,
        // the dynamic_cast gives null and the test stops.
        ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceItemCount() >= 2; }));
        mousePage = dynamic_cast<CTervanicMouseDevice*>(wnd->DeviceItem(0)->Device());
        ASSERT_NE(mousePage, nullptr);
    }
    // The window with a simulated mouse it has read.
    void OpenWithMouse(const std::string& product = "mouse") {
        // The model joins the bus before the window opens, so the window finds it while starting.
        mouse = sim::models::MakeFirmwareModel(product);
        bus->Add(mouse);
        OpenWindow();
        // Waits until the mouse page is current and its engine has read valid settings. The extra
        // 50 ms lets events queued behind that run, so counts such as ProfileAppliesDone are
        // stable before a test records them.
        ASSERT_TRUE(PumpUntil([&] {
            return wnd->CurrentDevice() == mousePage && mousePage->Engine() &&
                   mousePage->Engine()->SettingsValid();
        }));
        Pump(50);
    }
    CDeviceProfileUI* Panel(CTervanicUSBDevice* page = nullptr) {
        // A null page means the mouse page; the headset test passes its page explicitly.
        CDeviceProfileUI* panel = (page ? page : mousePage)->ProfilePanel();
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    ui::CControlUI* Find(const std::string& name, CTervanicUSBDevice* page = nullptr) {
        ui::CControlUI* c =
            ui::CPaintManagerUI::FindSubControlByName(page ? page : mousePage, name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void Click(const std::string& name, CTervanicUSBDevice* page = nullptr) {
        // Sends the notification a real click raises, then pumps so the handler's saves and list
        // updates are done before the caller checks the disk.
        wnd->GetPaintManager().SendNotify(Find(name, page), "click");
        Pump();
    }
    std::vector<std::string> ComboNames(CTervanicUSBDevice* page = nullptr) {
        std::vector<std::string> names;
        // Reads the combo's items, not the disk.
        for (int i = 0; i < Panel(page)->ItemCount(); ++i)
            names.push_back(Panel(page)->ItemText(i));
        return names;
    }
    // Selects a combo item as the user does; the switch follows after 400 ms.
    void Choose(int index, CTervanicUSBDevice* page = nullptr) {
        auto* combo =
            static_cast<ui::CComboUI*>(Find("device_profile_combo", page)->GetInterface("Combo"));
        // Nothing is pumped here. QuickSelectionsEndInOneSwitch relies on this to make two
        // selections within one 400 ms delay.
        combo->SelectItem(index, false, true);
    }
    // Until `count` applies have ended.
    bool WaitApplies(int count) {
        // Both conditions are needed: the count alone could be reached while a further apply is
        // already running.
        return PumpUntil([&] {
            return mousePage->ProfileAppliesDone() >= count && !mousePage->IsApplyingProfile();
        });
    }

    QTemporaryDir home;
    std::string root, folder;
    std::shared_ptr<sim::SimBus> bus;
    // Shared with the bus that serves it to the window.
    std::shared_ptr<sim::models::FirmwareModel> mouse;
    // The window is owned here. mousePage points into it and is valid only while wnd lives.
    std::unique_ptr<app::CMainWnd> wnd;
    CTervanicMouseDevice* mousePage = nullptr;
};

// With the mouse folder removed and no keyboard folder, each page must create a one-entry list
// with selection 0. It must also write a profile file equal to the factory file, with only the
// name "Profile1" and a fresh identifier changed.
TEST_F(ProfileWindowTest, FirstStartInAnEmptyFolderGivesEachPageProfile1) {
    std::filesystem::remove_all(folder);
    OpenWindow();
    for (const char* kind : {"mouse", "keyboard"}) {
        SCOPED_TRACE(kind);
        const std::string dir = root + kind + "/";
        const Json::Value list = StoredList(dir);
        ASSERT_EQ(profiles::json::Size(list["profilelist"]), 1u);
        EXPECT_EQ(list["profilelist"][0]["profilename"].asString(), "Profile1");
        EXPECT_EQ(list["profileselect"].asInt(), 0);
        const std::string id = StoredId(0, dir);
        Json::Value want = ReadJson(SourceDefaultData() + kind + ".Json");
        want["profilename"] = "Profile1";
        want["profileUUID"] = id;
        EXPECT_EQ(ReadJson(dir + id + ".Json"), want);
    }
    EXPECT_EQ(ComboNames(), std::vector<std::string>{"Profile1"});
    EXPECT_EQ(Panel()->GetCurSel(), 0);
    EXPECT_EQ(Find("device_profile_name_edit")->GetText(), "Profile1");
    EXPECT_EQ(mousePage->ProfilePath(), folder + StoredId(0) + ".Json");
    // The mouse's tabs: every one of the skin's but the headset's three.
    for (int type = 1; type <= 8; ++type)
        EXPECT_EQ(Panel()->Tab(type)->IsVisible(), type <= 5) << type;
}

// Selection 7 in a two-entry list falls back to 0, and 0 is written back. No file named with an
// empty identifier may appear.
TEST_F(ProfileWindowTest, AStaleSelectionStartsOnProfileZero) {
    WriteList({"first", "second"}, 7);
    OpenWindow();
    EXPECT_EQ(Panel()->GetCurSel(), 0);
    EXPECT_EQ(Panel()->GetCurrentUUID(), "id0");
    EXPECT_EQ(StoredSelection(), 0);
    EXPECT_EQ(mousePage->ProfilePath(), folder + "id0.Json");
    EXPECT_FALSE(Exists(folder + ".Json"));
    // The switch timer with no selection does nothing.
    auto* combo = static_cast<ui::CComboUI*>(Find("device_profile_combo")->GetInterface("Combo"));
    // Selecting -1 still starts the 400 ms timer; the 600 ms pump covers it.
    combo->SelectItem(-1, false, true);
    Pump(600);
    EXPECT_EQ(StoredSelection(), 0);
    EXPECT_FALSE(Exists(folder + ".Json"));
}

// Names are compared without case, so "profile1" and "Profile2" use up both numbers and the add
// yields "profile3". The add also selects the new entry, and after the switch delay the device
// takes its file.
TEST_F(ProfileWindowTest, AddNamesCaseBlindStopsAtFiftyAndSwitchesToTheNewProfile) {
    WriteList({"profile1", "Profile2"}, 0);
    OpenWindow();
    {
        BoxAnswers yes(true);
        // The spread button opens the menu the add button sits in, as the user would reach it.
        Click("profile_fun_spread_btn");
        EXPECT_TRUE(Panel()->IsMenuShown());
        Click("device_add_btn");
        ASSERT_EQ(yes.said, std::vector<std::string>{Text("message_text_27")});
    }
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"profile1", "Profile2", "profile3"}));
    EXPECT_EQ(Panel()->GetCurSel(), 2);
    EXPECT_EQ(StoredSelection(), 2);
    ASSERT_TRUE(PumpUntil([&] {
        return mousePage->ProfilePath() == folder + StoredId(2) + ".Json" &&
               !mousePage->IsApplyingProfile();
    }));

    // Cancelled: nothing.
    {
        BoxAnswers no(false);
        Click("device_add_btn");
    }
    EXPECT_EQ(StoredNames().size(), 3u);

    // With fifty profiles adding does nothing; copying still adds.
    for (int i = 0; i < 47; ++i)
        ASSERT_TRUE(Panel()->List()->Copy(0).Ok());
    BoxAnswers yes(true);
    Click("device_add_btn");
    EXPECT_EQ(StoredNames().size(), 50u);
    EXPECT_EQ(yes.said.size(), 1u) << "no message beyond the question";
    // Copying has no such limit: 51.
    Click("device_copy_btn");
    EXPECT_EQ(StoredNames().size(), 51u);
    EXPECT_EQ(ComboNames().size(), 51u);
}

// Copying "A" tries "A copy", which is taken, so the copy is named "A copy copy". The selection
// stays on 0, and the copy's Device part equals the source's.
TEST_F(ProfileWindowTest, CopyNamesAnotherCopyAndKeepsTheSelection) {
    WriteList({"A", "A copy"}, 0);
    OpenWindow();
    BoxAnswers yes(true);
    Click("device_copy_btn");
    EXPECT_EQ(yes.said, std::vector<std::string>{Text("message_text_26")});
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"A", "A copy", "A copy copy"}));
    EXPECT_EQ(Panel()->GetCurSel(), 0);
    EXPECT_EQ(StoredSelection(), 0);
    EXPECT_EQ(ReadJson(folder + StoredId(2) + ".Json")["Device"],
              ReadJson(folder + "id0.Json")["Device"]);
}

// With "Game" selected, a blank name and another profile's name in other case each give their own
// message and leave the list unchanged. Renaming to "GAME" is the profile's own name in other
// case, so no message appears and the list, combo and file all take it.
TEST_F(ProfileWindowTest, RenameSaysWhyAndTakesItsOwnNameInOtherCase) {
    WriteList({"Work", "Game"}, 1);
    OpenWindow();
    struct Case {
        std::string name;
        const char* says;
    } cases[] = {{"   ", "message_text_25"}, {"work", "message_text_5"}};
    for (const Case& c : cases) {
        BoxAnswers ok(true);
        Find("device_profile_name_edit")->SetText(c.name);
        Click("device_profile_edit_save_btn");
        EXPECT_EQ(ok.said, std::vector<std::string>{Text(c.says)}) << "'" << c.name << "'";
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Work", "Game"}));
    }
    BoxAnswers none(true);
    Find("device_profile_name_edit")->SetText("GAME");
    Click("device_profile_edit_save_btn");
    EXPECT_TRUE(none.said.empty());
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Work", "GAME"}));
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"Work", "GAME"}));
    EXPECT_EQ(ReadJson(folder + "id1.Json")["profilename"].asString(), "GAME");
}

// A single profile cannot be deleted: the question is shown and its file stays.
TEST_F(ProfileWindowTest, DeleteKeepsTheOnlyProfileAndSwitchesToTheOneTakingTheDeletedPlace) {
    WriteList({"only"}, 0);
    OpenWindow();
    {
        BoxAnswers yes(true);
        Click("device_sub_btn");
        EXPECT_EQ(yes.said, std::vector<std::string>{Text("message_text_29")});
    }
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"only"});
    EXPECT_TRUE(Exists(folder + "id0.Json"));

    Panel()->List()->Copy(0);
    Panel()->List()->Copy(0);
    Panel()->GetProfileCount();
    // With three entries and selection 0, deleting removes id0's entry and file. Index 0 then
    // names the former second entry, whose file the device takes after the timer.
    ASSERT_EQ(StoredNames().size(), 3u);
    const std::string second = StoredId(1);
    BoxAnswers yes(true);
    Click("device_sub_btn");
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"only copy", "only copy copy"}));
    EXPECT_EQ(StoredSelection(), 0);
    EXPECT_FALSE(Exists(folder + "id0.Json"));
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"only copy", "only copy copy"}));
    // The combo raised its selection: 400 ms later the device works on it.
    ASSERT_TRUE(PumpUntil([&] { return mousePage->ProfilePath() == folder + second + ".Json"; }));
    EXPECT_EQ(Find("device_profile_name_edit")->GetText(), "only copy");
}

// The victim sits in the data root, where "../x" resolved from the mouse folder would point.
// Selection 1 puts the evil entry on the panel, yet its deletion only drops the list entry and
// leaves the victim byte for byte.
TEST_F(ProfileWindowTest, AnIdentifierOutsideTheFolderDeletesNothingThere) {
    const std::string victim = root + "x.Json";
    std::filesystem::create_directories(root);
    { std::ofstream(victim) << "{ \"keep\": 1 }"; }
    WriteList({"good", "evil"}, 1, "mouse.Json", {"id0", "../x"});
    OpenWindow();
    EXPECT_EQ(Panel()->GetCurrentUUID(), "../x");
    EXPECT_NE(mousePage->ProfilePath(), victim) << "the device never takes it";
    BoxAnswers yes(true);
    Click("device_sub_btn");
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"good"});
    EXPECT_TRUE(Exists(victim));
    EXPECT_EQ(ReadText(victim), "{ \"keep\": 1 }");
}

// With the list's clock frozen, both adds happen at the same instant. They must still get distinct
// identifiers of equal length, each with its own file.
TEST_F(ProfileWindowTest, TwoAddsWithAStoppedClockGiveTwoFiles) {
    WriteList({"a"}, 0);
    OpenWindow();
    const auto frozen = std::chrono::system_clock::now();
    Panel()->List()->SetClock([frozen] { return frozen; });
    BoxAnswers yes(true);
    Click("device_add_btn");
    Click("device_add_btn");
    ASSERT_EQ(StoredNames().size(), 3u);
    const std::string first = StoredId(1), second = StoredId(2);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(Exists(folder + first + ".Json"));
    EXPECT_TRUE(Exists(folder + second + ".Json"));
}

// The imported name comes from the file name "A", not from its "whatever" member. Since "A" is
// taken, one pass appends "(1)" and the result is kept, so "A(1)" is listed twice. The selection
// stays 0 and no box appears.
TEST_F(ProfileWindowTest, ImportNamesInOnePassAndRefusesWhatIsNoMouseProfile) {
    WriteList({"A(1)", "A"}, 0);
    OpenWindow();
    QTemporaryDir outside;
    const std::string dir = outside.path().toStdString() + "/";
    Json::Value exported = ReadJson(SourceDefaultData() + "mouse.Json");
    exported["profilename"] = "whatever";
    exported["profileUUID"] = "whatever";
    ASSERT_TRUE(CJsonFile().WriteJsonFile(dir + "A.json", exported));
    Json::Value keyboard = ReadJson(SourceDefaultData() + "keyboard.Json");
    keyboard["profilename"] = "k";
    keyboard["profileUUID"] = "k";
    ASSERT_TRUE(CJsonFile().WriteJsonFile(dir + "K.json", keyboard));
    {
        FileDialogAnswer choose(dir + "A.json");
        BoxAnswers none(true);
        Click("device_import_btn");
        EXPECT_TRUE(choose.answered);
        EXPECT_TRUE(none.said.empty());
    }
    EXPECT_EQ(ComboNames(), (std::vector<std::string>{"A(1)", "A", "A(1)"}));
    EXPECT_EQ(Panel()->GetCurSel(), 0);

    const auto before = StoredNames();
    // A keyboard file is refused with one message that starts with the refusal text and names the
    // kind. The list and combo are unchanged.
    FileDialogAnswer choose(dir + "K.json");
    BoxAnswers told(true);
    Click("device_import_btn");
    ASSERT_EQ(told.said.size(), 1u);
    EXPECT_EQ(told.said[0].rfind(Text("profile_import_refused_text"), 0), 0u) << told.said[0];
    EXPECT_NE(told.said[0].find("keyboard profile"), std::string::npos) << told.said[0];
    EXPECT_EQ(StoredNames(), before);
    EXPECT_EQ(ComboNames(), before);
}

// With selection 1, id1's file is written to the path the dialog returns, and it parses the same.
TEST_F(ProfileWindowTest, ExportWritesTheSelectedProfileWhereTheDialogSays) {
    WriteList({"a", "b"}, 1);
    OpenWindow();
    QTemporaryDir outside;
    const std::string target = outside.path().toStdString() + "/b-out.json";
    FileDialogAnswer choose(target);
    Click("device_export_btn");
    EXPECT_TRUE(choose.answered);
    EXPECT_EQ(ReadJson(target), ReadJson(folder + "id1.Json"));
}

// The headset has its own folder and identifier. Its profile gets a mic value, a custom equaliser
// name and ten band values, so the test can see which of them survive the reset.
TEST_F(ProfileWindowTest, ResetOnAHeadsetKeepsItsCustomEqualisers) {
    const std::string hd = root + "HD/";
    WriteList({"Mine"}, 0, "HD.Json", {"hd0"}, hd);
    Json::Value mine = ReadJson(hd + "hd0.Json");
    Json::Value& entry = mine["Device"][0];
    entry["SystemSetStages"]["MicInValue"] = 12;
    entry["CustomEQNameInfo"][0]["Name"] = "Bass";
    for (int band = 0; band < 10; ++band)
        entry["CustomEQHzValueInfo"][0][band]["value"] = band * 2;
    ASSERT_TRUE(CJsonFile().WriteJsonFile(hd + "hd0.Json", mine));
    { std::ofstream(root + "color_option_info.config") << "{}"; }
    bus->Add(sim::models::MakeFirmwareModel("headset"));
    OpenWindow();
    CTervanicUSBDevice* headset = nullptr;
    // Scans every item for a visible one of headset kind, since its position in the list is not
    // fixed.
    ASSERT_TRUE(PumpUntil([&] {
        for (int i = 0; i < wnd->DeviceItemCount(); ++i)
            if (CTervanicUSBDevice* d = wnd->DeviceItem(i)->Device();
                d && d->Kind() == hid::kKindHeadset && wnd->DeviceItem(i)->IsOwnVisible())
                headset = d;
        return headset != nullptr;
    }));
    // The headset's tabs: lighting and its three.
    for (int type = 1; type <= 8; ++type)
        EXPECT_EQ(Panel(headset)->Tab(type)->IsVisible(), type == 1 || type >= 6) << type;

    BoxAnswers yes(true);
    Click("device_reset_btn", headset);
    EXPECT_EQ(yes.said, std::vector<std::string>{Text("message_text_22")});
    Json::Value want = ReadJson(SourceDefaultData() + "HD.Json");
    // After the reset, the file is the factory headset file plus the saved custom equaliser
    // members, name and identifier. MicInValue returns to the factory value, and the colour option
    // file in the root is removed.
    want["Device"][0]["CustomEQNameInfo"] = entry["CustomEQNameInfo"];
    want["Device"][0]["CustomEQHzValueInfo"] = entry["CustomEQHzValueInfo"];
    want["profilename"] = "Mine";
    want["profileUUID"] = "hd0";
    EXPECT_EQ(ReadJson(hd + "hd0.Json"), want);
    EXPECT_FALSE(Exists(root + "color_option_info.config"));
}

// ---- the switch and the mouse -------------------------------------------------

// A second profile unlike the first: other DPI steps, another light, and the
// forward and back buttons on macros 0 and 2 of a list of three macros of
// `events` events each.
void MakeSecondProfile(const std::string& folder, const std::string& id, int events = 60) {
    // Writes three macro files of `events` events each into the folder, for the key assignments
    // below to use.
    WriteMacroFiles(folder, {events, events, events});
    profiles::CMouseProfiledata p;
    p.SetDefaultProfilePath(SourceDefaultData() + "mouse.Json");
    // The file WriteList wrote from the factory file is loaded and later saved back over itself.
    p.SetProfilePath(folder + id + ".Json");
    p.LoadProfile(folder + id + ".Json");
    auto stages = p.GetDPIStages();
    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].stageDPIX = stages[i].stageDPIY = uint16_t(10 + i);
    p.SetDPIStages(stages);
    p.SetActiveStage(3);
    profiles::LightInfo light = p.GetLightInfo();
    light.selectItem = 3;  // static
    light.light = 2;
    p.SetLightInfo(light);
    auto keys = p.GetKeyList();
    keys[3].SetAssignment(0x700000);
    keys[4].SetAssignment(0x700200);
    p.SetKeyList(keys);
    ASSERT_TRUE(p.Save());
}

// Right after Choose nothing is applying, because the switch waits for its 400 ms. After one
// apply, the path, the stored selection and the re-enabled page all show profile 1.
TEST_F(ProfileWindowTest, SelectingAProfileSendsItsSettingsMacrosAndKeysToTheMouse) {
    WriteList({"plain", "game"}, 0);
    MakeSecondProfile(folder, "id1");
    OpenWithMouse();
    const int done = mousePage->ProfileAppliesDone();
    Choose(1);
    EXPECT_FALSE(mousePage->IsApplyingProfile()) << "nothing before the 400 ms have passed";
    ASSERT_TRUE(WaitApplies(done + 1));
    EXPECT_EQ(mousePage->ProfilePath(), folder + "id1.Json");
    EXPECT_EQ(StoredSelection(), 1);
    EXPECT_TRUE(mousePage->IsEnabled());
    const devices::ProfileApplyOutcome& r = mousePage->LastProfileApply();
    EXPECT_EQ(r.settings, 1);
    EXPECT_EQ(r.macros, 0);
    EXPECT_EQ(r.keys.value_or(0), 1);

    // The expected page is the factory page with these bytes changed. Width and height are stored
    // low byte first, so a width of 1920 (0x0780) gives bytes 0x80 and 0x07 at 60 and 61.
    const uint16_t w = mousePage->ScreenWidth(), h = mousePage->ScreenHeight();
    mousetest::PageBytes want = {{1, 0x03},
                                 {2, 2},
                                 {12, 3},
                                 {60, uint8_t(w)},
                                 {61, uint8_t(w >> 8)},
                                 {62, uint8_t(h)},
                                 {63, uint8_t(h >> 8)}};
    // Each of the five stages has X at StageX(i) and Y two bytes later, both holding 10 + i.
    for (size_t i = 0; i < 5; ++i) {
        want.push_back({mousetest::StageX(i), uint8_t(10 + i)});
        want.push_back({mousetest::StageX(i) + 2, uint8_t(10 + i)});
    }
    const auto mem = mouse->Settings();
    // Only the first 71 bytes of the settings memory are compared.
    EXPECT_EQ(std::vector<uint8_t>(mem.begin(), mem.begin() + 71),
              mousetest::With(mousetest::kFactoryPage, want));
    // Two of the three macros went up, in the order the keys use them.
    const auto macros = mouse->MacroMemory();
    ASSERT_GE(macros.size(), 20u);
    EXPECT_EQ(macros[4], 2);
    // Bytes 16 and 17 form a little-endian offset into macro memory. The byte there equals 60, the
    // event count MakeSecondProfile gave each macro.
    EXPECT_EQ(macros[macros[16] | macros[17] << 8], 60);
    // Forward (device key 4) and back (device key 3) name their upload places.
    devices::KeyAssignmentBytes forward, back;
    ASSERT_TRUE(devices::KeyAssignmentBytes::FromTable(mouse->KeyTable(), 4, forward));
    ASSERT_TRUE(devices::KeyAssignmentBytes::FromTable(mouse->KeyTable(), 3, back));
    EXPECT_EQ(forward, (devices::KeyAssignmentBytes{0x70, 0, 0}));
    EXPECT_EQ(back, (devices::KeyAssignmentBytes{0x70, 1, 0}));
    // The page shows the profile.
    EXPECT_TRUE(static_cast<ui::COptionUI*>(Find("DPI_select_check_3")->GetInterface("Option"))
                    ->IsSelected());
}

// Both selections fall within one 400 ms delay, so a single apply follows, to the last one chosen.
// The 600 ms pump afterwards shows that no second apply comes.
TEST_F(ProfileWindowTest, QuickSelectionsEndInOneSwitch) {
    WriteList({"a", "b", "c"}, 0);
    OpenWithMouse();
    const int done = mousePage->ProfileAppliesDone();
    Choose(1);
    Pump(50);
    Choose(2);
    ASSERT_TRUE(WaitApplies(done + 1));
    Pump(600);
    EXPECT_EQ(mousePage->ProfileAppliesDone(), done + 1);
    EXPECT_EQ(mousePage->ProfilePath(), folder + "id2.Json");
}

// Through the receiver at 1 ms per report a whole profile is well over a
// hundred reports; the window keeps handling its events while they go out.
TEST_F(ProfileWindowTest, TheWindowKeepsHandlingEventsWhileAProfileGoesOut) {
    WriteList({"plain", "game"}, 0);
    MakeSecondProfile(folder, "id1", 230);
    OpenWithMouse("mouse-receiver");
    bus->SetLatencyMs(1);
    // Clearing first makes report indices count from this apply, which the ticks' report counts
    // are compared against.
    mouse->ClearHostReports();
    struct Tick {
        bool applying;
        bool enabled;
        size_t reports;
    };
    std::vector<Tick> ticks;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ticks.push_back(
            {mousePage->IsApplyingProfile(), mousePage->IsEnabled(), mouse->HostReportCount()});
    });
    ticker.start();
    const int done = mousePage->ProfileAppliesDone();
    Choose(1);
    ASSERT_TRUE(PumpUntil([&] { return mousePage->ProfileAppliesDone() > done; }, 20s));
    ticker.stop();
    EXPECT_EQ(mousePage->LastProfileApply().keys.value_or(0), 1);

    // The apply's reports: from its first write group to the end of its last.
    const auto reports = mouse->HostReports();
    // first stays at reports.size() until a matching report is found, so ASSERT_LT fails if none
    // was seen.
    size_t first = reports.size(), last = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        if (reports[i][3] == 0x01 && first == reports.size()) first = i;
        if (reports[i][3] == 0x02) last = i;
    }
    ASSERT_LT(first, last);
    EXPECT_GT(last - first, 80u) << "written reports; each has its answer too";
    size_t between = 0;
    for (const Tick& t : ticks) {
        // A tick whose report count falls in the apply's range was taken mid-apply. It must see
        // the page applying and disabled, and more than one such tick proves the window kept
        // handling events.
        if (t.reports > first && t.reports <= last) {
            ++between;
            EXPECT_TRUE(t.applying);
            EXPECT_FALSE(t.enabled) << "the page waits for the apply";
        }
    }
    EXPECT_GT(between, 1u);
    EXPECT_TRUE(mousePage->IsEnabled());
}

// Bytes for the mouse's profile 1 are set before the switch is raised. The window must then select
// entry 1, load stage 4 onto the page, and save the mouse's values into id1's file while id0 keeps
// its own.
TEST_F(ProfileWindowTest, TheMouseSwitchingItsProfileSelectsItInTheCombo) {
    WriteList({"a", "b"}, 0);
    OpenWithMouse();
    // The mouse's profile 1 has stage 4 active and brightness 1.
    mouse->SetSettingsByte(128 + 12, 4);
    mouse->SetSettingsByte(128 + 2, 1);
    mouse->RaiseProfileSwitch(1);
    ASSERT_TRUE(PumpUntil([&] { return Panel()->GetCurSel() == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return mousePage->Profile().GetActiveStage() == 4; }));
    EXPECT_EQ(StoredSelection(), 1);
    EXPECT_EQ(mousePage->ProfilePath(), folder + "id1.Json");
    EXPECT_EQ(Find("device_profile_name_edit")->GetText(), "b");
    EXPECT_TRUE(static_cast<ui::COptionUI*>(Find("DPI_select_check_4")->GetInterface("Option"))
                    ->IsSelected());
    profiles::CMouseProfiledata saved;
    saved.LoadProfile(folder + "id1.Json");
    EXPECT_EQ(saved.GetLightInfo().light, 1);
    EXPECT_EQ(saved.GetActiveStage(), 4);
    // The first profile kept what it had.
    profiles::CMouseProfiledata first;
    first.LoadProfile(folder + "id0.Json");
    EXPECT_NE(first.GetActiveStage(), 4);

    // A profile the list does not have: the combo stays.
    mouse->RaiseProfileSwitch(5);
    ASSERT_TRUE(PumpUntil([&] { return mousePage->Engine()->CurrentProfile() == 5; }));
    Pump(50);
    EXPECT_EQ(Panel()->GetCurSel(), 1);
}

}  // namespace
