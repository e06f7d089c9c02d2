#pragma once
// CProfileList: the named profiles of one device. "ProfileList.ini" in the
// device folder lists them in display order ("profilelist": name and
// identifier each) and says which one is selected ("profileselect"); each
// profile's settings live in its own file, the identifier followed by
// ".Json". The device page and the command-line tool both change profiles
// through this class.
//
// Every change takes the lock, re-reads the list file, changes it and writes
// it back at once: the file is the authority, and what an object holds is
// only what it last read or wrote. The lock is an advisory lock on
// ".ProfileList.lock" in the device folder, so the program and the tool never
// edit one list at the same moment. A profile file is written before the list
// names it, and deleted only after the list no longer does.
//
// Identifiers come from a file that may have been edited by hand. One that
// could name a file outside the device folder (empty, a path separator, ":",
// "..", a control character) stays in the list, but every file operation on
// it does nothing. A "profileselect" outside the list reads as 0 and is
// written back that way.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/ProfileCheck.h"

namespace profiles {

inline constexpr const char* kProfileListFileName = "ProfileList.ini";
// Adding stops here; copies and imports may go beyond.
inline constexpr std::size_t kProfileAddLimit = 50;
// Longest name a rename takes, in bytes.
inline constexpr std::size_t kMaxProfileNameBytes = 255;

// Where new identifiers take their time from.
using ProfileClock = std::function<std::chrono::system_clock::time_point()>;

// Whether an identifier can name a profile file of the device folder.
bool IsSafeProfileIdentifier(std::string_view identifier);
// Names compare without regard to (ASCII) case.
bool SameProfileName(std::string_view a, std::string_view b);
// The identifier of the selected profile of a device folder's list, read
// only; an index outside the list means the first profile. Empty when there
// is no list or the identifier cannot name a file.
std::string ReadSelectedProfileIdentifier(const std::string& deviceFolder);

struct ProfileEntry {
    std::string name;
    std::string identifier;
};

struct ProfileListPaths {
    std::string deviceFolder;       // the list and the profile files; ends with "/"
    std::string defaultProfile;     // the kind's factory profile file
    std::string appDataRoot;        // the colour presets and audio style file a reset replaces
    std::string defaultDataFolder;  // the audio style template; ends with "/"
};

enum class ProfileChange {
    kDone,
    kLimit,             // add: the list already holds kProfileAddLimit profiles
    kBlankName,         // rename: the name is empty or white space only
    kDuplicateName,     // rename: another profile has the name (case ignored)
    kNameTooLong,       // rename: above kMaxProfileNameBytes
    kNoProfile,         // no profile at that index
    kOnlyProfile,       // delete: the last profile stays
    kNotAProfile,       // import: no valid profile of the kind (reason says why)
    kNoFactoryProfile,  // reset: the factory profile is missing or not valid
    kBadIdentifier,     // the profile's identifier cannot name a file
    kFileError,         // a file could not be read or written (reason says which)
};

struct ProfileChangeResult {
    ProfileChange change = ProfileChange::kDone;
    int index = -1;      // the profile concerned; the new one after add, copy and import
    std::string reason;  // words that say what was wrong, for the refusals with a file
    [[nodiscard]] bool Ok() const { return change == ProfileChange::kDone; }
};

class CProfileList {
  public:
    CProfileList(ProfileListPaths paths, ProfileKind kind, ProfileClock clock = {});

    void SetClock(ProfileClock clock) { clock_ = std::move(clock); }
    const ProfileListPaths& Paths() const { return paths_; }
    ProfileKind Kind() const { return kind_; }
    std::string ListPath() const { return paths_.deviceFolder + kProfileListFileName; }

    // Reads the list. Without a usable list (none, unparsable, an empty
    // "profilelist") a new one is written with "Profile1" selected, whose
    // file is the factory profile; an existing "Profile1.Json" of an older
    // folder is taken as that profile instead. A file that was there but
    // could not be used is kept beside as "ProfileList.ini.unreadable".
    void Load();
    // Reads the list without writing or creating anything (viewers); false
    // when there is no usable list. The selection is then 0 when it lay
    // outside the list.
    bool Read();

    const std::vector<ProfileEntry>& Entries() const { return entries_; }
    std::size_t Count() const { return entries_.size(); }
    int Selected() const { return selected_; }
    const ProfileEntry* Entry(int index) const;
    // The profile a command line names: a profile name (case ignored), else
    // an index 0..count - 1 in decimal; -1 when neither.
    int Find(std::string_view nameOrIndex) const;
    // Device folder + identifier + ".Json"; empty for an identifier that
    // cannot name a file.
    std::string PathOf(const std::string& identifier) const;
    std::string ProfilePath(int index) const;

    // Makes a profile the selected one; an index outside the list selects
    // profile 0. Returns the index selected.
    int Select(int index);
    // "profile%d" with the smallest free number, from the factory profile;
    // it becomes the selected profile of the list.
    ProfileChangeResult Add();
    // "%s copy" of the profile's name (again while taken), with its settings;
    // the selection stays.
    ProfileChangeResult Copy(int index);
    ProfileChangeResult Rename(int index, const std::string& name);
    // The profile and its file go; the selection moves to the profile that
    // takes its place (the new last one when it was last).
    ProfileChangeResult Delete(int index);
    // The profile's file becomes the factory profile (a headset keeps its
    // custom equalisers); the colour presets are deleted and the audio style
    // file is replaced by its template.
    ProfileChangeResult Reset(int index);
    // A valid profile file of the kind that has "profilename" and
    // "profileUUID" becomes a new profile named after the file; anything
    // else is refused and changes nothing.
    ProfileChangeResult Import(const std::string& path);
    // Writes the profile's file, as stored, to path.
    ProfileChangeResult Export(int index, const std::string& path);

  private:
    class Lock;
    void LoadLocked();
    bool ParseList(const Json::Value& list);
    void CreateList();
    // Writes the list file; on success it is the list held from then on.
    bool WriteList(const Json::Value& list, std::string* reason);
    // Writes `profile` as the file of the new `entry`, then the list with the
    // entry appended and `select` selected; the new file is taken away again
    // when the list cannot be written.
    ProfileChangeResult AppendProfile(const ProfileEntry& entry, const Json::Value& profile,
                                      int select);
    std::string NewIdentifier() const;
    bool InList(const std::string& identifier) const;
    static void SetEntry(Json::Value& list, std::size_t index, const ProfileEntry& entry);

    ProfileListPaths paths_;
    ProfileKind kind_;
    ProfileClock clock_;
    Json::Value list_;  // the list file as last read or written
    std::vector<ProfileEntry> entries_;
    int selected_ = 0;
};

}  // namespace profiles
