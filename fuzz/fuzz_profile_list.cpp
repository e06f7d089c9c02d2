// Arbitrary bytes as a device folder's "ProfileList.ini", then every change
// of the profile list on it. Whatever the list holds, nothing outside the
// device folder is written or deleted, and the list written back reads as a
// list with a selection inside it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz/FuzzFolder.h"

#include "profiles/ProfileList.h"

namespace {

using namespace profiles;
namespace fs = std::filesystem;

// The root holds the device folder and a file beside it that an identifier
// such as "../x" would name.
const std::string& Root() {
    return FuzzFolder("fuzz-profile-list");
}

constexpr const char* kBeside = "x.Json";
constexpr const char* kBesideText = "{ \"keep\": 1 }";

std::set<std::string> RootEntries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Root()))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = Root() + "dev/";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    { std::ofstream(Root() + kBeside) << kBesideText; }
    {
        std::ofstream list(folder + kProfileListFileName, std::ios::binary);
        list.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    // No factory profile: resets are refused, new profiles start empty.
    CProfileList list({folder, Root() + "none.Json", Root(), Root()}, ProfileKind::kMouse);
    list.Load();
    if (list.Count() == 0 || list.Selected() < 0 || size_t(list.Selected()) >= list.Count())
        abort();
    (void)list.Select(list.Selected());
    (void)list.Select(int(size % 64) - 2);
    (void)list.Rename(0, "renamed");
    (void)list.Copy(int(list.Count()) - 1);
    (void)list.Reset(0);
    (void)list.Export(0, folder + "exported.json");
    (void)list.Delete(0);
    (void)list.Delete(int(list.Count()) - 1);
    (void)list.Add();

    // The file beside the folder is as it was, and nothing new lies beside it.
    std::ifstream beside(Root() + kBeside);
    const std::string text((std::istreambuf_iterator<char>(beside)),
                           std::istreambuf_iterator<char>());
    if (text != kBesideText) abort();
    if (RootEntries() != std::set<std::string>{"dev", kBeside}) abort();

    CProfileList reread({folder, {}, {}, {}}, ProfileKind::kMouse);
    if (!reread.Read() || reread.Count() != list.Count() || reread.Selected() != list.Selected())
        abort();
    return 0;
}
