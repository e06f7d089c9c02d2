// The X11 hook backend on a private X server (run_xvfb.sh), with real key
// events injected by xdotool through the X server's test extension. A second
// X client with the input focus stands for every other program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hooks/DeviceHook.h"
#include "hooks/X11HookBackend.h"

// Last: the X headers define words such as None and Bool.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// The thread the hooks were installed on: events the backend hands over wait
// here until the test runs them.
class HandOver {
  public:
    hooks::CX11HookBackend::Post Post() {
        return [this](std::function<void()> fn) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        };
    }
    // Runs handed-over events until `done` holds (or a generous deadline).
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::deque<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                batch.swap(queue_);
            }
            for (auto& fn : batch)
                fn();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

struct Got {
    hooks::HookMessage message;
    uint32_t wParam;
    hooks::KeyboardHookRecord record;
};

struct Target : hooks::IHookTarget {
    std::vector<Got> got;
    void DeliverHookMessage(hooks::HookMessage m, uint32_t w, const void* record) override {
        got.push_back({m, w, *static_cast<const hooks::KeyboardHookRecord*>(record)});
    }
};

// Another program: a window of its own connection that has the input focus.
class OtherClient {
  public:
    OtherClient() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) return;
        window_ =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 200, 0, 0, 0);
        XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | ExposureMask);
        XMapWindow(display_, window_);
        XSync(display_, False);
        WaitFor(Expose);
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    ~OtherClient() {
        if (display_) XCloseDisplay(display_);
    }
    bool Ok() const { return display_ != nullptr; }

    // Key presses that reached the window so far.
    int KeyPresses() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent ev;
            XNextEvent(display_, &ev);
            if (ev.type == KeyPress) ++presses_;
        }
        return presses_;
    }
    bool CapsLocked() {
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return (state.locked_mods & LockMask) != 0;
    }
    // Whether this program could take the keyboard now (then gives it back).
    bool CanGrabKeyboard() {
        const int r =
            XGrabKeyboard(display_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (r == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, False);
        return r == GrabSuccess;
    }

  private:
    void WaitFor(int type) {
        XEvent ev;
        do {
            XNextEvent(display_, &ev);
        } while (ev.type != type);
    }
    Display* display_ = nullptr;
    Window window_ = 0;
    int presses_ = 0;
};

void Type(const std::string& keys) {
    ASSERT_EQ(std::system(("xdotool key " + keys).c_str()), 0) << keys;
}

class X11HookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/app/run_xvfb.sh";
        ASSERT_TRUE(client.Ok());
        auto backend = hooks::CX11HookBackend::Open(nullptr, handOver.Post());
        ASSERT_NE(backend, nullptr);
        hook.SetBackend(std::move(backend));
    }
    // Key-downs the target got.
    size_t Downs() const {
        size_t n = 0;
        for (const Got& g : target.got)
            if (!g.record.Released()) ++n;
        return n;
    }
    bool WaitForDowns(size_t n) {
        return handOver.RunUntil([&] { return Downs() >= n; });
    }

    OtherClient client;
    HandOver handOver;
    Target target;
    hooks::CDeviceHook hook;
};

TEST_F(X11HookTest, KeysOfAnInstalledHookReachNoOtherProgramWhileLocksStillAct) {
    // Without a hook the other program gets the letter.
    Type("a");
    ASSERT_TRUE(handOver.RunUntil([&] { return client.KeyPresses() == 1; }));

    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, true));
    const bool capsBefore = client.CapsLocked();
    Type("a");
    ASSERT_TRUE(WaitForDowns(1));
    EXPECT_EQ(client.KeyPresses(), 1);  // nothing more arrived
    EXPECT_EQ(target.got[0].message, hooks::kMsgKeySingleKey);
    EXPECT_EQ(target.got[0].wParam, 0x100u);
    EXPECT_EQ(target.got[0].record.vkCode, 0x41u);
    EXPECT_EQ(target.got[0].record.scanCode, 0x1Eu);
    EXPECT_EQ(target.got[0].record.flags, 0u);
    EXPECT_NE(target.got[0].record.time, 0u);  // the server's timestamp

    Type("Caps_Lock");
    ASSERT_TRUE(WaitForDowns(2));
    EXPECT_NE(client.CapsLocked(), capsBefore);
    EXPECT_EQ(target.got.back().record.vkCode, 0x14u);
    EXPECT_EQ(client.KeyPresses(), 1);
    Type("Caps_Lock");  // back as it was
    ASSERT_TRUE(WaitForDowns(3));
    EXPECT_EQ(client.CapsLocked(), capsBefore);

    // Removed: the keyboard is free again and letters reach the program.
    EXPECT_TRUE(hook.RemoveHooks());
    EXPECT_TRUE(client.CanGrabKeyboard());
    Type("a");
    ASSERT_TRUE(handOver.RunUntil([&] { return client.KeyPresses() == 2; }));
    EXPECT_EQ(Downs(), 3u);
}

TEST_F(X11HookTest, ExtendedKeysCarryTheirFlag) {
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, false));
    Type("Control_R KP_Enter Return Home KP_Home");
    ASSERT_TRUE(WaitForDowns(6));
    struct Want {
        uint32_t vk, scan, flags;
    };
    // xdotool presses Left Ctrl together with Right Ctrl.
    const Want want[] = {{0xA2, 0x1D, 0}, {0xA3, 0x1D, 1}, {0x0D, 0x1C, 1},
                         {0x0D, 0x1C, 0}, {0x24, 0x47, 1}, {0x67, 0x47, 0}};
    size_t i = 0;
    for (const Got& g : target.got) {
        if (g.record.Released()) continue;
        ASSERT_LT(i, std::size(want));
        EXPECT_EQ(g.record.vkCode, want[i].vk) << i;
        EXPECT_EQ(g.record.scanCode, want[i].scan) << i;
        EXPECT_EQ(g.record.flags, want[i].flags) << i;
        ++i;
    }
}

TEST_F(X11HookTest, InstallingMacroModeOverKeyCaptureLeavesOneGrabInTheNewMode) {
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, true));
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeMacroAppend, &target, true, true));
    EXPECT_FALSE(client.CanGrabKeyboard());
    Type("b");
    ASSERT_TRUE(WaitForDowns(1));
    EXPECT_EQ(target.got[0].message, hooks::kMsgKeyKbMacro);
    EXPECT_EQ(target.got[0].record.scanCode, 0x30u);
    EXPECT_EQ(client.KeyPresses(), 0);
    // One removal frees the keyboard: no grab was left behind.
    EXPECT_TRUE(hook.RemoveHooks());
    EXPECT_TRUE(client.CanGrabKeyboard());
}

}  // namespace
