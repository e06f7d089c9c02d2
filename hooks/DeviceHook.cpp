#include "hooks/DeviceHook.h"

#include <utility>

#include "hooks/KeyCodes.h"

namespace hooks {

std::optional<HookMessage> KeyboardMessageOf(int mode) {
    switch (mode) {
        case kModeSingleKey:
            return kMsgKeySingleKey;
        case kModeHitKey:
            return kMsgKeyHitKey;
        case kModeMacroAppend:
            return kMsgKeyKbMacro;
        case kModeMacroBefore:
            return kMsgKeyKbMacroPrevious;
        case kModeMacroAfter:
            return kMsgKeyKbMacroLater;
        case kModeMacroReplace:
            return kMsgKeyKbMacroSingle;
        case kModeMouseSingleKey:
            return kMsgMouSingleKey;
        case kModeMouseHitKey:
            return kMsgMouHitKey;
        case kModeMouseMacro:
            return kMsgMouKbMacro;
        default:
            return std::nullopt;
    }
}

std::optional<HookMessage> MouseMessageOf(int mode) {
    switch (mode) {
        case kModeMacroAppend:
            return kMsgKeyMsMacro;
        case kModeMacroBefore:
            return kMsgKeyMsMacroPrevious;
        case kModeMacroAfter:
            return kMsgKeyMsMacroLater;
        case kModeMacroReplace:
            return kMsgKeyMsMacroSingle;
        default:
            return std::nullopt;
    }
}

CDeviceHook::CDeviceHook(std::unique_ptr<IHookBackend> backend) : backend_(std::move(backend)) {}

CDeviceHook::~CDeviceHook() {
    (void)RemoveHooks();
}

void CDeviceHook::SetBackend(std::unique_ptr<IHookBackend> backend) {
    (void)RemoveHooks();
    backend_ = std::move(backend);
}

bool CDeviceHook::InstallHooks(int spare, int mode, IHookTarget* target, bool withKeyboard,
                               bool withLibrary) {
    // Installing again replaces: there is never more than one of each.
    if (keyboard_ && backend_) (void)backend_->RemoveKeyboard();
    keyboard_ = false;
    if (library_ && backend_) backend_->RemoveButtons();
    library_ = false;
    if (withKeyboard) {
        if (!backend_ || !backend_->InstallKeyboard(*this)) return false;
        keyboard_ = true;
    }
    if (withLibrary && backend_) library_ = backend_->InstallButtons(*this);
    spare_ = spare;
    target_ = target;
    mode_ = mode;
    return true;
}

bool CDeviceHook::RemoveHooks() {
    const bool removed = keyboard_ && backend_ && backend_->RemoveKeyboard();
    keyboard_ = false;
    if (library_ && backend_) backend_->RemoveButtons();
    library_ = false;
    return removed;
}

bool CDeviceHook::Produces(HookMessage message) const {
    const auto keyboard = KeyboardMessageOf(mode_);
    const auto mouse = MouseMessageOf(mode_);
    return (keyboard_ && keyboard && *keyboard == message) ||
           (library_ && mouse && *mouse == message);
}

void CDeviceHook::Deliver(HookMessage message, uint32_t wParam, const void* record) {
    if (!target_) return;
    const void* outer = delivering_;
    delivering_ = record;
    target_->DeliverHookMessage(message, wParam, record);
    delivering_ = outer;
}

HookVerdict CDeviceHook::KeyboardProc(int code, uint32_t message,
                                      const KeyboardHookRecord* record) {
    // An event the procedure may not act on goes on untouched, as does
    // anything that arrives while no keyboard hook is installed.
    if (code < 0 || !record || !keyboard_) return HookVerdict::PassOn;
    if (const auto m = KeyboardMessageOf(mode_)) Deliver(*m, message, record);
    // The lock keys keep working; every other key stays with us.
    return IsLockKey(record->vkCode) ? HookVerdict::PassOn : HookVerdict::Swallow;
}

HookVerdict CDeviceHook::MouseProc(int code, uint32_t message, const MouseHookRecord* record) {
    if (code >= 0 && record && library_)
        if (const auto m = MouseMessageOf(mode_)) Deliver(*m, message, record);
    // Clicks always go on to where they were going.
    return HookVerdict::PassOn;
}

// ---- the test backend ---------------------------------------------------------

bool CTestHookBackend::InstallKeyboard(IHookSink& sink) {
    if (failNext_) {
        failNext_ = false;
        return false;
    }
    keys_ = &sink;
    ++keyboardHooks_;
    return true;
}

bool CTestHookBackend::RemoveKeyboard() {
    if (!keys_) return false;
    keys_ = nullptr;
    --keyboardHooks_;
    return true;
}

bool CTestHookBackend::InstallButtons(IHookSink& sink) {
    buttons_ = &sink;
    ++buttonHooks_;
    return true;
}

void CTestHookBackend::RemoveButtons() {
    if (!buttons_) return;
    buttons_ = nullptr;
    --buttonHooks_;
}

HookVerdict CTestHookBackend::InjectKey(int code, uint32_t message,
                                        const KeyboardHookRecord* record) {
    return keys_ ? keys_->KeyboardProc(code, message, record) : HookVerdict::PassOn;
}

HookVerdict CTestHookBackend::InjectButton(int code, uint32_t message,
                                           const MouseHookRecord* record) {
    return buttons_ ? buttons_->MouseProc(code, message, record) : HookVerdict::PassOn;
}

}  // namespace hooks
