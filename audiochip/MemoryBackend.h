#pragma once
// The simulated headset: every property kept in memory, for the demo headset
// and the tests. It lists a digital output (type 12) before the headset's
// own playback device (type 1) and one capture device, and takes commands
// (Control) that change its devices or add faults:
//   reset                    factory values, no faults, empty write log
//   playback TYPE[:STATE],.. the playback devices (state 1 when not given)
//   capture TYPE[:STATE],..  the capture devices ("none" for none)
//   fail-read NAME           reads of NAME fail ("*": every property)
//   fail-write NAME          writes of NAME fail
//   support-items N          "GetSupportFeature" gives only N items
//   no-voice-effects         the capture device cannot run voice effects
//   unterminated NAME        a read of NAME fills the buffer, no terminator
//   writes                   the write log: "ID NAME VALUE" per line
//   clear-writes             empties the write log
#include <set>
#include <string>
#include <vector>

#include "audiochip/ChipBackend.h"

namespace audiochip {

class CMemoryBackend : public IChipBackend {
  public:
    CMemoryBackend();
    int Init() override { return CONF_OK; }
    int Refresh() override { return CONF_OK; }
    std::vector<ConfAudioDevice> Devices(int flow) const override;
    SupportValues Support(const ConfAudioDevice& device) const override;
    size_t SupportItems() const override { return supportItems_; }
    int Read(const ConfAudioDevice& device, const PropertyRef& ref, std::optional<int32_t> second,
             double& value) override;
    int Write(const ConfAudioDevice& device, const PropertyRef& ref, double value,
              std::optional<int32_t> second) override;
    bool LeavesUnterminated(const PropertyRef& ref) const override;
    bool Control(const std::string& command, std::string& reply) override;

  private:
    void Reset();
    bool SetDevices(int flow, const std::string& list);
    static bool Matches(const std::set<std::string>& names, const PropertyRef& ref);

    std::vector<ConfAudioDevice> playback_;
    std::vector<ConfAudioDevice> capture_;
    CPropertyStore store_;
    std::set<std::string> failReads_;
    std::set<std::string> failWrites_;
    std::set<std::string> unterminated_;
    size_t supportItems_ = CONF_SUPPORT_ITEMS;
    bool voiceEffects_ = true;
    std::string writes_;
};

}  // namespace audiochip
