// brommelivantos-ctl list: one line per present HID interface that the
// interface table names, identified the way the device scan identifies it.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "hid/Catalog.h"
#include "hid/HidDevice.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

// Written to stderr once for each interface whose open failed with EACCES.
constexpr const char* kUdevHint =
    "no permission to open it; install the udev rules (70-brommelivantos.rules, see docs/hid.md), "
    "then run: sudo udevadm control --reload && sudo udevadm trigger";

// One output row: the table row with its type code and channel, plus the path ids and the usage
// page and usage it is reported with.
struct ListedInterface {
    size_t row = 0;
    hid::DeviceTypeCode typeCode = 0;
    uint16_t channel = 0;
    hid::HidPathIds ids;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// The fixed fields fit in 256 bytes. The path is appended afterwards through JsonString, so it is
// escaped and its length is not limited by the buffer.
std::string FormatJson(const ListedInterface& i, const std::string& path, bool accessDenied) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "{\"row\": %zu, \"typeCode\": %u, \"channel\": %u, \"vendorId\": \"%04x\", "
                  "\"productId\": \"%04x\", \"interface\": %u, \"collection\": %u, "
                  "\"usagePage\": \"0x%04x\", \"usage\": \"0x%04x\", \"accessDenied\": %s, "
                  "\"path\": ",
                  i.row, unsigned(i.typeCode), unsigned(i.channel), i.ids.vendorId, i.ids.productId,
                  unsigned(i.ids.interfaceNumber), unsigned(i.ids.collectionNumber),
                  unsigned(i.usagePage), unsigned(i.usage), accessDenied ? "true" : "false");
    // The char array decays to a C string and concatenates with the std::string from JsonString.
    return text + ctl::JsonString(path) + "}";
}

// Same fields in the same order as the JSON form, tab-separated. The path follows the last tab and
// is not limited by the 128-byte buffer.
std::string FormatLine(const ListedInterface& i, const std::string& path) {
    char text[128];
    std::snprintf(text, sizeof text, "%zu\t%u\t%u\t%04x:%04x\t%u\t%u\t0x%04x\t0x%04x\t", i.row,
                  unsigned(i.typeCode), unsigned(i.channel), i.ids.vendorId, i.ids.productId,
                  unsigned(i.ids.interfaceNumber), unsigned(i.ids.collectionNumber),
                  unsigned(i.usagePage), unsigned(i.usage));
    return text + path;
}

// Open read-only, take the ids from the attributes and the usage from the
// capabilities, and match the table again.
std::optional<ListedInterface> Identify(hid::CHidDevice& dev, const std::string& path,
                                        hid::HidPathIds ids) {
    // A read-only open is enough to read the attributes and capabilities. The device is closed
    // again before matching, so nothing stays open across the enumeration loop.
    if (!dev.Open(path, {.read = true, .overlapped = true})) return std::nullopt;
    ids.vendorId = dev.Attributes().vendorId;
    ids.productId = dev.Attributes().productId;
    const uint16_t usagePage = dev.Caps().usagePage;
    const uint16_t usage = dev.Caps().usage;
    dev.Close();
    // The path ids found a candidate row. Matching again with the real usage page and usage
    // confirms it; if nothing matches, the interface is skipped just like a failed open.
    const auto match = hid::FindInterfaceByCaps(ids, usagePage, usage);
    if (!match) return std::nullopt;
    return ListedInterface{match->row, match->typeCode, match->channel, ids, usagePage, usage};
}

// A known interface the user may not open: listed from its table row.
ListedInterface FromRow(size_t row, const hid::HidPathIds& ids) {
    // row comes from FindInterfaceByPath, so it indexes the table. Usage page and usage are taken
    // from the table entry because the device's capabilities could not be read.
    const hid::HidInterfaceEntry& e = hid::InterfaceTable()[row];
    return ListedInterface{row, e.typeCode, e.channel, ids, e.usagePage, e.usage};
}

// Any argument is a usage error (2). Failing to enumerate returns 1, and otherwise the command
// returns 0 even when nothing is listed or some interfaces were denied.
int RunList(ctl::CtlContext& ctx) {
    if (!ctx.args.empty()) {
        *ctx.err << "brommelivantos-ctl: list takes no arguments\n";
        return 2;
    }
    hid::CHidDevice dev;
    if (!dev.EnumerateInterfaces()) {
        *ctx.err << "brommelivantos-ctl: cannot list the HID interfaces\n";
        return 1;
    }
    size_t listed = 0;
    // listed counts printed rows; in JSON mode it decides whether a row opens the array with "["
    // or is preceded by a comma.
    auto print = [&](const ListedInterface& i, const std::string& path, bool denied) {
        if (ctx.json) {
            *ctx.out << (listed == 0 ? "[\n  " : ",\n  ") << FormatJson(i, path, denied);
        } else {
            *ctx.out << FormatLine(i, path) << "\n";
        }
        ++listed;
    };
    // The same CHidDevice object enumerates the paths and is opened and closed by Identify for
    // each one.
    while (const std::string* path = dev.NextPath()) {
        const hid::HidPathIds ids = hid::ParseHidPathIds(*path);
        const auto row = hid::FindInterfaceByPath(ids);
        if (!row) continue;  // not one of ours: never opened
        if (const auto found = Identify(dev, *path, ids)) {
            print(*found, *path, false);
        } else if (dev.LastOpenError() == EACCES) {
            print(FromRow(*row, ids), *path, true);
            *ctx.err << "brommelivantos-ctl: " << *path << ": " << kUdevHint << "\n";
        }
    }
    // Closes the array, or prints [] when no row was listed, so JSON output is always one array;
    // text mode prints nothing in that case.
    if (ctx.json) *ctx.out << (listed == 0 ? "[]\n" : "\n]\n");
    return 0;
}

BROM_CTL_COMMAND(
    "list", "list",
    "Lists the supported HID interfaces that are present, one per line, tab-separated:\n"
    "table row, type code, channel, vendor:product, interface, collection,\n"
    "usage page, usage, path. Prints nothing when none is present. With --json:\n"
    "one JSON array of objects with the same fields.",
    &RunList);

}  // namespace
