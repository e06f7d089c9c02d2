#include "profiles/JsonFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>

// The styled writer is the format of every stored file; jsoncpp marks it
// deprecated in favour of the stream builder, whose layout differs slightly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <json/reader.h>
#include <json/writer.h>
#pragma GCC diagnostic pop

#include "platform/Debug.h"

namespace profiles {
namespace {

// Closes a descriptor when it leaves scope.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Reads a regular file whole into text. Anything but a regular file (a FIFO
// or device would block or never end) and anything above the size cap is
// refused before it is read.
void ReadWholeFile(const std::string& path, std::string& text, JsonReadResult& result) {
    errno = 0;
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    platform::DebugOutF("readjsonFile 错误吗：：%d\n", fd.get() < 0 ? errno : 0);
    if (fd.get() < 0) {
        result.error = errno;
        result.status = errno == ENOENT || errno == ENOTDIR ? JsonReadStatus::kMissing
                                                            : JsonReadStatus::kUnreadable;
        return;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = errno;
        result.status = JsonReadStatus::kUnreadable;
        return;
    }
    result.fileType = st.st_mode & S_IFMT;
    result.size = static_cast<std::uint64_t>(st.st_size);
    if (!S_ISREG(st.st_mode)) {
        result.status = JsonReadStatus::kNotRegularFile;
        return;
    }
    result.status = JsonReadStatus::kTooLarge;
    if (result.size > CJsonFile::kMaxFileBytes) return;
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.status = JsonReadStatus::kUnreadable;
            return;
        }
        if (n == 0) break;
        // The file may grow while it is read: keep the cap on what is taken.
        if (text.size() + static_cast<size_t>(n) > CJsonFile::kMaxFileBytes) {
            result.size = text.size() + static_cast<size_t>(n);
            return;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    result.status = text.empty() ? JsonReadStatus::kEmpty : JsonReadStatus::kOk;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" *\t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The parser's first complaint on one line: jsoncpp writes the place and the
// complaint on two ("* Line 1, Column 3" and "  Missing '}' ...").
std::string FirstComplaint(const std::string& errors) {
    std::istringstream in(errors);
    std::string where, what;
    std::getline(in, where);
    std::getline(in, what);
    where = Trimmed(where);
    what = Trimmed(what);
    const std::string line = what.empty() ? where : where + ": " + what;
    return line.substr(0, 200);
}

// Whether a member name anywhere in the tree holds a NUL character (raw or
// written as \u0000). The writer cannot put such a name back as it was read:
// it would come out cut at the NUL, as another member or a duplicate one.
bool HasNulMemberName(const Json::Value& value) {
    if (!value.isObject() && !value.isArray()) return false;
    if (value.isObject())
        for (const std::string& name : value.getMemberNames())
            if (name.find('\0') != std::string::npos) return true;
    for (const Json::Value& child : value)
        if (HasNulMemberName(child)) return true;
    return false;
}

// Parses text with comments allowed into root; false, with the parser's
// first complaint (one line), when it does not parse or holds what the
// writer could not write back.
bool ParseText(std::string_view text, Json::Value& root, std::string* complaint) {
    root = Json::Value();
    if (text.empty() || text.size() > CJsonFile::kMaxFileBytes) return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            if (!HasNulMemberName(root)) return true;
            errors = "a member name holds a NUL character";
        }
    } catch (const std::exception& e) {
        // Nesting beyond the reader's depth limit is reported by an exception.
        errors = e.what();
    }
    root = Json::Value();
    if (complaint) *complaint = FirstComplaint(errors);
    return false;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes go to the file a symbolic link points at (existing or not yet), so
// the link survives.
std::string ResolvedTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    std::error_code ec;
    for (int depth = 0; depth < 40 && fs::is_symlink(target, ec); ++depth) {
        fs::path next = fs::read_symlink(target, ec);
        if (ec) return path;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

// Creates a fresh temporary file beside target. The kernel applies the umask
// to the 0666 mode, as for any new file; no process-wide state is touched.
int CreateTempBeside(const std::string& target, std::string& temp) {
    const std::string base = FolderOf(target) + "/." + BaseNameOf(target) + ".";
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        temp = base;
        for (unsigned char r : random)
            temp += kChars[r % (sizeof kChars - 1)];
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A replaced file keeps its permission bits.
bool KeepMode(int fd, const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

void SyncFolder(const std::string& folder) {
    FdGuard fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

Json::Value CJsonFile::ParseJsonText(std::string_view text) {
    Json::Value root;
    ParseText(text, root, nullptr);
    return root;
}

JsonReadResult CJsonFile::ReadJsonFileStatus(const std::string& path) const {
    std::string text;
    return ReadJsonFileText(path, text);
}

JsonReadResult CJsonFile::ReadJsonFileText(const std::string& path, std::string& text) const {
    JsonReadResult result;
    text.clear();
    ReadWholeFile(path, text, result);
    if (result.status != JsonReadStatus::kOk) {
        platform::DebugOutF("%s\n", path.c_str());
        return result;
    }
    if (!ParseText(text, result.value, &result.parseError))
        result.status = JsonReadStatus::kNotJson;
    return result;
}

Json::Value CJsonFile::ReadJsonFile(const std::string& path) const {
    return ReadJsonFileStatus(path).value;
}

std::string JsonReadResult::Describe() const {
    switch (status) {
        case JsonReadStatus::kOk:
            return {};
        case JsonReadStatus::kMissing:
            return "does not exist";
        case JsonReadStatus::kNotRegularFile:
            if (fileType == S_IFDIR) return "is a folder, not a file";
            if (fileType == S_IFIFO) return "is a FIFO (named pipe), not a regular file";
            return "is not a regular file";
        case JsonReadStatus::kUnreadable:
            return std::string("cannot be read: ") + std::strerror(error);
        case JsonReadStatus::kEmpty:
            return "is empty";
        case JsonReadStatus::kTooLarge:
            return "is " + std::to_string(size) + " bytes, above the limit of " +
                   std::to_string(CJsonFile::kMaxFileBytes / (1024 * 1024)) + " MiB (" +
                   std::to_string(CJsonFile::kMaxFileBytes) + " bytes) for data files";
        case JsonReadStatus::kNotJson:
            return "is not JSON" + (parseError.empty() ? std::string() : " (" + parseError + ")");
    }
    return "cannot be read";
}

std::string CJsonFile::StyledText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    std::string styled = writer.write(value);
#pragma GCC diagnostic pop
    while (!styled.empty() && styled.back() == '\n')
        styled.pop_back();
    // Strings are escaped, so every raw line feed is a line end of the layout.
    std::string out;
    out.reserve(styled.size() + styled.size() / 8 + 2);
    for (char c : styled) {
        if (c == '\n') out += '\r';
        out += c;
    }
    out += "\r\n";
    return out;
}

bool CJsonFile::WriteJsonFile(const std::string& path, const Json::Value& value) const {
    return WriteTextFile(path, StyledText(value));
}

bool CJsonFile::WriteTextFile(const std::string& path, const std::string& text) const {
    if (path.empty()) return false;
    const std::string target = ResolvedTarget(path);
    std::string temp;
    FdGuard fd(CreateTempBeside(target, temp));
    if (fd.get() < 0) return false;
    bool ok = KeepMode(fd.get(), target) && WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    ok = ::close(fd.release()) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

std::string CJsonFile::MakeTimeStamp() {
    return MakeTimeStamp(std::chrono::system_clock::now());
}

std::string CJsonFile::MakeTimeStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto since = when.time_since_epoch();
    // Whole seconds rounded down, so that moments before 1970 keep 0..999 ms.
    const auto seconds = floor<std::chrono::seconds>(since);
    const auto millis = duration_cast<milliseconds>(since - seconds).count();
    const time_t t = static_cast<time_t>(seconds.count());
    struct tm local {};
    ::localtime_r(&t, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

void KeepUnreadableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
    ::rename(path.c_str(), (path + ".unreadable").c_str());
}

}  // namespace profiles
