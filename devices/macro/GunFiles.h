#pragma once
// The mouse's four fire-key guns: "ShootData_" + g + ".Shoot" in the device
// folder (g = 0..3), with a factory copy of the same name in the default
// data folder. A gun file is a macro file's "Events"; bullet b (0..29) takes
// the six events 6b .. 6b + 5:
//
//   6b      left press, 10 ms        6b + 3  vertical move Y, the bullet's delay
//   6b + 1  left release, 0 ms       6b + 4  horizontal move of 0, 0 ms
//   6b + 2  horizontal move X, 5 ms  6b + 5  vertical move of 0, 0 ms
//
// A move's "Action" is its direction ("down" left or up, "up" right or
// down). Every number, "Delay" included, is written as a JSON integer.
//
// Copies over a gun file (import, reset) read their source whole and check
// it first, and replace the gun file atomically only then: a source that
// cannot be read or is no event file leaves the gun as it was.
#include <json/value.h>

#include <cstdint>
#include <string>

namespace devices::macro {

inline constexpr int kGunCount = 4;
inline constexpr int kBulletCount = 30;
inline constexpr int kEventsPerBullet = 6;

// "ShootData_" + gun + ".Shoot".
std::string GunFileName(int gun);

struct Bullet {
    uint8_t x = 0;  // horizontal distance
    uint8_t y = 0;  // vertical distance
    bool left = false;
    bool up = false;
    uint16_t delay = 0;  // milliseconds after the bullet
    bool operator==(const Bullet&) const = default;
};

// Bullet b of a gun file's value; missing elements and members read as 0
// and as moving right and down.
Bullet BulletOf(const Json::Value& file, int bullet);
// Sets the six events of bullet b; other events and members stay, events
// below 6b that did not exist become null.
void SetBullet(Json::Value& file, int bullet, const Bullet& value);

enum class GunChange {
    kDone,
    kNoGun,        // a gun number outside 0..3
    kNotAGunFile,  // import: the source is no event file (reason says why)
    kNoSource,     // the source cannot be read (reason says why)
    kFileError,    // the gun file or the target cannot be written
};

struct GunChangeResult {
    GunChange change = GunChange::kDone;
    std::string reason;
    [[nodiscard]] bool Ok() const { return change == GunChange::kDone; }
};

class CGunFiles {
  public:
    // Both folders end with "/".
    CGunFiles(std::string deviceFolder, std::string defaultFolder);

    std::string GunPath(int gun) const;
    std::string DefaultPath(int gun) const;
    // The gun file's value; null when missing, empty or not JSON.
    Json::Value Read(int gun) const;
    // Every gun whose file reads as null takes its factory copy; whether all
    // four are readable afterwards.
    bool EnsureGunFiles();

    Bullet ReadBullet(int gun, int bullet) const;
    GunChangeResult WriteBullet(int gun, int bullet, const Bullet& value);
    // An event file from outside (checked as a macro file from outside)
    // replaces the gun.
    GunChangeResult Import(int gun, const std::string& path);
    // The gun file, as stored, to path.
    GunChangeResult Export(int gun, const std::string& path) const;
    // The factory copy replaces the gun.
    GunChangeResult Reset(int gun);

  private:
    GunChangeResult CopyChecked(const std::string& source, int gun);

    std::string folder_;
    std::string defaultFolder_;
};

}  // namespace devices::macro
