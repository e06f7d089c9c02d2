/*
 * Builds the 64-byte command reports and names the result codes. Make places the report id, the
 * command code, the chunk length and the little-endian offset, and copies at most 56 data bytes
 * from byte 8. It stores the checksum last, because the checksum covers bytes 3 to 63.
 * ResultMeaning maps each known result code to a short text.
 */
#include "devices/CommandReport.h"

#include <algorithm>

namespace devices {

const char* ResultMeaning(int result) {
    switch (result) {
        case kResultOk:
            return "success";
        case kResultNoAnswer:
            return "channel not open, or no answer from the device";
        case kResultWriteFailed:
            return "the report could not be written";
        case kResultNotReachable:
            return "the receiver cannot reach the device (is it switched on?)";
        case kResultRejectedFF:
            return "the device rejected the command (status 0xFF)";
        case kResultRejectedFE:
            return "the device rejected the command (status 0xFE)";
        case kResultBadBank:
            return "key table bank other than 0";
        case kResultDropped:
            return "light frame dropped while the channel was busy";
        default:
            return "unknown result";
    }
}

// Bytes 0 to 2 (the report id and the checksum itself) are left out of the sum. The largest
// possible sum is 61 × 255 = 15555, so the mask never drops bits.
uint16_t ReportChecksum(std::span<const uint8_t, kReportSize> report) {
    unsigned sum = 0;
    for (size_t i = 3; i < kReportSize; ++i)
        sum += report[i];
    return static_cast<uint16_t>(sum & 0xFFFF);
}

CommandReport CommandReport::Make(uint8_t code, uint8_t length, uint16_t offset,
                                  std::span<const uint8_t> data) {
    CommandReport r;
    r.bytes[0] = kCommandReportId;
    r.bytes[3] = code;
    r.SetChunk(length, offset);
    // Data longer than 56 bytes is cut off. Bytes after the copied data stay zero, since the
    // report starts zero-filled.
    const size_t n = std::min(data.size(), kMaxDataBytes);
    std::copy_n(data.begin(), n, r.bytes.begin() + kDataOffset);
    r.StoreChecksum();
    return r;
}

// The offset is stored low byte first: 0x1234 gives bytes[5] = 0x34 and bytes[6] = 0x12.
void CommandReport::SetChunk(uint8_t length, uint16_t offset) {
    bytes[4] = length;
    bytes[5] = static_cast<uint8_t>(offset & 0xFF);
    bytes[6] = static_cast<uint8_t>(offset >> 8);
}

// Call this after any change to bytes 3 to 63, or the stored sum no longer matches. The low byte
// goes to byte 1 and the high byte to byte 2.
void CommandReport::StoreChecksum() {
    const uint16_t sum = ReportChecksum(bytes);
    bytes[1] = static_cast<uint8_t>(sum & 0xFF);
    bytes[2] = static_cast<uint8_t>(sum >> 8);
}

}  // namespace devices
