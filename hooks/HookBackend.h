#pragma once
// Where the hooks' input comes from. A backend reports key presses and mouse
// buttons to the hook procedures (IHookSink) on the thread that installed
// the hooks, and keeps keys from every other program while the keyboard hook
// is installed where it can. Backends: X11 (X11HookBackend.h), the program
// window's own input (app/WindowHookBackend.h) and the test backend below.
#include <cstdint>

#include "hooks/HookTypes.h"

namespace hooks {

// The hook procedures (CDeviceHook).
class IHookSink {
  public:
    virtual ~IHookSink() = default;
    // code: kHookAction, or negative for an event to pass on untouched.
    virtual HookVerdict KeyboardProc(int code, uint32_t message,
                                     const KeyboardHookRecord* record) = 0;
    virtual HookVerdict MouseProc(int code, uint32_t message, const MouseHookRecord* record) = 0;
};

class IHookBackend {
  public:
    virtual ~IHookBackend() = default;
    virtual const char* Name() const = 0;
    // Whether input made while another program has the focus is seen.
    virtual bool SeesWholeSession() const = 0;
    // Key presses and releases go to the sink from now on; false when the
    // keyboard cannot be taken (nothing changes then).
    [[nodiscard]] virtual bool InstallKeyboard(IHookSink& sink) = 0;
    // True when a keyboard hook was installed.
    virtual bool RemoveKeyboard() = 0;
    // Mouse buttons (and the wheel) go to the sink from now on.
    [[nodiscard]] virtual bool InstallButtons(IHookSink& sink) = 0;
    virtual void RemoveButtons() = 0;
};

// Injects records straight into the hook procedures, for tests of the
// message paths; counts what is installed.
class CTestHookBackend : public IHookBackend {
  public:
    const char* Name() const override { return "test"; }
    bool SeesWholeSession() const override { return true; }
    [[nodiscard]] bool InstallKeyboard(IHookSink& sink) override;
    bool RemoveKeyboard() override;
    [[nodiscard]] bool InstallButtons(IHookSink& sink) override;
    void RemoveButtons() override;

    // The next InstallKeyboard fails (the keyboard is taken elsewhere).
    void FailNextKeyboard() { failNext_ = true; }
    int KeyboardHooks() const { return keyboardHooks_; }
    int ButtonHooks() const { return buttonHooks_; }
    // Calls the installed keyboard procedure; PassOn when none is installed.
    HookVerdict InjectKey(int code, uint32_t message, const KeyboardHookRecord* record);
    HookVerdict InjectButton(int code, uint32_t message, const MouseHookRecord* record);

  private:
    IHookSink* keys_ = nullptr;
    IHookSink* buttons_ = nullptr;
    int keyboardHooks_ = 0;
    int buttonHooks_ = 0;
    bool failNext_ = false;
};

}  // namespace hooks
