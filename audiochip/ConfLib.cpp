// The exported functions of the audio-chip library. One backend serves the
// process: the simulated headset when the target is a simulated HID path,
// else the desktop's audio stack. Calls are serialised by one lock.
#include "audiochip/ConfLib.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "audiochip/ChipBackends.h"

// Gives each function C linkage and default visibility, so the program's lookup by name after
// dlopen finds it.
#define CONF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace audiochip;

// All library state, guarded by lock. devices is indexed by flow value: 0 for playback, 1 for
// capture.
struct LibraryState {
    std::mutex lock;
    std::string target;
    std::unique_ptr<IChipBackend> backend;
    std::vector<ConfAudioDevice> devices[2];
};

LibraryState& State() {
    // Built on first use and kept for the life of the process.
    static LibraryState state;
    return state;
}

bool ValidFlow(int flow) {
    return flow == CONF_FLOW_PLAYBACK || flow == CONF_FLOW_CAPTURE;
}

// The device of a record from the current list: the same id and flow.
bool KnownDevice(const LibraryState& s, const ConfAudioDevice& d) {
    // The flow is checked before it indexes the two-entry devices array. A record matches by id
    // within its own flow's list only.
    if (!ValidFlow(int(d.flow))) return false;
    const auto& list = s.devices[d.flow];
    return std::any_of(list.begin(), list.end(),
                       [&](const ConfAudioDevice& k) { return k.id == d.id; });
}

std::string SupportText(const IChipBackend& b, const ConfAudioDevice& d) {
    const SupportValues values = b.Support(d);
    std::string text;
    // Joins values with commas, up to the smaller of the backend's item count and the number of
    // values given. For example, {3,1,48000} reads "3,1,48000".
    for (size_t i = 0; i < std::min(b.SupportItems(), values.size()); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// The text at the start of the buffer, terminated; a fault of the simulated
// headset fills the whole buffer instead.
void PutText(void* buffer, const std::string& text, bool unterminated) {
    char* out = static_cast<char*>(buffer);
    // Copies at most CONF_VALUE_BUFFER_SIZE - 1 bytes, which leaves room for the terminator.
    const size_t n = std::min(text.size(), size_t(CONF_VALUE_BUFFER_SIZE - 1));
    std::memcpy(out, text.data(), n);
    if (unterminated)
        std::memset(out + n, ' ', CONF_VALUE_BUFFER_SIZE - n);
    else
        out[n] = '\0';
}

int ReadProperty(LibraryState& s, const ConfAudioDevice& d, const PropertyRef& ref,
                 std::optional<int32_t> second, void* buffer) {
    std::string text;
    // The support text is built from the backend's Support, not its Read.
    if (ref.row->id == PropertyId::SupportFeature) {
        text = SupportText(*s.backend, d);
    } else {
        double value = 0;
        // On a failed read, the caller's buffer is left untouched.
        if (const int r = s.backend->Read(d, ref, second, value); r != CONF_OK) return r;
        text = FormatValue(ref.row->kind, value);
    }
    PutText(buffer, text, s.backend->LeavesUnterminated(ref));
    return CONF_OK;
}

int WriteProperty(LibraryState& s, const ConfAudioDevice& d, const PropertyRef& ref,
                  std::optional<int32_t> second, const void* buffer) {
    // Writability and then range are checked before the backend sees the value, so no backend
    // receives a read-only row or an out-of-range value.
    if (!ref.row->writable) return CONF_NOT_SUPPORTED;
    const double value = DecodeWrite(ref.row->kind, buffer);
    if (!InRange(*ref.row, value)) return CONF_BAD_ARGUMENT;
    return s.backend->Write(d, ref, value, second);
}

}  // namespace

CONF_EXPORT int ConfLibSetTarget(const char* hidPath) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!hidPath) return CONF_BAD_ARGUMENT;
    // The same headset, or the one simulated headset under another path,
    // keeps what it holds.
    const bool same =
        s.target == hidPath || (IsSimulatedTarget(s.target) && IsSimulatedTarget(hidPath));
    // The backend is rebuilt only for a different headset. Moving between two simulated paths
    // keeps the simulated headset and the values it holds.
    if (!same || !s.backend) s.backend = MakeBackend(hidPath);
    s.target = hidPath;
    return CONF_OK;
}

CONF_EXPORT int ConfLibInit(void) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    // Without an earlier ConfLibSetTarget, the backend is made from an empty target.
    if (!s.backend) s.backend = MakeBackend(s.target);
    if (!s.backend) return CONF_NOT_SUPPORTED;
    return s.backend->Init();
}

CONF_EXPORT int CreateDeviceList(void) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!s.backend) return CONF_NOT_INITIALISED;
    // The lists are replaced from the backend even when Refresh reports an error, and that error
    // is what the caller gets.
    const int r = s.backend->Refresh();
    for (int flow : {CONF_FLOW_PLAYBACK, CONF_FLOW_CAPTURE})
        s.devices[flow] = s.backend->Devices(flow);
    return r;
}

CONF_EXPORT int GetDeviceCount(int flow, uint32_t* count) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!count || !ValidFlow(flow)) return CONF_BAD_ARGUMENT;
    *count = uint32_t(s.devices[flow].size());
    // The count is written before the backend check, so after ConfLibUnInit it reads 0 alongside
    // CONF_NOT_INITIALISED.
    return s.backend ? CONF_OK : CONF_NOT_INITIALISED;
}

CONF_EXPORT int GetDeviceById(int flow, uint32_t index, ConfAudioDevice* device) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!device || !ValidFlow(flow)) return CONF_BAD_ARGUMENT;
    // index is a position in the current list, not a device id.
    if (index >= s.devices[flow].size()) return CONF_UNKNOWN_DEVICE;
    *device = s.devices[flow][index];
    return CONF_OK;
}

CONF_EXPORT int PropertyControl(ConfAudioDevice device, const char* property, void** first,
                                void** second, int direction) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!s.backend) return CONF_NOT_INITIALISED;
    if (!property || !first || !*first) return CONF_BAD_ARGUMENT;
    if (!KnownDevice(s, device)) return CONF_UNKNOWN_DEVICE;
    const std::optional<PropertyRef> ref = FindProperty(property);
    if (!ref) return CONF_UNKNOWN_PROPERTY;
    // Rows with flow -1 answer on either flow, and others only on their own. For example, MicMute
    // on a playback device returns CONF_NOT_SUPPORTED.
    if (ref->row->flow >= 0 && uint32_t(ref->row->flow) != device.flow) return CONF_NOT_SUPPORTED;
    std::optional<int32_t> arg;
    // The second argument is read as a 32-bit integer only when both the pointer and the buffer it
    // points to are given.
    if (second && *second) {
        int32_t v = 0;
        std::memcpy(&v, *second, sizeof v);
        arg = v;
    }
    if (direction == CONF_READ) return ReadProperty(s, device, *ref, arg, *first);
    if (direction == CONF_WRITE) return WriteProperty(s, device, *ref, arg, *first);
    return CONF_BAD_ARGUMENT;
}

CONF_EXPORT int ConfLibSimControl(const char* command, char* reply, uint32_t replySize) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    if (!command) return CONF_BAD_ARGUMENT;
    if (!s.backend) return CONF_NOT_INITIALISED;
    std::string text;
    if (!s.backend->Control(command, text)) return CONF_NOT_SUPPORTED;
    if (reply && replySize) {
        // The reply is cut to replySize - 1 bytes and terminated. With a null reply or a size of
        // 0, the command still runs but nothing is copied.
        const size_t n = std::min<size_t>(text.size(), replySize - 1);
        std::memcpy(reply, text.data(), n);
        reply[n] = '\0';
    }
    return CONF_OK;
}

// Looked up by the program beside the five functions it calls; this library
// has nothing behind them.
CONF_EXPORT int RegisterCallbackFunction(void* callback) {
    (void)callback;
    return CONF_OK;
}
CONF_EXPORT int ConfLibUnInit(void) {
    LibraryState& s = State();
    std::lock_guard lock(s.lock);
    // The target stays, so a later ConfLibInit builds a fresh backend for the same headset. The
    // old backend's in-memory values are destroyed with it.
    s.backend.reset();
    s.devices[0].clear();
    s.devices[1].clear();
    return CONF_OK;
}
CONF_EXPORT int ShowAsioPanel(void) {
    return CONF_NOT_SUPPORTED;
}
CONF_EXPORT int PlayTestSound(void) {
    return CONF_NOT_SUPPORTED;
}
CONF_EXPORT int StopTestSound(void) {
    return CONF_NOT_SUPPORTED;
}
CONF_EXPORT int CloseTestSound(void) {
    return CONF_NOT_SUPPORTED;
}
