/*
 * Helpers shared by the folder lists. CFolderLock holds an exclusive flock on a lock file for its
 * lifetime. FreeTimeStampIdentifier steps a clock time one millisecond at a time until the
 * caller's test accepts it. CFileSnapshot keeps file bytes to write back through CJsonFile. The
 * text helpers treat only the six ASCII white-space characters as blanks.
 */
#include "profiles/FolderFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Folders.h"
#include "profiles/JsonFile.h"

namespace profiles {

namespace {
// How far a new identifier may move past its clock time looking for a free one.
constexpr int kIdentifierTries = 100000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}
}  // namespace

CFolderLock::CFolderLock(const std::string& folder, const char* lockFileName) {
    platform::MakeFolders(folder);
    // O_CLOEXEC keeps programs started later from inheriting the lock. A failed open leaves fd_ at
    // -1 and takes no lock.
    fd_ = ::open((folder + lockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Blocks until any other holder lets go; the lock ends when the descriptor is closed.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CFolderLock::~CFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string FreeTimeStampIdentifier(const IdentifierClock& clock,
                                    const std::function<bool(const std::string&)>& isFree) {
    auto when = clock ? clock() : std::chrono::system_clock::now();
    // Example: if 12:00:00.999 is taken, 12:00:01.000 is tried next. After 100000 tries, 100 s of
    // stamps, it gives up.
    for (int i = 0; i < kIdentifierTries; ++i, when += std::chrono::milliseconds(1)) {
        const std::string id = CJsonFile::MakeTimeStamp(when);
        if (isFree(id)) return id;
    }
    return {};
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // lstat, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsBlankText(const std::string& text) {
    for (const char c : text)
        if (!IsSpace(c)) return false;
    return true;
}

std::string TrimmedText(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string FileStem(const std::string& path) {
    // Example: /a/b/c.tar.gz gives c.tar, and .hidden stays whole because a dot at 0 is kept. npos
    // + 1 wraps to 0, so a path without a slash is taken whole.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

CFileSnapshot::CFileSnapshot(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        Kept kept;
        kept.path = path;
        const JsonReadResult read = CJsonFile().ReadJsonFileText(path, kept.bytes);
        kept.missing = read.status == JsonReadStatus::kMissing;
        // Text that is not JSON still holds the file's bytes, so it is kept for restoring.
        kept.readable =
            read.status == JsonReadStatus::kOk || read.status == JsonReadStatus::kNotJson;
        files_.push_back(std::move(kept));
    }
}

std::vector<std::string> CFileSnapshot::Restore() const {
    std::vector<std::string> failed;
    for (const Kept& file : files_) {
        // A file that could not be read (a folder, one too large) was not
        // changed and is left as it is.
        bool ok = true;
        // Restoring goes on after a failed file, so every file is tried.
        if (file.readable)
            ok = CJsonFile().WriteTextFile(file.path, file.bytes);
        else if (file.missing)
            ok = ::unlink(file.path.c_str()) == 0 || errno == ENOENT;
        if (!ok) failed.push_back(file.path);
    }
    return failed;
}

}  // namespace profiles
