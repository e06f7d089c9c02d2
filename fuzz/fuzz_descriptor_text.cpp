// Any bytes as a descriptor file's hex text: the reader refuses cleanly or
// gives at most one descriptor's bytes, which the parser then takes or
// refuses cleanly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hid/DescriptorFile.h"
#include "hid/ReportDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!hid::IsDescriptorText(text)) return 0;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!hid::ParseDescriptorText(text, bytes, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (bytes.size() > hid::kMaxDescriptorBytes) __builtin_trap();
    hid::ParsedDescriptor parsed;
    if (!hid::ParseReportDescriptor(bytes.data(), bytes.size(), parsed, &error) &&
        !parsed.collections.empty()) {
        __builtin_trap();
    }
    return 0;
}
