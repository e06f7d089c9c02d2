/*
 * Drives audio lighting in the main program. The style file is loaded, confirmed and saved through
 * file_, and each style colour goes to the capture program through link_ and the UI thread's bus
 * window. Level frames and colour values from the capture program are decoded and handed to the
 * keyboard in keyboard_, when one is set. RunDaemon runs the daemon loop on its own named bus
 * connection. Its Tend hook starts or ends a child capture program as the keyboard begins or stops
 * taking host lights.
 */
#include "app/AudioLight.h"

#include <QDBusConnection>

#include <cstdlib>

#include "devices/keyboard/KeyboardDevice.h"
#include "platform/Debug.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"

namespace app {

std::string AudioCaptureProgram() {
    // A set variable wins even when it is empty, and an empty path makes StartCaptureProgram do
    // nothing.
    if (const char* v = std::getenv("BROMMELIVANTOS_AUDIO_CAPTURE")) return v;
    return platform::ExecutableFolder() + "brommelivantos-audio-capture";
}

CAudioLight::CAudioLight(ipc::CBusLink& bus, int64_t ownHandle, std::string captureProgram,
                         std::string settingsPath, std::string templatePath)
    : file_(std::move(settingsPath), std::move(templatePath)),
      link_(ownHandle),
      uiWindow_(bus, ownHandle),
      ownHandle_(ownHandle),
      captureProgram_(std::move(captureProgram)) {}

CAudioLight::~CAudioLight() {
    // A capture program we started is ended when this object is destroyed.
    EndCaptureProgram();
}

void CAudioLight::LoadAudioFile() {
    file_.LoadAudioFile();
    link_.SendAudioStyleColor(uiWindow_, file_.Current());
}

void CAudioLight::ResetAudioFile() {
    file_.ResetAudioFile();
}

void CAudioLight::ConfirmAudioStyle(const audiolight::AudioStyleInfo& info) {
    // The colour is sent before the file is written, so the capture program gets it even when
    // saving fails. A failed save is only traced.
    link_.SendAudioStyleColor(uiWindow_, info);
    file_.SetAudioStyleInfo(info);
    if (!file_.SaveAudioFile())
        platform::DebugOutF("audio light: %s not written", file_.SettingsPath().c_str());
}

void CAudioLight::ProcessAudioLevels(const CCopyDataBuffers& buffers, int keyboardSlots) {
    const audiolight::LevelFrame frame = audiolight::DecodeLevelFrame(buffers.Levels());
    // The level processor may give no bands for a frame. Bands reach the keyboard only when there
    // are some and a keyboard is set.
    const auto bands = levels_.ProcessAudioLevels(frame, keyboardSlots);
    devices::keyboard::CKeyboardDevice* keyboard = keyboard_.load();
    if (bands && keyboard) keyboard->FeedAudioSpectrum(*bands);
}

void CAudioLight::ForwardAudioColor(const CCopyDataBuffers& buffers) {
    if (devices::keyboard::CKeyboardDevice* keyboard = keyboard_.load())
        keyboard->FeedAudioColor(buffers.ColourValues());
}

void CAudioLight::ConnectAudioCapture() {
    link_.ConnectAudioCapture(uiWindow_);
}

void CAudioLight::SendLightSlider(int channel, int value) {
    link_.SendLightSlider(uiWindow_, channel, value);
}

void CAudioLight::SendSettings(const std::array<int, 3>& sliders) {
    link_.SendAudioStyleColor(uiWindow_, file_.Current());
    for (int c = 0; c < 3; ++c)
        link_.SendLightSlider(uiWindow_, c, sliders[size_t(c)]);
}

bool CAudioLight::AudioInUse() const {
    const devices::keyboard::CKeyboardDevice* keyboard = keyboard_.load();
    return keyboard && keyboard->TakesHostLights();
}

void CAudioLight::StartCaptureProgram() {
    // This guard means Tend's once-a-second calls never start a second child while ours still
    // runs.
    if (captureProgram_.empty() || child_.IsRunning()) return;
    if (child_.Start(captureProgram_, {"--exit-with-main"})) {
        childPid_ = child_.Pid();
        platform::DebugOutF("audio capture program started (%d)", child_.Pid());
    } else {
        platform::DebugOutF("audio capture program %s cannot be started", captureProgram_.c_str());
    }
}

void CAudioLight::EndCaptureProgram() {
    // A pid of 0 means no child of ours exists, so there is nothing to end.
    if (child_.Pid() == 0) return;
    child_.Terminate(1000);
    childPid_ = 0;
    platform::DebugOut("audio capture program ended");
}

// Once a second on the daemon thread: audio lighting that comes into use
// gets a capture program (ours, when none runs); when it leaves use the
// capture program is stopped, and ours ended.
void CAudioLight::Tend(audiolight::ICaptureWindow& window) {
    const bool inUse = AudioInUse();
    // Only the change from in use to not in use disconnects and ends the child. Staying unused
    // does nothing on later ticks.
    if (wasInUse_ && !inUse) {
        link_.DisconnectAudioCapture(window);
        EndCaptureProgram();
    }
    wasInUse_ = inUse;
    // A child is started only when none of ours runs and no capture window is found on the bus. A
    // capture program already running elsewhere is used instead.
    if (inUse && !child_.IsRunning() && window.FindCaptureWindow() == 0) StartCaptureProgram();
}

void CAudioLight::RunDaemon(platform::StopEvent& stop, const std::function<void()>& onConnected) {
    const QString name = QStringLiteral("brom-audio-daemon");
    {
        ipc::CBusLink bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
        CBusCaptureWindow window(bus, ownHandle_);
        audiolight::AudioDaemonHooks hooks;
        hooks.tend = [&] { Tend(window); };
        hooks.skipConnect = [&] {
            // Connecting is skipped while audio lighting is not in use, or while another process
            // holds the capture mutex.
            return !AudioInUse() ||
                   platform::InstanceLock::IsHeldElsewhere(audiolight::CaptureMutexName());
        };
        hooks.connected = onConnected;
        audiolight::AudioDaemonThreadPrc(stop, link_, window, hooks);
    }
    QDBusConnection::disconnectFromBus(name);
}

void CAudioLight::Shutdown() {
    link_.DisconnectAudioCapture(uiWindow_);
    EndCaptureProgram();
}

}  // namespace app
