#pragma once
// CMouseEngine: the mouse's own command sequences on top of the steps every
// kind with keys shares (CKeyEngine: DeviceInfo, key table, macros). The
// mouse device owns one; the command-line tool and the tests use it directly.
//
// It keeps what is the mouse's own: the DPI rules from DeviceInfo, the mirror
// of the settings page and the current profile. The mirror carries a valid
// flag: while it is not valid, an operation that needs it first repeats the
// read and sends nothing (result 0) when that fails too.
//
// Threads: every operation runs on the thread that owns the page, except
// the state getters, which the event readers may call.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "devices/DeviceInfo.h"
#include "devices/KeyEngine.h"
#include "devices/events/EventValues.h"
#include "devices/mouse/MouseDpi.h"
#include "devices/mouse/MouseKeys.h"
#include "devices/mouse/MouseSettingsPage.h"
#include "profiles/ConfigLists.h"
#include "profiles/MouseProfiledata.h"

namespace devices::mouse {

using MouseEngineFolders = KeyEngineFolders;

using MouseApplyResults = KeyApplyResults;  // no custom colours

// What a whole-profile apply sends, copied from the profile: the settings
// page (none when the profile is no mouse profile's) and the key list.
struct MouseProfileSnapshot {
    std::optional<MouseSettingsPage> settings;
    std::vector<profiles::KeyRecord> keys;
};

class CMouseEngine : public CKeyEngine {
  public:
    static constexpr const char* kFolderName = "mouse";
    static constexpr const char* kMacroListFile = "macro.config";
    static constexpr int kShootGuns = 4;

    CMouseEngine(DeviceChannel& channel, profiles::CMouseProfiledata& profile,
                 MouseEngineFolders folders);

    void SetScreenSize(uint16_t width, uint16_t height);
    uint16_t ScreenWidth() const { return screenWidth_; }
    uint16_t ScreenHeight() const { return screenHeight_; }

    // --- reads ----------------------------------------------------------------
    // The settings page into the mirror and the current profile; the light
    // state and the active stage go into the profile, which is saved. 1 when
    // read; otherwise mirror and profile stay as they were.
    Result ReloadSettings();
    // The settings page into the mirror only (the profile is not touched).
    Result ReadMirror();

    // --- writes ----------------------------------------------------------------
    // The page built from the profile, at profileNumber × 128. 1 when written.
    // While DeviceInfo was never read it is read first, and nothing is sent
    // when the mouse still does not answer. A profile whose entry is not a
    // mouse profile's (ProfileIsMouse) is not sent: result 0.
    Result WriteSettings(int profileNumber, uint8_t byte0, uint8_t byte59, uint16_t width,
                         uint16_t height);
    // The form every caller uses: profile 0, byte 0 = 0, byte 59 = 1, the screen.
    Result WriteSettings();
    // Writes a page as it stands at the current profile's offset (for tools
    // that edit the mouse's own page); the mirror takes it on success.
    Result WriteMirrorPage(const MouseSettingsPage& page);
    // The four guns "ShootData_0..3.Shoot" as one image of four macros. 1
    // written, 0 not sent (closed, link down), -1 image refused (above 65535
    // bytes), else the failing write result.
    Result UploadShootData();

    // The profile apply of a profile switch: drop stale macros, refresh (the
    // page's), settings, used macros, upload, and the key table only when the
    // upload was done.
    MouseApplyResults ApplyWholeProfile(const std::function<void()>& refreshPage = {});
    // The apply in two halves. The snapshot reads the profile (on the page's
    // thread); the send reads nothing of the profile, so it may run on a
    // worker while nothing else uses the engine. Its droppedStaleMacros stays
    // false.
    MouseProfileSnapshot TakeProfileSnapshot();
    MouseApplyResults SendProfile(const MouseProfileSnapshot& snapshot);

    // --- device events --------------------------------------------------------
    // A profile switch the mouse made: its current profile (and active DPI
    // stage) in the mirror.
    void OnProfileSwitch(const events::ProfileSwitch& change);

    // --- state ----------------------------------------------------------------
    bool ProfileIsMouse() const { return ProfileIsOwnKind(); }
    const CMouseDpiRules& Dpi() const { return dpi_; }
    // The key map of the eleven positions.
    KeyMap Map() const;
    bool SettingsValid() const;
    MouseSettingsPage Mirror() const;
    int CurrentProfile() const;
    profiles::LightInfo LightState() const;
    // The page sets the light state from the profile ("LightInfo").
    void SetLightState(const profiles::LightInfo& light);

  protected:
    void OnInfoRead() override { dpi_ = CMouseDpiRules(Info()); }

  private:
    // The reads and writes below are steps of a larger operation, which
    // passes its link steps along.
    Result ReadPage(LinkSteps& step, uint8_t& profile, MouseSettingsPage& page);
    Result ReadMirror(LinkSteps& step);
    // One page in a write group at profileNumber × 128.
    Result WritePage(LinkSteps& step, int profileNumber, const MouseSettingsPage& page);
    bool EnsureMirror(LinkSteps& step);
    void StoreMirror(const MouseSettingsPage& page, int profile);
    MouseSettingsSource SourceFromProfile();
    MouseSettingsPage PageFromProfile(uint8_t byte0, uint8_t byte59, uint16_t width,
                                      uint16_t height);
    // A built page at profileNumber × 128, DeviceInfo and mirror read first
    // where they never were.
    Result WriteSettingsPage(int profileNumber, const MouseSettingsPage& page);

    profiles::CMouseProfiledata& mouseProfile_;
    uint16_t screenWidth_ = 0;
    uint16_t screenHeight_ = 0;
    CMouseDpiRules dpi_;

    mutable std::mutex stateMutex_;  // mirror, profile number, light state
    MouseSettingsPage mirror_;
    bool mirrorValid_ = false;
    int currentProfile_ = 0;
    profiles::LightInfo light_;
};

// The shared renumbering over the mouse's eleven positions.
using devices::MacroRenumbering;
MacroRenumbering RenumberMacros(const std::vector<profiles::KeyRecord>& keys, const KeyMap& map,
                                int macroCount);

}  // namespace devices::mouse
