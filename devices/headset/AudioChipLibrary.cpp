/*
 * Loads the audio-chip shared library at run time and wraps its exports so that every call first
 * checks the library is usable. Load resolves the exports, and availability hinges on the
 * property-control pointer alone. Property reads and writes share member buffers: the first holds
 * the value, and the second holds optional 32-bit arguments. The library receives the address of a
 * pointer to each buffer. Each property call's result can be reported through the trace callback.
 */
#include "devices/headset/AudioChipLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Debug.h"

namespace devices::headset {
namespace {

// Yields nullptr when the name is not exported, which Load treats as absent.
template <class Fn>
Fn Lookup(void* handle, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(handle, name));
}

}  // namespace

// A second call after success returns at once without reopening. sdkFolder is joined to the file
// name as is, so it must already end in a path separator.
bool CAudioChipLibrary::Load(const std::string& sdkFolder) {
    if (Available()) return true;
    const std::string path = sdkFolder + kAudioChipFile;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        platform::DebugOutF("audio chip: %s not loaded: %s", path.c_str(), ::dlerror());
        return false;
    }
    init_ = Lookup<ConfLibInitFn>(handle, "ConfLibInit");
    createDeviceList_ = Lookup<CreateDeviceListFn>(handle, "CreateDeviceList");
    getDeviceCount_ = Lookup<GetDeviceCountFn>(handle, "GetDeviceCount");
    getDeviceById_ = Lookup<GetDeviceByIdFn>(handle, "GetDeviceById");
    PropertyControlFn property = Lookup<PropertyControlFn>(handle, "PropertyControl");
    setTarget_ = Lookup<ConfLibSetTargetFn>(handle, "ConfLibSetTarget");
    simControl_ = Lookup<ConfLibSimControlFn>(handle, "ConfLibSimControl");
    // Looked up as the library offers them; nothing here calls them.
    for (const char* name : {"RegisterCallbackFunction", "ConfLibUnInit", "ShowAsioPanel",
                             "PlayTestSound", "StopTestSound", "CloseTestSound"})
        if (!::dlsym(handle, name)) platform::DebugOutF("audio chip: no %s", name);
    // These are the five required exports; SetTarget and SimControl are optional and are only
    // checked when called.
    if (!init_ || !createDeviceList_ || !getDeviceCount_ || !getDeviceById_ || !property) {
        platform::DebugOutF("audio chip: %s lacks a function it must have", path.c_str());
        init_ = nullptr;
        createDeviceList_ = nullptr;
        getDeviceCount_ = nullptr;
        getDeviceById_ = nullptr;
        return false;
    }
    // Assigned last because Available() tests this pointer alone: the library counts as loaded
    // only once every required export has been found.
    propertyControl_ = property;
    return true;
}

int CAudioChipLibrary::Init() {
    return Available() ? init_() : CONF_NOT_INITIALISED;
}

int CAudioChipLibrary::CreateDeviceList() {
    return Available() ? createDeviceList_() : CONF_NOT_INITIALISED;
}

uint32_t CAudioChipLibrary::DeviceCount(int flow) {
    uint32_t count = 0;
    if (!Available() || getDeviceCount_(flow, &count) != CONF_OK) return 0;
    return count;
}

std::optional<ConfAudioDevice> CAudioChipLibrary::DeviceAt(int flow, uint32_t index) {
    ConfAudioDevice device{};
    if (!Available() || getDeviceById_(flow, index, &device) != CONF_OK) return std::nullopt;
    return device;
}

// Buffer 1 is zeroed and filled with as many values of `second` as fit; any extra values are
// dropped. With no values, nullptr replaces its address. Buffer 0 is not cleared here: Read and
// Write prepare it.
int CAudioChipLibrary::Call(const ConfAudioDevice& device, const char* property,
                            std::span<const int32_t> second, int direction) {
    if (!Available()) return CONF_NOT_INITIALISED;
    void* first = buffers_[0].data();
    void* secondBuffer = buffers_[1].data();
    buffers_[1].fill(0);
    const size_t n = std::min(second.size(), buffers_[1].size() / sizeof(int32_t));
    if (n) std::memcpy(buffers_[1].data(), second.data(), n * sizeof(int32_t));
    return propertyControl_(device, property, &first, second.empty() ? nullptr : &secondBuffer,
                            direction);
}

int CAudioChipLibrary::Read(const ConfAudioDevice& device, const char* property,
                            std::span<const int32_t> second, std::string& text) {
    // Cleared so that a shorter answer is not followed by leftovers of an earlier call; a failed
    // read yields empty text.
    buffers_[0].fill(0);
    const int r = Call(device, property, second, CONF_READ);
    // The library may fill the buffer to its end: the text ends inside it.
    buffers_[0].back() = '\0';
    text = r == CONF_OK ? std::string(buffers_[0].data()) : std::string();
    if (trace_)
        trace_(std::string("audio: read ") + property + " -> " + std::to_string(r) +
               (r == CONF_OK ? " \"" + text + "\"" : ""));
    return r;
}

int CAudioChipLibrary::Write(const ConfAudioDevice& device, const char* property, const void* value,
                             const std::string& shown, std::span<const int32_t> second) {
    buffers_[0].fill(0);
    // Copies exactly four bytes: the int32_t or float that WriteInt and WriteFloat pass.
    std::memcpy(buffers_[0].data(), value, 4);
    const int r = Call(device, property, second, CONF_WRITE);
    if (trace_)
        trace_(std::string("audio: write ") + property + " = " + shown + " -> " +
               std::to_string(r));
    return r;
}

int CAudioChipLibrary::WriteInt(const ConfAudioDevice& device, const char* property, int32_t value,
                                std::span<const int32_t> second) {
    return Write(device, property, &value, std::to_string(value), second);
}

int CAudioChipLibrary::WriteFloat(const ConfAudioDevice& device, const char* property, float value,
                                  std::span<const int32_t> second) {
    char text[32];
    // This is only the traced form, so 1.5f shows as "1.50"; the chip gets the raw float bytes.
    std::snprintf(text, sizeof text, "%.2f", double(value));
    return Write(device, property, &value, text, second);
}

int CAudioChipLibrary::SetTarget(const std::string& hidPath) {
    if (!Available() || !setTarget_) return CONF_NOT_SUPPORTED;
    return setTarget_(hidPath.c_str());
}

int CAudioChipLibrary::SimControl(const std::string& command, std::string& reply) {
    if (!Available() || !simControl_) return CONF_NOT_SUPPORTED;
    // The write log can be long: a buffer of its own.
    std::vector<char> out(64 * 1024, '\0');
    // reply is taken from the buffer even when r reports a failure.
    const int r = simControl_(command.c_str(), out.data(), uint32_t(out.size()));
    out.back() = '\0';
    reply = out.data();
    return r;
}

}  // namespace devices::headset
