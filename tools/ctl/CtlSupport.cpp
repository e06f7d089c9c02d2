/*
 * Shared plumbing for the ctl commands: it finds and opens a kind's HID command interface, refuses
 * device or data access while the program's instance lock is held elsewhere, and formats output as
 * hex, JSON or result text. OpenDevice chains SetUpDevice, CommandSession::Open on the device's
 * own channel, and then ReadState. Open itself checks access first, then parses the kind, then
 * finds the path through FindCommandPath. Every failure writes its reason to ctx.err and returns
 * false or nullptr, leaving the exit code to the caller.
 */
#include "tools/ctl/CtlSupport.h"

#include "devices/DeviceKinds.h"
#include "profiles/AppFolders.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "hid/HidDevice.h"
#include "platform/InstanceLock.h"
#include "sim/SimBus.h"

namespace ctl {

// The command collection of a kind: the cable's when present, else the
// receiver's.
std::optional<CommandPath> FindCommandPath(hid::DeviceKind kind) {
    hid::CHidDevice lister;
    // A failed enumeration is treated like finding no device at all.
    if (!lister.EnumerateInterfaces()) return std::nullopt;
    std::optional<CommandPath> receiver;
    while (const std::string* path = lister.NextPath()) {
        const auto row = hid::FindInterfaceByPath(hid::ParseHidPathIds(*path));
        if (!row) continue;
        const auto& entry = hid::InterfaceTable()[*row];
        if (entry.channel != hid::kChannelCommand || hid::KindOfRow(*row) != kind) continue;
        // A cable interface wins at once and ends the scan. Receiver interfaces are only
        // remembered, and only the first one seen, so a receiver path is returned only when no
        // cable interface of the kind turns up.
        if (!hid::IsReceiverType(entry.typeCode)) return CommandPath{*path, false};
        if (!receiver) receiver = CommandPath{*path, true};
    }
    return receiver;
}

bool PrepareBus(CtlContext& ctx) {
    // Without --simulate the real bus is left as it is.
    if (ctx.simulate.empty()) return true;
    std::string error;
    if (!sim::EnableSimulation(ctx.simulate, &error)) {
        *ctx.err << "brommelivantos-ctl: " << error << "\n";
        return false;
    }
    return true;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool RequireDeviceAccess(CtlContext& ctx) {
    // Simulated devices are let through without looking at the lock; only real devices are refused
    // while the program holds it.
    if (ctx.force || !ctx.simulate.empty()) return true;
    if (!platform::InstanceLock::IsHeldElsewhere(kInstanceName)) return true;
    *ctx.err << "brommelivantos-ctl: the program is running and owns the devices; close it first, "
                "or pass --force to use them anyway\n";
    return false;
}

bool RequireDataAccess(CtlContext& ctx, const char* what) {
    // Unlike RequireDeviceAccess, --simulate does not lift this check; only --force or a free lock
    // does.
    if (ctx.force || !platform::InstanceLock::IsHeldElsewhere(kInstanceName)) return true;
    *ctx.err << "brommelivantos-ctl: the program is running and keeps the " << what
             << "; close it first, or pass --force to change them anyway\n";
    return false;
}

std::string Hex(std::span<const uint8_t> bytes, std::string_view separator) {
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The separator goes only between bytes, so {0x1a, 0x02} with " " gives "1a 02" and an
        // empty span gives "".
        if (i) s += separator;
        s += Hex(bytes[i]);
    }
    return s;
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    // "%0*x" takes its width from digits and pads with zeros but never cuts a wider value, e.g.
    // 0x1234 with 2 digits prints "1234".
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

std::optional<hid::DeviceKind> ParseKind(const std::string& word) {
    if (const devices::KindTraits* kind = devices::KindNamed(word)) return kind->kind;
    return std::nullopt;
}

bool CommandSession::Open(CtlContext& ctx, const std::string& kindWord) {
    // The short form opens the session's own channel_, which Channel() then returns.
    return Open(ctx, kindWord, channel_);
}

bool CommandSession::Open(CtlContext& ctx, const std::string& kindWord,
                          devices::DeviceChannel& channel) {
    if (!RequireDeviceAccess(ctx)) return false;
    const auto kind = ParseKind(kindWord);
    if (!kind) {
        *ctx.err << "brommelivantos-ctl: unknown device kind '" << kindWord
                 << "' (mouse, keyboard, mousepad or headset)\n";
        return false;
    }
    const auto found = FindCommandPath(*kind);
    if (!found) {
        *ctx.err << "brommelivantos-ctl: no " << kindWord << " is connected\n";
        return false;
    }
    // Only the interface matching the found path is opened; the channel's other interface is left
    // untouched.
    hid::CHidDevice& device =
        found->receiver ? channel.ReceiverInterface() : channel.CableInterface();
    if (!device.Open(found->path, {.read = true, .write = true, .overlapped = true})) {
        const int e = device.LastOpenError();
        *ctx.err << "brommelivantos-ctl: cannot open " << found->path << ": "
                 << (e ? std::strerror(e) : "not a usable HID interface") << "\n";
        return false;
    }
    receiver_ = found->receiver;
    channel.SetLinkType(receiver_ ? 2 : 1);
    channel.SetOpen(true);
    if (ctx.trace) {
        // The lambda keeps the stream pointer, not ctx, so that stream must outlive every report
        // the channel can still trace.
        std::ostream* out = ctx.out;
        channel.SetReportTrace([out](bool written, std::span<const uint8_t> report) {
            *out << (written ? "> " : "< ") << Hex(report) << "\n";
        });
    }
    return true;
}

bool IsConnected(hid::DeviceKind kind) {
    return FindCommandPath(kind).has_value();
}

std::unique_ptr<devices::CDevice> SetUpDevice(CtlContext& ctx, const std::string& kindWord) {
    const devices::KindTraits* kind = devices::KindNamed(kindWord);
    std::unique_ptr<devices::CDevice> device = kind ? devices::MakeDevice(kind->kind) : nullptr;
    if (!device) {
        *ctx.err << "brommelivantos-ctl: unknown device kind '" << kindWord
                 << "' (mouse, keyboard, mousepad or headset)\n";
        return nullptr;
    }
    devices::DeviceSetup setup;
    setup.appDataFolder = profiles::GetAppDataRoot();
    setup.defaultDataFolder = profiles::GetDefaultDataFolder();
    setup.deviceName = kind->Catalog().name;
    // A kind without a light configuration name gets an empty string rather than a null pointer.
    setup.lightConfigName = kind->Catalog().lightConfigName ? kind->Catalog().lightConfigName : "";
    device->Setup(setup);
    return device;
}

std::unique_ptr<devices::CDevice> OpenDevice(CtlContext& ctx, const std::string& kindWord,
                                             CommandSession& session) {
    std::unique_ptr<devices::CDevice> device = SetUpDevice(ctx, kindWord);
    if (!device || !session.Open(ctx, kindWord, device->Command())) return nullptr;
    // The state is read only once the session has opened the device's own command channel, so
    // ReadState talks to the device just found.
    device->ReadState();
    return device;
}

std::string Outcome(int result) {
    return std::to_string(result) + " (" + devices::ResultMeaning(result) + ")";
}

std::string MacroOutcome(int result) {
    // Zero means done, a negative result a failure, and a positive one counts the events that did
    // not fit, e.g. 5 gives "5 (too large: 5 events beyond the macro memory, nothing sent)".
    if (result == 0) return "0 (done)";
    if (result < 0) return std::to_string(result) + " (failed)";
    return std::to_string(result) + " (too large: " + std::to_string(result) +
           " events beyond the macro memory, nothing sent)";
}

std::string OneLineJson(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    // An empty indentation makes the writer emit the whole value without line breaks.
    b["indentation"] = "";
    return Json::writeString(b, v);
}

bool ParseDecimal(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    // errno catches overflow (ERANGE) and *end rejects trailing text, so "12x" fails while "-3"
    // passes if min allows it. strtol also skips leading whitespace, so " 7" is accepted.
    return errno == 0 && *end == '\0' && out >= min && out <= max;
}

std::string ColourHex(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t rgb[] = {r, g, b};
    return Hex(rgb, "");
}

bool RefuseInvalidProfile(CtlContext& ctx, const std::string& path,
                          const profiles::ProfileCheck& check, const char* kindName) {
    if (check.Valid()) return true;
    std::ostream& err = *ctx.err;
    // The general error is printed only when IsKind() is false. The listed problems and the count
    // of further ones follow in either case.
    if (!check.IsKind()) err << "brommelivantos-ctl: " << path << " " << check.error << "\n";
    for (const std::string& problem : check.problems)
        err << "brommelivantos-ctl: " << path << ": " << problem << "\n";
    if (check.moreProblems)
        err << "brommelivantos-ctl: " << path << ": and " << check.moreProblems << " more\n";
    // This closing line ends every refusal with the kind's name and the note that nothing was
    // sent.
    err << "brommelivantos-ctl: not a valid " << kindName << " profile; nothing was sent\n";
    return false;
}

}  // namespace ctl
