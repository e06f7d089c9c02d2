/*
 * Carries the capture-window calls over the session bus. A lookup turns the capture title into the
 * process id that owns it. Each send goes to that title with the shared capture timeout and counts
 * as delivered only when a reply value comes back.
 */
#include "app/BusCaptureWindow.h"

#include "app/ipc/MessageNames.h"

namespace app {

CBusCaptureWindow::CBusCaptureWindow(ipc::CBusLink& bus, int64_t ownHandle)
    : bus_(bus),
      ownHandle_(ownHandle),
      title_(QString::fromStdString(audiolight::CaptureWindowTitle())) {}

int64_t CBusCaptureWindow::FindCaptureWindow() {
    return int64_t(bus_.WindowOwnerPid(title_));
}

bool CBusCaptureWindow::SendAudioLight(int64_t command, int64_t value) {
    return bus_
        .SendTo(title_, std::string(ipc::kAudioLightMessage), command, value,
                audiolight::kCaptureCallTimeoutMs)
        .has_value();
}

bool CBusCaptureWindow::SendCopyData(int64_t dataType, std::span<const uint8_t> data) {
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    return bus_.CopyDataTo(title_, ownHandle_, dataType, bytes, audiolight::kCaptureCallTimeoutMs)
        .has_value();
}

}  // namespace app
