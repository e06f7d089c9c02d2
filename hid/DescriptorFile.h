#pragma once
// Report descriptors saved in files, for looking at what a device sends
// without the device: binary (as sysfs and dump tools give them) or hex text
// ("05 01 09 06 ...", two hex digits a byte, "0x" allowed, blanks or commas
// between, "#" and "//" comments to the end of the line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hid/ReportDescriptor.h"

namespace hid {

// The largest descriptor file read: hex text with comments may take several
// times the bytes it holds. A binary one holds at most kMaxDescriptorBytes.
constexpr size_t kMaxDescriptorFileBytes = 16 * kMaxDescriptorBytes;

// Whether file contents are hex text: printable ASCII and line breaks only.
// A binary descriptor never is: its Collection item's prefix (0xA0..0xA3)
// is not ASCII.
[[nodiscard]] bool IsDescriptorText(std::string_view data);

// The bytes hex text holds (at most kMaxDescriptorBytes); false with the
// reason and line of the first word that is no hex byte.
[[nodiscard]] bool ParseDescriptorText(std::string_view text, std::vector<uint8_t>& out,
                                       std::string& error);

// Reads a descriptor file of either form, unparsed. Only regular files are
// read (a folder, FIFO or device is refused before any read), and never
// more than one byte past what a descriptor of either form may take, so a
// huge or growing file is refused without being read whole.
[[nodiscard]] bool ReadDescriptorFile(const std::string& path, std::vector<uint8_t>& out,
                                      std::string& error);

}  // namespace hid
