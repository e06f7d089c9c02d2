// The profile list of a device folder: first start, the naming rules of add,
// copy and import, the limit, rename, delete, reset, import and export, and
// what a hand-edited list (a stale selection, identifiers that are no file
// names) or a stopped clock cannot make it do.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"
#include "tests/profiles/TempDir.h"

namespace {

using namespace profiles;
using Clock = std::chrono::system_clock;

// Returns the factory data folder below the directory named by the environment variable, or below
// the current directory when it is unset, always ending in a slash so callers can append a file
// name directly.
std::string SourceDefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/";
}

Json::Value ReadJson(const std::string& path) {
    return CJsonFile().ReadJsonFile(path);
}

// symlink_status does not follow links, so a dangling symbolic link left where a profile file was
// expected still counts as existing.
bool Exists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Every file of a folder, with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Collects regular files only, keyed by name, so comparing two snapshots shows any file
    // written, added or removed in the device folder itself.
    std::map<std::string, std::string> files;
    // Subfolders and hidden files whose names begin with a dot are left out, so those can change
    // between two snapshots without failing a comparison.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files[e.path().filename().string()] = TempDir::Read(e.path().string());
    return files;
}

class ProfileListTest : public ::testing::Test {
  protected:
    // Each test gets a fresh temporary root with an empty "mouse/" device folder; root.path() is
    // joined by plain concatenation, so it is expected to end with a separator.
    void SetUp() override {
        ASSERT_FALSE(root.path().empty());
        folder = root.path() + "mouse/";
        std::filesystem::create_directories(folder);
    }
    // Builds the paths in the order the list takes them: device folder, factory profile file, root
    // folder (where the Reset test keeps side files), factory data folder; the headset test passes
    // "HD.Json" as the factory file.
    ProfileListPaths Paths(const std::string& factory = "mouse.Json") const {
        return {folder, SourceDefaultData() + factory, root.path(), SourceDefaultData()};
    }
    // A list file with these names, identifiers "id0", "id1", ... and a
    // profile file for each (the factory mouse profile).
    void WriteList(const std::vector<std::string>& names, int selected = 0,
                   std::vector<std::string> ids = {}) {
        // Writes the list directly on disk, bypassing CProfileList, so tests can store states the
        // list itself would never produce.
        Json::Value list(Json::objectValue);
        list["profilelist"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < names.size(); ++i) {
            Json::Value e(Json::objectValue);
            // Explicit identifiers win; when ids is shorter than names, entry i falls back to "id"
            // plus its index, e.g. the third name gets "id2".
            const std::string id = i < ids.size() ? ids[i] : "id" + std::to_string(i);
            e["profilename"] = names[i];
            e["profileUUID"] = id;
            e["profileislink"] = 0;
            e["profilelinkmame"] = "";
            list["profilelist"].append(e);
            // An identifier that fails the check gets a list entry but no profile file, so the
            // helper itself never writes through "../x" or an absolute path.
            if (IsSafeProfileIdentifier(id)) {
                Json::Value file = ReadJson(SourceDefaultData() + "mouse.Json");
                file["profilename"] = names[i];
                file["profileUUID"] = id;
                ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + id + ".Json", file));
            }
        }
        // The selection is stored as given, unchecked, so a test may store one outside the list.
        list["profileselect"] = selected;
        ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "ProfileList.ini", list));
    }
    std::vector<std::string> Names(const CProfileList& list) const {
        std::vector<std::string> out;
        for (const ProfileEntry& e : list.Entries())
            out.push_back(e.name);
        return out;
    }
    // Reads back through a second list object, so assertions see what was written to disk rather
    // than the state held by the list under test; EXPECT is used because ASSERT cannot return from
    // a function with a value.
    std::vector<std::string> StoredNames() const {
        CProfileList list(Paths(), ProfileKind::kMouse);
        EXPECT_TRUE(list.Read());
        return Names(list);
    }
    // The fallback -100 matches no valid index, so a missing or non-integer "profileselect" fails
    // any comparison with an expected selection.
    int StoredSelection() const {
        return int(
            json::Int(json::Member(ReadJson(folder + "ProfileList.ini"), "profileselect"), -100));
    }

    // Owns the temporary folder tree; every path in a test lies under it.
    TempDir root;
    // The device folder under test; the Reset test points it at a headset folder and back.
    std::string folder;
};

TEST_F(ProfileListTest, FirstStartMakesProfile1FromTheFactoryProfile) {
    CProfileList list(Paths(), ProfileKind::kMouse);
    // Load on an empty device folder is expected to create both the list file and the first
    // profile file.
    list.Load();
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Selected(), 0);
    const Json::Value stored = ReadJson(folder + "ProfileList.ini");
    ASSERT_EQ(json::Size(stored["profilelist"]), 1u);
    const Json::Value& e = stored["profilelist"][0];
    EXPECT_EQ(e["profilename"].asString(), "Profile1");
    EXPECT_EQ(e["profileislink"].asInt(), 0);
    EXPECT_EQ(e["profilelinkmame"].asString(), "");
    EXPECT_EQ(stored["profileselect"].asInt(), 0);
    const std::string id = e["profileUUID"].asString();
    EXPECT_EQ(id, list.Entries()[0].identifier);
    // Only the length is checked: 23 characters, the shape of the time stamps the clock test
    // spells out (year, month, day, hour, minute, second, milliseconds).
    EXPECT_EQ(id.size(), std::string("2019_03_07_14_05_09_042").size()) << id;

    Json::Value want = ReadJson(SourceDefaultData() + "mouse.Json");
    want["profilename"] = "Profile1";
    want["profileUUID"] = id;
    EXPECT_EQ(ReadJson(folder + id + ".Json"), want);

    // A second start reads the same list and writes nothing.
    const auto files = Snapshot(folder);
    // The snapshot taken before this second Load proves that loading a usable list writes nothing,
    // not even a rewrite with the same content.
    CProfileList again(Paths(), ProfileKind::kMouse);
    again.Load();
    EXPECT_EQ(again.Entries()[0].identifier, id);
    EXPECT_EQ(Snapshot(folder), files);
}

TEST_F(ProfileListTest, AListThatCannotBeUsedIsKeptBesideAndReplaced) {
    // Truncated JSON: the array and the object are never closed.
    const std::string broken = "{ \"profilelist\": [ {\"profilename\": \"Mine\" ";
    root.Write("mouse/ProfileList.ini", broken);
    CProfileList list(Paths(), ProfileKind::kMouse);
    list.Load();
    EXPECT_EQ(Names(list), std::vector<std::string>{"Profile1"});
    // The unreadable text is kept byte for byte under a ".unreadable" name while a fresh list with
    // Profile1 replaces it.
    EXPECT_EQ(TempDir::Read(folder + "ProfileList.ini.unreadable"), broken);
}

TEST_F(ProfileListTest, AnOlderFoldersProfile1FileBecomesTheFirstProfile) {
    Json::Value mine = ReadJson(SourceDefaultData() + "mouse.Json");
    // A changed setting marks this file as the user's own, so the test can tell it was adopted
    // rather than replaced by the factory profile.
    mine["Device"][0]["LightInfo"]["Speed"] = 1;
    ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "Profile1.Json", mine));
    CProfileList list(Paths(), ProfileKind::kMouse);
    list.Load();
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Entries()[0].identifier, "Profile1");
    const Json::Value kept = ReadJson(folder + "Profile1.Json");
    EXPECT_EQ(kept["Device"][0]["LightInfo"]["Speed"].asInt(), 1);
    // Adoption writes the file's own base name into profileUUID while keeping every other member.
    EXPECT_EQ(kept["profileUUID"].asString(), "Profile1");
}

TEST_F(ProfileListTest, AddTakesTheFirstFreeNumberWithoutRegardToCase) {
    struct Case {
        std::vector<std::string> names;
        std::string added;
    } cases[] = {
        {{"Profile1"}, "profile2"},
        {{"profile1", "Profile2"}, "profile3"},
        {{"PROFILE2", "x"}, "profile1"},
        {{"profile1", "profile3"}, "profile2"},
    };
    // Cases trace the rule: {"PROFILE2","x"} gives profile1 because 1 is free whatever the case of
    // "PROFILE2"; {"profile1","profile3"} fills the gap with profile2; the added name is always
    // lower case "profile" plus the number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        // WriteList rewrites the list each round; no Load is called, so Add is expected to read
        // the stored list itself.
        WriteList(c.names);
        CProfileList list(Paths(), ProfileKind::kMouse);
        const ProfileChangeResult r = list.Add();
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.index, int(c.names.size()));
        EXPECT_EQ(list.Entries().back().name, c.added);
        EXPECT_EQ(StoredNames().back(), c.added);
        // The new profile is the list's selected one, with the factory settings.
        EXPECT_EQ(StoredSelection(), r.index);
        // The new file has the added name and the factory Device section, whatever the other
        // profiles hold.
        const Json::Value file = ReadJson(list.ProfilePath(r.index));
        EXPECT_EQ(file["profilename"].asString(), c.added);
        EXPECT_EQ(file["Device"], ReadJson(SourceDefaultData() + "mouse.Json")["Device"]);
    }
}

TEST_F(ProfileListTest, AddStopsAtFiftyButCopyAndImportDoNot) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("p" + std::to_string(i));
    // Fifty entries, the limit, with entry 3 selected so a change of selection would show.
    WriteList(names, 3);
    const auto before = Snapshot(folder);
    CProfileList list(Paths(), ProfileKind::kMouse);
    EXPECT_EQ(list.Add().change, ProfileChange::kLimit);
    // A refused Add leaves every file byte-identical.
    EXPECT_EQ(Snapshot(folder), before);

    const ProfileChangeResult copy = list.Copy(3);
    ASSERT_TRUE(copy.Ok());
    EXPECT_EQ(copy.index, 50);
    EXPECT_EQ(list.Count(), 51u);
    // Copy and Import append beyond fifty, reaching 51 and then 52 entries.
    EXPECT_EQ(StoredSelection(), 3) << "a copy leaves the selection";

    TempDir outside;
    const std::string exported = outside.File("p3.json");
    ASSERT_TRUE(list.Export(3, exported).Ok());
    ASSERT_TRUE(list.Import(exported).Ok());
    EXPECT_EQ(list.Count(), 52u);
}

TEST_F(ProfileListTest, CopyNamesAndSettings) {
    struct Case {
        std::vector<std::string> names;
        int from;
        std::string copy;
    } cases[] = {
        {{"A"}, 0, "A copy"},
        {{"A", "A copy"}, 0, "A copy copy"},
        {{"A COPY", "b", "A"}, 2, "A copy copy"},
        {{"A copy copy", "A", "a copy"}, 1, "A copy copy copy"},
    };
    // Copy appends " copy" until the name is free, comparing without regard to case: in the fourth
    // case "A" gives "A copy", taken by "a copy", then "A copy copy", taken, then "A copy copy
    // copy".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        WriteList(c.names);
        Json::Value source = ReadJson(folder + "id" + std::to_string(c.from) + ".Json");
        // The source gets a setting unlike the factory one, so equal Device sections prove the
        // settings were copied rather than taken from the factory profile.
        source["Device"][0]["LightInfo"]["Speed"] = 3;
        ASSERT_TRUE(
            CJsonFile().WriteJsonFile(folder + "id" + std::to_string(c.from) + ".Json", source));
        CProfileList list(Paths(), ProfileKind::kMouse);
        const ProfileChangeResult r = list.Copy(c.from);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(StoredNames().back(), c.copy);
        const Json::Value copied = ReadJson(list.ProfilePath(r.index));
        EXPECT_EQ(copied["Device"], source["Device"]);
        EXPECT_EQ(copied["profilename"].asString(), c.copy);
        // The copy's file carries the new entry's identifier, not the source's.
        EXPECT_EQ(copied["profileUUID"].asString(), list.Entries().back().identifier);
    }
}

TEST_F(ProfileListTest, RenameRefusesBlankAndTakenNamesButNotItsOwnInOtherCase) {
    WriteList({"Alpha", "Beta"}, 1);
    CProfileList list(Paths(), ProfileKind::kMouse);
    struct Case {
        std::string name;
        ProfileChange want;
    } cases[] = {
        {"   ", ProfileChange::kBlankName},
        {"\t \r\n", ProfileChange::kBlankName},
        {"", ProfileChange::kBlankName},
        {"ALPHA", ProfileChange::kDuplicateName},
        {"alpha", ProfileChange::kDuplicateName},
        {std::string(kMaxProfileNameBytes + 1, 'x'), ProfileChange::kNameTooLong},
    };
    // Every refusal in the loop is checked against one snapshot, so a refused rename must write
    // nothing at all.
    const auto before = Snapshot(folder);
    for (const Case& c : cases) {
        EXPECT_EQ(list.Rename(1, c.name).change, c.want) << "'" << c.name << "'";
        EXPECT_EQ(Snapshot(folder), before);
    }
    // "BETA" differs from "Beta" only in case; the duplicate check skips the entry being renamed,
    // so this succeeds while "ALPHA" above is refused.
    ASSERT_TRUE(list.Rename(1, "BETA").Ok());
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Alpha", "BETA"}));
    EXPECT_EQ(ReadJson(folder + "id1.Json")["profilename"].asString(), "BETA");
    // A name with a multi-byte UTF-8 letter is stored unchanged in the profile file.
    ASSERT_TRUE(list.Rename(0, "Gamma δ").Ok());
    EXPECT_EQ(ReadJson(folder + "id0.Json")["profilename"].asString(), "Gamma δ");
    // Index 5 lies outside the two-entry list.
    EXPECT_EQ(list.Rename(5, "x").change, ProfileChange::kNoProfile);
}

TEST_F(ProfileListTest, DeleteKeepsTheLastProfileAndMovesTheSelection) {
    WriteList({"only"});
    CProfileList list(Paths(), ProfileKind::kMouse);
    // Deleting the only profile is refused and both its file and the list stay.
    EXPECT_EQ(list.Delete(0).change, ProfileChange::kOnlyProfile);
    EXPECT_TRUE(Exists(folder + "id0.Json"));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"only"});

    struct Case {
        int selected, deleted;
        std::vector<std::string> left;
        int selectedAfter;
    } cases[] = {
        {0, 0, {"b", "c"}, 0},  // profile 0 of three
        {1, 1, {"a", "c"}, 1},  // the profile that takes its place
        {2, 2, {"a", "b"}, 1},  // the last: the new last one
        {2, 0, {"b", "c"}, 1},  // another one before the selected
        {0, 2, {"a", "b"}, 0},  // another one after it
    };
    // One list object serves every case while WriteList rewrites the disk; Delete is expected to
    // work from the stored list, e.g. selected 2 of three, deleting 0, leaves the selection on
    // "c", now index 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        WriteList({"a", "b", "c"}, c.selected);
        const ProfileChangeResult r = list.Delete(c.deleted);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(StoredNames(), c.left);
        EXPECT_EQ(StoredSelection(), c.selectedAfter);
        EXPECT_EQ(list.Selected(), c.selectedAfter);
        // The deleted entry's profile file is removed along with the entry.
        EXPECT_FALSE(Exists(folder + "id" + std::to_string(c.deleted) + ".Json"));
    }
}

TEST_F(ProfileListTest, ASelectionOutsideTheListIsProfileZeroAndNoEmptyIdentifierIsUsed) {
    // An index past the end, a negative one, a string, a number too large for an int, null and an
    // object: each is to be read as selection 0.
    for (const char* stored : {"7", "-1", "\"1\"", "1e10", "null", "{}"}) {
        SCOPED_TRACE(stored);
        WriteList({"a", "b"});
        Json::Value value = ReadJson(folder + "ProfileList.ini");
        Json::Value parsed = CJsonFile::ParseJsonText(stored);
        value["profileselect"] = parsed;
        ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "ProfileList.ini", value));
        // Reading the selected identifier without a list object applies the same fallback to 0.
        EXPECT_EQ(ReadSelectedProfileIdentifier(folder), "id0");
        CProfileList list(Paths(), ProfileKind::kMouse);
        list.Load();
        EXPECT_EQ(list.Selected(), 0);
        EXPECT_EQ(StoredSelection(), 0) << "written back";
        // Select returns the index selected afterwards; 7 and -1 are outside the two entries and
        // leave it at 0.
        EXPECT_EQ(list.Select(7), 0);
        EXPECT_EQ(list.Select(-1), 0);
        EXPECT_EQ(list.Select(1), 1);
        EXPECT_EQ(StoredSelection(), 1);
        // No file named just ".Json" appears, so no empty identifier was ever turned into a file
        // name.
        EXPECT_FALSE(Exists(folder + ".Json"));
    }
}

TEST_F(ProfileListTest, IdentifiersThatAreNoFileNamesTouchNothing) {
    TempDir outside;
    // A file beside the device folder that "../x" would name.
    const std::string victim = root.path() + "x.Json";
    const std::string victimText = "{ \"keep\" : 1 }";
    root.Write("x.Json", victimText);
    // A parent reference, slashes either way, a drive-letter form, "..", the empty string, a
    // newline and an absolute path; all fail the identifier check.
    for (const std::string bad : {"../x", "a/b", "C:x", "..", "", "a\\b", "x\ny", "/tmp/x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsSafeProfileIdentifier(bad));
        // Entry 1 carries the bad identifier and is selected, so the selected identifier read
        // below comes from it.
        WriteList({"good", "bad"}, 1, {"id0", bad});
        CProfileList list(Paths(), ProfileKind::kMouse);
        list.Load();
        EXPECT_EQ(list.ProfilePath(1), "");
        EXPECT_EQ(ReadSelectedProfileIdentifier(folder), "");
        // Actions that would read or write the entry's own file are refused with kBadIdentifier.
        EXPECT_EQ(list.Reset(1).change, ProfileChange::kBadIdentifier);
        EXPECT_EQ(list.Export(1, outside.File("out.json")).change, ProfileChange::kBadIdentifier);
        EXPECT_FALSE(Exists(outside.File("out.json")));
        // Rename, Copy and Delete only change the list, so they still succeed; the copy gets a
        // fresh identifier that passes the check.
        ASSERT_TRUE(list.Rename(1, "renamed").Ok()) << "the list still changes";
        const ProfileChangeResult copy = list.Copy(1);
        ASSERT_TRUE(copy.Ok());
        EXPECT_TRUE(IsSafeProfileIdentifier(list.Entries()[size_t(copy.index)].identifier));
        ASSERT_TRUE(list.Delete(1).Ok());
        EXPECT_EQ(StoredNames(), (std::vector<std::string>{"good", "renamed copy"}));
        // After every identifier, the file beside the device folder still holds its text.
        EXPECT_EQ(TempDir::Read(victim), victimText);
        EXPECT_FALSE(Exists(folder + ".Json"));
    }
    // A time stamp and the adopted "Profile1" are both accepted.
    EXPECT_TRUE(IsSafeProfileIdentifier("2019_03_07_14_05_09_042"));
    EXPECT_TRUE(IsSafeProfileIdentifier("Profile1"));
}

TEST_F(ProfileListTest, ASharedIdentifierKeepsItsFileWhileAnotherEntryNamesIt) {
    // Two entries share "same", so one file belongs to both.
    WriteList({"a", "b", "c"}, 0, {"same", "same", "id2"});
    CProfileList list(Paths(), ProfileKind::kMouse);
    // The first delete keeps "same.Json" because entry "b" still names it; the second removes it
    // once no entry does.
    ASSERT_TRUE(list.Delete(0).Ok());
    EXPECT_TRUE(Exists(folder + "same.Json"));
    ASSERT_TRUE(list.Delete(0).Ok());
    EXPECT_FALSE(Exists(folder + "same.Json"));
}

TEST_F(ProfileListTest, AStoppedClockStillGivesEveryProfileItsOwnFile) {
    // 23:59:59.998 local time: the third identifier crosses into the next day.
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero; tm_isdst -1 lets mktime decide whether
    // daylight saving applies.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 59;
    t.tm_isdst = -1;
    const Clock::time_point frozen =
        Clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(998);
    WriteList({"a"});
    // The third constructor argument replaces the clock, so every identifier is made from the same
    // instant.
    CProfileList list(Paths(), ProfileKind::kMouse, [frozen] { return frozen; });
    // A file of a profile the list no longer names still holds the first stamp.
    root.Write("mouse/2024_12_31_23_59_59_998.Json", "{}");
    ASSERT_TRUE(list.Add().Ok());
    ASSERT_TRUE(list.Add().Ok());
    ASSERT_TRUE(list.Copy(0).Ok());
    std::vector<std::string> ids;
    for (size_t i = 1; i < list.Count(); ++i)
        ids.push_back(list.Entries()[i].identifier);
    // Each new identifier is one millisecond after the last one taken, carrying over seconds,
    // minutes, hours and the day: 998 is taken, so 999, then the next day's 000, then 001.
    EXPECT_EQ(ids, (std::vector<std::string>{"2024_12_31_23_59_59_999", "2025_01_01_00_00_00_000",
                                             "2025_01_01_00_00_00_001"}));
    for (const std::string& id : ids)
        EXPECT_TRUE(Exists(folder + id + ".Json")) << id;
    // The file that was in the way is left untouched.
    EXPECT_EQ(TempDir::Read(folder + "2024_12_31_23_59_59_998.Json"), "{}");
}

TEST_F(ProfileListTest, ImportNamesTheProfileAfterTheFileInOnePass) {
    struct Case {
        std::vector<std::string> names;
        std::string imported;
    } cases[] = {
        {{"b"}, "A"},
        {{"a"}, "A(1)"},
        {{"A(1)", "A"}, "A(1)"},  // the pass does not look back
        {{"A", "A(1)"}, "A(1)(2)"},
    };
    TempDir outside;
    Json::Value exported = ReadJson(SourceDefaultData() + "mouse.Json");
    // The exported name and identifier are both replaced: the name comes from the file name, the
    // identifier is newly made.
    exported["profilename"] = "ignored";
    exported["profileUUID"] = "ignored too";
    exported["Device"][0]["LightInfo"]["Speed"] = 1;
    const std::string file = outside.File("A.json");
    ASSERT_TRUE(CJsonFile().WriteJsonFile(file, exported));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imported);
        // The last entry is selected, and the assertion after Import checks it stays selected.
        WriteList(c.names, int(c.names.size()) - 1);
        CProfileList list(Paths(), ProfileKind::kMouse);
        const ProfileChangeResult r = list.Import(file);
        ASSERT_TRUE(r.Ok()) << r.reason;
        EXPECT_EQ(StoredNames().back(), c.imported);
        EXPECT_EQ(StoredSelection(), int(c.names.size()) - 1);
        const Json::Value stored = ReadJson(list.ProfilePath(r.index));
        EXPECT_EQ(stored["Device"], exported["Device"]);
        EXPECT_EQ(stored["profilename"].asString(), c.imported);
        EXPECT_EQ(stored["profileUUID"].asString(), list.Entries().back().identifier);
    }
}

TEST_F(ProfileListTest, ImportRefusesAnythingButAnExportedProfileOfTheKind) {
    TempDir outside;
    Json::Value mouse = ReadJson(SourceDefaultData() + "mouse.Json");
    mouse["profilename"] = "n";
    mouse["profileUUID"] = "u";
    Json::Value keyboard = ReadJson(SourceDefaultData() + "keyboard.Json");
    keyboard["profilename"] = "n";
    keyboard["profileUUID"] = "u";
    // A string where the factory profile has a number must be refused, naming the member in the
    // reason.
    Json::Value wrongType = mouse;
    wrongType["Device"][0]["LightInfo"]["Speed"] = "fast";
    Json::Value noName = mouse;
    // profilename must be present even though Import names the profile after its file.
    noName.removeMember("profilename");
    struct Case {
        const char* file;
        std::string text;
        const char* says;
    } cases[] = {
        {"text.json", "this is no JSON", "not JSON"},
        {"empty.json", "", "empty"},
        {"types.json", CJsonFile::StyledText(wrongType), "Speed"},
        {"keyboard.json", CJsonFile::StyledText(keyboard), "keyboard profile"},
        {"noname.json", CJsonFile::StyledText(noName), "profilename"},
        {"big.json", std::string(20u * 1024 * 1024, ' '), "16 MiB"},
    };
    WriteList({"a", "b"});
    const auto before = Snapshot(folder);
    CProfileList list(Paths(), ProfileKind::kMouse);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ProfileChangeResult r = list.Import(outside.Write(c.file, c.text));
        EXPECT_EQ(r.change, ProfileChange::kNotAProfile);
        EXPECT_NE(r.reason.find(c.says), std::string::npos) << r.reason;
        // Each refused import leaves the device folder byte-identical.
        EXPECT_EQ(Snapshot(folder), before);
    }
    // A folder with a .json name and a path that does not exist are refused as not being profiles.
    std::filesystem::create_directories(outside.File("folder.json"));
    EXPECT_EQ(list.Import(outside.File("folder.json")).change, ProfileChange::kNotAProfile);
    EXPECT_EQ(list.Import(outside.File("missing.json")).change, ProfileChange::kNotAProfile);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(ProfileListTest, ExportWritesTheStoredFileAndRefusesOneThatIsNoProfile) {
    WriteList({"a", "b"});
    TempDir outside;
    CProfileList list(Paths(), ProfileKind::kMouse);
    ASSERT_TRUE(list.Export(1, outside.File("b.json")).Ok());
    // The export equals the stored profile file as read.
    EXPECT_EQ(ReadJson(outside.File("b.json")), ReadJson(folder + "id1.Json"));

    // The stored file for entry 0 is made unreadable after the list already names it.
    root.Write("mouse/id0.Json", "{ broken");
    const ProfileChangeResult r = list.Export(0, outside.File("a.json"));
    EXPECT_EQ(r.change, ProfileChange::kFileError);
    EXPECT_NE(r.reason.find("not JSON"), std::string::npos) << r.reason;
    // A refused export creates no file at the destination.
    EXPECT_FALSE(Exists(outside.File("a.json")));
    EXPECT_EQ(list.Export(1, outside.File("no/such/folder.json")).change,
              ProfileChange::kFileError);
}

TEST_F(ProfileListTest, ResetTakesTheFactoryProfileAndItsSideFiles) {
    // A headset profile with equalisers of its own and changed settings.
    folder = root.path() + "HD/";
    std::filesystem::create_directories(folder);
    Json::Value mine = ReadJson(SourceDefaultData() + "HD.Json");
    Json::Value& entry = mine["Device"][0];
    entry["SystemSetStages"]["MicInValue"] = 12;
    entry["CustomEQNameInfo"][0]["Name"] = "Mine";
    for (int band = 0; band < 10; ++band)
        entry["CustomEQHzValueInfo"][0][band]["value"] = band - 5;
    mine["profilename"] = "Mine";
    mine["profileUUID"] = "hd0";
    ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "hd0.Json", mine));
    Json::Value list(Json::objectValue);
    // The entry has only a name and an identifier; no other list member is written.
    list["profilelist"][0]["profilename"] = "Mine";
    list["profilelist"][0]["profileUUID"] = "hd0";
    list["profileselect"] = 0;
    ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "ProfileList.ini", list));
    // Side files in the root folder: the colour file is expected to be deleted, the audio file
    // replaced by the factory copy.
    root.Write("color_option_info.config", "{ \"mine\": 1 }");
    root.Write("AudioFile.json", "{ \"mine\": 1 }");

    CProfileList headset(Paths("HD.Json"), ProfileKind::kHeadset);
    ASSERT_TRUE(headset.Reset(0).Ok());
    Json::Value want = ReadJson(SourceDefaultData() + "HD.Json");
    // Reset keeps the custom equaliser names and band values but takes the factory value for every
    // other setting, including MicInValue.
    want["Device"][0]["CustomEQNameInfo"] = entry["CustomEQNameInfo"];
    want["Device"][0]["CustomEQHzValueInfo"] = entry["CustomEQHzValueInfo"];
    want["profilename"] = "Mine";
    want["profileUUID"] = "hd0";
    EXPECT_EQ(ReadJson(folder + "hd0.Json"), want);
    EXPECT_FALSE(Exists(root.File("color_option_info.config")));
    EXPECT_EQ(ReadJson(root.File("AudioFile.json")),
              ReadJson(SourceDefaultData() + "AudioFile.json"));

    // The mouse keeps no equalisers; a missing factory profile resets nothing.
    folder = root.path() + "mouse/";
    WriteList({"a"});
    Json::Value changed = ReadJson(folder + "id0.Json");
    // An equaliser section added to a mouse profile must not survive its reset.
    changed["Device"][0]["CustomEQNameInfo"][0]["Name"] = "not a mouse section";
    changed["Device"][0]["LightInfo"]["Speed"] = 0;
    ASSERT_TRUE(CJsonFile().WriteJsonFile(folder + "id0.Json", changed));
    const std::string text = TempDir::Read(folder + "id0.Json");
    // The factory profile path points to a file that does not exist, and the root doubles as
    // factory data folder.
    CProfileList missing({folder, root.File("none.Json"), root.path(), root.path()},
                         ProfileKind::kMouse);
    EXPECT_EQ(missing.Reset(0).change, ProfileChange::kNoFactoryProfile);
    // The refused reset leaves the profile file byte-identical.
    EXPECT_EQ(TempDir::Read(folder + "id0.Json"), text);
    CProfileList mouse(Paths(), ProfileKind::kMouse);
    ASSERT_TRUE(mouse.Reset(0).Ok());
    EXPECT_EQ(ReadJson(folder + "id0.Json")["Device"],
              ReadJson(SourceDefaultData() + "mouse.Json")["Device"]);
}

TEST_F(ProfileListTest, FindTakesANameBeforeAnIndex) {
    WriteList({"Work", "7", "Game"});
    CProfileList list(Paths(), ProfileKind::kMouse);
    list.Load();
    // A name matches first, without regard to case; "7" finds the entry named "7" at index 1.
    EXPECT_EQ(list.Find("game"), 2);
    EXPECT_EQ(list.Find("7"), 1);
    EXPECT_EQ(list.Find("0"), 0);
    EXPECT_EQ(list.Find("2"), 2);
    // Out of range, negative, empty, trailing characters, an unknown name and a number too large
    // for an int all give -1.
    for (const char* none : {"3", "-1", "", "1x", "Other", "99999999999"})
        EXPECT_EQ(list.Find(none), -1) << none;
}

// Two processes adding at once: the lock keeps every addition.
TEST_F(ProfileListTest, TwoWritersNeverLoseTheOthersProfiles) {
    WriteList({"a"});
    constexpr int kEach = 15;
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        // Each child copies entry 0 fifteen times through its own list object while the other does
        // the same.
        const pid_t pid = fork();
        // Checked in the parent as well: fork returns -1 when no child could be made.
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CProfileList list(Paths(), ProfileKind::kMouse);
            bool ok = true;
            for (int i = 0; i < kEach; ++i)
                ok = list.Copy(0).Ok() && ok;
            // _exit ends the child without running destructors or exit handlers inherited from the
            // test process, so only the exit status reports back.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CProfileList list(Paths(), ProfileKind::kMouse);
    list.Load();
    // One original plus fifteen copies from each child: thirty-one entries, none overwritten by
    // the other process.
    ASSERT_EQ(list.Count(), size_t(1 + 2 * kEach));
    std::set<std::string> ids;
    for (const ProfileEntry& e : list.Entries()) {
        ids.insert(e.identifier);
        EXPECT_TRUE(Exists(list.PathOf(e.identifier))) << e.identifier;
    }
    // Every identifier is distinct, so no two copies share a file.
    EXPECT_EQ(ids.size(), list.Count());
}

}  // namespace
