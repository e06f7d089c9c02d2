#pragma once
// CKeyEngine: the command sequences every kind with keys shares (mouse and
// keyboard): DeviceInfo and the start-up read of the key table with its key
// map, the macro list and macro upload with the capacity rule, the key-table
// write with the macros renumbered by upload place, the configuration lists,
// the factory profile and saving. A kind's engine derives from it and adds
// what is its own (the mouse's settings page and DPI rules, ...).
//
// The key table image carries a valid flag: while it is not valid, an
// operation that needs it first repeats the read and sends nothing (result
// 0) when that fails too, so a write never starts from an empty image.
// Through the receiver every step is preceded by a link check and the
// operation ends at the first one that fails (LinkSteps).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "devices/DeviceInfo.h"
#include "devices/KeyAssignment.h"
#include "devices/LinkSteps.h"
#include "devices/Result.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/ConfigLists.h"
#include "profiles/ProfileCheck.h"

namespace devices {

// Results of a whole-profile apply of a kind with keys, step by step.
struct KeyApplyResults {
    bool droppedStaleMacros = false;
    int settings = 0;             // the settings write: 1 written
    std::vector<int> usedMacros;  // CollectUsedMacros
    int macros = 0;               // UploadMacros: 0 done, -1 failure, > 0 overflow + 1
    std::optional<int> keys;      // the key table, only after macros == 0
    std::optional<int> colours;   // custom colours, for a kind that keeps them
};

struct KeyEngineFolders {
    std::string deviceFolder;       // macro files, gun files, lists (ends with "/")
    std::string defaultDataFolder;  // the factory profile, "default_light.json" (ends with "/")
};

// What a kind with keys tells the shared steps about itself.
struct KeyEngineKind {
    profiles::ProfileKind profileKind;
    const char* defaultProfileFile;  // in the default data folder
    const char* macroListFile;       // in the device folder
    const char* lightConfigFile;     // in the device folder
    int lightTable;                  // which built-in mode table the lists take
    // The factory assignment of each key position of the page.
    std::span<const KeyAssignmentBytes> positionDefaults;
    // Key map entry of a position the device has no key for.
    uint8_t noDeviceKey;
    // Positions 0..n-1 carry assignments (the others only lights).
    size_t assignablePositions;
    // Whether every step through the receiver is preceded by a link check.
    bool linkChecks;
    // Whether one key must always keep the left button (the mouse).
    bool keepsLeftButton = false;
    // Whether keys may be given DPI functions and gun keys (the mouse).
    bool pointerFunctions = false;
};

// The renumbering shared by CollectUsedMacros and WriteKeyAssignments.
struct MacroRenumbering {
    // Per position: the assignment to write (macro numbers replaced by upload
    // places, unknown macros by the position's default); nullopt where the
    // device has no key or the key list has no entry.
    std::vector<std::optional<KeyAssignmentBytes>> assignments;
    std::vector<int> uploadList;  // macro numbers in upload order
};
// Over the positions of keyMap (the assignable ones).
MacroRenumbering RenumberMacros(const std::vector<profiles::KeyRecord>& keys,
                                std::span<const uint8_t> keyMap,
                                std::span<const KeyAssignmentBytes> defaults, int macroCount,
                                uint8_t noDeviceKey);

// For each position the first device key (from key 0 up) whose three bytes
// equal the position's default; noDeviceKey when there is none. Keys from
// noDeviceKey up cannot be named and are not searched.
std::vector<uint8_t> BuildKeyMap(std::span<const uint8_t> keyTable,
                                 std::span<const KeyAssignmentBytes> defaults, uint8_t noDeviceKey);

// Positions whose default the key table no longer holds (their key was given
// another function) take the device key a remembered map names, when that key
// exists: which device key carries a position is the model's layout, so a map
// built once holds for every later read. The rest keep the searched entry.
std::vector<uint8_t> MergeRememberedKeyMap(std::vector<uint8_t> searched,
                                           std::span<const uint8_t> remembered, size_t keyCount,
                                           uint8_t noDeviceKey);

// The key map file of a device folder: "keymap.json", {"KeyCount": n,
// "KeyMap": [...]}. Empty when missing, unreadable, of another length or for
// a table of another key count (a changed firmware).
std::vector<uint8_t> ReadRememberedKeyMap(const std::string& path, size_t positions,
                                          size_t keyCount);
[[nodiscard]] bool WriteRememberedKeyMap(const std::string& path, std::span<const uint8_t> map,
                                         size_t keyCount);

class CKeyEngine {
  public:
    CKeyEngine(DeviceChannel& channel, profiles::CBasicProfiledata& profile,
               KeyEngineFolders folders, const KeyEngineKind& kind);
    virtual ~CKeyEngine() = default;
    CKeyEngine(const CKeyEngine&) = delete;
    CKeyEngine& operator=(const CKeyEngine&) = delete;

    // --- lists --------------------------------------------------------------
    // Macro names, built-in modes with their codes, zone and effect names.
    void LoadConfigLists();
    const profiles::ConfigLists& Lists() const { return lists_; }

    // --- reads ----------------------------------------------------------------
    // DeviceInfo and the key table (inside a write group), then the key map.
    // 1 when both were read.
    Result ReadStartup();
    // DeviceInfo, read again (with the key table) while it never was; whether
    // it is known now.
    bool EnsureDeviceInfo();

    // --- macros and keys -----------------------------------------------------
    // Distinct macro numbers of the key list, in order of first use over the
    // positions the device has; numbers not below the macro list's count are
    // left out. The order is the upload order WriteKeyAssignments numbers by.
    std::vector<int> CollectUsedMacros(const std::vector<profiles::KeyRecord>& keys);
    // Nothing is sent unless everything fits; through the receiver a device
    // that is off at the start gives Done with nothing sent.
    MacroUploadResult UploadMacros(const std::vector<int>& macroNumbers);
    // The key table image with the key list's assignments at the mapped keys;
    // macro numbers become upload places. 1 written; otherwise the failing
    // result (0 when nothing was sent), after closing the write group.
    Result WriteKeyAssignments(int bank, const std::vector<profiles::KeyRecord>& keys);
    // The profile's key list; not sent (0) unless the profile is one of the
    // kind's.
    Result WriteProfileKeyAssignments(int bank);
    // Key list entries naming a macro beyond the macro names get their default
    // back; true (and the profile saved) when any changed.
    bool DropStaleMacroAssignments();
    // The factory profile of the default data folder replaces the profile and
    // is saved; false (the profile unchanged) when that file is not a valid
    // profile of the kind.
    bool LoadDefaultProfile();
    // Whether the profile's active root is a device entry of the kind.
    bool ProfileIsOwnKind() const;

    // --- the key assignment editor's steps ------------------------------------
    // Stores `a` as the current assignment of `position` in the profile's
    // key list and saves the profile; false for a position the list has no
    // entry for.
    [[nodiscard]] bool StoreKeyAssignment(size_t position, KeyAssignmentBytes a);
    // The macros the keys use, then the key table, to the device: 0 written;
    // n > 0 the macros do not fit (UploadMacros' count, nothing written);
    // -1 a failure, also when the device cannot be reached.
    [[nodiscard]] int SendKeyAssignments();
    // Whether `position` holds the left button (10 01 00) and no other key
    // of the list does; always false for a kind that need not keep one.
    [[nodiscard]] bool IsOnlyLeftButton(size_t position);
    const KeyEngineKind& KindRow() const { return kind_; }
    // The profile whose key list the steps read and write.
    profiles::CBasicProfiledata& KeyProfile() { return profile_; }

    // --- state ----------------------------------------------------------------
    const DeviceInfo& Info() const { return info_; }
    bool InfoValid() const { return infoValid_; }
    bool KeyTableValid() const { return keyTableValid_; }
    const std::vector<uint8_t>& KeyTableImage() const { return keyTable_; }
    const std::vector<uint8_t>& KeyMapEntries() const { return keyMap_; }

  protected:
    // A fresh DeviceInfo was read (the mouse takes its DPI rules from it).
    virtual void OnInfoRead() {}
    // ReadInfo into DeviceInfo; the read's result.
    Result ReadInfoStep();
    // The steps below are parts of a larger operation, which passes its link
    // steps along.
    // A new operation's steps, with the kind's link checks.
    LinkSteps Steps() { return LinkSteps(channel_, kind_.linkChecks); }
    Result ReadStartup(LinkSteps& step);
    bool EnsureDeviceInfo(LinkSteps& step);
    bool EnsureKeyTable(LinkSteps& step);
    int MacroCount() const;
    std::string MacroListPath() const { return folders_.deviceFolder + kind_.macroListFile; }
    const KeyEngineFolders& Folders() const { return folders_; }
    void SaveProfile();
    // The start-up read's further steps inside its write group, after the key
    // table (the keyboard reads its key light map); false abandons the read.
    virtual bool ReadStartupExtra(LinkSteps& step) {
        (void)step;
        return true;
    }
    // A key table was read and its key map built.
    virtual void OnKeyTableRead() {}
    // The key map over the assignable positions only.
    std::span<const uint8_t> AssignableMap() const;
    const KeyEngineKind& Kind() const { return kind_; }

    DeviceChannel& channel_;
    profiles::CBasicProfiledata& profile_;

  private:
    static constexpr const char* kKeyMapFile = "keymap.json";

    void StoreInfo(const DeviceInfo& info);
    // The key map from the key table just read and the remembered map; the
    // merged map is remembered in the device folder.
    void BuildKeyMapFromTable();

    KeyEngineFolders folders_;
    const KeyEngineKind& kind_;
    profiles::ConfigLists lists_;
    DeviceInfo info_;
    bool infoValid_ = false;
    std::vector<uint8_t> keyTable_;
    bool keyTableValid_ = false;
    std::vector<uint8_t> keyMap_;
};

}  // namespace devices
