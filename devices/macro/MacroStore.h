#pragma once
// CMacroStore: the macros of one device folder. "macro.config" lists them in
// macro-index order ("MacroInfo": "MacroName", "Guid"); each macro's events
// live in its own file, the identifier followed by ".mac". Keys hold a macro
// by its index, so the order only changes by deletion, which renumbers the
// keys of every profile of the device (RenumberKeysAfterMacroDelete).
//
// Every change takes the folder's lock, re-reads the list, changes it and
// writes it back at once, so the program's editor and the tool never edit
// the list at the same moment. Identifiers come from a file that may have
// been edited by hand: one that could name a file outside the folder stays in
// the list, but every file operation on it does nothing.
#include <string>
#include <string_view>
#include <vector>

#include "devices/macro/MacroFiles.h"
#include "devices/macro/MacroModel.h"
#include "profiles/FolderFiles.h"
#include "profiles/ProfileRecords.h"

namespace profiles {
class CBasicProfiledata;
}

namespace devices::macro {

inline constexpr const char* kMacroListFileName = "macro.config";

enum class MacroChange {
    kDone,
    kLimit,          // add, import: the device already has kMacroLimit macros
    kBlankName,      // rename: empty or white space only
    kDuplicateName,  // rename: a macro (itself included) has the name, case ignored
    kNoMacro,        // no macro at that index
    kNotAMacro,      // import: the file is no valid macro file (reason says why)
    kBadIdentifier,  // the macro's identifier cannot name a file
    kNoEvents,       // export: the macro has no file yet (it was never saved)
    kFileError,      // a file could not be read or written (reason says which)
};

struct MacroChangeResult {
    MacroChange change = MacroChange::kDone;
    int index = -1;  // the macro concerned; the new one after add and import
    std::string name;
    std::string reason;
    [[nodiscard]] bool Ok() const { return change == MacroChange::kDone; }
};

class CMacroStore {
  public:
    explicit CMacroStore(std::string deviceFolder, profiles::IdentifierClock clock = {});

    // Reads the list; a missing or unreadable file is an empty list.
    void Read();
    const std::vector<MacroListEntry>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    const MacroListEntry* Entry(int index) const;
    // The macro a command line names: a macro name (case ignored), else an
    // index in decimal; -1 when neither.
    int Find(std::string_view nameOrIndex) const;
    // The macro's event file; empty for an identifier that cannot name a file.
    std::string FilePath(int index) const;
    std::string ListPath() const { return folder_ + kMacroListFileName; }

    // "macro_%d" with the smallest number no macro has (case ignored).
    std::string FreeName() const;
    // A new macro with FreeName and a fresh identifier, last in the list; no
    // event file yet.
    MacroChangeResult Add();
    MacroChangeResult Rename(int index, const std::string& name);
    // The macro's list entry and its event file go. Keys are not touched.
    MacroChangeResult Delete(int index);
    // A valid macro file becomes a new macro named after the file ("Gun",
    // then "Gun_1", "Gun_1_2" while taken), its bytes copied unchanged;
    // anything else is refused and changes nothing.
    MacroChangeResult Import(const std::string& path);
    // The macro's event file, as saved, copied to path.
    MacroChangeResult Export(int index, const std::string& path) const;

    // The macro's events; empty for a macro without a (readable) file.
    std::vector<MacroEvent> Events(int index) const;
    // Writes the macro's event file: the events, its name and identifier, the
    // version. At most kMacroEventLimit events are kept.
    MacroChangeResult Save(int index, const std::vector<MacroEvent>& events) const;

  private:
    class Lock;
    bool HasName(std::string_view name) const;
    std::string NewIdentifier() const;
    MacroChangeResult Append(const std::string& name, const std::string& id);
    bool WriteList(std::string* reason);

    std::string folder_;
    profiles::IdentifierClock clock_;
    Json::Value list_;  // the list file as last read or written
    std::vector<MacroListEntry> entries_;
};

// Whether a key of the list holds macro k (types 0x70 and 0x71).
bool KeysUseMacro(const std::vector<profiles::KeyRecord>& keys, int k);
// After macro k was deleted: keys that held it get their default assignment,
// keys that held a later macro hold the one before. Whether anything changed.
bool RenumberKeysAfterMacroDelete(std::vector<profiles::KeyRecord>& keys, int k);
// The same for profile files of the device, each read, renumbered and written
// back through profile (as its secondary profile); the paths that could not
// be written.
std::vector<std::string> RenumberProfileFilesAfterMacroDelete(profiles::CBasicProfiledata& profile,
                                                              const std::vector<std::string>& paths,
                                                              int k);

}  // namespace devices::macro
