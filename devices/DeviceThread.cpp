/*
 * Runs a body on a worker thread and sets done_ when it returns, so that Stop can tell an end in
 * time from a time-out before joining.
 */
#include "devices/DeviceThread.h"

#include "platform/Debug.h"

namespace devices {

bool CDeviceThread::Start(std::string name, platform::WorkerThread::Body body) {
    if (worker_.IsRunning()) return false;
    // Reset so that a restarted thread is not seen as ended by the previous run's Set.
    done_.Reset();
    return worker_.Start(std::move(name),
                         [this, body = std::move(body)](platform::StopEvent& stop) {
                             body(stop);
                             done_.Set();
                         });
}

void CDeviceThread::Stop(int graceMs) {
    if (!worker_.IsRunning()) return;
    worker_.RequestStop();
    // A thread stopping itself only requests the stop, because waiting for its own end would never
    // finish.
    if (worker_.IsCurrentThread()) return;
    platform::DebugOut(done_.Wait(graceMs) ? kThreadEndedTrace : kThreadTimeoutTrace);
    worker_.Stop(graceMs);
}

}  // namespace devices
