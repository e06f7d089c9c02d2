// Writes the package's AppStream entry from its template: the line with
// @MODALIASES@ becomes one <modalias> line per product of the device
// catalogue, at the same indentation. Usage: brom-metainfo TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "hid/Catalog.h"

namespace {

constexpr const char* kMarker = "@MODALIASES@";

std::string ModaliasLines(const std::string& indent) {
    std::string lines;
    for (const hid::UsbProductId& id : hid::SupportedUsbProducts()) {
        if (!lines.empty()) lines += "\n" + indent;
        lines += "<modalias>" + hid::UsbModalias(id) + "</modalias>";
    }
    return lines;
}

[[nodiscard]] bool Fill(std::istream& in, std::ostream& out) {
    bool filled = false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(kMarker);
        if (at != std::string::npos) {
            line.replace(at, std::string(kMarker).size(), ModaliasLines(line.substr(0, at)));
            filled = true;
        }
        out << line << "\n";
    }
    return filled;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: brom-metainfo TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ostringstream text;
    if (!in || !Fill(in, text)) {
        std::cerr << "brom-metainfo: " << argv[1] << " cannot be read or has no " << kMarker
                  << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "brom-metainfo: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
