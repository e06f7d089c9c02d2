/*
 * Simulates command firmware behind the command collection. Each host write of a full command
 * frame is recorded and then checked in order: checksum, receiver link, injected fault. It then
 * goes either to a data command, which reads or writes one memory region at an offset, or to a
 * control command. Each result passes through Answer, which emits a checksummed reply frame. All
 * firmware state sits under mutex_, which OnHostWrite holds for the whole command; the accessors
 * lock it too and return copies. HeadsetModel adds LED registers written through synchronous
 * output reports.
 */
#include "sim/models/FirmwareModel.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "sim/Descriptors.h"

namespace sim::models {
namespace {

// Frame layout: byte 0 report ID, bytes 1-2 checksum (low, high), 3 command code, 4 data length,
// 5-6 offset little-endian, 7 status in answers, data from byte 8.
constexpr size_t kFrame = kCommandReportBytes;
constexpr size_t kData = 8;
constexpr size_t kMaxData = kFrame - kData;
constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusBad = 0xFF;          // malformed or out of range
constexpr uint8_t kStatusUnsupported = 0xFE;  // not a command of this product
constexpr uint8_t kStatusNotNow = 0xFE;       // a write the device does not take now
constexpr size_t kReceiverMaxData = 24;       // data bytes of one receiver packet
// This value serves as both the link-check command code and the code of the reply sent while a
// receiver's link is down.
constexpr uint8_t kUnreachable = 0xAA;
constexpr size_t kColourBankBytes = 512;
constexpr size_t kLightFrameBytes = 512;

// Little-endian offset from bytes 5-6, e.g. 0x10, 0x02 gives 0x0210 = 528.
uint16_t Offset(const uint8_t* r) {
    return static_cast<uint16_t>(r[5] | (r[6] << 8));
}

}  // namespace

// Sums bytes 3 to the frame end, so the sum covers code, length, offset, status and data but not
// the report ID or the checksum itself. It is truncated to 16 bits; e.g. a frame with only code
// 0x03 and length 4 sums to 7.
uint16_t FirmwareChecksum(const uint8_t* report) {
    uint32_t sum = 0;
    for (size_t i = 3; i < kFrame; ++i)
        sum += report[i];
    return static_cast<uint16_t>(sum);
}

// A command that reads or writes one memory region at the report's offset.
// A grouped write is taken only between BeginWrite and EndWrite (and through
// the mouse's receiver only right after a link check).
struct FirmwareModel::DataCommand {
    uint8_t code;
    Region region;
    bool write;
    bool grouped = false;
    bool anyChunk = false;  // chunks of 56 bytes also through the receiver
};

// Linear search of a fixed table. nullptr sends the code to HandleControl instead. For example,
// 0x17 writes the shoot region, is grouped, and may use full-size chunks through a receiver.
const FirmwareModel::DataCommand* FirmwareModel::FindDataCommand(uint8_t code) {
    static constexpr DataCommand kCommands[] = {
        {0x03, Region::Info, false},          {0x05, Region::Settings, false},
        {0x06, Region::Settings, true, true}, {0x07, Region::KeyTable, false},
        {0x09, Region::KeyTable, true, true}, {0x0A, Region::Colours, false},
        {0x0B, Region::Colours, true},        {0x12, Region::LightFrame, true},
        {0x15, Region::Macros, true, true},   {0x17, Region::Shoot, true, true, true},
        {0x1A, Region::Status, false},        {0x1B, Region::KeyLightMap, false},
    };
    for (const auto& c : kCommands)
        if (c.code == code) return &c;
    return nullptr;
}

// keyTable_ and keyLightMap_ have fixed sizes and take a copy of the facts. Macro memory is info
// byte 6 × 128 (the mouse's 16 gives 2048). The colour memory is 512 bytes per bank, and the light
// frame exists only for streaming models. Zero-sized regions answer "unsupported".
FirmwareModel::FirmwareModel(std::string name, uint16_t vendorId, uint16_t productId,
                             uint16_t version, FirmwareFacts facts, bool receiver)
    : SimDevice(std::move(name), vendorId, productId, version),
      facts_(std::move(facts)),
      receiver_(receiver),
      info_(facts_.info.begin(), facts_.info.end()),
      settings_(facts_.settings),
      keyTable_(512, 0),
      keyLightMap_(170, 0),
      colours_(facts_.colourBanks * kColourBankBytes, 0),
      macros_(size_t{facts_.info[6]} * 128, 0),
      shoot_(facts_.shootBytes, 0),
      status_(facts_.status.begin(), facts_.status.end()),
      lightFrame_(facts_.lightStream ? kLightFrameBytes : 0, 0) {
    // Facts longer than the buffer are cut off; shorter ones leave the rest zero.
    std::copy_n(facts_.keyTable.begin(), std::min(facts_.keyTable.size(), keyTable_.size()),
                keyTable_.begin());
    std::copy_n(facts_.keyLightMap.begin(),
                std::min(facts_.keyLightMap.size(), keyLightMap_.size()), keyLightMap_.begin());
}

// The headset exposes one collection on interface 3 with collection number 0. The other kinds
// share the interface-1 layout.
std::vector<SimCollection> FirmwareModel::Collections() const {
    switch (facts_.kind) {
        case ModelKind::Headset:
            return {{3, 0, 0x000C, 0x0001}};
        case ModelKind::MousePad:
            return {{1, 1, 0x0001, 0x0006},
                    {1, 2, 0x0001, 0x0080},
                    {1, kEventCollection, 0x000C, 0x0001},
                    {1, kCommandCollection, 0xFF1C, 0x0092}};
        case ModelKind::Mouse:
        case ModelKind::Keyboard:
            break;
    }
    // Mouse and keyboard also have their boot interface 0.
    const uint16_t bootUsage = facts_.kind == ModelKind::Mouse ? 0x0002 : 0x0006;
    return {{0, 0, 0x0001, bootUsage},
            {1, 1, 0x0001, 0x0006},
            {1, 2, 0x0001, 0x0080},
            {1, kEventCollection, 0x000C, 0x0001},
            {1, kCommandCollection, 0xFF1C, 0x0092}};
}

// An interface with no descriptor, or an unknown one, gets an empty vector.
std::vector<uint8_t> FirmwareModel::ReportDescriptor(uint16_t interfaceNumber) const {
    if (facts_.kind == ModelKind::Headset)
        return interfaceNumber == 3 ? sim::HeadsetDescriptor() : std::vector<uint8_t>{};
    if (interfaceNumber == 1) return sim::CommandInterfaceDescriptor();
    if (interfaceNumber == 0 && facts_.kind == ModelKind::Mouse) return sim::BootMouseDescriptor();
    if (interfaceNumber == 0 && facts_.kind == ModelKind::Keyboard)
        return sim::BootKeyboardDescriptor();
    return {};
}

// The headset's single collection has number 0, so its commands and events travel there.
uint16_t FirmwareModel::CommandCollectionNumber() const {
    return facts_.kind == ModelKind::Headset ? 0 : kCommandCollection;
}

uint16_t FirmwareModel::EventCollectionNumber() const {
    return facts_.kind == ModelKind::Headset ? 0 : kEventCollection;
}

// Frames on other collections, frames that are too short, and frames with another report ID are
// dropped without an answer. The lock stays held through Answer's Emit calls.
void FirmwareModel::OnHostWrite(const SimCollection& to, const uint8_t* data, size_t len) {
    if (to.collectionNumber != CommandCollectionNumber()) return;
    if (len < kFrame || data[0] != kCommandReportId) return;  // not a command report
    std::lock_guard lock(mutex_);
    HandleCommand(data);
}

void FirmwareModel::HandleCommand(const uint8_t* report) {
    // Recorded before any check, so rejected commands also appear in HostReports.
    hostReports_.emplace_back(report, report + kFrame);
    const uint8_t code = report[3];
    // Whether this command comes right after a link check or continues the
    // write of the command before; either holds for one command only.
    const bool linked =
        afterLinkCheck_ || (writeInProgress_.code != 0 && writeInProgress_.code == code &&
                            writeInProgress_.nextOffset == Offset(report));
    // Both flags are cleared before any check, so every command, even a rejected one, breaks a
    // chain. Only a successful write or a link check re-arms them.
    afterLinkCheck_ = false;
    writeInProgress_ = {};
    const uint16_t sum = FirmwareChecksum(report);
    // A bad checksum is answered with the request's own code and kStatusBad.
    if (report[1] != (sum & 0xFF) || report[2] != (sum >> 8)) {
        Answer(code, report, kStatusBad, {});
        return;
    }
    // While the receiver's link is down, the answer carries code kUnreachable with status OK, not
    // the command's code.
    if (receiver_ && !linkUp_) {
        Answer(kUnreachable, report, kStatusOk, {});
        return;
    }
    // A fault that fires consumes the command, and its own answers, if any, replace the normal
    // one.
    if (ApplyFault(code, report)) return;

    std::vector<uint8_t> data;
    uint8_t status = kStatusUnsupported;
    if (const DataCommand* cmd = FindDataCommand(code))
        status = HandleData(*cmd, report, linked, data);
    else
        status = HandleControl(code, data);
    // Every command that gets this far gets exactly one answer.
    Answer(code, report, status, data);
}

// onlyCode 0 matches every code. skip lets that many matching commands through first. commands
// counts the faulted commands, and a negative count never runs out. Example: skip 1, commands 2
// lets one matching command pass, faults the next two, then switches the fault off.
bool FirmwareModel::ApplyFault(uint8_t code, const uint8_t*) {
    Fault& f = fault_;
    if (f.kind == FaultKind::None || f.commands == 0) return false;
    if (f.onlyCode != 0 && f.onlyCode != code) return false;
    if (f.skip > 0) {
        --f.skip;
        return false;
    }
    // The copy is taken before the decrement, so the last faulted command still sees the fault's
    // kind.
    const Fault now = f;
    if (f.commands > 0 && --f.commands == 0) f.kind = FaultKind::None;
    switch (now.kind) {
        case FaultKind::NoAnswer:
            return true;
        case FaultKind::WrongCode: {
            // The wrong-code frames flip the high bit of the code and carry zero length and
            // offset. With answers 0 this acts like NoAnswer.
            uint8_t wrong[kFrame] = {kCommandReportId};
            wrong[3] = static_cast<uint8_t>(code ^ 0x80);
            for (int i = 0; i < now.answers; ++i)
                Answer(wrong[3], wrong, kStatusOk, {});
            return true;
        }
        case FaultKind::Status: {
            // The forced-status answer echoes only the code; length and offset are zero.
            uint8_t copy[kFrame] = {kCommandReportId};
            copy[3] = code;
            Answer(code, copy, now.status, {});
            return true;
        }
        case FaultKind::None:
            break;
    }
    return false;
}

// The key table and key light map count as absent when the facts supplied none, even though their
// buffers exist.
std::vector<uint8_t>* FirmwareModel::RegionBytes(Region region) {
    switch (region) {
        case Region::Info:
            return &info_;
        case Region::Settings:
            return &settings_;
        case Region::KeyTable:
            return facts_.keyTable.empty() ? nullptr : &keyTable_;
        case Region::KeyLightMap:
            return facts_.keyLightMap.empty() ? nullptr : &keyLightMap_;
        case Region::Colours:
            return &colours_;
        case Region::Macros:
            return &macros_;
        case Region::Shoot:
            return &shoot_;
        case Region::Status:
            return &status_;
        case Region::LightFrame:
            return &lightFrame_;
        case Region::None:
            break;
    }
    return nullptr;
}

// The order of checks decides the status: region present, length limits, write group, link, then
// bounds. So an oversized chunk outside a group gets kStatusBad, not kStatusNotNow.
uint8_t FirmwareModel::HandleData(const DataCommand& cmd, const uint8_t* report, bool linked,
                                  std::vector<uint8_t>& data) {
    std::vector<uint8_t>* mem = RegionBytes(cmd.region);
    if (!mem || mem->empty()) return kStatusUnsupported;
    const size_t len = report[4];
    const size_t offset = Offset(report);
    if (len > kMaxData || (receiver_ && !cmd.anyChunk && len > kReceiverMaxData)) return kStatusBad;
    if (cmd.grouped && !inWriteGroup_) return kStatusNotNow;
    if (cmd.grouped && WritesNeedLinkCheck() && !linked) return kStatusNotNow;
    // Example: 1024 settings bytes, offset 1000, length 30 gives 1030 > 1024, so kStatusBad.
    if (offset + len > mem->size()) return kStatusBad;
    if (!cmd.write) {
        // A read returns exactly len bytes, which Answer places from byte 8.
        data.assign(mem->begin() + offset, mem->begin() + offset + len);
        return kStatusOk;
    }
    // The macro image header says how large the image is: refused whole
    // when it exceeds the memory.
    if (cmd.region == Region::Macros && offset == 0 && len >= 4) {
        // Only the first chunk is checked: its data bytes 2-3 give the image size little-endian.
        const size_t total = report[kData + 2] | (report[kData + 3] << 8);
        if (total > mem->size()) return kStatusBad;
    }
    std::copy_n(report + kData, len, mem->begin() + offset);
    // A write at offset 0 starts a new frame number. The log line is written once a write reaches
    // keys × 3 bytes; the keyboard's 126 keys give 378.
    if (cmd.region == Region::LightFrame && offset == 0) ++lightFrames_;
    if (cmd.region == Region::LightFrame && offset + len >= size_t(info_[5]) * 3) LogLightFrame();
    // Remembers the offset the next chunk needs for the linked test.
    writeInProgress_ = {cmd.code, offset + len};
    return kStatusOk;
}

// With BROMMELIVANTOS_SIM_FRAME_LOG naming a file, every light frame the
// host completes adds a line there: monotonic time in microseconds, the
// product, the frame's number, the sum of its bytes and how many are not 0.
// It lets a test or a measurement outside the program see the stream.
void FirmwareModel::LogLightFrame() {
    // The variable is read once per process. The file is opened in append mode and closed for each
    // frame.
    static const char* path = std::getenv("BROMMELIVANTOS_SIM_FRAME_LOG");
    if (!path || !*path) return;
    FILE* log = std::fopen(path, "a");
    if (!log) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Only the first keys × 3 bytes, bounded by the buffer, are summed and counted.
    const size_t length = std::min(lightFrame_.size(), size_t(info_[5]) * 3);
    const auto end = lightFrame_.begin() + std::ptrdiff_t(length);
    const unsigned long sum = std::accumulate(lightFrame_.begin(), end, 0ul);
    const long lit = std::count_if(lightFrame_.begin(), end, [](uint8_t b) { return b != 0; });
    std::fprintf(log, "%lld %s %llu %lu %ld\n",
                 static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000, Name().c_str(),
                 static_cast<unsigned long long>(lightFrames_), sum, lit);
    std::fclose(log);
}

// 0x01 opens a write group, and repeated opens do not nest. 0x02 closes it, counting only a group
// that was open. 0x1C is keyboard-only and stays on until LosePower. The link check answers 0xFF
// and arms afterLinkCheck_ for the next command only.
uint8_t FirmwareModel::HandleControl(uint8_t code, std::vector<uint8_t>& data) {
    switch (code) {
        case 0x01:
            inWriteGroup_ = true;
            return kStatusOk;
        case 0x02:
            if (inWriteGroup_) ++writeGroups_;
            inWriteGroup_ = false;
            return kStatusOk;
        case 0x1C:
            if (facts_.kind != ModelKind::Keyboard) return kStatusUnsupported;
            hostLight_ = true;
            return kStatusOk;
        case kUnreachable:  // link check: byte 8 = 0xFF while the device is reached
            data = {0xFF};
            afterLinkCheck_ = true;
            return kStatusOk;
        default:
            return kStatusUnsupported;
    }
}

// The answer echoes the request's length and offset bytes and truncates data to kMaxData. The
// checksum is computed while bytes 1-2 are still zero and outside the sum.
void FirmwareModel::Answer(uint8_t code, const uint8_t* report, uint8_t status,
                           const std::vector<uint8_t>& data) {
    std::vector<uint8_t> a(kFrame, 0);
    a[0] = kCommandReportId;
    a[3] = code;
    a[4] = report[4];
    a[5] = report[5];
    a[6] = report[6];
    a[7] = status;
    std::copy_n(data.begin(), std::min(data.size(), kMaxData), a.begin() + kData);
    const uint16_t sum = FirmwareChecksum(a.data());
    a[1] = static_cast<uint8_t>(sum);
    a[2] = static_cast<uint8_t>(sum >> 8);
    Emit(CommandCollectionNumber(), std::move(a));
}

// Taking mutex_ makes a link change wait for any command in progress.
void FirmwareModel::SetLinkUp(bool up) {
    std::lock_guard lock(mutex_);
    linkUp_ = up;
}

bool FirmwareModel::LinkUp() const {
    std::lock_guard lock(mutex_);
    return linkUp_;
}

void FirmwareModel::SetFault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

void FirmwareModel::SetStatusBlock(const std::array<uint8_t, 6>& status) {
    std::lock_guard lock(mutex_);
    status_.assign(status.begin(), status.end());
}

// Power loss switches host light control off and blanks the frame, but keeps the frame count and
// all memory regions.
void FirmwareModel::LosePower() {
    std::lock_guard lock(mutex_);
    hostLight_ = false;
    std::fill(lightFrame_.begin(), lightFrame_.end(), uint8_t(0));
}

// Event report: ID, then the value little-endian. No firmware lock is needed because Emit locks
// its own queue.
void FirmwareModel::RaiseEvent(uint16_t value) {
    Emit(EventCollectionNumber(),
         {kEventReportId, static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)});
}

// The low nibble is both stored as the active profile in settings byte 0 and sent in the event;
// e.g. profile 3 gives event 0x1003.
void FirmwareModel::RaiseProfileSwitch(uint8_t profile) {
    {
        std::lock_guard lock(mutex_);
        if (!settings_.empty()) settings_[0] = profile & 0x0F;
    }
    RaiseEvent(static_cast<uint16_t>(0x1000 | (profile & 0x0F)));
}

// Example on the mouse (stride 128, stage byte 12): profile 2, stage 4 sets settings[268] = 4 and
// raises 0x1142.
void FirmwareModel::RaiseDpiSwitch(uint8_t profile, uint8_t stage) {
    {
        std::lock_guard lock(mutex_);
        if (!settings_.empty()) settings_[0] = profile & 0x0F;
        const size_t at =
            size_t{facts_.pageStride} * (profile & 0x0F) + size_t(facts_.dpiStageByte);
        if (facts_.dpiStageByte >= 0 && at < settings_.size()) settings_[at] = stage & 0x0F;
    }
    RaiseEvent(static_cast<uint16_t>(0x1100 | ((stage & 0x0F) << 4) | (profile & 0x0F)));
}

// Copies the first 34 bytes of the info region.
std::array<uint8_t, 34> FirmwareModel::Info() const {
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 34> out{};
    std::copy_n(info_.begin(), out.size(), out.begin());
    return out;
}

std::vector<uint8_t> FirmwareModel::Settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void FirmwareModel::SetSettingsByte(size_t offset, uint8_t value) {
    std::lock_guard lock(mutex_);
    if (offset < settings_.size()) settings_[offset] = value;
}

// Three bytes per key, with the key count taken from info byte 5; the mouse's 12 keys give 36
// bytes.
std::vector<uint8_t> FirmwareModel::KeyTable() const {
    std::lock_guard lock(mutex_);
    return std::vector<uint8_t>(
        keyTable_.begin(), keyTable_.begin() + std::min(keyTable_.size(), 3u * size_t{info_[5]}));
}

// One byte per key, with the key count taken from info byte 5.
std::vector<uint8_t> FirmwareModel::KeyLightMap() const {
    std::lock_guard lock(mutex_);
    return std::vector<uint8_t>(
        keyLightMap_.begin(),
        keyLightMap_.begin() + std::min(keyLightMap_.size(), size_t{info_[5]}));
}

std::vector<uint8_t> FirmwareModel::MacroMemory() const {
    std::lock_guard lock(mutex_);
    return macros_;
}

size_t FirmwareModel::MacroCapacity() const {
    std::lock_guard lock(mutex_);
    return macros_.size();
}

std::vector<uint8_t> FirmwareModel::ShootMemory() const {
    std::lock_guard lock(mutex_);
    return shoot_;
}

// A bank past the end gives an empty vector. Bank 3 of 4 gives bytes 1536 to 2047.
std::vector<uint8_t> FirmwareModel::ColourBank(size_t bank) const {
    std::lock_guard lock(mutex_);
    if ((bank + 1) * kColourBankBytes > colours_.size()) return {};
    return std::vector<uint8_t>(colours_.begin() + bank * kColourBankBytes,
                                colours_.begin() + (bank + 1) * kColourBankBytes);
}

std::vector<uint8_t> FirmwareModel::LastLightFrame() const {
    std::lock_guard lock(mutex_);
    return lightFrame_;
}

uint64_t FirmwareModel::LightFrameCount() const {
    std::lock_guard lock(mutex_);
    return lightFrames_;
}

bool FirmwareModel::HostLightControlOn() const {
    std::lock_guard lock(mutex_);
    return hostLight_;
}

// Only a mouse behind a receiver needs a link check or continuation before a grouped write.
bool FirmwareModel::WritesNeedLinkCheck() const {
    return receiver_ && facts_.kind == ModelKind::Mouse;
}

bool FirmwareModel::InWriteGroup() const {
    std::lock_guard lock(mutex_);
    return inWriteGroup_;
}

uint64_t FirmwareModel::CompletedWriteGroups() const {
    std::lock_guard lock(mutex_);
    return writeGroups_;
}

std::vector<std::vector<uint8_t>> FirmwareModel::HostReports() const {
    std::lock_guard lock(mutex_);
    return hostReports_;
}

size_t FirmwareModel::HostReportCount() const {
    std::lock_guard lock(mutex_);
    return hostReports_.size();
}

void FirmwareModel::ClearHostReports() {
    std::lock_guard lock(mutex_);
    hostReports_.clear();
}

// --- headset -------------------------------------------------------------

HeadsetModel::HeadsetModel(std::string name, uint16_t vendorId, uint16_t productId,
                           uint16_t version)
    : FirmwareModel(std::move(name), vendorId, productId, version, HeadsetFacts(), false) {}

// Accepts a frame of kLedReportBytes with the LED report ID, one of two targets, a register from
// 0xAA to 0xAF and byte 3 zero. The register's 7 or 6 components must each be at most
// kMaxComponent, and every later byte must be 0. Refusals are only counted. Accepted values
// replace that register and are appended to the order history.
bool HeadsetModel::OnSetOutputReport(const SimCollection&, const uint8_t* data, size_t len) {
    const bool framed = len == kLedReportBytes && data[0] == kLedReportId;
    const uint8_t target = framed ? data[1] : 0, reg = framed ? data[2] : 0;
    // Registers 0xAA..0xAC hold LEDs 0..6, 0xAD..0xAF LEDs 7..12.
    const size_t leds = reg <= 0xAC ? 7 : 6;
    bool ok =
        framed && (target == 0x22 || target == 0x44) && reg >= 0xAA && reg <= 0xAF && data[3] == 0;
    for (size_t i = 4; ok && i < len; ++i)
        ok = i < 4 + leds ? data[i] <= kMaxComponent : data[i] == 0;
    std::lock_guard lock(mutex_);
    if (!ok) {
        ++refusedLedReports_;
        return false;
    }
    std::array<uint8_t, 7> values{};
    // For a 6-LED register the last slot stays 0.
    std::copy_n(data + 4, leds, values.begin());
    leds_[{target, reg}] = values;
    ledOrder_.emplace_back(target, reg);
    ++ledReports_;
    return true;
}

// A register never written reads as all zeros.
std::array<uint8_t, 7> HeadsetModel::LedRegister(uint8_t target, uint8_t reg) const {
    std::lock_guard lock(mutex_);
    auto it = leds_.find({target, reg});
    return it == leds_.end() ? std::array<uint8_t, 7>{} : it->second;
}

size_t HeadsetModel::LedReportCount() const {
    std::lock_guard lock(mutex_);
    return ledReports_;
}

size_t HeadsetModel::RefusedLedReports() const {
    std::lock_guard lock(mutex_);
    return refusedLedReports_;
}

std::vector<std::pair<uint8_t, uint8_t>> HeadsetModel::LedReportOrder() const {
    std::lock_guard lock(mutex_);
    return ledOrder_;
}

// Power loss also forgets the LED registers, but keeps the counters and the order history.
void HeadsetModel::LosePower() {
    FirmwareModel::LosePower();
    std::lock_guard lock(mutex_);
    leds_.clear();
}

// Clears the history and counters but keeps the current register values.
void HeadsetModel::ClearLedReports() {
    std::lock_guard lock(mutex_);
    ledOrder_.clear();
    ledReports_ = 0;
    refusedLedReports_ = 0;
}

}  // namespace sim::models
