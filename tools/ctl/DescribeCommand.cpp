// brommelivantos-ctl describe: what our report-descriptor parser makes of a
// device's descriptor (a hidraw node, a path of the tool's list, or a file),
// so that a user with a new device revision can see what the program sees.
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hid/DescriptorFile.h"
#include "hid/HidBus.h"
#include "hid/HidrawBus.h"
#include "hid/ReportDescriptor.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The descriptor a command-line argument names: a hidraw node (alone or as a
// path of the list), a simulated product's path, or a file.
bool ReadDescriptor(const std::string& target, Bytes& out, std::string& error) {
    // The cast gives null when the hidraw factory returns another kind of bus, and then the node
    // lookup is skipped.
    const auto hidraw = std::dynamic_pointer_cast<hid::CHidrawBus>(hid::MakeHidrawBus());
    if (hidraw) {
        const std::string node = hidraw->NodeName(target);
        // Once the target names a hidraw node, the answer is final. A failed read is an error,
        // with no fallback to a bus path or a file.
        if (!node.empty()) {
            if (hidraw->ReadReportDescriptor(node, out)) return true;
            error = "no hidraw node " + node + " with a readable report descriptor";
            return false;
        }
    }
    // A '#' marks a bus path, such as a simulated product's. If opening it fails, the target is
    // still tried as a file.
    if (target.find('#') != std::string::npos) {
        if (auto n = hid::ActiveBus().Open(target, false, false, nullptr)) {
            // The descriptor is taken from the opened device's identity.
            out = n->Identity().reportDescriptor;
            return true;
        }
    }
    // Anything left is read as a descriptor file, which fills error on failure.
    return hid::ReadDescriptorFile(target, out, error);
}

std::string IdList(const std::vector<uint8_t>& ids, const char* separator) {
    std::string text;
    for (uint8_t id : ids)
        text += (text.empty() ? "" : separator) + std::to_string(id);
    return text;
}

void PrintJson(std::ostream& out, const hid::ParsedDescriptor& p) {
    out << "{\"ok\": true, \"usesReportIds\": " << (p.usesReportIds ? "true" : "false")
        << ", \"collections\": [";
    for (size_t i = 0; i < p.collections.size(); ++i) {
        const hid::HidCollectionInfo& c = p.collections[i];
        // Usage page and usage are printed here as decimal numbers, while the text form shows them
        // as four hex digits.
        out << (i ? ", " : "") << "{\"usagePage\": " << c.usagePage << ", \"usage\": " << c.usage
            << ", \"reportIds\": [" << IdList(c.reportIds, ", ")
            << "], \"input\": " << c.ReportBytes(hid::ReportType::Input)
            << ", \"output\": " << c.ReportBytes(hid::ReportType::Output)
            << ", \"feature\": " << c.ReportBytes(hid::ReportType::Feature) << "}";
    }
    out << "]}\n";
}

void PrintText(std::ostream& out, const std::string& target, size_t bytes,
               const hid::ParsedDescriptor& p) {
    // The plural is dropped only for exactly one collection, so zero prints "0 top-level
    // collections".
    out << target << ": " << bytes << " bytes, " << p.collections.size() << " top-level collection"
        << (p.collections.size() == 1 ? "" : "s") << ", report IDs "
        << (p.usesReportIds ? "used" : "not used") << "\n";
    out << "collection\tusage page\tusage\treport IDs\tinput\toutput\tfeature\n";
    for (size_t i = 0; i < p.collections.size(); ++i) {
        const hid::HidCollectionInfo& c = p.collections[i];
        out << (i + 1) << "\t0x" << ctl::Hex(c.usagePage, 4) << "\t0x" << ctl::Hex(c.usage, 4)
            << "\t" << (c.reportIds.empty() ? "-" : IdList(c.reportIds, ",")) << "\t"
            << c.ReportBytes(hid::ReportType::Input) << "\t"
            << c.ReportBytes(hid::ReportType::Output) << "\t"
            << c.ReportBytes(hid::ReportType::Feature) << "\n";
    }
}

int RunDescribe(ctl::CtlContext& ctx) {
    if (ctx.args.size() != 1) {
        *ctx.err << "brommelivantos-ctl: describe takes one PATH or FILE (see --help)\n";
        return 2;
    }
    const std::string& target = ctx.args[0];
    Bytes bytes;
    std::string error;
    hid::ParsedDescriptor parsed;
    // The parser runs only when the read succeeded, and whichever step failed leaves its message
    // in error.
    const bool ok = ReadDescriptor(target, bytes, error) &&
                    hid::ParseReportDescriptor(bytes.data(), bytes.size(), parsed, &error);
    if (!ok) {
        // With --json the failure goes to out as an object with ok false, so a script reads a
        // single stream. The text form goes to err, and the exit code is 1 either way.
        if (ctx.json) {
            *ctx.out << "{\"ok\": false, \"error\": " << ctl::JsonString(error) << "}\n";
        } else {
            *ctx.err << "brommelivantos-ctl: " << target << ": " << error << "\n";
        }
        return 1;
    }
    if (ctx.json) {
        PrintJson(*ctx.out, parsed);
    } else {
        PrintText(*ctx.out, target, bytes.size(), parsed);
    }
    return 0;
}

BROM_CTL_COMMAND(
    "describe", "describe PATH|FILE",
    "What the program makes of a HID report descriptor: of a hidraw node (/dev/hidrawN,\n"
    "or a path as list prints it; with --simulate also a demo product's path), or of a\n"
    "file holding one, binary or as hex bytes (\"05 01 09 06 ...\", # comments).\n"
    "Prints the top-level collections: usage page, usage, report IDs (0: the\n"
    "descriptor uses none) and the input, output and feature report lengths in bytes,\n"
    "the report-ID byte included. A descriptor the program refuses is an error that\n"
    "says why (exit 1). With --json: {\"ok\": true, \"usesReportIds\": ..., \"collections\":\n"
    "[{\"usagePage\", \"usage\", \"reportIds\", \"input\", \"output\", \"feature\"}]}, or\n"
    "{\"ok\": false, \"error\": ...}.",
    &RunDescribe);

}  // namespace
