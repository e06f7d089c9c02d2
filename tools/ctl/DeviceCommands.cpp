// Device commands of brommelivantos-ctl: info, status, read-memory, link.
// Each opens the command channel of a kind (ctl::CommandSession: the cable
// first, else the receiver) and runs one exchange sequence on it.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

// One output field: printed as "name: value" lines, or as one JSON object
// with --json (numbers stay numbers, text is quoted).
struct Field {
    std::string name;
    std::string value;
    // Marks a value to be quoted in JSON output; other values are written bare as numbers.
    bool text = false;
};

Field Num(const char* name, unsigned long v) {
    // The number is kept as decimal text, so both output forms print the same digits.
    return {name, std::to_string(v), false};
}
Field Text(const char* name, std::string v) {
    return {name, std::move(v), true};
}

void PrintFields(ctl::CtlContext& ctx, const std::vector<Field>& fields) {
    std::ostream& out = *ctx.out;
    // The text form prints one "name: value" line per field and never quotes, whatever text says.
    if (!ctx.json) {
        for (const auto& f : fields)
            out << f.name << ": " << f.value << "\n";
        return;
    }
    out << "{";
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        // Fields are joined with ", ", and names are written as they stand, without escaping.
        out << (i ? ", " : "") << '"' << f.name << "\": ";
        if (f.text)
            out << '"' << f.value << '"';  // values are hex, words and digits only
        else
            out << f.value;
    }
    out << "}\n";
}

// Always returns 1, so any device answer other than kResultOk becomes exit code 1, with the code
// and its meaning on err.
int Fail(ctl::CtlContext& ctx, const std::string& what, int result) {
    *ctx.err << "brommelivantos-ctl: " << what << ": result " << result << ": "
             << devices::ResultMeaning(result) << "\n";
    return 1;
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& out) {
    // A leading '-' is refused because strtoul accepts it and negates the value, turning "-1" into
    // the largest unsigned long.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "0x" as hex and a leading 0 as octal, so "0x10" and "16" both give 16, while
    // "010" gives 8.
    out = std::strtoul(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0' && out <= max;
}

bool NeedArgs(ctl::CtlContext& ctx, size_t n, const char* usage) {
    // The count must match exactly, so extra words are a usage error too, for which the callers
    // return 2.
    if (ctx.args.size() == n) return true;
    *ctx.err << "usage: brommelivantos-ctl " << usage << "\n";
    return false;
}

int InfoCommand(ctl::CtlContext& ctx) {
    if (!NeedArgs(ctx, 1, "info KIND")) return 2;
    ctl::CommandSession s;
    // Open has already printed its reason, so a failed open only returns 1.
    if (!s.Open(ctx, ctx.args[0])) return 1;
    devices::DeviceInfo info;
    const int r = s.Channel().ReadInfo(info);
    if (r != devices::kResultOk) return Fail(ctx, "info", r);
    PrintFields(ctx,
                {Num("keys", info.KeyCount()), Num("macro_memory_bytes", info.MacroMemoryBytes()),
                 Num("dpi_code", info.DpiCode()), Num("dpi_step", info.DpiStep()),
                 Num("dpi_max_steps", info.DpiMaxSteps()), Num("dpi_min", info.DpiMin()),
                 Text("raw", ctl::Hex(info.bytes))});
    return 0;
}

int StatusCommand(ctl::CtlContext& ctx) {
    if (!NeedArgs(ctx, 1, "status KIND")) return 2;
    ctl::CommandSession s;
    if (!s.Open(ctx, ctx.args[0])) return 1;
    devices::StatusBlock status;
    const int r = s.Channel().ReadStatus(status);
    if (r != devices::kResultOk) return Fail(ctx, "status", r);
    const unsigned phone = status.PhoneKind();
    std::vector<Field> fields = {
        Num("battery", status.Battery()),
        Text("charge_state", devices::PowerStateName(status.PowerStateByte())),
        Text("wireless", status.OnReceiver() ? "yes" : "no")};
    // The phone's number and the name the window shows for it.
    const std::string name = devices::PhoneKindName(static_cast<uint8_t>(phone));
    // Phone 0 prints "none" in both forms. Otherwise JSON splits the number and the name into two
    // fields, while the text form joins them as the number followed by the name in parentheses.
    if (!phone)
        fields.push_back(Text("phone", "none"));
    else if (ctx.json)
        fields.insert(fields.end(), {Num("phone", phone), Text("phone_name", name)});
    else
        fields.push_back({"phone", std::to_string(phone) + " (" + name + ")", true});
    PrintFields(ctx, fields);
    return 0;
}

int ReadMemoryCommand(ctl::CtlContext& ctx) {
    if (!NeedArgs(ctx, 3, "read-memory KIND OFFSET LENGTH")) return 2;
    unsigned long offset = 0, length = 0;
    // OFFSET may go up to 0xFFFF and LENGTH up to 0x10000, but their sum may not pass 65536. For
    // example, offset 0xFFF0 with length 16 reaches 65536 exactly and passes, while length 17
    // fails.
    if (!ParseNumber(ctx.args[1], 0xFFFF, offset) || !ParseNumber(ctx.args[2], 0x10000, length) ||
        offset + length > 0x10000) {
        *ctx.err << "brommelivantos-ctl: OFFSET and LENGTH must be numbers with OFFSET + LENGTH "
                    "at most 65536\n";
        return 2;
    }
    // Zero passes the range check above, so it is refused separately.
    if (length == 0) {
        *ctx.err << "brommelivantos-ctl: LENGTH must be at least 1\n";
        return 2;
    }
    // The arguments are checked before the device is opened, so a bad number never reaches it.
    ctl::CommandSession s;
    if (!s.Open(ctx, ctx.args[0])) return 1;
    std::vector<uint8_t> bytes(length);
    // The cast loses no bits because offset was capped at 0xFFFF.
    const int r = s.Channel().ReadMemory(static_cast<uint16_t>(offset), bytes);
    if (r != devices::kResultOk) return Fail(ctx, "read-memory", r);
    if (ctx.json) {
        PrintFields(ctx,
                    {Num("offset", offset), Num("length", length), Text("bytes", ctl::Hex(bytes))});
        return 0;
    }
    // The text form prints 16 bytes a line with a shorter last line, e.g. 40 bytes give lines of
    // 16, 16 and 8.
    for (size_t at = 0; at < bytes.size(); at += 16) {
        const size_t n = std::min<size_t>(16, bytes.size() - at);
        *ctx.out << ctl::Hex(std::span<const uint8_t>(bytes).subspan(at, n)) << "\n";
    }
    return 0;
}

int LinkCommand(ctl::CtlContext& ctx) {
    if (!NeedArgs(ctx, 1, "link KIND")) return 2;
    ctl::CommandSession s;
    if (!s.Open(ctx, ctx.args[0])) return 1;
    // The answer comes from the channel just opened, so it depends on whether the session went
    // through the cable or the receiver.
    const char* state = s.Channel().IsLinkUp() ? "up" : "down";
    if (ctx.json)
        PrintFields(ctx, {Text("link", state)});
    else
        *ctx.out << state << "\n";
    return 0;
}

}  // namespace

BROM_CTL_COMMAND("info", "info KIND",
                 "Reads the device's information block and prints keys, macro_memory_bytes,\n"
                 "dpi_code, dpi_step, dpi_max_steps, dpi_min and the 34 raw bytes in hex.\n"
                 "KIND is mouse, keyboard, mousepad or headset; the cable is used when\n"
                 "present, else the receiver. With --json: one JSON object.",
                 &InfoCommand);
BROM_CTL_COMMAND("status", "status KIND",
                 "Reads the power status: battery (percent), charge_state (powered, charging,\n"
                 "battery), wireless (yes on the receiver) and phone (the kind of phone on a\n"
                 "charging pad, its number and name, or none).",
                 &StatusCommand);
BROM_CTL_COMMAND("read-memory", "read-memory KIND OFFSET LENGTH",
                 "Reads LENGTH bytes (1 or more) of the device's settings memory at OFFSET\n"
                 "(decimal or 0x hex) and prints them in hex, 16 bytes a line.",
                 &ReadMemoryCommand);
BROM_CTL_COMMAND("link", "link KIND",
                 "Prints up or down: whether the device answers. On the cable it is always up\n"
                 "(nothing is sent); through the receiver a link check is sent.",
                 &LinkCommand);
