#pragma once
// Helpers shared by the commands of brommelivantos-ctl.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <json/json.h>

#include "devices/Device.h"
#include "devices/DeviceChannel.h"
#include "hid/Catalog.h"
#include "profiles/ProfileCheck.h"
#include "tools/ctl/CtlCommand.h"

namespace ctl {

// Selects the simulated bus when --simulate was given; prints the error and
// returns false for an unknown product name.
bool PrepareBus(CtlContext& ctx);

// One process owns a device at a time: while the program runs (its
// single-instance lock is held) commands that talk to real devices refuse,
// unless --force was given or only simulated devices are used. Prints why.
bool RequireDeviceAccess(CtlContext& ctx);
// The same for the files the program keeps while it runs (profiles, macros):
// refused unless --force was given; `what` names them in the message.
bool RequireDataAccess(CtlContext& ctx, const char* what);

// The command collection of a connected device of a kind: the cable's when
// present, else the receiver's; nullopt when none is connected.
struct CommandPath {
    std::string path;
    bool receiver = false;
};
std::optional<CommandPath> FindCommandPath(hid::DeviceKind kind);

// A JSON string literal for text (quotes, backslashes and control
// characters escaped), for the --json output of the commands.
std::string JsonString(const std::string& text);

// Bytes as two lower-case hex digits each, joined by `separator`.
std::string Hex(std::span<const uint8_t> bytes, std::string_view separator = " ");
// A number as at least `digits` lower-case hex digits.
std::string Hex(unsigned value, int digits = 2);

// The device kind a KIND word names: mouse, keyboard, mousepad or headset.
std::optional<hid::DeviceKind> ParseKind(const std::string& word);

// The command channel of one connected device, opened on the cable when the
// device is there, else through its receiver. With --trace every report
// written and read is printed ("> " and "< " followed by its hex bytes).
class CommandSession {
  public:
    // `kindWord` is the KIND of the command line. Prints the reason and
    // returns false when the device cannot be used: the program owns the
    // devices, the word names no kind, none is connected, or it cannot be
    // opened.
    bool Open(CtlContext& ctx, const std::string& kindWord);
    // The same on a channel of the caller's (a device's own).
    bool Open(CtlContext& ctx, const std::string& kindWord, devices::DeviceChannel& channel);
    devices::DeviceChannel& Channel() { return channel_; }
    bool OnReceiver() const { return receiver_; }

  private:
    devices::DeviceChannel channel_;
    bool receiver_ = false;
};

// Whether a device of the kind is connected (its command collection is
// there, by cable or receiver).
bool IsConnected(hid::DeviceKind kind);

// The kind's wire-side device set up with the user's data folders, as the
// program would have it, without talking to it. Prints why and returns
// nullptr for an unknown kind.
std::unique_ptr<devices::CDevice> SetUpDevice(CtlContext& ctx, const std::string& kindWord);
// SetUpDevice, then its command channel opened through `session` and what
// the device holds read (ReadState). Prints why and returns nullptr when it
// cannot be used.
std::unique_ptr<devices::CDevice> OpenDevice(CtlContext& ctx, const std::string& kindWord,
                                             CommandSession& session);

// A decimal number within min..max, the whole text.
bool ParseDecimal(const std::string& text, long min, long max, long& out);
// A colour as six hex digits, "RRGGBB".
std::string ColourHex(uint8_t r, uint8_t g, uint8_t b);
// The lighting fields every settings page with a full light block shows.
template <class Page>
void AddLightFields(Json::Value& v, const Page& p) {
    v["light_mode_code"] = p.ModeCode();
    v["brightness"] = p.Brightness();
    v["speed"] = p.Speed();
    v["direction"] = p.Direction();
    v["multi_color"] = p.MultiColor();
    v["colour"] = ColourHex(p.Red(), p.Green(), p.Blue());
}

// A result code with its meaning: "1 (success)".
std::string Outcome(int result);
// A macro upload's result: done, failed, or how much did not fit.
std::string MacroOutcome(int result);
// One JSON value on one line.
std::string OneLineJson(const Json::Value& v);
// For a profile that is not a valid one of `kindName`: prints every fault and
// that nothing was sent, and returns false. True for a valid profile.
bool RefuseInvalidProfile(CtlContext& ctx, const std::string& path,
                          const profiles::ProfileCheck& check, const char* kindName);

// The program's instance name: its lock, bus and data folder names.
inline constexpr const char* kInstanceName = "BROMMELIVANTOS";

}  // namespace ctl
