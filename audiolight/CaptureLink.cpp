/*
 * Drives the capture program through ICaptureWindow. Connecting or disconnecting looks up the
 * window, stores its handle and then sends a fixed command sequence. Slider and style messages go
 * out only while that handle is non-zero, and any unanswered call clears it. AudioDaemonThreadPrc
 * repeats the lookup and start sequence on a timed loop, and its hooks decide which passes
 * connect.
 */
#include "audiolight/CaptureLink.h"

#include "app/CopyData.h"
#include "app/ipc/MessageNames.h"
#include "platform/Debug.h"

namespace audiolight {
namespace {
// Each name is the shared instance name with a fixed suffix, so all three names follow that one
// constant.
std::string Named(const char* suffix) {
    return std::string(app::ipc::kInstanceName) + suffix;
}
}  // namespace

std::string CaptureWindowClass() {
    return Named("AudioRecord");
}
std::string CaptureWindowTitle() {
    return Named("AUDIORECORD");
}
std::string CaptureMutexName() {
    return Named("AudioRecord");
}

bool CAudioCaptureLink::Send(ICaptureWindow& window, int64_t command, int64_t value) {
    if (window.SendAudioLight(command, value)) return true;
    platform::DebugOutF("audio capture: no answer to command %d", int(command));
    // With the handle at 0, IsConnected is false, so slider and colour sends are refused until a
    // lookup succeeds again.
    handle_.store(0);
    return false;
}

bool CAudioCaptureLink::SendSequence(ICaptureWindow& window, std::span<const int64_t> commands) {
    const int64_t handle = window.FindCaptureWindow();
    // The handle is stored even when it is 0, so a missing window also reads as disconnected.
    handle_.store(handle);
    if (handle == 0) return false;
    // Only command 0 carries a value (mainWindow_), and the first unanswered command ends the
    // sequence. For example, start sends (0, mainWindow_), (3, 0), (1, 0).
    for (int64_t command : commands)
        if (!Send(window, command, command == kCmdMainWindow ? mainWindow_ : 0)) return false;
    return true;
}

bool CAudioCaptureLink::ConnectAudioCapture(ICaptureWindow& window) {
    return SendSequence(window, kStartSequence);
}

bool CAudioCaptureLink::DisconnectAudioCapture(ICaptureWindow& window) {
    return SendSequence(window, kStopSequence);
}

bool CAudioCaptureLink::SendLightSlider(ICaptureWindow& window, int channel, int value) {
    if (channel < 0 || channel > 2 || !IsConnected()) return false;
    // Channel 1 gives kCmdRed + 1, which is kCmdGreen (7).
    return Send(window, kCmdRed + channel, value);
}

bool CAudioCaptureLink::SendAudioStyleColor(ICaptureWindow& window, const AudioStyleInfo& info) {
    if (!IsConnected()) return false;
    std::array<uint8_t, 4 * kStyleColourValues> block{};
    const auto values = AudioStyleColourValues(info);
    // Each value is written little-endian in four bytes, so a level of 9 becomes 09 00 00 00.
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t b = 0; b < 4; ++b)
            block[4 * i + b] = uint8_t(static_cast<uint32_t>(values[i]) >> (8 * b));
    if (window.SendCopyData(int64_t(app::kCopyDataAudioStyle), block)) return true;
    platform::DebugOut("audio capture: no answer to the style colour");
    handle_.store(0);
    return false;
}

void AudioDaemonThreadPrc(platform::StopEvent& stop, CAudioCaptureLink& link,
                          ICaptureWindow& window, const AudioDaemonHooks& hooks) {
    // The worker's stop event starts unset; it is not reset here, so that a
    // stop that comes before the loop is never lost.
    while (!stop.Wait(1)) {
        // Each pass waits a second and then 500 ms more before connecting, and every wait ends the
        // loop early once stop is set.
        if (stop.Wait(1000)) break;
        if (hooks.tend) hooks.tend();
        if (hooks.skipConnect && hooks.skipConnect()) continue;
        if (stop.Wait(500)) break;
        if (link.ConnectAudioCapture(window) && hooks.connected) hooks.connected();
    }
    platform::DebugOut("AudioDaemonThreadPrc stop");
}

}  // namespace audiolight
