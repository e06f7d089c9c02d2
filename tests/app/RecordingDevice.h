#pragma once
// A device stand-in for the shell tests: records what the main window passes
// on to its device objects.
#include "app/ShellDevice.h"

namespace apptest {

class RecordingDevice : public app::IShellDevice {
  public:
    void SetHoverFlag(int h) override { hover = h; }
    void SetLightControlStatus(int s) override { status = s; }
    void SetHiddenPause(bool p) override { paused = p; }
    void SetPreviewsSeen(bool s) override { seen = s; }
    void ReloadTexts() override { ++reloads; }
    void BeginGameLight(int mode) override { gameMode = mode; }
    void EndGameLight() override {
        gameMode = -1;
        ++restored;
    }
    bool ReapplyHostState(int s) override {
        status = s;
        ++reapplied;
        return true;
    }
    bool HostStateDue() const override { return false; }
    int hover = 0, status = 1, reloads = 0, gameMode = -1, restored = 0, reapplied = 0;
    bool paused = false, seen = true;
};

}  // namespace apptest
