#pragma once
// The link to the audio capture program: its identity, the audio-light
// message's start and stop sequences, the slider and colour messages, and
// the daemon loop that keeps trying to connect.
//
// The capture program is an outside service behind ICaptureWindow: the
// program reaches it over the session bus (app/BusCaptureWindow.h), tests
// also through CSimCaptureWindow. Every call is bounded by
// kCaptureCallTimeoutMs; a call that gets no answer ends the sequence it
// belongs to and clears the handle, so a hung capture program holds up
// neither the window nor the exit for more than one time-out.
//
// The handle is written by the daemon thread and the UI thread: it is atomic.
// No Qt.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "audiolight/AudioStyle.h"
#include "platform/StopEvent.h"

namespace audiolight {

// The capture program's names: the product word followed by a fixed suffix.
std::string CaptureWindowClass();  // "BROMMELIVANTOSAudioRecord"
std::string CaptureWindowTitle();  // "BROMMELIVANTOSAUDIORECORD"
std::string CaptureMutexName();    // "BROMMELIVANTOSAudioRecord"

// wParam of the audio-light message.
enum AudioLightCommand : int64_t {
    kCmdMainWindow = 0,  // lParam: the main window's handle (our process id)
    kCmdStart = 1,       // start sending level frames
    kCmdStop = 2,        // stop sending them
    kCmdOpen = 3,        // open the audio input
    kCmdClose = 4,       // close the audio input
    kCmdRelease = 5,     // forget the main window
    kCmdRed = 6,         // lParam: value of "R_light_slider"
    kCmdGreen = 7,       // lParam: value of "G_light_slider"
    kCmdBlue = 8,        // lParam: value of "B_light_slider"
};
inline constexpr std::array<int64_t, 3> kStartSequence = {kCmdMainWindow, kCmdOpen, kCmdStart};
inline constexpr std::array<int64_t, 3> kStopSequence = {kCmdStop, kCmdClose, kCmdRelease};
inline constexpr int kCaptureCallTimeoutMs = 1500;

// The capture program's window, as the program reaches it.
class ICaptureWindow {
  public:
    virtual ~ICaptureWindow() = default;
    // The window's handle (the capture program's process id), 0 when there
    // is no capture window.
    [[nodiscard]] virtual int64_t FindCaptureWindow() = 0;
    // The audio-light message, synchronous; false when it got no answer
    // within the time-out.
    [[nodiscard]] virtual bool SendAudioLight(int64_t command, int64_t value) = 0;
    // Data to the capture window (wParam: our handle); false without answer.
    [[nodiscard]] virtual bool SendCopyData(int64_t dataType, std::span<const uint8_t> data) = 0;
};

class CAudioCaptureLink {
  public:
    // mainWindow: what the start sequence passes as the main window handle.
    explicit CAudioCaptureLink(int64_t mainWindow) : mainWindow_(mainWindow) {}

    // Finds the capture window and stores its handle; when found, sends the
    // start sequence. True when the whole sequence was answered.
    bool ConnectAudioCapture(ICaptureWindow& window);
    // The same search; when found, the stop sequence.
    bool DisconnectAudioCapture(ICaptureWindow& window);
    // A light slider moved (channel 0 red, 1 green, 2 blue): commands 6, 7,
    // 8 with the value, only while connected.
    bool SendLightSlider(ICaptureWindow& window, int channel, int value);
    // Data kind 10 with the record's colour, only while connected.
    bool SendAudioStyleColor(ICaptureWindow& window, const AudioStyleInfo& info);

    int64_t Handle() const { return handle_.load(); }
    bool IsConnected() const { return Handle() != 0; }

  private:
    bool Send(ICaptureWindow& window, int64_t command, int64_t value);
    bool SendSequence(ICaptureWindow& window, std::span<const int64_t> commands);

    const int64_t mainWindow_;
    std::atomic<int64_t> handle_{0};
};

// What the daemon loop asks and does besides connecting.
struct AudioDaemonHooks {
    // No connection is due: the capture program holds its mutex (it is
    // capturing), or nothing uses audio lighting now.
    std::function<bool()> skipConnect;
    // Runs once a second before the mutex test: starts or stops the capture
    // program as audio lighting comes into use or leaves it.
    std::function<void()> tend;
    // Runs after each connection the loop made (its whole start sequence
    // was answered).
    std::function<void()> connected;
};

// The daemon thread's loop: once a second it tends the capture program;
// when a connection is due it waits 500 ms more and connects. Ends
// with the trace line "AudioDaemonThreadPrc stop" when stop is set.
void AudioDaemonThreadPrc(platform::StopEvent& stop, CAudioCaptureLink& link,
                          ICaptureWindow& window, const AudioDaemonHooks& hooks);

}  // namespace audiolight
