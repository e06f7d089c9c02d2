#pragma once
// The hooks' input from an X server: XInput 2 raw key and button events on
// the root window, so input is seen whichever window has the focus, with the
// events' own timestamps. While the keyboard hook is installed the keyboard
// is grabbed, so keys reach no other program and desktop shortcuts do not
// fire; the lock keys keep acting in the server all the same.
//
// The grab is taken on the window that has the input focus (the root window
// when none has), so the focused window is not told that it lost the focus:
// the program's own edit keeps it while it captures a key.
//
// Threads: the backend owns its X connection on a thread of its own. Install
// and remove calls wait for that thread to carry them out; events are handed
// to the installing thread through `post` (which must not block), and an
// event that arrives there after its hook was removed is dropped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hooks/HookBackend.h"
#include "hooks/KeyCodes.h"

namespace hooks {

class CX11HookBackend : public IHookBackend {
  public:
    using Post = std::function<void(std::function<void()>)>;
    // Connects to `displayName` (nullptr: $DISPLAY). nullptr when no X server
    // answers or it has no XInput 2.
    static std::unique_ptr<CX11HookBackend> Open(const char* displayName, Post post);
    ~CX11HookBackend() override;

    const char* Name() const override { return "x11"; }
    bool SeesWholeSession() const override { return true; }
    [[nodiscard]] bool InstallKeyboard(IHookSink& sink) override;
    bool RemoveKeyboard() override;
    [[nodiscard]] bool InstallButtons(IHookSink& sink) override;
    void RemoveButtons() override;

  private:
    enum class Command { GrabKeys, UngrabKeys, SelectButtons, DeselectButtons, Quit };
    struct Pending;
    struct Connection;

    CX11HookBackend(std::unique_ptr<Connection> connection, Post post);
    // Runs a command on the backend's thread and waits for its result.
    bool Run(Command command);
    void ThreadMain();
    bool Execute(Command command);
    void ReadEvents();
    void OnRawKey(uint32_t keycode, bool pressed, uint32_t time);
    void OnRawButton(uint32_t button, bool pressed, uint32_t time);
    void SelectRawEvents();

    std::unique_ptr<Connection> x_;
    Post post_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Pending*> commands_;

    // The sinks and a counter per hook, so that events of a removed hook
    // are dropped when they reach the installing thread. Shared with the
    // handed-over events, which may outlive the backend.
    struct Sinks {
        std::atomic<IHookSink*> key{nullptr};
        std::atomic<IHookSink*> button{nullptr};
        std::atomic<uint64_t> keySession{0};
        std::atomic<uint64_t> buttonSession{0};
    };
    std::shared_ptr<Sinks> sinks_ = std::make_shared<Sinks>();

    // The backend thread's own.
    bool keysOn_ = false;
    bool buttonsOn_ = false;
    CKeyMessageMaker maker_;
};

}  // namespace hooks
