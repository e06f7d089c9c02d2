#pragma once
// The main program's audio light: the audio style file, the level frames
// and colours from the capture program on their way to the first keyboard,
// the link to the capture program (start, stop, sliders, style colour) and
// the daemon thread that keeps it connected. It also starts the capture
// program beside ours while the first keyboard takes host-driven lights
// (music mode 28 or ambient mode 29 with the program controlling the
// lights), and ends it when they stop or the program ends.
//
// Threads: everything runs on the UI thread except RunDaemon (thread slot
// 1), which reaches the capture program through its own bus connection and
// shares only the link (whose handle is atomic), the keyboard pointer
// (atomic) and the capture child, which it alone uses until it has ended.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/BusCaptureWindow.h"
#include "app/CopyData.h"
#include "audiolight/AudioLevels.h"
#include "audiolight/AudioStyle.h"
#include "audiolight/CaptureLink.h"
#include "platform/Process.h"
#include "platform/StopEvent.h"

namespace devices::keyboard {
class CKeyboardDevice;
}

namespace app {

// The capture program that is started: BROMMELIVANTOS_AUDIO_CAPTURE when set
// (empty: none is ever started), else "brommelivantos-audio-capture" beside
// the program.
std::string AudioCaptureProgram();

class CAudioLight {
  public:
    // bus: the UI thread's bus link; ownHandle: our handle (process id).
    CAudioLight(ipc::CBusLink& bus, int64_t ownHandle, std::string captureProgram,
                std::string settingsPath, std::string templatePath);
    ~CAudioLight();

    // --- the audio style file (UI thread) ----------------------------------
    // Loads "AudioFile.json" (the template when needed) and sends the
    // record's colour.
    void LoadAudioFile();
    // Profile reset: the template replaces the file; nothing is sent.
    void ResetAudioFile();
    audiolight::AudioStyleInfo GetAudioStyleInfo() { return file_.GetAudioStyleInfo(); }
    const audiolight::AudioStyleInfo& CurrentStyle() const { return file_.Current(); }
    // The music window was confirmed: the record becomes current, goes to
    // the capture program and into the file.
    void ConfirmAudioStyle(const audiolight::AudioStyleInfo& info);

    // --- data from the capture program (UI thread) ---------------------------
    void SetKeyboard(devices::keyboard::CKeyboardDevice* keyboard) { keyboard_.store(keyboard); }
    // Data kind 1 in the buffers; keyboardSlots: claimed keyboard slots.
    void ProcessAudioLevels(const CCopyDataBuffers& buffers, int keyboardSlots);
    // Data kind 2: the six values to the first keyboard, if there is one.
    void ForwardAudioColor(const CCopyDataBuffers& buffers);

    // --- the capture program ------------------------------------------------
    // Timer 1011 (UI thread).
    void ConnectAudioCapture();
    // A light slider moved (0 red, 1 green, 2 blue).
    void SendLightSlider(int channel, int value);
    // After a connection: the current style colour and the sliders' values.
    void SendSettings(const std::array<int, 3>& sliders);
    // Thread slot 1. onConnected runs on the daemon thread after each
    // connection it made.
    void RunDaemon(platform::StopEvent& stop, const std::function<void()>& onConnected);
    // At shutdown, after the daemon has ended: the stop sequence, and the
    // capture program we started is ended.
    void Shutdown();

    // The first keyboard takes host-driven lights: audio lighting is in use.
    bool AudioInUse() const;
    audiolight::CAudioCaptureLink& Link() { return link_; }
    const audiolight::CAudioLevelProcessor& Levels() const { return levels_; }
    // The capture program we started (0: none runs).
    int CaptureChildPid() const { return childPid_.load(); }

  private:
    void Tend(audiolight::ICaptureWindow& window);
    void StartCaptureProgram();
    void EndCaptureProgram();

    std::atomic<devices::keyboard::CKeyboardDevice*> keyboard_{nullptr};
    audiolight::CAudioFile file_;
    audiolight::CAudioLevelProcessor levels_;
    audiolight::CAudioCaptureLink link_;
    CBusCaptureWindow uiWindow_;
    int64_t ownHandle_;
    std::string captureProgram_;
    platform::ChildProcess child_;
    std::atomic<int> childPid_{0};
    bool wasInUse_ = false;  // daemon thread
};

}  // namespace app
