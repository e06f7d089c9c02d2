#pragma once
// What the shell asks of a device object (the device pages implement it):
// the hover and light-control flags, the hidden-window pause of the power
// polling, text reloads after a language change, the game-event light and
// the state that lives only on the host.
namespace app {

class IShellDevice {
  public:
    virtual ~IShellDevice() = default;
    virtual void SetHoverFlag(int hover) = 0;
    virtual void SetLightControlStatus(int status) = 0;
    virtual void SetHiddenPause(bool paused) = 0;
    // Whether the window shows the device's light previews at all.
    virtual void SetPreviewsSeen(bool seen) = 0;
    virtual void ReloadTexts() = 0;
    // Leaves synchronised lighting and shows the light mode a game asked for.
    virtual void BeginGameLight(int mode) = 0;
    // Back to the device's normal light state.
    virtual void EndGameLight() = 0;
    // After the system slept, or when the device is connected: the program's
    // light-control status and everything that lives only on the host (the
    // host's lights, the headset's sound) go to the device again. False when
    // an open device did not take it all: it is due until a later call
    // succeeds. A closed device is not due; it gets it when it is connected.
    virtual bool ReapplyHostState(int lightControlStatus) = 0;
    virtual bool HostStateDue() const = 0;
};

}  // namespace app
