/*
 * Carries the program's commands to the device over whichever interface is active, the cable or
 * the receiver. Every exchange goes through DoExchange, which writes one zero-padded report and
 * reads up to two answers while holding ioLock_, so no other exchange can take its answer. Command
 * then judges the answer by its echoed code and status, and Transfer splits longer reads and
 * writes into chunks with 16-bit offsets. Configuration operations hold commandLock_ and light
 * operations hold lightLock_. The light streams drop their data instead of waiting while an
 * exchange is counted in busy_, and the trace hook sees every report written or read.
 */
#include "devices/DeviceChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/Debug.h"

namespace devices {

// Counts running exchanges; released on every exit path.
struct DeviceChannel::BusyGuard {
    explicit BusyGuard(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
    ~BusyGuard() { count_.fetch_sub(1); }
    // A reference to the channel's counter, so the guard must not outlive the channel.
    std::atomic<int>& count_;
};

namespace {

constexpr uint32_t kOffsetLimit = 0x10000;  // offsets travel in 16 bits

// Pads or cuts the report to 64 bytes and prints the title and then two lines of 32 bytes each,
// only while debug output is on.
void TraceHex(const char* title, std::span<const uint8_t> report) {
    if (!platform::DebugEnabled()) return;
    std::string a, b;
    FormatTraceLines(report, a, b);
    platform::DebugOut(title);
    platform::DebugOut(a);
    platform::DebugOut(b);
}

// Checks in order: a failed exchange passes its result through unchanged, then a mismatched code,
// then the two rejection statuses. Any other status counts as success.
int JudgeAnswer(int exchangeResult, uint8_t code, const CommandReport& answer) {
    if (exchangeResult != kResultOk) return exchangeResult;
    // An answer to some other command (a late answer of an earlier one) is
    // not this command's answer: its data must not be taken.
    if (answer.Code() != code) return kResultNoAnswer;
    if (answer.Status() == kStatusRejectedFF) return kResultRejectedFF;
    if (answer.Status() == kStatusRejectedFE) return kResultRejectedFE;
    return kResultOk;
}

}  // namespace

// Each byte is two hex digits. Bytes are separated by one space, with two spaces after every
// fourth byte and nothing after the last. Bytes past the end of the report print as 00, so a
// 10-byte report gives a first line ending in zeros and an all-zero second line.
void FormatTraceLines(std::span<const uint8_t> report, std::string& line1, std::string& line2) {
    auto line = [&](size_t from) {
        std::string s;
        for (size_t i = from; i < from + 32; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", i < report.size() ? report[i] : 0);
            s += hex;
            if (i + 1 < from + 32) s += (i % 4 == 3) ? "  " : " ";
        }
        return s;
    };
    line1 = line(0);
    line2 = line(32);
}

DeviceChannel::DeviceChannel() = default;

// Closes both interfaces, whichever of them was opened.
DeviceChannel::~DeviceChannel() {
    cable_.Close();
    receiver_.Close();
}

void DeviceChannel::SetReportTrace(ReportTraceHook hook) {
    std::lock_guard lock(traceMutex_);
    traceHook_ = std::move(hook);
}

// The hook runs with traceMutex_ held, so it must not call SetReportTrace or anything else that
// traces.
void DeviceChannel::Trace(bool written, std::span<const uint8_t> report) {
    std::lock_guard lock(traceMutex_);
    if (traceHook_) traceHook_(written, report);
}

Result DeviceChannel::Exchange(std::span<const uint8_t> command, std::span<uint8_t> answer,
                               size_t* bytesRead) {
    return DoExchange(command, answer, bytesRead, Mode::Traced);
}

// Quiet skips the debug print and, on the receiver, waits the shorter quiet read timeout; the
// trace hook still sees the reports.
Result DeviceChannel::ExchangeQuiet(std::span<const uint8_t> command, std::span<uint8_t> answer,
                                    size_t* bytesRead) {
    return DoExchange(command, answer, bytesRead, Mode::Quiet);
}

int DeviceChannel::DoExchange(std::span<const uint8_t> command, std::span<uint8_t> answer,
                              size_t* bytesRead, Mode mode) {
    // The count stays raised for the whole call, including the wait for ioLock_.
    BusyGuard busy(busy_);
    // Zeroed first, so every early return reports nothing read.
    if (bytesRead) *bytesRead = 0;
    if (!IsOpen()) return kResultNoAnswer;

    std::array<uint8_t, kReportSize> out{};
    std::copy_n(command.begin(), std::min(command.size(), kReportSize), out.begin());
    // Byte 3 is the command code the answer must echo; a command shorter than four bytes has code
    // 0, because the report was zero-filled.
    const uint8_t code = out[3];
    if (mode == Mode::Traced) TraceHex("命令", out);

    std::array<uint8_t, kReportSize> in{};
    int result = kResultNoAnswer;
    size_t got = 0;
    {
        // One lock from the write through the reads: no other exchange can
        // take this command's answer.
        std::lock_guard io(ioLock_);
        // The link is chosen under the lock, so one exchange uses a single interface and its
        // timeouts even if SetLinkType runs meanwhile.
        const bool rx = OnReceiver();
        hid::CHidDevice& device = rx ? receiver_ : cable_;
        const int writeTimeout = rx ? kReceiverTimeoutMs : kCableTimeoutMs;
        const int readTimeout =
            rx ? (mode == Mode::Quiet ? kReceiverQuietTimeoutMs : kReceiverTimeoutMs)
               : kCableTimeoutMs;

        size_t put = 0;
        // A write that puts zero bytes also fails; this return leaves answer untouched and
        // bytesRead at 0.
        if (!device.WriteReport(out.data(), out.size(), &put, writeTimeout) || put == 0)
            return kResultWriteFailed;
        Trace(true, out);

        // The first read may be a late answer to an earlier command, so a second read is tried,
        // and a timeout uses up an attempt too. Example: the first answer echoes another code and
        // the second read times out, so the result is kResultNoAnswer with got 0. If both answers
        // echo other codes, the result stays kResultOk and Command's JudgeAnswer turns the
        // mismatch into kResultNoAnswer.
        for (int attempt = 0; attempt < 2; ++attempt) {
            in.fill(0);
            got = 0;
            const bool ok = device.ReadReport(in.data(), in.size(), &got, readTimeout) && got > 0;
            result = ok ? kResultOk : kResultNoAnswer;
            if (!ok) {
                got = 0;
                continue;
            }
            Trace(false, in);
            if (in[3] == code) break;
            // Only on the receiver does this code end the reads early.
            if (rx && in[3] == kNotReachableCode) {
                result = kResultNotReachable;
                break;
            }
        }
    }
    // The last read is copied even on failure; after a failed read it is all zeros.
    std::copy_n(in.begin(), std::min(answer.size(), in.size()), answer.begin());
    if (bytesRead) *bytesRead = std::min(got, answer.size());
    if (mode == Mode::Traced) TraceHex("返回", in);
    return result;
}

void DeviceChannel::SetLinkType(int type) {
    // Any type other than Receiver counts as the cable, and the chunk size follows the link.
    const bool rx = type == static_cast<int>(LinkType::Receiver);
    onReceiver_.store(rx);
    chunkSize_.store(rx ? kReceiverChunk : kCableChunk);
}

Result DeviceChannel::SetConfigLength(uint16_t length) {
    // A rejected length leaves the previous one in place.
    if (length > kMaxConfigLength) return kResultNoAnswer;
    configLength_.store(length);
    return kResultOk;
}

bool DeviceChannel::IsLinkUp() {
    if (!OnReceiver()) return true;
    return LinkCheck() == kResultOk;
}

int DeviceChannel::Command(CommandReport& report, CommandReport* answerOut, Mode mode) {
    CommandReport answer;
    size_t got = 0;
    // The answer is handed out even when it is judged a failure, so the caller can inspect its
    // status.
    const int r = DoExchange(report.bytes, answer.bytes, &got, mode);
    if (answerOut) *answerOut = answer;
    return JudgeAnswer(r, report.Code(), answer);
}

// An empty span sends nothing and succeeds. Chunks already done stay done when a later one fails.
// Example: 100 bytes with chunk 32 at base 0x40 go as offsets 0x40, 0x60, 0x80 and 0xA0 with
// lengths 32, 32, 32 and 4. Base 0xFFF0 with 32 bytes reaches 0x10010 and is refused before
// anything is sent.
int DeviceChannel::Transfer(uint8_t code, Direction dir, uint32_t baseOffset,
                            std::span<uint8_t> readInto, std::span<const uint8_t> writeFrom,
                            size_t chunk, Mode mode) {
    const size_t total = dir == Direction::Read ? readInto.size() : writeFrom.size();
    if (chunk == 0 || chunk > kMaxDataBytes) return kResultNoAnswer;
    if (baseOffset + total > kOffsetLimit) return kResultNoAnswer;  // offsets would wrap
    for (size_t pos = 0; pos < total; pos += chunk) {
        const size_t len = std::min(chunk, total - pos);
        const auto offset = static_cast<uint16_t>(baseOffset + pos);
        CommandReport report = CommandReport::Make(
            code, static_cast<uint8_t>(len), offset,
            dir == Direction::Write ? writeFrom.subspan(pos, len) : std::span<const uint8_t>{});
        CommandReport answer;
        const int r = Command(report, &answer, mode);
        if (r != kResultOk) return r;
        if (dir == Direction::Read)
            std::copy_n(answer.bytes.begin() + kDataOffset, len, readInto.begin() + pos);
    }
    return kResultOk;
}

Result DeviceChannel::BeginWrite() {
    // Holding commandLock_ around every multi-chunk transfer keeps another configuration command
    // from interleaving with its chunks.
    std::lock_guard lock(commandLock_);
    CommandReport r = CommandReport::Make(kCmdBeginWrite);
    return Command(r, nullptr);
}

Result DeviceChannel::EndWrite() {
    // The pause happens before the lock is taken, so other commands may go out during it.
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndWritePauseMs));
    std::lock_guard lock(commandLock_);
    CommandReport r = CommandReport::Make(kCmdEndWrite);
    return Command(r, nullptr);
}

Result DeviceChannel::ReadInfo(DeviceInfo& info) {
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdReadInfo, Direction::Read, 0, info.bytes, {}, ChunkSize());
}

Result DeviceChannel::ReadMemory(uint16_t offset, std::span<uint8_t> destination) {
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdReadMemory, Direction::Read, offset, destination, {}, ChunkSize());
}

Result DeviceChannel::WriteMemory(uint16_t offset, std::span<const uint8_t> data) {
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdWriteMemory, Direction::Write, offset, {}, data, ChunkSize());
}

Result DeviceChannel::ReadKeyTable(std::span<uint8_t> destination) {
    // The read is capped by the configured length; a shorter destination reads only its own size.
    const size_t n = std::min<size_t>(ConfigLength(), destination.size());
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdReadKeyTable, Direction::Read, 0, destination.first(n), {}, ChunkSize());
}

Result DeviceChannel::WriteKeyTable(std::span<const uint8_t> table, int bank) {
    // Only bank 0 is accepted.
    if (bank != 0) return kResultBadBank;
    const size_t n = std::min<size_t>(ConfigLength(), table.size());
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdWriteKeyTable, Direction::Write, 0, {}, table.first(n), ChunkSize());
}

Result DeviceChannel::ReadKeyColours(int bank, std::span<uint8_t> destination,
                                     unsigned bankStride) {
    if (bank < 0) return kResultNoAnswer;
    // The offset is bank × bankStride, so bank 2 with stride 0x200 starts at 0x400; Transfer
    // refuses it if offset plus size passes 0x10000.
    const size_t n = std::min(destination.size(), kMaxConfigLength);
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdReadKeyColours, Direction::Read, uint32_t(bank) * bankStride,
                    destination.first(n), {}, ChunkSize());
}

Result DeviceChannel::WriteKeyColours(std::span<const uint8_t> colours, int bank,
                                      unsigned bankStride) {
    if (bank < 0) return kResultNoAnswer;
    const size_t n = std::min(colours.size(), kMaxConfigLength);
    // This takes lightLock_ rather than commandLock_, so it is serialised with the light streams.
    std::lock_guard lock(lightLock_);
    return Transfer(kCmdWriteKeyColours, Direction::Write, uint32_t(bank) * bankStride, {},
                    colours.first(n), ChunkSize());
}

Result DeviceChannel::StreamLight(std::span<const uint8_t> frame) {
    std::lock_guard lock(lightLock_);
    const size_t total = std::min(frame.size(), kMaxConfigLength);
    const size_t chunk = ChunkSize();
    for (size_t pos = 0; pos < total; pos += chunk) {
        const size_t len = std::min(chunk, total - pos);
        // Only this chunk is skipped and counted; the rest of the frame is still sent.
        if (IsBusy()) {
            // A configuration command is on the wire: this chunk is dropped.
            platform::DebugOut("放弃灯光数据");
            droppedLight_.fetch_add(1);
            continue;
        }
        CommandReport report =
            CommandReport::Make(kCmdStreamLight, static_cast<uint8_t>(len),
                                static_cast<uint16_t>(pos), frame.subspan(pos, len));
        const int r = Command(report, nullptr, Mode::Quiet);
        if (r != kResultOk) return r;
    }
    return kResultOk;
}

Result DeviceChannel::StreamLightFrame(std::span<const uint8_t> frame) {
    std::lock_guard lock(lightLock_);
    const size_t total = std::min(frame.size(), kMaxConfigLength);
    const size_t chunk = ChunkSize();
    for (size_t pos = 0; pos < total; pos += chunk) {
        // The rest of the frame is abandoned and counted once, while chunks already sent stay
        // sent.
        if (IsBusy()) {
            droppedFrames_.fetch_add(1);
            return kResultDropped;
        }
        const size_t len = std::min(chunk, total - pos);
        CommandReport report =
            CommandReport::Make(kCmdStreamLight, static_cast<uint8_t>(len),
                                static_cast<uint16_t>(pos), frame.subspan(pos, len));
        const int r = Command(report, nullptr, Mode::Quiet);
        if (r != kResultOk) return r;
    }
    return kResultOk;
}

Result DeviceChannel::SendOutputReports(std::span<const uint8_t> reports, size_t reportSize) {
    // The data must hold whole reports: 130 bytes with reportSize 65 make two reports, and 100
    // bytes are refused.
    if (reportSize == 0 || reports.size() % reportSize != 0) return kResultNoAnswer;
    std::lock_guard light(lightLock_);
    if (!IsOpen()) return kResultNoAnswer;
    // An exchange that has begun owns the wire until its answer is read; one
    // that begins while the frame goes out waits for the I/O lock.
    std::unique_lock io(ioLock_, std::try_to_lock);
    if (IsBusy() || !io.owns_lock()) {
        platform::DebugOut("放弃灯光数据");
        droppedLight_.fetch_add(1);
        // A dropped frame still returns kResultOk; only droppedLight_ records it.
        return kResultOk;
    }
    hid::CHidDevice& device = ActiveInterface();
    for (size_t at = 0; at < reports.size(); at += reportSize) {
        const std::span<const uint8_t> report = reports.subspan(at, reportSize);
        // Output reports get no answer read back, and a failed one stops the rest.
        if (!device.SetOutputReport(report.data(), report.size())) return kResultWriteFailed;
        Trace(true, report);
    }
    return kResultOk;
}

Result DeviceChannel::WriteMacros(std::span<const uint8_t> image) {
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdWriteMacros, Direction::Write, 0, {}, image, ChunkSize());
}

Result DeviceChannel::WriteShootData(std::span<const uint8_t> image) {
    // Always chunked at the cable size, whatever the link.
    return Transfer(kCmdWriteShootData, Direction::Write, 0, {}, image, kCableChunk);
}

Result DeviceChannel::ReadStatus(uint16_t offset, std::span<uint8_t> destination) {
    // A single command: the size is capped at kMaxDataBytes, and data is copied only on success.
    const size_t n = std::min(destination.size(), kMaxDataBytes);
    std::lock_guard lock(commandLock_);
    CommandReport report = CommandReport::Make(kCmdReadStatus, static_cast<uint8_t>(n), offset);
    CommandReport answer;
    const int r = Command(report, &answer);
    if (r == kResultOk) std::copy_n(answer.bytes.begin() + kDataOffset, n, destination.begin());
    return r;
}

Result DeviceChannel::ReadStatus(StatusBlock& status) {
    const int r = ReadStatus(0, status.bytes);
    // The link flag records whether the block came through the receiver.
    if (r == kResultOk) status.SetLink(OnReceiver());
    return r;
}

Result DeviceChannel::ReadKeyLightMap(std::span<uint8_t> destination) {
    // Reads a third of the configured length, e.g. 100 bytes when it is 300, capped by the
    // destination.
    const size_t n = std::min<size_t>(ConfigLength() / 3, destination.size());
    std::lock_guard lock(commandLock_);
    return Transfer(kCmdReadKeyLightMap, Direction::Read, 0, destination.first(n), {}, ChunkSize());
}

Result DeviceChannel::HostLightControl() {
    std::lock_guard lock(commandLock_);
    CommandReport r = CommandReport::Make(kCmdHostLightControl);
    return Command(r, nullptr);
}

Result DeviceChannel::LinkCheck() {
    std::lock_guard lock(commandLock_);
    CommandReport report = CommandReport::Make(kCmdLinkCheck);
    CommandReport answer;
    const int r = Command(report, &answer);
    if (r != kResultOk) return r;
    // Success needs both an accepted command and 0xFF as the first data byte.
    return answer.bytes[kDataOffset] == 0xFF ? kResultOk : kResultNoAnswer;
}

}  // namespace devices
