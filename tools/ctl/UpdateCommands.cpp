// update check [--json] and update download NAME: the update service asked
// for every connected device and the program, and one offered package
// downloaded and verified. Nothing is ever run from the tool.
#include <strings.h>
#include <algorithm>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "hid/HidDevice.h"
#include "profiles/AppFolders.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"
#include "update/UpdateCheck.h"
#include "update/UpdateConfig.h"
#include "update/UpdateDownload.h"

namespace ctl {
namespace {

using update::DeviceFirmware;

// The firmware of each connected device, read from its command interface's
// HID version number (opened for reading only).
update::DeviceFirmwareList ConnectedFirmware() {
    // One slot per update row. A row whose device is not found keeps the list's default contents;
    // a row whose interface will not open is marked Closed and gets no version.
    update::DeviceFirmwareList list;
    for (size_t row = 0; row < update::kDeviceUpdateRows; ++row) {
        // The row index is cast straight to the HID device kind, so rows and kinds have to stay in
        // the same order.
        const auto found = FindCommandPath(hid::DeviceKind(row));
        if (!found) continue;
        hid::CHidDevice device;
        if (!device.Open(found->path, {.read = true})) {
            list[row].link = DeviceFirmware::Link::Closed;
            continue;
        }
        // Records whether the device was reached through a receiver or by cable; the version comes
        // from the opened device's HID attributes.
        list[row].link =
            found->receiver ? DeviceFirmware::Link::Receiver : DeviceFirmware::Link::Cable;
        list[row].version = device.Attributes().versionNumber;
    }
    return list;
}

// One pass over the update service: entries are what was asked about, items hold the answer for
// each entry in the same order, and failures counts the entries that could not reach the service.
struct Checked {
    std::vector<update::UpdateEntry> entries;
    std::vector<update::UpdateInfo> items;
    int failures = 0;
};

Checked CheckAll(const update::UpdateConfig& config) {
    Checked c;
    // Entries combine the connected firmware with the installed program version. Each entry is
    // then checked with one shared HTTP client and the update folder.
    c.entries = update::BuildUpdateEntries(ConnectedFirmware(), update::GetInstalledVersion());
    update::CHttpClient client;
    const std::string folder = profiles::GetUpdateFolder();
    for (const update::UpdateEntry& e : c.entries) {
        bool unreachable = false;
        c.items.push_back(update::CheckEntry(client, config, e, folder, &unreachable));
        // A check that found nothing still produces an item; only the unreachable flag counts as a
        // failure.
        c.failures += unreachable ? 1 : 0;
    }
    return c;
}

std::string Offered(const update::UpdateInfo& i) {
    return i.newVersionText.empty() ? "-" : i.newVersionText;
}

int Check(CtlContext& ctx) {
    const bool json =
        ctx.json || std::find(ctx.args.begin(), ctx.args.end(), "--json") != ctx.args.end();
    const Checked c = CheckAll(update::ReadUpdateConfig());
    if (json) {
        Json::Value out(Json::arrayValue);
        for (const update::UpdateInfo& i : c.items) {
            Json::Value v;
            v["name"] = i.name;
            v["current"] = i.currentVersionText;
            v["offered"] = i.newVersionText;
            v["status"] = i.status;
            out.append(v);
        }
        *ctx.out << OneLineJson(out) << "\n";
    } else {
        for (const update::UpdateInfo& i : c.items)
            *ctx.out << i.name << "\t" << i.currentVersionText << "\t" << Offered(i) << "\t"
                     << i.status << "\n";
    }
    // Fails only when every entry failed: with 4 entries and 3 failures the table is printed and
    // the exit is 0. With no entries, failures is 0 and the exit is 0.
    if (c.failures > 0 && size_t(c.failures) == c.items.size())
        *ctx.err << "brommelivantos-ctl: the update service could not be reached\n";
    return c.failures > 0 && size_t(c.failures) == c.items.size() ? 1 : 0;
}

// Names match regardless of case, so "kb" selects the item named KB.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

int Download(CtlContext& ctx) {
    // UpdateMain calls this only with exactly two arguments, so args[1] is NAME.
    const std::string name = ctx.args[1];
    const update::UpdateConfig config = update::ReadUpdateConfig();
    // A fresh check runs first, so the URL and file name come from the service's current answer.
    const Checked c = CheckAll(config);
    size_t k = 0;
    // The first item whose name matches is used.
    while (k < c.items.size() && !SameName(c.items[k].name, name))
        ++k;
    if (k == c.items.size()) {
        *ctx.err << "brommelivantos-ctl: nothing named " << name << " is checked for updates\n";
        return 1;
    }
    const update::UpdateInfo& item = c.items[k];
    // Only statuses accepted by OffersChoice have a package; anything else is refused before any
    // key or network work.
    if (!update::OffersChoice(item.status)) {
        *ctx.err << "brommelivantos-ctl: no update is offered for " << item.name << "\n";
        return 1;
    }
    update::CPublicKey key;
    // The key is loaded before a client exists, so with no usable key nothing is fetched.
    if (!key.Load(config.publicKey)) {
        *ctx.err << "brommelivantos-ctl: no usable public key is configured; nothing is "
                    "downloaded\n";
        return 1;
    }
    update::CHttpClient client;
    client.Settings().caFile = config.caFile;
    // Last percent printed, so each whole percent appears once; -1 means none printed yet.
    int shown = -1;
    const update::VerifiedDownload v = update::DownloadVerified(
        client, key, item.downloadUrl, item.downloadFile, [&](double total, double received) {
            // An unknown total (0 or less) gives -1 and prints nothing. 512 of 2048 bytes gives
            // 25, printed once however many callbacks report 25.
            const int percent = total > 0 ? int(received * 100 / total) : -1;
            if (percent < 0 || percent == shown) return;
            shown = percent;
            *ctx.out << "progress " << percent << "%\n";
        });
    if (!v.ok) {
        *ctx.err << "brommelivantos-ctl: " << item.downloadUrl << " not taken: " << v.reason
                 << "\n";
        return 1;
    }
    *ctx.out << "downloaded " << item.downloadFile << " (" << item.newVersionText
             << "), signature verified\n";
    return 0;
}

int UpdateMain(CtlContext& ctx) {
    // check ignores any extra arguments except --json; download needs exactly NAME.
    if (!ctx.args.empty() && ctx.args[0] == "check") return Check(ctx);
    if (ctx.args.size() == 2 && ctx.args[0] == "download") return Download(ctx);
    *ctx.err << "usage: brommelivantos-ctl update check [--json] | update download NAME\n";
    return 2;
}

}  // namespace

// The help text is split on newlines and indented by the help printer.
BROM_CTL_COMMAND(
    "update", "update check [--json] | update download NAME",
    "asks the update service about every connected device's firmware and the program:\n"
    "  check              one line per product: name, current version, offered\n"
    "                     version (- for none) and item status (1 update offered,\n"
    "                     7 up to date); --json: [{name, current, offered, status}];\n"
    "                     exit 1 when the service could not be reached at all\n"
    "  download NAME      downloads the package offered for NAME (MS, KB, J62, AP)\n"
    "                     into the update folder with its progress, and keeps it\n"
    "                     only when its signature verifies; nothing is run\n"
    "BROMMELIVANTOS_UPDATE_URL, BROMMELIVANTOS_UPDATE_CA and BROMMELIVANTOS_UPDATE_KEY\n"
    "override the configured service address, CA file and public key.",
    &UpdateMain);

}  // namespace ctl
