/*
 * Finds the program's own folders and the user's folders from environment variables, the
 * executable's path and which folders exist on disk. Every returned folder goes through
 * WithTrailingSlash, so it uses "/" separators and ends with "/". ProgramFolder and SdkFolder
 * check candidate places in order and fall back to a place beside the executable.
 */
#include "platform/Folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset.
    return (v && *v) ? std::string(v) : fallback;
}

std::string HomeFolder() {
    // With HOME unset this gives "/tmp/".
    return WithTrailingSlash(EnvOr("HOME", "/tmp"));
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Where /proc/self/exe cannot be read, "./" is used instead.
    if (ec) return "./";
    return WithTrailingSlash(exe.parent_path().string());
}

std::string ToSlashPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string WithTrailingSlash(std::string folder) {
    folder = ToSlashPath(std::move(folder));
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::string ProgramFolder() {
    if (const char* v = std::getenv("BROMMELIVANTOS_PROGRAM_DIR"); v && *v)
        return WithTrailingSlash(v);
    const std::string exeDir = ExecutableFolder();
    std::error_code ec;
    // A build tree with skin or DefaultData beside the executable wins over the installed layout.
    if (fs::exists(exeDir + "skin", ec) || fs::exists(exeDir + "DefaultData", ec)) return exeDir;
    const std::string shared = exeDir + "../share/brommelivantos/";
    // weakly_canonical takes out the "../": /usr/bin/../share/brommelivantos/ becomes
    // /usr/share/brommelivantos/.
    if (fs::exists(shared, ec)) return WithTrailingSlash(fs::weakly_canonical(shared, ec).string());
    return exeDir;
}

std::string SdkFolder() {
    const std::string beside = ProgramFolder() + "SDK/";
    std::error_code ec;
    // With the override set, its SDK/ is returned without checking that it exists.
    if (const char* v = std::getenv("BROMMELIVANTOS_PROGRAM_DIR"); v && *v) return beside;
    if (fs::exists(beside, ec)) return beside;
    const std::string installed = ExecutableFolder() + "../lib/brommelivantos/SDK/";
    if (fs::exists(installed, ec))
        return WithTrailingSlash(fs::weakly_canonical(installed, ec).string());
    return beside;
}

std::string DataHomeFolder() {
    // With XDG_DATA_HOME unset and HOME=/home/u this gives "/home/u/.local/share/".
    return WithTrailingSlash(EnvOr("XDG_DATA_HOME", HomeFolder() + ".local/share"));
}

std::string ConfigHomeFolder() {
    return WithTrailingSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + ".config"));
}

std::string TempFolder() {
    return WithTrailingSlash(EnvOr("TMPDIR", "/tmp"));
}

std::string RuntimeFolder() {
    return WithTrailingSlash(EnvOr("XDG_RUNTIME_DIR", TempFolder()));
}

bool MakeFolders(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Also true when the folder already existed; a failure of create_directories shows up as false
    // here.
    return fs::is_directory(folder, ec);
}

}  // namespace platform
