// brommelivantos-ctl describe: what our report-descriptor parser makes of a
// device's descriptor (a hidraw node, a path of the tool's list, or a file),
// so that a user with a new device revision can see what the program sees.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "hid/HidBus.h"
#include "hid/HidrawBus.h"
#include "hid/ReportDescriptor.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A descriptor file as hex text ("05 01 09 06 ...", with comments) may be
// several times longer than its bytes.
constexpr size_t kMaxHexTextBytes = 16 * hid::kMaxDescriptorBytes;

// Hex text holds only printable ASCII and line breaks. A binary descriptor
// never does: its Collection item's prefix (0xA0..0xA3) is not ASCII.
bool IsText(const std::string& data) {
    for (unsigned char c : data) {
        if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Bytes as two hex digits each ("05", "0x05"), separated by blanks or
// commas; "#" and "//" start a comment that runs to the end of the line.
bool ParseHexText(const std::string& text, Bytes& out, std::string& error) {
    out.clear();
    size_t line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (c == '#' || text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
               text[end] != ',')
            ++end;
        std::string token = text.substr(i, end - i);
        i = end;
        if (token.size() == 4 && (token.rfind("0x", 0) == 0 || token.rfind("0X", 0) == 0))
            token = token.substr(2);
        const int hi = token.size() == 2 ? HexDigit(token[0]) : -1;
        const int lo = token.size() == 2 ? HexDigit(token[1]) : -1;
        if (hi < 0 || lo < 0) {
            error = "not a hex byte on line " + std::to_string(line) + ": " + token.substr(0, 16);
            return false;
        }
        if (out.size() >= hid::kMaxDescriptorBytes) {
            error = "descriptor longer than " + std::to_string(hid::kMaxDescriptorBytes) + " bytes";
            return false;
        }
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

// Reads at most `limit` more bytes of fd onto `data`; false on a read error.
bool ReadUpTo(int fd, std::string& data, size_t limit) {
    char buf[4096];
    while (data.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - data.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        data.append(buf, size_t(n));
    }
    return true;
}

// A descriptor file, binary or hex text. Only regular files are read, and
// never more than one byte past what a descriptor of either form may take.
bool ReadDescriptorFile(const std::string& path, Bytes& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder, not a descriptor file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file (give a hidraw node as /dev/hidrawN, or a descriptor file)";
        return false;
    }
    if (uint64_t(st.st_size) > kMaxHexTextBytes) {
        error = "file larger than " + std::to_string(kMaxHexTextBytes) + " bytes";
        return false;
    }
    std::string data;
    if (!ReadUpTo(fd, data, hid::kMaxDescriptorBytes + 1)) {
        error = std::strerror(errno);
        return false;
    }
    if (!IsText(data)) {
        if (data.size() > hid::kMaxDescriptorBytes) {
            error = "descriptor longer than " + std::to_string(hid::kMaxDescriptorBytes) + " bytes";
            return false;
        }
        out.assign(data.begin(), data.end());
        return true;
    }
    // Hex text: the rest of it, within its own bound (the file may have grown).
    if (!ReadUpTo(fd, data, kMaxHexTextBytes + 1)) {
        error = std::strerror(errno);
        return false;
    }
    if (data.size() > kMaxHexTextBytes) {
        error = "file larger than " + std::to_string(kMaxHexTextBytes) + " bytes";
        return false;
    }
    return ParseHexText(data, out, error);
}

// The descriptor a command-line argument names: a hidraw node (alone or as a
// path of the list), a simulated product's path, or a file.
bool ReadDescriptor(const std::string& target, Bytes& out, std::string& error) {
    const auto hidraw = std::dynamic_pointer_cast<hid::CHidrawBus>(hid::MakeHidrawBus());
    if (hidraw) {
        const std::string node = hidraw->NodeName(target);
        if (!node.empty()) {
            if (hidraw->ReadReportDescriptor(node, out)) return true;
            error = "no hidraw node " + node + " with a readable report descriptor";
            return false;
        }
    }
    if (target.find('#') != std::string::npos) {
        if (auto n = hid::ActiveBus().Open(target, false, false, nullptr)) {
            out = n->Identity().reportDescriptor;
            return true;
        }
    }
    return ReadDescriptorFile(target, out, error);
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
    const bool ok = ReadDescriptor(target, bytes, error) &&
                    hid::ParseReportDescriptor(bytes.data(), bytes.size(), parsed, &error);
    if (!ok) {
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
