/*
 * Runs a thread of its own that owns the X connection, carries out install and remove requests
 * sent to it as commands, and turns XInput 2 raw key and button events into keyboard and mouse
 * hook messages. A caller's Run queues a Pending that lives on its stack, wakes the thread through
 * the eventfd and blocks until the thread has executed it. The thread loops in three steps: it
 * drains the command queue, reads every queued X event, then polls both the X socket and the
 * eventfd. Each event is posted as a closure that checks the shared Sinks again before it calls
 * the sink. keysOn_, buttonsOn_ and maker_ are used only by code that ThreadMain runs.
 */
#include "hooks/X11HookBackend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/Debug.h"

namespace hooks {

namespace {

// X errors of our connection (a focus window that vanished before it was
// grabbed, ...) are answered by the calls' results, never by ending the
// process as Xlib's default handler would.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// One X button as hook messages; up is 0 for the wheel, which sends nothing on release.
struct ButtonMessage {
    uint32_t down;
    uint32_t up;
    uint16_t highWord;  // extra-button number or wheel delta
};

// X button numbers: 1 left, 2 middle, 3 right, 4 and 5 the wheel, 8 back,
// 9 forward. The wheel reports once, on the press.
std::optional<ButtonMessage> ButtonMessageOf(uint32_t button) {
    switch (button) {
        case 1:
            return ButtonMessage{kLButtonDown, kLButtonUp, 0};
        case 2:
            return ButtonMessage{kMButtonDown, kMButtonUp, 0};
        case 3:
            return ButtonMessage{kRButtonDown, kRButtonUp, 0};
        case 4:
            return ButtonMessage{kMouseWheel, 0, uint16_t(120)};
        case 5:
            // uint16_t(-120) wraps to 65416; read back as a signed 16-bit value it is -120 again.
            return ButtonMessage{kMouseWheel, 0, uint16_t(-120)};
        case 8:
            return ButtonMessage{kXButtonDown, kXButtonUp, MouseHookRecord::kXButtonBack};
        case 9:
            return ButtonMessage{kXButtonDown, kXButtonUp, MouseHookRecord::kXButtonForward};
        default:
            // Buttons 6 and 7 (horizontal scroll) and any other number give no message, and
            // OnRawButton drops them.
            return std::nullopt;
    }
}

}  // namespace

// Open fills this in step by step, so an early nullptr return still closes whatever was already
// opened.
struct CX11HookBackend::Connection {
    Display* display = nullptr;
    int xiOpcode = 0;
    int wakeFd = -1;
    ~Connection() {
        if (display) XCloseDisplay(display);
        if (wakeFd >= 0) close(wakeFd);
    }
    Window Root() const { return DefaultRootWindow(display); }
    // Adding 1 to the eventfd counter makes it readable, so a poll in ThreadMain returns.
    void Wake() const {
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }
};

// Lives on the caller's stack in Run. The backend thread writes done and result under mutex_, and
// Run returns only after done is set, so the pointer in commands_ is never used after the Pending
// is gone.
struct CX11HookBackend::Pending {
    Command command;
    bool done = false;
    bool result = false;
};

std::unique_ptr<CX11HookBackend> CX11HookBackend::Open(const char* displayName, Post post) {
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(displayName);
    if (!x->display) return nullptr;
    XSetErrorHandler(IgnoreXError);
    int event = 0, error = 0;
    // xiOpcode is kept so that ReadEvents can tell XInput generic events from others.
    if (!XQueryExtension(x->display, "XInputExtension", &x->xiOpcode, &event, &error))
        return nullptr;
    // From 2.1 on raw events reach every client that selects them on the
    // root window, also while the keyboard is grabbed.
    int major = 2, minor = 2;
    // XIQueryVersion sends the version this client supports (2.2) and gets back the server's. A
    // server at 2.0 leaves major 2, minor 0 and is refused.
    if (XIQueryVersion(x->display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1))
        return nullptr;
    // Nonblocking, so the drain read in ThreadMain cannot block when the counter is already zero.
    x->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (x->wakeFd < 0) return nullptr;
    return std::unique_ptr<CX11HookBackend>(new CX11HookBackend(std::move(x), std::move(post)));
}

CX11HookBackend::CX11HookBackend(std::unique_ptr<Connection> connection, Post post)
    : x_(std::move(connection)), post_(std::move(post)) {
    // Started last, once x_ and post_ are set, because ThreadMain uses both at once.
    thread_ = std::thread([this] { ThreadMain(); });
}

CX11HookBackend::~CX11HookBackend() {
    // With both sinks cleared first, every event already posted finds no sink and returns. Quit
    // then ungrabs and ends the thread, which is joined.
    sinks_->key.store(nullptr);
    sinks_->button.store(nullptr);
    (void)Run(Command::Quit);
    if (thread_.joinable()) thread_.join();
}

bool CX11HookBackend::Run(Command command) {
    Pending pending{command};
    std::unique_lock lock(mutex_);
    commands_.push_back(&pending);
    x_->Wake();
    // The predicate is checked again after each wake, since done_ wakes every waiter and only this
    // Pending's flag matters.
    done_.wait(lock, [&] { return pending.done; });
    return pending.result;
}

bool CX11HookBackend::InstallKeyboard(IHookSink& sink) {
    // The session is bumped before the sink is stored, so an event posted under the old session is
    // dropped even though it finds a sink.
    sinks_->keySession.fetch_add(1);
    sinks_->key.store(&sink);
    if (Run(Command::GrabKeys)) return true;
    sinks_->key.store(nullptr);
    return false;
}

bool CX11HookBackend::RemoveKeyboard() {
    // exchange both clears the sink and reports whether one was installed; with none, nothing is
    // sent to the thread.
    if (!sinks_->key.exchange(nullptr)) return false;
    sinks_->keySession.fetch_add(1);
    (void)Run(Command::UngrabKeys);
    return true;
}

bool CX11HookBackend::InstallButtons(IHookSink& sink) {
    sinks_->buttonSession.fetch_add(1);
    sinks_->button.store(&sink);
    // Execute always succeeds for SelectButtons, so this is true once the thread has run it, and
    // the sink stays set.
    return Run(Command::SelectButtons);
}

void CX11HookBackend::RemoveButtons() {
    if (!sinks_->button.exchange(nullptr)) return;
    sinks_->buttonSession.fetch_add(1);
    (void)Run(Command::DeselectButtons);
}

// ---- the backend's thread ----------------------------------------------------------

void CX11HookBackend::ThreadMain() {
    for (;;) {
        std::unique_lock lock(mutex_);
        while (!commands_.empty()) {
            Pending* p = commands_.front();
            commands_.pop_front();
            // Each command runs with the lock released, so other callers can queue more meanwhile.
            lock.unlock();
            const bool result = Execute(p->command);
            lock.lock();
            p->result = result;
            p->done = true;
            done_.notify_all();
            // Quit returns only after signalling, so its caller's wait ends and the destructor's
            // join can finish.
            if (p->command == Command::Quit) return;
        }
        lock.unlock();
        // Events Xlib has already buffered, for example while XSync waited in Execute, are not
        // reported by poll on the socket, so they are read first.
        ReadEvents();
        pollfd fds[2] = {{ConnectionNumber(x_->display), POLLIN, 0}, {x_->wakeFd, POLLIN, 0}};
        // Waits without a timeout. EINTR just goes round again; any other poll error ends the
        // thread.
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        // Reading resets the eventfd counter to zero so the next poll blocks again. Queued
        // commands are picked up at the top of the loop either way.
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            (void)!read(x_->wakeFd, &count, sizeof count);
        }
    }
}

bool CX11HookBackend::Execute(Command command) {
    Display* d = x_->display;
    switch (command) {
        case Command::GrabKeys: {
            // On the focused window, which then keeps the focus; on the
            // root window when nothing has it.
            Window focus = None;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            const Window root = x_->Root();
            // With PointerRoot the focus follows the pointer and no single window holds it, so the
            // root window is used.
            const Window target = (focus == None || focus == PointerRoot) ? root : focus;
            int r = XGrabKeyboard(d, target, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            // Falls back to the root window when the focus window refuses the grab, for example
            // when it is not viewable.
            if (r != GrabSuccess && target != root)
                r = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
            platform::DebugOutF("keyboard grab on 0x%lx (focus 0x%lx, root 0x%lx): %d",
                                (unsigned long)target, (unsigned long)focus, (unsigned long)root,
                                r);
            if (r != GrabSuccess) return false;
            keysOn_ = true;
            // A fresh maker, so Alt state left from an earlier grab cannot turn the first keys
            // into system keys.
            maker_ = CKeyMessageMaker();
            break;
        }
        case Command::UngrabKeys:
            XUngrabKeyboard(d, CurrentTime);
            keysOn_ = false;
            break;
        case Command::SelectButtons:
            buttonsOn_ = true;
            break;
        case Command::DeselectButtons:
            buttonsOn_ = false;
            break;
        case Command::Quit:
            if (keysOn_) XUngrabKeyboard(d, CurrentTime);
            keysOn_ = buttonsOn_ = false;
            break;
    }
    // Each command that gets here selects raw events again from the current flags, keeping the
    // root window's mask in line with keysOn_ and buttonsOn_. XSync waits until the server has
    // handled the requests.
    SelectRawEvents();
    XSync(d, False);
    return true;
}

void CX11HookBackend::SelectRawEvents() {
    // With both flags off the mask stays all zero, which deselects every raw event on the root
    // window.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (keysOn_) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    if (buttonsOn_) {
        XISetMask(bits, XI_RawButtonPress);
        XISetMask(bits, XI_RawButtonRelease);
    }
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(x_->display, x_->Root(), &mask, 1);
}

void CX11HookBackend::ReadEvents() {
    Display* d = x_->display;
    // XPending reads whatever has arrived without blocking; the loop ends when nothing is left.
    while (XPending(d) > 0) {
        XEvent ev;
        XNextEvent(d, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != x_->xiOpcode) continue;
        if (!XGetEventData(d, cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
        const uint32_t time = uint32_t(raw->time);
        switch (cookie->evtype) {
            case XI_RawKeyPress:
            case XI_RawKeyRelease:
                // The flags are checked again because events selected before a deselect may still
                // be queued.
                if (keysOn_)
                    OnRawKey(uint32_t(raw->detail), cookie->evtype == XI_RawKeyPress, time);
                break;
            case XI_RawButtonPress:
            case XI_RawButtonRelease:
                if (buttonsOn_)
                    OnRawButton(uint32_t(raw->detail), cookie->evtype == XI_RawButtonPress, time);
                break;
            default:
                break;
        }
        XFreeEventData(d, cookie);
    }
}

void CX11HookBackend::OnRawKey(uint32_t keycode, bool pressed, uint32_t time) {
    // X key codes below 8 have no evdev code.
    if (keycode < kXKeycodeOffset) return;
    const auto made = maker_.Make(keycode - kXKeycodeOffset, pressed, time);
    if (!made) return;
    // Read when the event is read. If a key is read in session 3 and RemoveKeyboard then bumps the
    // count to 4, the closure finds 3 against 4 and drops the key.
    const uint64_t session = sinks_->keySession.load();
    // The closure holds its own shared_ptr to the Sinks, so it can run after the backend is gone.
    // It also holds the Made by value, so the record pointer given to KeyboardProc points into the
    // closure.
    post_([sinks = sinks_, session, made = *made] {
        IHookSink* sink = sinks->key.load();
        // A hook removed or replaced since this key was read gets nothing.
        if (!sink || session != sinks->keySession.load()) return;
        (void)sink->KeyboardProc(kHookAction, made.message, &made.record);
    });
}

void CX11HookBackend::OnRawButton(uint32_t button, bool pressed, uint32_t time) {
    const std::optional<ButtonMessage> m = ButtonMessageOf(button);
    // A wheel notch posts one message, on the press; its release (up 0) posts nothing.
    if (!m || (!pressed && m->up == 0)) return;
    MouseHookRecord record;
    Window rootReturn = None, child = None;
    int winX = 0, winY = 0;
    unsigned mask = 0;
    // Raw events carry no position, so the cursor is queried in root coordinates when the event is
    // read rather than taken from the click itself.
    XQueryPointer(x_->display, x_->Root(), &rootReturn, &child, &record.x, &record.y, &winX, &winY,
                  &mask);
    // For example, back gives 1 << 16 = 0x10000, and HighWord returns 1.
    record.mouseData = uint32_t(m->highWord) << 16;
    record.time = time;
    const uint32_t message = pressed ? m->down : m->up;
    const uint64_t session = sinks_->buttonSession.load();
    post_([sinks = sinks_, session, message, record] {
        IHookSink* sink = sinks->button.load();
        if (!sink || session != sinks->buttonSession.load()) return;
        (void)sink->MouseProc(kHookAction, message, &record);
    });
}

}  // namespace hooks
