#pragma once
// CLightPageEngine: the command sequences of a kind whose settings are one
// lighting page (the mouse pad and the headset): the page read into the
// mirror and the profile, the page written from the profile's light record,
// the pad's start-up read, the lists and the factory profile. No link checks:
// these kinds have no receiver.
//
// The mirror carries a valid flag: the bytes the host does not own (4 and
// 9-20) go back as the device gave them, so a write never starts from a page
// that was never read; it reads first and sends nothing when that fails.
//
// Threads: every operation runs on the thread that owns the page (or the
// tool's); the getters take the state lock.
#include <mutex>
#include <string>

#include "devices/DeviceChannel.h"
#include "devices/Result.h"
#include "devices/lightpage/LightPage.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/ConfigLists.h"
#include "profiles/ProfileCheck.h"

namespace devices::lightpage {

struct LightPageFiles {
    std::string defaultLight;    // "default_light.json": the built-in modes and their codes
    std::string defaultProfile;  // the factory profile
    std::string lightConfig;     // the custom effect names; empty: none
};

// What a kind of lighting page tells the shared steps about itself.
struct LightPageEngineKind {
    profiles::ProfileKind profileKind;
    int lightTable;  // the kind's table of built-in modes in "default_light.json"
};

class CLightPageEngine {
  public:
    CLightPageEngine(DeviceChannel& channel, profiles::CBasicProfiledata& profile,
                     LightPageFiles files, const LightPageEngineKind& kind);
    CLightPageEngine(const CLightPageEngine&) = delete;
    CLightPageEngine& operator=(const CLightPageEngine&) = delete;

    // Built-in modes with their codes and the custom effect names.
    void LoadConfigLists();
    const profiles::ConfigLists& Lists() const { return lists_; }

    // --- reads --------------------------------------------------------------
    // DeviceInfo inside a write group (the pad's start-up read); 1 when read.
    Result ReadStartup();
    // The page into the mirror, and its light into the profile (saved; the
    // direction is kept). 1 when read; otherwise mirror and profile stay as
    // they were.
    Result ReloadSettings();
    // The page into the mirror only.
    Result ReadMirror();

    // --- writes ---------------------------------------------------------------
    // The mirror with the profile's light record, written at profileNumber × 64
    // in a write group. 1 when written. Not sent (0): a profile that is not one
    // of the kind's, a closed channel, a page that could not be read.
    Result WriteSettings(int profileNumber = 0);
    // The same with a light record given (a copy taken from the profile): it
    // reads nothing of the profile, so it may run on a worker.
    Result WriteLight(int profileNumber, const profiles::LightInfo& light);
    // The light bytes of the mirror from the profile's light record.
    void LoadLightState();

    // --- profile ---------------------------------------------------------------
    // The factory profile of the default data folder replaces the profile and
    // is saved; false (the profile unchanged) when that file is not a valid
    // profile of the kind.
    bool LoadDefaultProfile();
    bool ProfileIsOwnKind() const;

    // --- state ----------------------------------------------------------------
    bool SettingsValid() const;
    LightPage Mirror() const;
    int CurrentProfile() const;

  private:
    Result ReadPage(uint8_t& profile, LightPage& page);
    bool EnsureMirror();
    void StoreMirror(const LightPage& page, int profile);
    void SaveProfile();

    DeviceChannel& channel_;
    profiles::CBasicProfiledata& profile_;
    LightPageFiles files_;
    const LightPageEngineKind& kind_;
    profiles::ConfigLists lists_;

    mutable std::mutex stateMutex_;  // mirror, its flag, the profile number
    LightPage mirror_;
    bool mirrorValid_ = false;
    int currentProfile_ = 0;
};

}  // namespace devices::lightpage
