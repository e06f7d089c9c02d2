// The fire-key gun files: a bullet's six events read and written, the
// factory copies taken for missing guns, and copies over a gun (import,
// reset) that leave it alone when their source cannot be read or is no event
// file.
#include <gtest/gtest.h>

#include <string>

#include "devices/macro/GunFiles.h"
#include "profiles/JsonFile.h"
#include "tests/profiles/TempDir.h"

namespace {

using namespace devices::macro;

// Six events of one bullet as a gun file holds them, written out by hand.
constexpr const char* kBullet3 = R"([
  {"Action": "down", "Button": 1, "Delay": 10, "Type": 1},
  {"Action": "up", "Button": 1, "Delay": 0, "Type": 1},
  {"Action": "down", "Button": 7, "Delay": 5, "Type": 4},
  {"Action": "up", "Button": 3, "Delay": 25, "Type": 5},
  {"Action": "down", "Button": 0, "Delay": 0, "Type": 4},
  {"Action": "up", "Button": 0, "Delay": 0, "Type": 5}])";

struct Folders {
    TempDir data, factory;
    CGunFiles files{data.path(), factory.path()};
    void Factory(int gun, const std::string& text) const { factory.Write(GunFileName(gun), text); }
    std::string Gun(int gun) const { return TempDir::Read(data.File(GunFileName(gun))); }
};

TEST(GunFiles, ABulletTakesItsSixEventsAndLeavesTheRestAlone) {
    Json::Value file =
        profiles::CJsonFile::ParseJsonText(R"({"Events": [1, 2, 3, 4, 5, 6], "Name": "kept"})");
    Bullet b;
    b.x = 7;
    b.left = true;
    b.y = 3;
    b.delay = 25;
    SetBullet(file, 3, b);
    const Json::Value& events = file["Events"];
    ASSERT_EQ(events.size(), 24u);
    EXPECT_EQ(events[0].asInt(), 1);
    for (Json::ArrayIndex i = 6; i < 18; ++i)
        EXPECT_TRUE(events[i].isNull()) << i;
    const Json::Value expected = profiles::CJsonFile::ParseJsonText(kBullet3);
    for (Json::ArrayIndex i = 0; i < 6; ++i)
        EXPECT_EQ(events[18 + i], expected[i]) << 18 + i;
    EXPECT_EQ(file["Name"].asString(), "kept");
    EXPECT_EQ(BulletOf(file, 3), b);

    // Missing elements and members read as zero, moving right and down.
    EXPECT_EQ(BulletOf(file, 2), Bullet{});
    EXPECT_EQ(BulletOf(Json::Value(), 0), Bullet{});
    const Json::Value odd = profiles::CJsonFile::ParseJsonText(
        R"({"Events": [0, 0, {"Action": 5, "Button": "x"}, {"Action": "DOWN", "Delay": "70000"}]})");
    Bullet oddBullet;
    oddBullet.up = true;  // the direction in any letter case
    oddBullet.delay = 65535;
    EXPECT_EQ(BulletOf(odd, 0), oddBullet);
}

TEST(GunFiles, MissingOrUnreadableGunsTakeTheirFactoryCopy) {
    Folders f;
    for (int g = 0; g < kGunCount; ++g)
        f.Factory(g, R"({"Events": []})" + std::string(g, ' '));
    f.data.Write(GunFileName(1), R"({"Events": [{"Type": 1}]})");
    f.data.Write(GunFileName(2), "not json");
    f.data.Write(GunFileName(3), "");
    EXPECT_TRUE(f.files.EnsureGunFiles());
    EXPECT_EQ(f.Gun(0), R"({"Events": []})");
    EXPECT_EQ(f.Gun(1), R"({"Events": [{"Type": 1}]})");  // readable: kept
    EXPECT_EQ(f.Gun(2), std::string(R"({"Events": []})") + "  ");
    EXPECT_EQ(f.Gun(3), std::string(R"({"Events": []})") + "   ");
}

TEST(GunFiles, ACopyWhoseSourceFailsLeavesTheGunUnchanged) {
    Folders f;
    const std::string gun =
        R"({"Events": [{"Action": "down", "Button": 1, "Delay": 10, "Type": 1}]})";
    f.data.Write(GunFileName(0), gun);
    TempDir outside;
    struct Case {
        const char* what;
        std::string path;
        GunChange change;
    };
    std::string many = R"({"Events": [)";
    for (int i = 0; i < 4001; ++i)
        many +=
            std::string(i ? "," : "") + R"({"Action": "up", "Button": 0, "Delay": 0, "Type": 4})";
    many += "]}";
    const Case cases[] = {
        {"missing", outside.File("none.Shoot"), GunChange::kNoSource},
        {"a folder", outside.path(), GunChange::kNoSource},
        {"not JSON", outside.Write("a.Shoot", "{"), GunChange::kNotAGunFile},
        {"no events", outside.Write("b.Shoot", R"({"Guns": []})"), GunChange::kNotAGunFile},
        {"a wrong type",
         outside.Write("c.Shoot",
                       R"({"Events": [{"Action": "down", "Button": "1", "Delay": 0, "Type": 1}]})"),
         GunChange::kNotAGunFile},
        {"too many events", outside.Write("d.Shoot", many), GunChange::kNotAGunFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GunChangeResult r = f.files.Import(0, c.path);
        EXPECT_EQ(r.change, c.change);
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(f.Gun(0), gun);
    }
    // A reset without its factory copy.
    EXPECT_EQ(f.files.Reset(0).change, GunChange::kNoSource);
    EXPECT_EQ(f.Gun(0), gun);
    EXPECT_EQ(f.files.Import(4, outside.File("a.Shoot")).change, GunChange::kNoGun);

    // A good file is copied byte for byte; export gives the bytes back.
    const std::string good =
        R"({"Events": [{"Action": "up", "Button": 2, "Delay": "7", "Type": 5}]} )";
    ASSERT_TRUE(f.files.Import(0, outside.Write("good.Shoot", good)).Ok());
    EXPECT_EQ(f.Gun(0), good);
    ASSERT_TRUE(f.files.Export(0, outside.File("out.Shoot")).Ok());
    EXPECT_EQ(TempDir::Read(outside.File("out.Shoot")), good);
}

}  // namespace
