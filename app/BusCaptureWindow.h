#pragma once
// The audio capture program's window on the session bus: the real side of
// audiolight::ICaptureWindow. Its handle is the process id of the program
// that owns the bus name of the title "BROMMELIVANTOSAUDIORECORD"; calls are
// method calls on that name and give up after 1500 ms.
//
// A CBusLink belongs to the thread that made it: the UI thread and the
// audio daemon each reach the capture program through their own.
#include "app/ipc/BusLink.h"
#include "audiolight/CaptureLink.h"

namespace app {

class CBusCaptureWindow : public audiolight::ICaptureWindow {
  public:
    // ownHandle: what the data blocks carry as wParam (our process id).
    CBusCaptureWindow(ipc::CBusLink& bus, int64_t ownHandle);

    int64_t FindCaptureWindow() override;
    bool SendAudioLight(int64_t command, int64_t value) override;
    bool SendCopyData(int64_t dataType, std::span<const uint8_t> data) override;

  private:
    ipc::CBusLink& bus_;
    int64_t ownHandle_;
    QString title_;
};

}  // namespace app
