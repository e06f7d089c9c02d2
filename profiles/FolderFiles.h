#pragma once
// What the lists of a device folder share (the profile list and the macro
// list): an advisory lock that the program and the tool both take before they
// edit a list, identifiers made from the clock that no file has yet, and the
// small name rules of list entries.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace profiles {

// Holds an advisory lock on a lock file of a folder while it lives (the folder
// is made first). A folder where the lock file cannot be made gets no lock: its
// list cannot be written either.
class CFolderLock {
  public:
    CFolderLock(const std::string& folder, const char* lockFileName);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

  private:
    int fd_ = -1;
};

using IdentifierClock = std::function<std::chrono::system_clock::time_point()>;

// A time stamp of the clock (the system clock when none is given); while
// isFree refuses it (two entries in one millisecond, the hour a clock change
// repeats) the millisecond moves on. Empty when none was free.
std::string FreeTimeStampIdentifier(const IdentifierClock& clock,
                                    const std::function<bool(const std::string&)>& isFree);

// The content of some files as it was when the snapshot was taken, to be put
// back when a change that spans them fails half-way (a macro deleted from its
// list after the keys of every profile were renumbered for it).
class CFileSnapshot {
  public:
    explicit CFileSnapshot(const std::vector<std::string>& paths);
    // Writes each file back atomically; a file that did not exist is removed
    // again. The paths that could not be restored.
    [[nodiscard]] std::vector<std::string> Restore() const;

  private:
    struct Kept {
        std::string path;
        std::string bytes;
        bool missing = false;   // nothing was there: removed on restore
        bool readable = false;  // bytes hold the file
    };
    std::vector<Kept> files_;
};

// Whether anything (a file, a folder, a dangling link) has this path.
bool PathExists(const std::string& path);
// Empty or white space only.
bool IsBlankText(const std::string& text);
// The text without white space at both ends.
std::string TrimmedText(const std::string& text);
// The file's base name without its folder and last extension.
std::string FileStem(const std::string& path);

}  // namespace profiles
