#pragma once
// Results of device operations that no caller may drop. A Result carries the
// channel's numeric code (kResultOk 1, kResultNoAnswer 0, kResultWriteFailed
// -1, kResultNotReachable -101, kResultRejectedFF -102, kResultRejectedFE
// -103, kResultBadBank -201); it reads as that number wherever an int is
// wanted (traces, tables, comparisons). A macro upload has a result of its
// own: done, failed, or how many 4-byte events did not fit.
#include "devices/CommandReport.h"

namespace devices {

class [[nodiscard]] Result {
  public:
    constexpr Result(int code) : code_(code) {}  // NOLINT: a code is a result
    constexpr int Code() const { return code_; }
    constexpr bool Ok() const { return code_ == kResultOk; }
    constexpr operator int() const { return code_; }  // NOLINT: reads as its code

  private:
    int code_;
};

// 0 done (or nothing to send), -1 failure, n + 1 when n 4-byte events exceed
// the macro memory (nothing was sent then).
class [[nodiscard]] MacroUploadResult {
  public:
    static constexpr MacroUploadResult Done() { return MacroUploadResult(0); }
    static constexpr MacroUploadResult Failed() { return MacroUploadResult(-1); }
    static constexpr MacroUploadResult Overflow(int excessEvents) {
        return MacroUploadResult(excessEvents < 0 ? 1 : excessEvents + 1);
    }
    constexpr bool IsDone() const { return value_ == 0; }
    constexpr bool IsFailure() const { return value_ < 0; }
    // Events over the capacity; 0 unless the macros did not fit.
    constexpr int ExcessEvents() const { return value_ > 0 ? value_ - 1 : 0; }
    constexpr operator int() const { return value_; }  // NOLINT: reads as its value

  private:
    constexpr explicit MacroUploadResult(int value) : value_(value) {}
    int value_;
};

}  // namespace devices
