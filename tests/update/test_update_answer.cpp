// The update entries, the keys and bodies they are asked with, and the
// service's answer read with type checks. Expected values are written out
// from the catalogue and the answer format.
#include <gtest/gtest.h>

#include "update/UpdateAnswer.h"
#include "update/UpdateCheck.h"
#include "update/UpdateEntries.h"

namespace {

using namespace update;
using Link = DeviceFirmware::Link;

// Device slots are mouse, keyboard and pad in that order; a key is made for each slot with a
// version and a link other than Closed, then the program's key when its version is nonzero.
TEST(UpdateEntries, OnlyRowsWithAVersionAreAskedAbout) {
    struct Case {
        const char* what;
        DeviceFirmwareList devices;
        int app;
        std::vector<std::string> keys;
    };
    // The link changes the mouse key's suffix: Receiver gives "_-1", Cable gives "_1".
    const std::vector<Case> cases = {
        {"nothing connected, no program version", {}, 0, {}},
        {"the program only", {}, 1012, {"KORVA_0_ALL_BROMMELIVANTOS_1"}},
        {"keyboard by cable", {{{}, {Link::Cable, 0x0107}, {}}}, 0, {"KORVA_1_QM27R03B_KB_1"}},
        {"mouse through its receiver, pad with its channel closed",
         {{{Link::Receiver, 0x0105}, {}, {Link::Closed, 0x0101}}},
         1012,
         {"KORVA_1_QM27R04B_MS_-1", "KORVA_0_ALL_BROMMELIVANTOS_1"}},
        {"all three and the program",
         {{{Link::Cable, 0x0105}, {Link::Cable, 0x0107}, {Link::Cable, 0x0101}}},
         101,
         {"KORVA_1_QM27R04B_MS_1", "KORVA_1_QM27R03B_KB_1", "KORVA_2_QM27R12B_1_J62_1",
          "KORVA_0_ALL_BROMMELIVANTOS_1"}},
    };
    // Keys are compared as whole ordered lists, so a missing, extra or reordered entry fails the
    // case.
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        for (const UpdateEntry& e : BuildUpdateEntries(c.devices, c.app))
            keys.push_back(MakeAppKey(e));
        EXPECT_EQ(keys, c.keys) << c.what;
    }
    // The catalogue's first row is one MakeAppKey renders as "NULL".
    UpdateEntry none = hid::UpdateCatalog()[0];
    EXPECT_EQ(MakeAppKey(none), "NULL");
}

TEST(UpdateEntries, VersionsAreSentAndShownAsTheServiceExpects) {
    // Digits are joined and dots dropped until the first other character: "2.1-beta" gives 21, and
    // empty text gives 0.
    EXPECT_EQ(ParseVersionText("1.0.12"), 1012);
    EXPECT_EQ(ParseVersionText("1.0.1"), 101);
    EXPECT_EQ(ParseVersionText(""), 0);
    EXPECT_EQ(ParseVersionText("2.1-beta"), 21);
    // Firmware versions (true) go out as lowercase hex without leading zeros, 0x0107 as "107" and
    // 0x01AB as "1ab"; program versions go out in decimal.
    EXPECT_EQ(RequestText("K", 0x0107, true), "app_key=K&version=107");
    EXPECT_EQ(RequestText("K", 0x01AB, true), "app_key=K&version=1ab");
    EXPECT_EQ(RequestText("K", 1012, false), "app_key=K&version=1012");
    // Shown firmware versions are padded to four hex digits after "V".
    EXPECT_EQ(VersionText(0x0107, true), "V0107");
    EXPECT_EQ(VersionText(1012, false), "V1012");
}

// The name is the entry name plus the URL's last plain extension, with the query dropped; no
// extension, a bare host, a segment like "..%2f" or an extension holding ";" or spaces all give
// just the name.
TEST(UpdateEntries, TheDownloadKeepsOnlyAPlainExtensionOfTheUrl) {
    const std::string f = "/u/";
    EXPECT_EQ(DownloadFileFor(f, "AP", "https://h/p/setup-1.2.deb"), "/u/AP.deb");
    EXPECT_EQ(DownloadFileFor(f, "AP", "https://h/p/x.AppImage?token=1"), "/u/AP.AppImage");
    EXPECT_EQ(DownloadFileFor(f, "KB", "https://h/fw/kb"), "/u/KB");
    EXPECT_EQ(DownloadFileFor(f, "KB", "https://h.example"), "/u/KB");
    EXPECT_EQ(DownloadFileFor(f, "KB", "https://h/a.b/..%2f"), "/u/KB");
    EXPECT_EQ(DownloadFileFor(f, "MS", "https://h/x.sh;rm -rf"), "/u/MS");
    EXPECT_EQ(DownloadFileFor(f, "MS", ""), "/u/MS");
}

// name, path and version_name must be strings, device_id an integer, and version a string or a
// non-negative integer; absent members are allowed, so {} is valid, but any wrong type, a
// non-object or non-JSON makes the answer invalid with an empty version.
TEST(UpdateAnswer, MembersOfTheWrongTypeMakeTheAnswerMalformed) {
    struct Case {
        const char* text;
        bool valid;
        const char* version;
    };
    // A numeric version such as 264 is kept as its decimal text "264".
    const std::vector<Case> cases = {
        {R"({"name":"KB","path":"https://h/kb","version":"0108","version_name":"1.8","device_id":2})",
         true, "0108"},
        {R"({"name":"KB","version":264})", true, "264"},
        {R"({"path":"https://h/kb","version":"0108"})", true, "0108"},  // no name
        {R"({})", true, ""},
        {R"({"name":7,"version":"0108"})", false, ""},
        {R"({"name":"KB","path":["x"]})", false, ""},
        {R"({"name":"KB","version_name":{}})", false, ""},
        {R"({"name":"KB","device_id":"1"})", false, ""},
        {R"({"name":"KB","device_id":1.5})", false, ""},
        {R"({"name":"KB","version":1.5})", false, ""},
        {R"({"name":"KB","version":-3})", false, ""},
        {R"({"name":"KB","version":true})", false, ""},
        {R"(["KB"])", false, ""},
        {R"("KB")", false, ""},
        {"<html>404</html>", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const UpdateAnswer a = ParseUpdateAnswer(c.text);
        EXPECT_EQ(a.valid, c.valid) << c.text;
        EXPECT_EQ(a.version, c.version) << c.text;
    }
    // The first, complete answer is parsed again to check every member it sets.
    const UpdateAnswer a = ParseUpdateAnswer(cases[0].text);
    EXPECT_EQ(a.name, "KB");
    EXPECT_EQ(a.path, "https://h/kb");
    EXPECT_EQ(a.versionName, "1.8");
    EXPECT_EQ(a.deviceId, 2);
}

// Firmware entries read the offered text as hex and the program's as decimal; status is 1 only
// when the offered value is greater: "0108" is 0x108 above 0x107, while "00ff" is 0xff below it.
TEST(UpdateAnswer, TheOfferedVersionIsComparedInTheEntrysBase) {
    struct Case {
        int version;
        bool firmware;
        const char* offered;
        int status;
        const char* current;
        const char* newText;
    };
    // Text that does not parse counts as 0 and so never offers an update, but it is still shown
    // after "V"; a program entry shows versionName instead.
    const std::vector<Case> cases = {
        {0x0107, true, "0108", 1, "V0107", "V0108"}, {0x0107, true, "0107", 7, "V0107", "V0107"},
        {0x0107, true, "00ff", 7, "V0107", "V00ff"},  // read as hex: 0xff is older
        {0x0107, true, "", 7, "V0107", "V"},         {0x0107, true, "zz", 7, "V0107", "Vzz"},
        {1012, false, "1013", 1, "V1012", "2.0"},    {1012, false, "999", 7, "V1012", "2.0"},
    };
    for (const Case& c : cases) {
        UpdateAnswer a;
        a.valid = true;
        a.name = "X";
        a.version = c.offered;
        a.versionName = "2.0";
        const UpdateInfo i = InfoFromAnswer(a, c.version, c.firmware);
        EXPECT_EQ(i.status, c.status) << c.offered;
        EXPECT_EQ(i.currentVersionText, c.current) << c.offered;
        EXPECT_EQ(i.newVersionText, c.newText) << c.offered;
    }
    // ParseUnsigned skips leading spaces, accepts a 0x prefix in base 16, stops at the first
    // non-digit, gives 0 for a negative sign and saturates at UINT64_MAX.
    EXPECT_EQ(ParseUnsigned("0x1A", 16), 26u);
    EXPECT_EQ(ParseUnsigned("  42abc", 10), 42u);
    EXPECT_EQ(ParseUnsigned("-1", 10), 0u);
    EXPECT_EQ(ParseUnsigned("ffffffffffffffffff", 16), UINT64_MAX);
}

}  // namespace
