// Arbitrary bytes as the update service's answer, read as the check reads
// it (within its buffer) for a firmware and an application entry. Whatever
// arrives, a malformed answer carries nothing, and an offer is made only for
// a version above the entry's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "update/UpdateAnswer.h"
#include "update/UpdateCheck.h"

namespace {

void Check(const update::UpdateAnswer& a, int version, bool firmware) {
    if (!a.valid) {
        if (!a.name.empty() || !a.path.empty() || !a.version.empty() || a.deviceId != 0) abort();
        return;
    }
    const update::UpdateInfo info = update::InfoFromAnswer(a, version, firmware);
    const uint64_t latest = update::ParseUnsigned(a.version, firmware ? 16 : 10);
    const bool newer = uint64_t(version) < latest;
    if (info.status != (newer ? update::kItemNeedUpdate : update::kItemUpToDate)) abort();
    if (info.downloadUrl != a.path || info.name != a.name) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The check never reads more than its buffer holds.
    const size_t n = size < update::kAnswerBufferSize - 1 ? size : update::kAnswerBufferSize - 1;
    const std::string_view text(reinterpret_cast<const char*>(data), n);
    const update::UpdateAnswer a = update::ParseUpdateAnswer(text);
    Check(a, 0x0107, true);
    Check(a, 1012, false);
    return 0;
}
