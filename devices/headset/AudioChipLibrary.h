#pragma once
// CAudioChipLibrary: the audio-chip library ("libosConfLib.so" in the
// program's SDK/ folder), loaded at run time. Unavailable when the file or
// one of the five functions it must have is missing; every call then fails
// (CONF_NOT_INITIALISED) without reaching the library. Values travel in four
// buffers of CONF_VALUE_BUFFER_SIZE bytes owned here; a call zero-fills the
// ones it uses, and text read back is terminated inside its buffer before it
// is parsed, whatever the library left there.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "audiochip/ConfLib.h"

namespace devices::headset {

inline constexpr const char* kAudioChipFile = "libosConfLib.so";

class CAudioChipLibrary {
  public:
    // Loads `sdkFolder` + kAudioChipFile (the process keeps it loaded).
    // False, and unavailable, when it cannot be loaded or lacks a function.
    [[nodiscard]] bool Load(const std::string& sdkFolder);
    bool Available() const { return propertyControl_ != nullptr; }

    // The five functions; each a ConfStatus (0 success).
    [[nodiscard]] int Init();
    [[nodiscard]] int CreateDeviceList();
    // The count of a flow; 0 when the call fails.
    uint32_t DeviceCount(int flow);
    std::optional<ConfAudioDevice> DeviceAt(int flow, uint32_t index);

    // A read, the value as the text the library left; `second` fills the
    // second buffer (32-bit integers) when given.
    [[nodiscard]] int Read(const ConfAudioDevice& device, const char* property,
                           std::span<const int32_t> second, std::string& text);
    // Writes of a 32-bit integer and of a 32-bit float.
    [[nodiscard]] int WriteInt(const ConfAudioDevice& device, const char* property, int32_t value,
                               std::span<const int32_t> second);
    [[nodiscard]] int WriteFloat(const ConfAudioDevice& device, const char* property, float value,
                                 std::span<const int32_t> second);

    // The optional exports: the headset's HID path, and commands to the
    // simulated headset. CONF_NOT_SUPPORTED when the library lacks them.
    [[nodiscard]] int SetTarget(const std::string& hidPath);
    [[nodiscard]] int SimControl(const std::string& command, std::string& reply);

    // Every property call as a line ("audio: write EQ_Slider3 = 5 -> 0").
    void SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

  private:
    using Buffer = std::array<char, CONF_VALUE_BUFFER_SIZE>;
    int Call(const ConfAudioDevice& device, const char* property, std::span<const int32_t> second,
             int direction);
    // A 32-bit value (`value` points to its 4 bytes), traced as `shown`.
    int Write(const ConfAudioDevice& device, const char* property, const void* value,
              const std::string& shown, std::span<const int32_t> second);

    ConfLibInitFn init_ = nullptr;
    CreateDeviceListFn createDeviceList_ = nullptr;
    GetDeviceCountFn getDeviceCount_ = nullptr;
    GetDeviceByIdFn getDeviceById_ = nullptr;
    PropertyControlFn propertyControl_ = nullptr;
    ConfLibSetTargetFn setTarget_ = nullptr;
    ConfLibSimControlFn simControl_ = nullptr;
    std::array<Buffer, 4> buffers_{};
    std::function<void(const std::string&)> trace_;
};

}  // namespace devices::headset
