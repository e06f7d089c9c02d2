/*
 * Reads and writes the fire-key gun files as JSON event arrays. BulletOf and SetBullet map bullet
 * b onto its six events at 6b..6b+5. CGunFiles joins each folder with the gun's file name and
 * reads through CJsonFile. Import and Reset both go through CopyChecked, which parses and checks
 * the source before it writes. Export copies the stored text as it is.
 */
#include "devices/macro/GunFiles.h"

#include <cctype>

#include "devices/macro/MacroModel.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace devices::macro {

namespace json = profiles::json;

namespace {

constexpr const char* kEvents = "Events";

bool ValidGun(int gun) {
    return gun >= 0 && gun < kGunCount;
}

bool ValidBullet(int bullet) {
    return bullet >= 0 && bullet < kBulletCount;
}

const Json::Value& EventAt(const Json::Value& file, int index) {
    // Reaches element `index` of the "Events" member through the json helpers.
    return json::Element(json::Member(file, kEvents), Json::ArrayIndex(index));
}

// One event with every number as a JSON integer.
Json::Value GunEvent(const char* action, int button, int delay, int type) {
    Json::Value e(Json::objectValue);
    e["Action"] = action;
    e["Button"] = button;
    e["Delay"] = delay;
    e["Type"] = type;
    return e;
}

// A move's direction: "down" (left, up) in any letter case.
bool MovesLeftOrUp(const Json::Value& event) {
    // Lower-cases the action, so "Down" and "DOWN" match too.
    std::string action = json::String(json::Member(event, "Action"));
    for (char& c : action)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return action == "down";
}

GunChangeResult Outcome(GunChange change, std::string reason = {}) {
    return GunChangeResult{change, std::move(reason)};
}

}  // namespace

std::string GunFileName(int gun) {
    return "ShootData_" + std::to_string(gun) + ".Shoot";
}

Bullet BulletOf(const Json::Value& file, int bullet) {
    Bullet b;
    if (!ValidBullet(bullet)) return b;
    // For bullet 2 these are events 14 and 15: the horizontal and vertical moves.
    const Json::Value& x = EventAt(file, kEventsPerBullet * bullet + 2);
    const Json::Value& y = EventAt(file, kEventsPerBullet * bullet + 3);
    b.left = MovesLeftOrUp(x);
    b.up = MovesLeftOrUp(y);
    b.x = json::ByteMember(x, "Button");
    b.y = json::ByteMember(y, "Button");
    // The delay is read from the vertical move through MacroEventFromJson and cut to 16 bits.
    b.delay = uint16_t(MacroEventFromJson(y).delay);
    return b;
}

void SetBullet(Json::Value& file, int bullet, const Bullet& value) {
    if (!ValidBullet(bullet)) return;
    // A value that is not an object, such as the null of a missing file, is replaced whole, which
    // drops anything else it held.
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    Json::Value& events = file[kEvents];
    if (!events.isArray()) events = Json::Value(Json::arrayValue);
    const char* x = value.left ? "down" : "up";
    const char* y = value.up ? "down" : "up";
    // The zero-distance moves reuse the bullet's direction strings.
    const Json::Value six[kEventsPerBullet] = {
        GunEvent("down", 1, 10, kMacroMouseButton),
        GunEvent("up", 1, 0, kMacroMouseButton),
        GunEvent(x, value.x, 5, kMacroHorizontalMove),
        GunEvent(y, value.y, value.delay, kMacroVerticalMove),
        GunEvent(x, 0, 0, kMacroHorizontalMove),
        GunEvent(y, 0, 0, kMacroVerticalMove),
    };
    // Elements below the bullet that did not exist are null.
    for (int i = 0; i < kEventsPerBullet; ++i)
        events[Json::ArrayIndex(kEventsPerBullet * bullet + i)] = six[i];
}

CGunFiles::CGunFiles(std::string deviceFolder, std::string defaultFolder)
    : folder_(std::move(deviceFolder)), defaultFolder_(std::move(defaultFolder)) {}

std::string CGunFiles::GunPath(int gun) const {
    return folder_ + GunFileName(gun);
}

std::string CGunFiles::DefaultPath(int gun) const {
    return defaultFolder_ + GunFileName(gun);
}

Json::Value CGunFiles::Read(int gun) const {
    if (!ValidGun(gun)) return Json::Value();
    return profiles::CJsonFile().ReadJsonFile(GunPath(gun));
}

bool CGunFiles::EnsureGunFiles() {
    bool all = true;
    for (int g = 0; g < kGunCount; ++g)
        if (Read(g).isNull() && !Reset(g).Ok()) all = false;
    return all;
}

Bullet CGunFiles::ReadBullet(int gun, int bullet) const {
    return BulletOf(Read(gun), bullet);
}

GunChangeResult CGunFiles::WriteBullet(int gun, int bullet, const Bullet& value) {
    // Both numbers are checked before the file is read.
    if (!ValidGun(gun) || !ValidBullet(bullet)) return Outcome(GunChange::kNoGun);
    Json::Value file = Read(gun);
    SetBullet(file, bullet, value);
    if (!profiles::CJsonFile().WriteJsonFile(GunPath(gun), file))
        return Outcome(GunChange::kFileError, GunPath(gun) + " cannot be written");
    return Outcome(GunChange::kDone);
}

// Reads the source whole and checks it; the gun file is replaced only then.
GunChangeResult CGunFiles::CopyChecked(const std::string& source, int gun) {
    if (!ValidGun(gun)) return Outcome(GunChange::kNoGun);
    std::string bytes;
    // Gets the raw text as well as the parsed value. The raw text is what gets written, so the
    // copy keeps the source's own formatting.
    const profiles::JsonReadResult read = profiles::CJsonFile().ReadJsonFileText(source, bytes);
    if (!read.Ok()) {
        // Text that is not JSON counts as no gun file; any other read failure means the source is
        // missing.
        const bool notJson = read.status == profiles::JsonReadStatus::kNotJson;
        return Outcome(notJson ? GunChange::kNotAGunFile : GunChange::kNoSource,
                       source + " " + read.Describe());
    }
    const MacroFileCheck check = CheckMacroFile(read.value);
    if (!check.ok) return Outcome(GunChange::kNotAGunFile, source + " " + check.reason);
    // The gun file is written only after both the read and the macro check have passed.
    if (!profiles::CJsonFile().WriteTextFile(GunPath(gun), bytes))
        return Outcome(GunChange::kFileError, GunPath(gun) + " cannot be written");
    return Outcome(GunChange::kDone);
}

GunChangeResult CGunFiles::Import(int gun, const std::string& path) {
    return CopyChecked(path, gun);
}

GunChangeResult CGunFiles::Reset(int gun) {
    // The default copy goes through the same check, so a broken factory copy leaves the gun as it
    // was.
    return CopyChecked(DefaultPath(gun), gun);
}

GunChangeResult CGunFiles::Export(int gun, const std::string& path) const {
    if (!ValidGun(gun)) return Outcome(GunChange::kNoGun);
    std::string bytes;
    const profiles::JsonReadResult read =
        profiles::CJsonFile().ReadJsonFileText(GunPath(gun), bytes);
    // A stored file that reads but is not JSON is still exported; only other read failures stop
    // the export.
    if (!read.Ok() && read.status != profiles::JsonReadStatus::kNotJson)
        return Outcome(GunChange::kNoSource, GunPath(gun) + " " + read.Describe());
    if (!profiles::CJsonFile().WriteTextFile(path, bytes))
        return Outcome(GunChange::kFileError, path + " cannot be written");
    return Outcome(GunChange::kDone);
}

}  // namespace devices::macro
