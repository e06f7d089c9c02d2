#pragma once
// The hooks' input where no X server can be reached (a Wayland session
// without XWayland access): the keys and clicks that reach the program's own
// windows while one of them has the focus. Keys the hook keeps are consumed
// before any control sees them; clicks always go on. The page says that
// recording outside the window needs an X11 session (SeesWholeSession).
#include <QObject>

#include "hooks/HookBackend.h"
#include "hooks/KeyCodes.h"

namespace app {

class CWindowHookBackend : public QObject, public hooks::IHookBackend {
  public:
    CWindowHookBackend();
    ~CWindowHookBackend() override;

    const char* Name() const override { return "window"; }
    bool SeesWholeSession() const override { return false; }
    [[nodiscard]] bool InstallKeyboard(hooks::IHookSink& sink) override;
    bool RemoveKeyboard() override;
    [[nodiscard]] bool InstallButtons(hooks::IHookSink& sink) override;
    void RemoveButtons() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void UpdateFilter();
    bool OnKey(QEvent* event);
    void OnButton(QEvent* event);

    hooks::IHookSink* keys_ = nullptr;
    hooks::IHookSink* buttons_ = nullptr;
    bool filtering_ = false;
    hooks::CKeyMessageMaker maker_;
};

// The backend for this session: X11 when the program runs on an X server
// (or XWayland) that has XInput 2, else the window's own input.
std::unique_ptr<hooks::IHookBackend> MakeSessionHookBackend();

}  // namespace app
