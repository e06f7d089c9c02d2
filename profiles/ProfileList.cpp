/*
 * Keeps one device folder's profile list file and the profile files it names in step. Each public
 * change takes the folder lock, calls LoadLocked to re-read the list (or rebuild it when
 * unusable), edits a copy of list_ and writes it through WriteList. Add, copy, import, rename and
 * delete leave entries_ and selected_ as they were when that write fails. AppendProfile is the
 * shared path for add, copy and import: the profile file is written first, then the list, and the
 * file is removed again if the list cannot be written. File names come only from PathOf, so an
 * identifier it refuses skips every file step.
 */
#include "profiles/ProfileList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/Debug.h"
#include "platform/Folders.h"
#include "profiles/FolderFiles.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace profiles {

namespace {

// Keys of the list file and of each of its elements; ProfileFileFrom also writes the name and
// identifier keys into each profile file.
constexpr const char* kListKey = "profilelist";
constexpr const char* kSelectKey = "profileselect";
constexpr const char* kNameKey = "profilename";
constexpr const char* kIdKey = "profileUUID";
constexpr const char* kFirstProfileName = "Profile1";
// The file name the device used for its profile before there was a list.
constexpr const char* kOlderProfileIdentifier = "Profile1";
// Files that Reset replaces under appDataRoot; the audio style template is read from
// defaultDataFolder.
constexpr const char* kColourPresetFile = "color_option_info.config";
constexpr const char* kAudioStyleFile = "AudioFile.json";
// The headset's own equalisers, kept by a reset.
constexpr const char* kKeptHeadsetSections[] = {"CustomEQNameInfo", "CustomEQHzValueInfo"};
// An identifier is a time stamp; leave room for ".Json.unreadable" in a file name.
constexpr std::size_t kMaxIdentifierBytes = 200;

// False for a directory or when stat fails, so the rename aside and the older-profile adoption
// skip anything that is not an ordinary file.
bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Only ASCII letters fold, so the bytes of a multibyte UTF-8 character must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

ProfileChangeResult Outcome(ProfileChange change, int index = -1, std::string reason = {}) {
    return ProfileChangeResult{change, index, std::move(reason)};
}

// A tree that is not an object (null from an unreadable file, an array) becomes an empty object,
// so the profile then holds only its name and identifier; otherwise every other key is kept and
// these two are overwritten.
Json::Value ProfileFileFrom(Json::Value file, const ProfileEntry& entry) {
    if (!file.isObject()) file = Json::Value(Json::objectValue);
    file[kNameKey] = entry.name;
    file[kIdKey] = entry.identifier;
    return file;
}

}  // namespace

// "a..b" fails on the "..", "x/y" and "c:" on their characters, and an identifier of 201 bytes on
// its length; every other sequence of printable bytes passes.
bool IsSafeProfileIdentifier(std::string_view id) {
    if (id.empty() || id.size() > kMaxIdentifierBytes) return false;
    if (id.find("..") != std::string_view::npos) return false;
    for (const char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Unequal lengths fail at once; otherwise byte by byte after folding, so "Profile1" and "PROFILE1"
// are the same name.
bool SameProfileName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Read only parses the list file, so the kind and the empty paths play no part; no lock is taken
// and nothing is written.
std::string ReadSelectedProfileIdentifier(const std::string& deviceFolder) {
    CProfileList list({deviceFolder, {}, {}, {}}, ProfileKind::kMouse);
    if (!list.Read()) return {};
    const ProfileEntry* entry = list.Entry(list.Selected());
    return entry && IsSafeProfileIdentifier(entry->identifier) ? entry->identifier : std::string();
}

// Holds the list's advisory lock while a change runs.
class CProfileList::Lock : public CFolderLock {
  public:
    // Each public change holds one of these for its whole body, including the re-read by
    // LoadLocked.
    explicit Lock(const std::string& folder) : CFolderLock(folder, ".ProfileList.lock") {}
};

CProfileList::CProfileList(ProfileListPaths paths, ProfileKind kind, ProfileClock clock)
    : paths_(std::move(paths)), kind_(kind), clock_(std::move(clock)) {}

// The pointer is into entries_ and is good only until entries_ next changes.
const ProfileEntry* CProfileList::Entry(int index) const {
    if (index < 0 || size_t(index) >= entries_.size()) return nullptr;
    return &entries_[size_t(index)];
}

// Names are tried first, so a profile named "3" wins over index 3.
int CProfileList::Find(std::string_view word) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameProfileName(entries_[i].name, word)) return int(i);
    int index = -1;
    // The whole word must be digits: with three entries "2" gives 2, while "3", "2x", "-1", " 2"
    // and a number too large for int all give -1 (from_chars would accept the minus sign, so it is
    // refused separately).
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), index);
    if (ec != std::errc() || end != word.data() + word.size() || word.empty() || word[0] == '-')
        return -1;
    return size_t(index) < entries_.size() ? index : -1;
}

// With deviceFolder ".../mouse/" and identifier "abc" this is ".../mouse/abc.Json".
std::string CProfileList::PathOf(const std::string& identifier) const {
    if (!IsSafeProfileIdentifier(identifier)) return {};
    return paths_.deviceFolder + identifier + ".Json";
}

std::string CProfileList::ProfilePath(int index) const {
    const ProfileEntry* entry = Entry(index);
    return entry ? PathOf(entry->identifier) : std::string();
}

bool CProfileList::InList(const std::string& identifier) const {
    for (const ProfileEntry& e : entries_)
        if (e.identifier == identifier) return true;
    return false;
}

// A time stamp of the clock; when a profile file or list entry already has
// it (two profiles in one millisecond, the hour a clock change repeats) the
// millisecond moves on until one is free.
std::string CProfileList::NewIdentifier() const {
    // An identifier is taken only when PathOf accepts it, no entry has it, and neither its file
    // nor that file's ".unreadable" sibling exists.
    return FreeTimeStampIdentifier(clock_, [&](const std::string& id) {
        const std::string path = PathOf(id);
        return !path.empty() && !InList(id) && !PathExists(path) &&
               !PathExists(path + ".unreadable");
    });
}

// The element is built anew, so any other key a hand edit put into that element is dropped; the
// link fields are always written as 0 and an empty string.
void CProfileList::SetEntry(Json::Value& list, size_t index, const ProfileEntry& entry) {
    Json::Value element(Json::objectValue);
    element[kNameKey] = entry.name;
    element[kIdKey] = entry.identifier;
    element["profileislink"] = 0;
    element["profilelinkmame"] = "";
    json::ArrayElement(json::ObjectMember(list, kListKey), Json::ArrayIndex(index)) = element;
}

// list_ follows the file only on success; reason is set only on failure.
bool CProfileList::WriteList(const Json::Value& list, std::string* reason) {
    if (CJsonFile().WriteJsonFile(ListPath(), list)) {
        list_ = list;
        return true;
    }
    if (reason) *reason = ListPath() + " cannot be written";
    return false;
}

// Takes entries and selection from a list value; false when it holds no
// profile.
bool CProfileList::ParseList(const Json::Value& list) {
    // entries_ is cleared only after the array check, so a list that fails to parse leaves the
    // earlier entries in place.
    const Json::Value& elements = json::Member(list, kListKey);
    if (!elements.isArray() || elements.empty()) return false;
    entries_.clear();
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        const Json::Value& e = elements[i];
        entries_.push_back(
            {json::String(json::Member(e, kNameKey)), json::String(json::Member(e, kIdKey))});
    }
    const std::int64_t selected = json::Int(json::Member(list, kSelectKey), -1);
    // A missing, negative or too large selection becomes 0: "profileselect": 5 with three entries
    // reads as 0.
    selected_ = selected >= 0 && selected < std::int64_t(entries_.size()) ? int(selected) : 0;
    return true;
}

bool CProfileList::Read() {
    // list_ keeps whatever was read, even when ParseList then refuses it.
    list_ = CJsonFile().ReadJsonFile(ListPath());
    return ParseList(list_);
}

void CProfileList::Load() {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
}

// The caller holds the lock.
void CProfileList::LoadLocked() {
    const JsonReadResult read = CJsonFile().ReadJsonFileStatus(ListPath());
    list_ = read.value;
    if (!ParseList(read.value)) {
        // An empty list is replaced as it is; anything else that was there
        // is kept beside, so a hand edit gone wrong can be mended.
        const Json::Value& elements = json::Member(read.value, kListKey);
        const bool emptyList = read.value.isObject() && elements.isArray();
        // A parse failure or a "profilelist" that is not an array is moved aside; {"profilelist":
        // []} is simply replaced. rename's result is not checked, and an older ".unreadable" file
        // is replaced by it.
        if (read.status != JsonReadStatus::kMissing && !emptyList && IsRegularFile(ListPath()))
            ::rename(ListPath().c_str(), (ListPath() + ".unreadable").c_str());
        CreateList();
        return;
    }
    // A selection outside the list is profile 0, and the file says so.
    if (json::Int(json::Member(list_, kSelectKey), -1) != selected_) {
        Json::Value list = list_;
        list[kSelectKey] = selected_;
        WriteList(list, nullptr);
    }
}

void CProfileList::CreateList() {
    CJsonFile file;
    entries_.clear();
    ProfileEntry first{kFirstProfileName, {}};
    // An older folder's "Profile1.Json" keeps "Profile1" as its identifier; it is rewritten with
    // name and identifier only when it reads as an object.
    const std::string older = PathOf(kOlderProfileIdentifier);
    Json::Value profile;
    if (IsRegularFile(older)) {
        // The profile the device used before the folder had a list.
        first.identifier = kOlderProfileIdentifier;
        profile = file.ReadJsonFile(older);
        if (profile.isObject()) file.WriteJsonFile(older, ProfileFileFrom(profile, first));
    } else {
        first.identifier = NewIdentifier();
        profile = file.ReadJsonFile(paths_.defaultProfile);
        // Without a free identifier no file is written; the entry keeps an empty identifier, which
        // PathOf refuses.
        if (!first.identifier.empty())
            file.WriteJsonFile(PathOf(first.identifier), ProfileFileFrom(profile, first));
    }
    Json::Value list(Json::objectValue);
    list[kListKey] = Json::Value(Json::arrayValue);
    SetEntry(list, 0, first);
    list[kSelectKey] = 0;
    // Unwritten, the new list is still the one shown; the next change tries again.
    if (!WriteList(list, nullptr)) list_ = list;
    entries_.push_back(first);
    selected_ = 0;
}

// selected_ takes the index whether or not the write succeeds.
int CProfileList::Select(int index) {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    if (index < 0 || size_t(index) >= entries_.size()) index = 0;
    if (index != selected_) {
        Json::Value list = list_;
        list[kSelectKey] = index;
        WriteList(list, nullptr);
        selected_ = index;
    }
    return index;
}

ProfileChangeResult CProfileList::AppendProfile(const ProfileEntry& entry,
                                                const Json::Value& profile, int select) {
    // An identifier PathOf refuses is reported as a file error before anything is written.
    const std::string path = PathOf(entry.identifier);
    CJsonFile file;
    if (path.empty() || !file.WriteJsonFile(path, profile))
        return Outcome(ProfileChange::kFileError, -1, "the new profile file cannot be written");
    Json::Value list = list_;
    const size_t at = entries_.size();
    SetEntry(list, at, entry);
    list[kSelectKey] = select;
    // The new profile's index is the old count, which is where SetEntry placed it.
    ProfileChangeResult result = Outcome(ProfileChange::kDone, int(at));
    if (!WriteList(list, &result.reason)) {
        // No file may stay behind that no entry of the list names.
        std::remove(path.c_str());
        return Outcome(ProfileChange::kFileError, -1, result.reason);
    }
    entries_.push_back(entry);
    selected_ = select;
    return result;
}

ProfileChangeResult CProfileList::Add() {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    // Only Add checks the limit, so a list grown past it by copies or imports refuses every
    // further add.
    if (entries_.size() >= kProfileAddLimit) return Outcome(ProfileChange::kLimit);
    ProfileEntry entry;
    // With "Profile1" and "profile3" in the list this stops at "profile2"; case is ignored, so
    // "Profile1" blocks "profile1".
    for (int n = 1;; ++n) {
        entry.name = "profile" + std::to_string(n);
        bool taken = false;
        for (const ProfileEntry& e : entries_)
            taken = taken || SameProfileName(e.name, entry.name);
        if (!taken) break;
    }
    entry.identifier = NewIdentifier();
    CJsonFile file;
    const Json::Value profile = ProfileFileFrom(file.ReadJsonFile(paths_.defaultProfile), entry);
    // Passing the old count as the selection makes the new profile the selected one.
    return AppendProfile(entry, profile, int(entries_.size()));
}

ProfileChangeResult CProfileList::Copy(int index) {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    const ProfileEntry* source = Entry(index);
    if (!source) return Outcome(ProfileChange::kNoProfile);
    // "A" becomes "A copy", or "A copy copy" when that is taken too. The source pointer is used
    // only before AppendProfile grows entries_.
    ProfileEntry entry{source->name + " copy", NewIdentifier()};
    for (bool taken = true; taken;) {
        taken = false;
        for (const ProfileEntry& e : entries_)
            taken = taken || SameProfileName(e.name, entry.name);
        if (taken) entry.name += " copy";
    }
    CJsonFile file;
    // A source whose identifier names no file of the folder gives nothing to
    // copy: the copy starts from the factory profile when it is loaded.
    const std::string from = PathOf(source->identifier);
    const Json::Value settings = from.empty() ? Json::Value() : file.ReadJsonFile(from);
    return AppendProfile(entry, ProfileFileFrom(settings, entry), selected_);
}

ProfileChangeResult CProfileList::Rename(int index, const std::string& name) {
    // Both name checks run before the lock; the name is stored untrimmed.
    if (IsBlankText(name)) return Outcome(ProfileChange::kBlankName, index);
    if (name.size() > kMaxProfileNameBytes) return Outcome(ProfileChange::kNameTooLong, index);
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    if (!Entry(index)) return Outcome(ProfileChange::kNoProfile, index);
    // The profile's own index is skipped, so a change of case alone ("profile1" to "Profile1") is
    // allowed.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (int(i) != index && SameProfileName(entries_[i].name, name))
            return Outcome(ProfileChange::kDuplicateName, index);
    ProfileEntry& entry = entries_[size_t(index)];
    const std::string oldName = entry.name;
    entry.name = name;
    Json::Value list = list_;
    SetEntry(list, size_t(index), entry);
    ProfileChangeResult result = Outcome(ProfileChange::kDone, index);
    if (!WriteList(list, &result.reason)) {
        entry.name = oldName;
        return Outcome(ProfileChange::kFileError, index, result.reason);
    }
    // The file keeps the name too; a file that does not read as a profile is
    // left as it is rather than replaced by a name alone.
    if (const std::string path = PathOf(entry.identifier); !path.empty()) {
        CJsonFile file;
        Json::Value settings = file.ReadJsonFile(path);
        if (settings.isObject()) {
            settings[kNameKey] = name;
            file.WriteJsonFile(path, settings);
        }
    }
    return result;
}

ProfileChangeResult CProfileList::Delete(int index) {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    if (!Entry(index)) return Outcome(ProfileChange::kNoProfile, index);
    if (entries_.size() < 2) return Outcome(ProfileChange::kOnlyProfile, index);
    const std::string identifier = entries_[size_t(index)].identifier;
    Json::Value list = list_;
    Json::Value removed;
    json::ObjectMember(list, kListKey).removeIndex(Json::ArrayIndex(index), &removed);
    const int remaining = int(entries_.size()) - 1;
    // With four profiles and profile 2 selected: deleting 1 selects 1 (the same profile, moved
    // up); deleting 2 keeps 2, now the old profile 3; deleting 3 keeps 2. With profile 3 selected,
    // deleting 3 selects 2.
    int selected = selected_;
    if (index < selected_)
        --selected;
    else if (index == selected_)
        selected = std::min(index, remaining - 1);
    list[kSelectKey] = selected;
    ProfileChangeResult result = Outcome(ProfileChange::kDone, index);
    if (!WriteList(list, &result.reason))
        return Outcome(ProfileChange::kFileError, index, result.reason);
    entries_.erase(entries_.begin() + index);
    selected_ = selected;
    // A file another entry still names (a hand-edited list) stays.
    if (const std::string path = PathOf(identifier); !path.empty() && !InList(identifier))
        std::remove(path.c_str());
    return result;
}

ProfileChangeResult CProfileList::Reset(int index) {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    const ProfileEntry* entry = Entry(index);
    if (!entry) return Outcome(ProfileChange::kNoProfile, index);
    const std::string path = PathOf(entry->identifier);
    if (path.empty()) return Outcome(ProfileChange::kBadIdentifier, index);
    // The factory file is checked against the kind before anything is written, and factory.file is
    // the tree that was read.
    const ProfileCheck factory = CheckProfileFile(paths_.defaultProfile, kind_);
    if (!factory.Valid())
        return Outcome(ProfileChange::kNoFactoryProfile, index,
                       paths_.defaultProfile + " " + factory.Reason());
    CJsonFile file;
    Json::Value settings = ProfileFileFrom(factory.file, *entry);
    if (kind_ == ProfileKind::kHeadset) {
        // The user's own equalisers survive a reset.
        const Json::Value current = file.ReadJsonFile(path);
        // When the current file is unreadable or lacks these sections nothing is carried over and
        // the factory values stand.
        const Json::Value& from = json::Element(json::Member(current, "Device"), 0);
        Json::Value& to = settings["Device"][0];
        for (const char* section : kKeptHeadsetSections)
            if (!json::Member(from, section).isNull()) to[section] = from[section];
    }
    if (!file.WriteJsonFile(path, settings))
        return Outcome(ProfileChange::kFileError, index, path + " cannot be written");
    // The colour presets go, and the audio style file becomes its template.
    std::remove((paths_.appDataRoot + kColourPresetFile).c_str());
    const Json::Value audio = file.ReadJsonFile(paths_.defaultDataFolder + kAudioStyleFile);
    if (audio.isObject()) file.WriteJsonFile(paths_.appDataRoot + kAudioStyleFile, audio);
    return Outcome(ProfileChange::kDone, index);
}

ProfileChangeResult CProfileList::Import(const std::string& path) {
    // The outside file is read and checked before the lock is taken.
    const ProfileCheck check = CheckProfileFile(path, kind_);
    if (!check.Valid())
        return Outcome(ProfileChange::kNotAProfile, -1, path + " " + check.Reason());
    for (const char* key : {kNameKey, kIdKey})
        if (!check.file.isMember(key))
            return Outcome(ProfileChange::kNotAProfile, -1,
                           path + " has no \"" + key + "\": it is no exported profile");
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    // One pass in list order: each name met on the way adds "(n)".
    ProfileEntry entry{FileStem(path), {}};
    if (entry.name.empty()) entry.name = kFirstProfileName;
    int counter = 1;
    for (const ProfileEntry& e : entries_)
        if (SameProfileName(e.name, entry.name))
            entry.name += "(" + std::to_string(counter++) + ")";
    entry.identifier = NewIdentifier();
    // The file's own name and identifier are replaced by the new entry's; the selection stays, and
    // the add limit does not apply.
    return AppendProfile(entry, ProfileFileFrom(check.file, entry), selected_);
}

ProfileChangeResult CProfileList::Export(int index, const std::string& path) {
    Lock lock(paths_.deviceFolder);
    LoadLocked();
    const ProfileEntry* entry = Entry(index);
    if (!entry) return Outcome(ProfileChange::kNoProfile, index);
    const std::string from = PathOf(entry->identifier);
    if (from.empty()) return Outcome(ProfileChange::kBadIdentifier, index);
    CJsonFile file;
    // The status read lets a missing or unparsable file be told apart in the reason.
    const JsonReadResult read = file.ReadJsonFileStatus(from);
    if (!read.Ok()) return Outcome(ProfileChange::kFileError, index, from + " " + read.Describe());
    if (!read.value.isObject())
        return Outcome(ProfileChange::kFileError, index,
                       from + " is no profile (not a JSON object)");
    // The content goes out as stored, without a check against the kind; the destination is used as
    // given.
    if (!file.WriteJsonFile(path, read.value))
        return Outcome(ProfileChange::kFileError, index, path + " cannot be written");
    return Outcome(ProfileChange::kDone, index);
}

}  // namespace profiles
