#pragma once
// One question to the update service: the form body, the request and the
// answer read into a record.
#include <string>
#include <vector>

#include "update/HttpClient.h"
#include "update/UpdateEntries.h"
#include "update/UpdateTypes.h"

namespace update {

// The answer buffer of one check; a longer answer is malformed.
inline constexpr size_t kAnswerBufferSize = 102400;

// "app_key=KEY&version=V", the version in lower-case hex for firmware and in
// decimal for the application. The body sent is this text and a zero byte.
std::string RequestText(const std::string& appKey, int version, bool firmware);

// Asks the service at serviceUrl (settings reset first). The record's name
// is the answer's "name"; "NO_LINK_SERVER" when the request could not be
// sent; empty for no answer or a malformed one (the caller then keeps its
// preliminary record).
UpdateInfo CheckForUpdates(CHttpClient& client, const std::string& serviceUrl,
                           const std::string& caFile, const std::string& appKey, int version,
                           bool firmware);

}  // namespace update

namespace update {

struct UpdateConfig;

// The record an entry's item shows before its answer: up to date, its own
// version, no offer.
UpdateInfo PreliminaryInfo(const UpdateEntry& entry, const std::string& updateFolder);

// The record an entry's item shows after its check: the answer, or the
// preliminary record for no answer or a malformed one. `unreachable` is set
// when the service could not be reached or none is configured.
UpdateInfo CheckEntry(CHttpClient& client, const UpdateConfig& config, const UpdateEntry& entry,
                      const std::string& updateFolder, bool* unreachable);

// The window status after a whole check: 1 when an item offers an update,
// else 2 when every check failed (also when there was none), else 4.
int CheckOutcome(const std::vector<UpdateInfo>& items, int failures);

// Whether an item status offers the user a check box after the check.
bool OffersChoice(int status);

}  // namespace update
