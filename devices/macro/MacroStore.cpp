/*
 * Keeps one device's macro list file and its per-macro event files in step. Each list change (Add,
 * Rename, Delete, Import) takes the folder lock and reads the list again. It then edits the raw
 * JSON in list_, writes it, and reads once more, so entries_ always matches what is on disk.
 * Export, Events and Save work from entries_ as last read and take no lock. Keys refer to macros
 * by position, so the free functions at the end renumber key assignments after a deletion.
 */
#include "devices/macro/MacroStore.h"

#include <unistd.h>

#include <charconv>

#include "profiles/BasicProfiledata.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"
#include "profiles/ProfileList.h"

namespace devices::macro {
namespace json = profiles::json;

namespace {

constexpr const char* kListKey = "MacroInfo";
constexpr const char* kNameKey = "MacroName";
constexpr const char* kIdKey = "Guid";

// Unset fields mean no index (-1), no name and no reason.
MacroChangeResult Outcome(MacroChange change, int index = -1, std::string name = {},
                          std::string reason = {}) {
    return MacroChangeResult{change, index, std::move(name), std::move(reason)};
}

// For these two types, data1 holds the macro's index in the list.
bool IsMacroAssignment(const profiles::KeyRecord& key) {
    return key.type == 0x70 || key.type == 0x71;
}

}  // namespace

// Each change method builds one Lock at its start and keeps it for its whole body. The lock file's
// name is fixed here.
class CMacroStore::Lock : public profiles::CFolderLock {
  public:
    explicit Lock(const std::string& folder) : CFolderLock(folder, ".macro.config.lock") {}
};

CMacroStore::CMacroStore(std::string deviceFolder, profiles::IdentifierClock clock)
    : folder_(std::move(deviceFolder)), clock_(std::move(clock)) {}

void CMacroStore::Read() {
    list_ = profiles::CJsonFile().ReadJsonFile(ListPath());
    // An empty, unreadable or non-object file becomes an empty object, so the edits below can add
    // members to it.
    if (!list_.isObject()) list_ = Json::Value(Json::objectValue);
    entries_ = MacroListFromJson(list_);
}

const MacroListEntry* CMacroStore::Entry(int index) const {
    // A negative or past-the-end index gives nullptr, which callers report as kNoMacro.
    if (index < 0 || size_t(index) >= entries_.size()) return nullptr;
    return &entries_[size_t(index)];
}

// Names are tried before numbers, so a macro named "2" is found ahead of the macro at index 2.
int CMacroStore::Find(std::string_view word) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (profiles::SameProfileName(entries_[i].name, word)) return int(i);
    int index = -1;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), index);
    // from_chars for int accepts a leading '-', so "-1" is refused here by hand. Trailing text
    // such as "2x" is refused too.
    if (ec != std::errc() || end != word.data() + word.size() || word.empty() || word[0] == '-')
        return -1;
    return size_t(index) < entries_.size() ? index : -1;
}

std::string CMacroStore::FilePath(int index) const {
    const MacroListEntry* entry = Entry(index);
    return entry ? MacroFilePath(folder_, entry->guid) : std::string();
}

bool CMacroStore::HasName(std::string_view name) const {
    for (const MacroListEntry& e : entries_)
        if (profiles::SameProfileName(e.name, name)) return true;
    return false;
}

std::string CMacroStore::FreeName() const {
    // The loop ends because only entries_.size() names can be taken. For example, with "macro_1"
    // and "MACRO_2" taken, it returns "macro_3", since case is ignored.
    for (size_t n = 1;; ++n) {
        const std::string name = "macro_" + std::to_string(n);
        if (!HasName(name)) return name;
    }
}

std::string CMacroStore::NewIdentifier() const {
    // An identifier counts as free only when no entry uses it and no event file exists under it.
    return profiles::FreeTimeStampIdentifier(clock_, [&](const std::string& id) {
        for (const MacroListEntry& e : entries_)
            if (e.guid == id) return false;
        return !profiles::PathExists(MacroFilePath(folder_, id));
    });
}

bool CMacroStore::WriteList(std::string* reason) {
    if (profiles::CJsonFile().WriteJsonFile(ListPath(), list_)) return true;
    if (reason) *reason = ListPath() + " cannot be written";
    return false;
}

// Appends an entry to the list just read (under the lock) and writes it.
MacroChangeResult CMacroStore::Append(const std::string& name, const std::string& id) {
    Json::Value element(Json::objectValue);
    element[kNameKey] = name;
    element[kIdKey] = id;
    // A "MacroInfo" member that is missing or is not an array is replaced by an empty array before
    // the append.
    Json::Value& list = json::ObjectMember(list_, kListKey);
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    list.append(element);
    std::string reason;
    const bool written = WriteList(&reason);
    // The list is read again whether or not the write worked, so entries_ shows the file as it
    // really is. After a success, the new macro is the last entry.
    Read();
    if (!written) return Outcome(MacroChange::kFileError, -1, name, reason);
    return Outcome(MacroChange::kDone, int(entries_.size()) - 1, name);
}

MacroChangeResult CMacroStore::Add() {
    Lock lock(folder_);
    Read();
    // The limit is checked against the list just read under the lock, not against an older copy.
    if (entries_.size() >= kMacroLimit) return Outcome(MacroChange::kLimit);
    const std::string id = NewIdentifier();
    if (id.empty()) return Outcome(MacroChange::kFileError, -1, {}, "no free identifier");
    return Append(FreeName(), id);
}

MacroChangeResult CMacroStore::Rename(int index, const std::string& name) {
    Lock lock(folder_);
    Read();
    if (!Entry(index)) return Outcome(MacroChange::kNoMacro, index);
    const std::string trimmed = profiles::TrimmedText(name);
    if (trimmed.empty()) return Outcome(MacroChange::kBlankName, index);
    // HasName also sees the macro being renamed, so renaming it to its own name in another case
    // gives kDuplicateName.
    if (HasName(trimmed)) return Outcome(MacroChange::kDuplicateName, index, trimmed);
    // The index into entries_ is used as the index into the list's JSON array.
    json::ObjectMember(list_[kListKey][Json::ArrayIndex(index)], kNameKey) = trimmed;
    std::string reason;
    const bool written = WriteList(&reason);
    Read();
    return written ? Outcome(MacroChange::kDone, index, trimmed)
                   : Outcome(MacroChange::kFileError, index, trimmed, reason);
}

MacroChangeResult CMacroStore::Delete(int index) {
    Lock lock(folder_);
    Read();
    const MacroListEntry* entry = Entry(index);
    if (!entry) return Outcome(MacroChange::kNoMacro, index);
    // Name and path are copied first, because Read() below rebuilds entries_ and leaves entry
    // dangling.
    const std::string name = entry->name;
    const std::string file = MacroFilePath(folder_, entry->guid);
    Json::Value removed;
    list_[kListKey].removeIndex(Json::ArrayIndex(index), &removed);
    std::string reason;
    const bool written = WriteList(&reason);
    Read();
    // When the list cannot be written, the event file is kept, because the old list still names
    // it.
    if (!written) return Outcome(MacroChange::kFileError, index, name, reason);
    // The list no longer names the file; a hostile identifier deletes nothing.
    if (!file.empty()) ::unlink(file.c_str());
    return Outcome(MacroChange::kDone, index, name);
}

MacroChangeResult CMacroStore::Import(const std::string& path) {
    std::string bytes;
    const profiles::JsonReadResult read = profiles::CJsonFile().ReadJsonFileText(path, bytes);
    // The file is read and checked before the lock is taken, so a refused file changes nothing in
    // the folder.
    if (!read.Ok()) return Outcome(MacroChange::kNotAMacro, -1, {}, path + " " + read.Describe());
    const MacroFileCheck check = CheckMacroFile(read.value);
    if (!check.ok) return Outcome(MacroChange::kNotAMacro, -1, {}, path + " " + check.reason);

    Lock lock(folder_);
    Read();
    if (entries_.size() >= kMacroLimit) return Outcome(MacroChange::kLimit);
    std::string name = profiles::FileStem(path);
    if (profiles::IsBlankText(name)) name = "macro";
    // Suffixes pile up: "Gun" becomes "Gun_1", and if that is taken too, "Gun_1_2".
    for (int n = 1; HasName(name); ++n)
        name += "_" + std::to_string(n);
    // The event file is written before the list names it.
    const std::string id = NewIdentifier();
    const std::string file = MacroFilePath(folder_, id);
    if (file.empty() || !profiles::CJsonFile().WriteTextFile(file, bytes))
        return Outcome(MacroChange::kFileError, -1, name, file + " cannot be written");
    const MacroChangeResult r = Append(name, id);
    // If the list cannot take the new entry, the event file just written is removed so no file is
    // left that the list does not name.
    if (!r.Ok()) ::unlink(file.c_str());
    return r;
}

MacroChangeResult CMacroStore::Export(int index, const std::string& path) const {
    const MacroListEntry* entry = Entry(index);
    if (!entry) return Outcome(MacroChange::kNoMacro, index);
    const std::string file = MacroFilePath(folder_, entry->guid);
    if (file.empty()) return Outcome(MacroChange::kBadIdentifier, index, entry->name);
    std::string bytes;
    const profiles::JsonReadResult read = profiles::CJsonFile().ReadJsonFileText(file, bytes);
    // Only a missing file or another read failure stops the export. A kNotJson status does not,
    // and those bytes are copied as read.
    if (read.status == profiles::JsonReadStatus::kMissing)
        return Outcome(MacroChange::kNoEvents, index, entry->name);
    if (!read.Ok() && read.status != profiles::JsonReadStatus::kNotJson)
        return Outcome(MacroChange::kFileError, index, entry->name, file + " " + read.Describe());
    if (!profiles::CJsonFile().WriteTextFile(path, bytes))
        return Outcome(MacroChange::kFileError, index, entry->name, path + " cannot be written");
    return Outcome(MacroChange::kDone, index, entry->name);
}

std::vector<MacroEvent> CMacroStore::Events(int index) const {
    const std::string file = FilePath(index);
    if (file.empty()) return {};
    return MacroEventListFromJson(profiles::CJsonFile().ReadJsonFile(file));
}

MacroChangeResult CMacroStore::Save(int index, const std::vector<MacroEvent>& events) const {
    const MacroListEntry* entry = Entry(index);
    if (!entry) return Outcome(MacroChange::kNoMacro, index);
    const std::string file = MacroFilePath(folder_, entry->guid);
    if (file.empty()) return Outcome(MacroChange::kBadIdentifier, index, entry->name);
    Json::Value root(Json::objectValue);
    root["Events"] = Json::Value(Json::arrayValue);
    // Events past kMacroEventLimit are dropped without notice, and the result still reports kDone.
    for (size_t i = 0; i < events.size() && i < kMacroEventLimit; ++i)
        root["Events"].append(MacroEventToJson(events[i]));
    root[kIdKey] = entry->guid;
    root[kNameKey] = entry->name;
    root["Version"] = kMacroFileVersion;
    if (!profiles::CJsonFile().WriteJsonFile(file, root))
        return Outcome(MacroChange::kFileError, index, entry->name, file + " cannot be written");
    return Outcome(MacroChange::kDone, index, entry->name);
}

bool KeysUseMacro(const std::vector<profiles::KeyRecord>& keys, int k) {
    for (const profiles::KeyRecord& key : keys)
        if (IsMacroAssignment(key) && key.data1 == k) return true;
    return false;
}

bool RenumberKeysAfterMacroDelete(std::vector<profiles::KeyRecord>& keys, int k) {
    bool changed = false;
    for (profiles::KeyRecord& key : keys) {
        // Macros before k keep their numbers. For example, with k = 2, a key on macro 2 gets its
        // default assignment, a key on 3 moves to 2, and keys on 0 and 1 stay.
        if (!IsMacroAssignment(key) || key.data1 < k) continue;
        if (key.data1 == k)
            key.SetAssignment(key.DefaultAssignment());
        else
            --key.data1;
        changed = true;
    }
    return changed;
}

std::vector<std::string> RenumberProfileFilesAfterMacroDelete(profiles::CBasicProfiledata& profile,
                                                              const std::vector<std::string>& paths,
                                                              int k) {
    std::vector<std::string> failed;
    for (const std::string& path : paths) {
        // Empty paths are skipped. A file with no macro key to change is not written back.
        if (path.empty()) continue;
        // The one profile object is reused for each path, so the key list it holds is always that
        // of the path being worked on.
        profile.LoadSecondaryProfile(path);
        std::vector<profiles::KeyRecord> keys = profile.GetSecondaryKeyList();
        if (!RenumberKeysAfterMacroDelete(keys, k)) continue;
        profile.SetSecondaryKeyList(keys);
        if (!profile.SaveSecondaryTo(path)) failed.push_back(path);
    }
    return failed;
}

}  // namespace devices::macro
